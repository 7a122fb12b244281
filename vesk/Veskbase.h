// Common utilities shared by Vuzur and Freshen: message boxes, program directory,
// shell opens, modal runs, quoting and Chinese date texts.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QDate;
class QDialog;
class QFileDialog;
class QComboBox;
class QFont;
class QSize;
class QWidget;

namespace vesk {

// The program's one error class: it carries the complete message the user sees.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A change or delete that reached no row: someone deleted the row meanwhile. The
// statement runner raises it; the views re-list and say so instead of a success.
class TRecordGone : public Exception
{
public:
    TRecordGone() : Exception(QStringLiteral("该记录已不存在，列表已刷新。")) {}

protected:
    explicit TRecordGone(QString message) : Exception(std::move(message)) {}
};

// What a box says of an exception that carries no message of ours: a library's own
// text is English, so it only follows a sentence the user reads.
QString UnexpectedErrorText(const std::exception& e);

enum class MessageKind { Info, Ask, Error };

// Shows a box and returns whether OK was chosen. Tests install a recorder here.
using MessagePresenter = std::function<bool(MessageKind kind, const QString& text, QWidget* owner)>;
// Opens a program, document or address. Tests install a recorder here.
using ProgramLauncher =
    std::function<bool(const QString& file, const QString& parameters, const QString& directory)>;

// A confirmation that needs no click: the main window shows it in its status bar for a
// few seconds. Tests install a recorder here.
using NoticePresenter = std::function<void(const QString& text, QWidget* owner)>;
// Asks for the file to save through the given dialog, which opens at suggested;
// returns the chosen path, or "" to cancel. Tests install a recorder here.
using SaveNamePresenter = std::function<QString(QFileDialog* dialog, const QString& suggested)>;

// Where a saved file is told of: opened is whether a program opened it. The main window
// shows a SavedFileBar in its status bar. Tests install a recorder here.
using SavedFilePresenter = std::function<void(const QString& file, bool opened, QWidget* owner)>;

// An empty function restores the real presenter or launcher. Returns the previous one.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);
// Without one installed a notice goes nowhere: no box ever interrupts for it.
NoticePresenter SetNoticePresenter(NoticePresenter presenter);
ProgramLauncher SetProgramLauncher(ProgramLauncher launcher);
SaveNamePresenter SetSaveNamePresenter(SaveNamePresenter presenter);
SavedFilePresenter SetSavedFilePresenter(SavedFilePresenter presenter);

// Opens a file just saved through the launcher and tells where it is, saying so
// when no program could open it.
void OpenSavedFile(const QString& file, QWidget* owner);
// "已保存：<file>" with 打开 and 打开所在文件夹, each through the launcher; when it
// cannot open the file or the folder, the bar says so.
QWidget* SavedFileBar(const QString& file, bool opened, QWidget* parent);

// Where saved files go first: the user's documents or pictures folder (the home
// folder where that folder is missing).
enum class SaveFolder { Documents, Pictures };
QString SaveFolderPath(SaveFolder folder);
// "资金流水账-2026年12月.xlsx" in the folder; an empty period leaves the view's name alone.
QString SuggestedSaveName(const QString& view, const QString& period, const QString& suffix,
                          SaveFolder folder);
// A range as the suggested names say it: "2026年12月24日" for a day, "2026年12月" for
// a whole month, "2026年" for a whole year, else "2026年12月1日至2026年12月15日".
QString PeriodText(const QDate& from, const QDate& to);
// fileName with the suffix: kept where it is there already (in any case), put in
// place of an older form of it (".xls" for "xlsx"), appended otherwise.
QString WithSuffix(const QString& fileName, const QString& suffix, const QStringList& olderForms = {});
// Runs the save dialog through the presenter, opened at suggested.
QString ChooseSaveName(QFileDialog* dialog, const QString& suggested);

// Sizes a window to the wanted size where the screen's free area allows, smaller
// where it does not, and keeps its minimum within that area (the screen of its
// owner, else the primary one).
void FitOnScreen(QWidget* window, const QSize& wanted);

// The drop-down list of box is wide enough for its widest item, however narrow the
// box, and stays so as items come and go.
void ShowItemsUncut(QComboBox* box);

// The Song-style face of the program (宋体 where it exists, else its stand-ins).
QFont SongFont(int pixelSize = 14);

// A Chinese interface for the whole application: the zh_CN locale, Qt's own texts
// (standard buttons, file dialogs) in Chinese, SongFont(14) as the application font.
// Call once, after the QApplication is made.
void UseChineseInterface();

// The application's main window, owner of the boxes that the Parts give to it.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// The seam for modules that ask nothing and paint nothing themselves: the presenter puts
// the question, the message or the notice to the user, owned by the main window.
bool AskUser(const QString& text);
void TellUser(MessageKind kind, const QString& text); // Info or Error
void NoticeUser(const QString& text);

// The real implementations, for code that wraps them.
bool ShowMessageBox(MessageKind kind, const QString& text, QWidget* owner);
bool LaunchWithShell(const QString& file, const QString& parameters, const QString& directory);
QString RunSaveDialog(QFileDialog* dialog, const QString& suggested);

} // namespace vesk

void InfoBox(const QString& text, QWidget* owner = nullptr);
bool AskBox(const QString& text, QWidget* owner = nullptr);
void ErrorBox(const QString& text, QWidget* owner = nullptr);
void Notice(const QString& text, QWidget* owner = nullptr);

// The program file's folder, ending in exactly one '/'.
QString AppDirectory();

bool StartProgram(const QString& file, const QString& parameters, const QString& directory);

// Runs the dialog modally and deletes it afterwards; returns the dialog's result.
int ExecModal(QDialog* form);

QString Enquote(const QString& text, const QString& mark);

// Kind 1: "2009年3月5日"; kind 2: "9时7分"; any other kind: "".
QString DateTimeText(const QDateTime& value, int kind);
