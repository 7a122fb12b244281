#include "vesk/Veskbase.h"

#include "vesk/Veskdiagnostics.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <algorithm>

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

SaveNamePresenter& saveNamePresenter()
{
    static SaveNamePresenter p;
    return p;
}

SavedFilePresenter& savedFilePresenter()
{
    static SavedFilePresenter p;
    return p;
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

SaveNamePresenter SetSaveNamePresenter(SaveNamePresenter p)
{
    return std::exchange(saveNamePresenter(), std::move(p));
}

SavedFilePresenter SetSavedFilePresenter(SavedFilePresenter p)
{
    return std::exchange(savedFilePresenter(), std::move(p));
}

static QString SavedFileText(const QString& file, bool opened)
{
    const QString shown = QDir::toNativeSeparators(file);
    return opened ? QStringLiteral("已保存：%1").arg(shown)
                  : QStringLiteral("已保存：%1（没有能打开它的程序）").arg(shown);
}

void OpenSavedFile(const QString& file, QWidget* owner)
{
    const bool opened = StartProgram(file, QStringLiteral("0"), QStringLiteral("0"));
    if (auto& p = savedFilePresenter())
        p(file, opened, owner);
    else
        Notice(SavedFileText(file, opened), owner);
}

QWidget* SavedFileBar(const QString& file, bool opened, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("wgt已保存"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(SavedFileText(file, opened), bar);
    label->setObjectName(QStringLiteral("lbl已保存"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    const auto button = [&](const QString& name, const QString& text, const QString& target) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(text);
        b->setAccessibleName(text);
        b->setAutoRaise(true);
        layout->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, label, [label, file, target] {
            if (!StartProgram(target, QStringLiteral("0"), QStringLiteral("0")))
                label->setText(QStringLiteral("没有能打开“%1”的程序").arg(QDir::toNativeSeparators(target)));
        });
    };
    button(QStringLiteral("btn打开"), QStringLiteral("打开"), file);
    button(QStringLiteral("btn打开所在文件夹"), QStringLiteral("打开所在文件夹"),
           QFileInfo(file).absolutePath());
    return bar;
}

QString SaveFolderPath(SaveFolder folder)
{
    QString path =
        QStandardPaths::writableLocation(folder == SaveFolder::Pictures ? QStandardPaths::PicturesLocation
                                                                        : QStandardPaths::DocumentsLocation);
    // A folder the desktop names but nobody made is no place to open a dialog in.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return path;
    return QDir::homePath();
}

QString SuggestedSaveName(const QString& view, const QString& period, const QString& suffix,
                          SaveFolder folder)
{
    QString name = period.isEmpty() ? view : view + QLatin1Char('-') + period;
    // The view and period are ours, but a name with a slash would be a path.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QDir(SaveFolderPath(folder)).filePath(name + QLatin1Char('.') + suffix);
}

QString PeriodText(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return QString();
    const auto day = [](const QDate& d) {
        return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    };
    if (from == to)
        return day(from);
    if (from.day() == 1 && to.year() == from.year()) {
        if (to.month() == from.month() && to.day() == to.daysInMonth())
            return QStringLiteral("%1年%2月").arg(from.year()).arg(from.month());
        if (from.month() == 1 && to.month() == 12 && to.day() == 31)
            return QStringLiteral("%1年").arg(from.year());
    }
    return day(from) + QStringLiteral("至") + day(to);
}

QString WithSuffix(const QString& fileName, const QString& suffix, const QStringList& olderForms)
{
    const QString current = QFileInfo(fileName).suffix();
    if (current.compare(suffix, Qt::CaseInsensitive) == 0)
        return fileName;
    for (const QString& older : olderForms) {
        if (current.compare(older, Qt::CaseInsensitive) == 0)
            return fileName.left(fileName.size() - current.size()) + suffix;
    }
    return fileName + QLatin1Char('.') + suffix;
}

QString RunSaveDialog(QFileDialog* dialog, const QString& suggested)
{
    const QFileInfo info(suggested);
    if (!suggested.isEmpty()) {
        dialog->setDirectory(info.absolutePath());
        dialog->selectFile(info.fileName());
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

QString ChooseSaveName(QFileDialog* dialog, const QString& suggested)
{
    const SaveNamePresenter& p = saveNamePresenter();
    return p ? p(dialog, suggested) : RunSaveDialog(dialog, suggested);
}

void FitOnScreen(QWidget* window, const QSize& wanted)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    // Room for the title bar and borders the window manager adds.
    const QRect area = screen->availableGeometry().adjusted(8, 8, -8, -40);
    const QSize room = area.size().expandedTo(QSize(200, 150));
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(wanted.boundedTo(room));
    // A dialog places itself over its owner within the screen when shown.
}

void ShowItemsUncut(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    view->setTextElideMode(Qt::ElideNone);
    const auto fit = [box, view] {
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, view->fontMetrics().horizontalAdvance(box->itemText(i)));
        // The item's own margins and a scroll bar's room besides the text.
        const int extra = 4 * box->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, box) + 16 +
                          box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
        view->setMinimumWidth(widest > 0 ? widest + extra : 0);
    };
    QAbstractItemModel* model = box->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, view, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, fit);
    fit();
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
    qCWarning(lcVesk).noquote() << "error box:" << text;
    auto& p = vesk::presenter();
    p ? (void)p(vesk::MessageKind::Error, text, owner)
      : (void)vesk::ShowMessageBox(vesk::MessageKind::Error, text, owner);
}

void Notice(const QString& text, QWidget* owner)
{
    if (auto& p = vesk::noticePresenter())
        p(text, owner);
}

namespace vesk {

bool AskUser(const QString& text)
{
    return AskBox(text, MainWindow());
}

void TellUser(MessageKind kind, const QString& text)
{
    if (kind == MessageKind::Error)
        ErrorBox(text, MainWindow());
    else
        InfoBox(text, MainWindow());
}

void NoticeUser(const QString& text)
{
    Notice(text, MainWindow());
}

} // namespace vesk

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
