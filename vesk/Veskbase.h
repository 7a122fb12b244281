// Common utilities shared by Vuzur and Freshen: message boxes, program directory,
// shell opens, modal runs, quoting and Chinese date texts.
#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

class QDialog;
class QFont;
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

// An empty function restores the real presenter or launcher. Returns the previous one.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);
// Without one installed a notice goes nowhere: no box ever interrupts for it.
NoticePresenter SetNoticePresenter(NoticePresenter presenter);
ProgramLauncher SetProgramLauncher(ProgramLauncher launcher);

// The Song-style face of the program (宋体 where it exists, else its stand-ins).
QFont SongFont(int pixelSize = 14);

// A Chinese interface for the whole application: the zh_CN locale, Qt's own texts
// (standard buttons, file dialogs) in Chinese, SongFont(14) as the application font.
// Call once, after the QApplication is made.
void UseChineseInterface();

// The application's main window, owner of the boxes that the Parts give to it.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// The real implementations, for code that wraps them.
bool ShowMessageBox(MessageKind kind, const QString& text, QWidget* owner);
bool LaunchWithShell(const QString& file, const QString& parameters, const QString& directory);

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
