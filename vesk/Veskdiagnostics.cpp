#include "vesk/Veskdiagnostics.h"

#include "vesk/Veskbase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <exception>

Q_LOGGING_CATEGORY(lcVesk, "vuzur.vesk")

namespace vesk {

namespace {

struct TLog
{
    QMutex mutex;
    QString file;
    qint64 maxBytes = 0;
    QtMessageHandler previous = nullptr;
};

TLog& log()
{
    static TLog l;
    return l;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    TLog& l = log();
    {
        QMutexLocker lock(&l.mutex);
        if (!l.file.isEmpty()) {
            if (QFileInfo(l.file).size() >= l.maxBytes) {
                QFile::remove(l.file + QStringLiteral(".1"));
                QFile::rename(l.file, l.file + QStringLiteral(".1"));
            }
            QFile out(l.file);
            if (out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                QString text = message;
                text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
                out.write(QStringLiteral("%1 %2 %3: %4\n")
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                   QString::fromLatin1(levelName(type)),
                                   QString::fromLatin1(context.category ? context.category : "default"), text)
                              .toUtf8());
            }
        }
    }
    if (l.previous)
        l.previous(type, context, message);
}

} // namespace

void StartDiagnosticsLog(const QString& file, qint64 maxBytes)
{
    TLog& l = log();
    {
        QMutexLocker lock(&l.mutex);
        QDir().mkpath(QFileInfo(file).absolutePath());
        l.file = file;
        l.maxBytes = std::max<qint64>(maxBytes, 1024);
    }
    static bool installed = false;
    if (!installed) {
        installed = true;
        l.previous = qInstallMessageHandler(writeLine);
    }
}

QString DiagnosticsLogFile()
{
    TLog& l = log();
    QMutexLocker lock(&l.mutex);
    return l.file;
}

QString CaughtText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QString();
    try {
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return UnexpectedErrorText(e);
    } catch (...) {
        return QStringLiteral("发生了意外的错误，这次操作没有完成。");
    }
}

QString WithCause(const QString& first)
{
    const QString cause = CaughtText();
    return cause.isEmpty() ? first : first + QLatin1Char('\n') + cause;
}

} // namespace vesk
