#include "vesk/Veskbase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>

namespace vesk {

QString UnexpectedErrorText(const std::exception& e)
{
    return QStringLiteral("发生了意外的错误，这次操作没有完成。\n") + QString::fromLocal8Bit(e.what());
}

namespace {

MessagePresenter& presenter()
{
    static MessagePresenter p;
    return p;
}

NoticePresenter& noticePresenter()
{
    static NoticePresenter p;
    return p;
}

ProgramLauncher& launcher()
{
    static ProgramLauncher l;
    return l;
}

QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}

} // namespace

void SetMainWindow(QWidget* window)
{
    mainWindow() = window;
}

QWidget* MainWindow()
{
    return mainWindow();
}

MessagePresenter SetMessagePresenter(MessagePresenter p)
{
    return std::exchange(presenter(), std::move(p));
}

NoticePresenter SetNoticePresenter(NoticePresenter p)
{
    return std::exchange(noticePresenter(), std::move(p));
}

ProgramLauncher SetProgramLauncher(ProgramLauncher l)
{
    return std::exchange(launcher(), std::move(l));
}

bool ShowMessageBox(MessageKind kind, const QString& text, QWidget* owner)
{
    QMessageBox box(owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setText(text);
    switch (kind) {
    case MessageKind::Info:
        box.setWindowTitle(QStringLiteral("提示"));
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::Ask:
        box.setWindowTitle(QStringLiteral("询问"));
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MessageKind::Error:
        box.setWindowTitle(QStringLiteral("错误"));
        // Something the user can mend or retry, not the end of the program.
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    return box.exec() == QMessageBox::Ok;
}

bool LaunchWithShell(const QString& file, const QString& parameters, const QString& directory)
{
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable()) {
        const QString dir = QFileInfo(directory).isDir() ? directory : QString();
        const QStringList args = parameters.isEmpty() ? QStringList() : QProcess::splitCommand(parameters);
        return QProcess::startDetached(file, args, dir);
    }
    if (info.exists())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    return QDesktopServices::openUrl(QUrl(file));
}

} // namespace vesk

void InfoBox(const QString& text, QWidget* owner)
{
    auto& p = vesk::presenter();
    p ? (void)p(vesk::MessageKind::Info, text, owner)
      : (void)vesk::ShowMessageBox(vesk::MessageKind::Info, text, owner);
}

bool AskBox(const QString& text, QWidget* owner)
{
    auto& p = vesk::presenter();
    return p ? p(vesk::MessageKind::Ask, text, owner)
             : vesk::ShowMessageBox(vesk::MessageKind::Ask, text, owner);
}

void ErrorBox(const QString& text, QWidget* owner)
{
    auto& p = vesk::presenter();
    p ? (void)p(vesk::MessageKind::Error, text, owner)
      : (void)vesk::ShowMessageBox(vesk::MessageKind::Error, text, owner);
}

void Notice(const QString& text, QWidget* owner)
{
    if (auto& p = vesk::noticePresenter())
        p(text, owner);
}

QString AppDirectory()
{
    QString dir = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath());
    while (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QLatin1Char('/');
}

namespace {
// A missing text is handed on as the empty text, never as a missing one.
QString orEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

bool StartProgram(const QString& file, const QString& parameters, const QString& directory)
{
    auto& l = vesk::launcher();
    const QString f = orEmpty(file), p = orEmpty(parameters), d = orEmpty(directory);
    return l ? l(f, p, d) : vesk::LaunchWithShell(f, p, d);
}

int ExecModal(QDialog* form)
{
    const int result = form->exec();
    delete form;
    return result;
}

QString Enquote(const QString& text, const QString& mark)
{
    return mark + text + mark;
}

QString DateTimeText(const QDateTime& value, int kind)
{
    switch (kind) {
    case 1: {
        const QDate d = value.date();
        return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    }
    case 2: {
        const QTime t = value.time();
        return QStringLiteral("%1时%2分").arg(t.hour()).arg(t.minute());
    }
    default:
        return QString();
    }
}

namespace vesk {

QFont SongFont(int pixelSize)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

void UseChineseInterface()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    QApplication::setFont(SongFont(14));
}

} // namespace vesk
