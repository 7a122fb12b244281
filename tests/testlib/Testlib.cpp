#include "tests/testlib/Testlib.h"

#include "data/Bookstructure.h"
#include "data/Lockfolder.h"
#include "vesk/Veskbase.h"
#include "vesk/Vesksettings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyleFactory>
#include <QTimer>
#include <clocale>

namespace testlib {

QStringList DumpBookTables(const QSqlDatabase& db)
{
    QStringList rows;
    for (const QString& table : TablesIn(db)) {
        QSqlQuery q(db);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // Every column in turn orders the rows, so a table without a key dumps alike too.
        const int columns = QSqlDatabase(db).record(table).count();
        QStringList order;
        for (int i = 1; i <= columns; ++i)
            order << QString::number(i);
        if (!q.exec(
                QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order.join(QLatin1Char(',')))))
            qFatal("dump failed: %s", qPrintable(q.lastError().text()));
        const QSqlRecord record = q.record();
        while (q.next()) {
            QStringList cells{table};
            for (int i = 0; i < record.count(); ++i)
                cells << record.fieldName(i) + QLatin1Char('=') +
                             (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

QStringList Headlines(const QStringList& texts)
{
    QStringList lines;
    for (const QString& text : texts)
        lines << text.section(QLatin1Char('\n'), 0, 0);
    return lines;
}

QString Cause(const QString& text)
{
    return text.section(QLatin1Char('\n'), 1);
}

void PrepareEnvironment()
{
    // The user's settings of a test run never reach the real home folder.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before any engine starts, in this process or a child tool: the tests run as any user.
    UseOwnLockFolder();
}

void PrepareApplication()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    vesk::UseChineseInterface();
    std::setlocale(LC_NUMERIC, "C");
}

MessageRecorder::MessageRecorder()
{
    m_previous =
        vesk::SetMessagePresenter([this](vesk::MessageKind kind, const QString& text, QWidget* owner) {
            messages.append({kind, text, owner});
            if (kind != vesk::MessageKind::Ask)
                return true;
            return answers.isEmpty() ? false : answers.dequeue();
        });
    m_previousNotice = vesk::SetNoticePresenter([this](const QString& text, QWidget*) { notices << text; });
}

MessageRecorder::~MessageRecorder()
{
    vesk::SetMessagePresenter(m_previous);
    vesk::SetNoticePresenter(m_previousNotice);
}

SaveNameAnswer::SaveNameAnswer(QString name)
{
    m_previous = vesk::SetSaveNamePresenter([this, name](QFileDialog* d, const QString& file) {
        ++asked;
        dialog = d;
        suggested = file;
        if (onAsk)
            onAsk(d);
        return name;
    });
}

SaveNameAnswer::~SaveNameAnswer()
{
    vesk::SetSaveNamePresenter(m_previous);
}

QStringList MessageRecorder::Texts() const
{
    QStringList texts;
    for (const Message& m : messages)
        texts << m.text;
    return texts;
}

LaunchRecorder::LaunchRecorder()
{
    m_previous = vesk::SetProgramLauncher([this](const QString& f, const QString& p, const QString& d) {
        launches.append({f, p, d});
        return true;
    });
}

LaunchRecorder::~LaunchRecorder()
{
    vesk::SetProgramLauncher(m_previous);
}

void CopyTemplateDatabase(const QString& path)
{
    const QString source = qEnvironmentVariable("VUZUR_TEMPLATE_DB");
    if (source.isEmpty() || !QFile::exists(source))
        qFatal("VUZUR_TEMPLATE_DB does not name the template database (run the tests through ctest)");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    if (!QFile::copy(source, path))
        qFatal("cannot copy the template database to %s", qPrintable(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDatabase::TestDatabase()
{
    m_path = m_dir.filePath(QStringLiteral("Data/VEDOD.FDB"));
    CopyTemplateDatabase(m_path);
    m_module = std::make_unique<T主数据模块>(nullptr, Settings());
    // Remembered widths and choices start empty in every test.
    vesk::SetUserSettingsFile(m_dir.filePath(QStringLiteral("user.conf")));
}

TestDatabase::~TestDatabase()
{
    m_module.reset();
    vesk::SetUserSettingsFile(QString());
}

TInstallSettings TestDatabase::Settings() const
{
    TInstallSettings s;
    s.database = m_path;
    return s;
}

void TestDatabase::Exec(const QString& sql) const
{
    QSqlQuery q(m_module->db数据库());
    if (!q.exec(sql))
        qFatal("test statement failed: %s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant TestDatabase::Scalar(const QString& sql) const
{
    QVariant value;
    {
        QSqlQuery q(m_module->db数据库());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql))
            qFatal("test query failed: %s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
        if (q.next())
            value = q.value(0);
    }
    return value;
}

int TestDatabase::Count(const QString& table) const
{
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
}

void TestDatabase::Close()
{
    if (m_module)
        m_module->Close();
}

void OnNextModal(std::function<void(QWidget* modal)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* elapsed = new int(0);
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, action, timeoutMs, before] {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before.data()) {
            timer->stop();
            timer->deleteLater();
            delete elapsed;
            action(modal);
        } else if (*elapsed >= timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete elapsed;
            qWarning("OnNextModal: no modal widget appeared");
        }
    });
    timer->start();
}

QStringList ColumnTexts(const QAbstractItemModel* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QPoint PosIn(QWidget* widget, QWidget* ancestor)
{
    return widget->mapTo(ancestor, QPoint(0, 0));
}

bool OpensModal(const std::function<void()>& trigger)
{
    bool opened = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    watch.start();
    trigger();
    QTest::qWait(50);
    return opened;
}

QString Chinese(int count)
{
    return QString(count, QChar(0x4E2D)); // 中
}

QString Ascii(int count)
{
    return QString(count, QLatin1Char('a'));
}

QString Raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vesk::Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace testlib
