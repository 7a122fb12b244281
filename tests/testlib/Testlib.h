// Shared test set-up: offscreen widgets with one style, locale and font; recorders
// for message boxes and shell opens; a fresh database for each test.
#pragma once

#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "vesk/Veskbase.h"

#include <QAbstractItemModel>
#include <QList>
#include <QQueue>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace testlib {

// Every column of every row of every table the books have (as their system tables
// list them), in column order, as exact text: for comparing books before and after a
// backup and restore.
QStringList DumpBookTables(const QSqlDatabase& db);

// Called before QApplication exists, then once it does.
void PrepareEnvironment();
void PrepareApplication();

struct Message
{
    vesk::MessageKind kind;
    QString text;
    QWidget* owner;
};

// Records every box; questions are answered from a queue (Cancel when it is empty).
// The status-bar notices are kept apart: they are no box.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QList<Message> messages;
    QQueue<bool> answers;
    QStringList notices;

    QStringList Texts() const;
    QString Last() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void Clear()
    {
        messages.clear();
        notices.clear();
    }

private:
    vesk::MessagePresenter m_previous;
    vesk::NoticePresenter m_previousNotice;
};

struct Launch
{
    QString file, parameters, directory;
};

class LaunchRecorder
{
public:
    LaunchRecorder();
    ~LaunchRecorder();
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;
    QList<Launch> launches;

private:
    vesk::ProgramLauncher m_previous;
};

// Answers every save dialog with a fixed name (empty: cancel); notes the dialog and
// the suggested file of the last ask.
class SaveNameAnswer
{
public:
    explicit SaveNameAnswer(QString name);
    ~SaveNameAnswer();
    SaveNameAnswer(const SaveNameAnswer&) = delete;
    SaveNameAnswer& operator=(const SaveNameAnswer&) = delete;
    int asked = 0;
    QFileDialog* dialog = nullptr;
    QString suggested;
    // Run on the dialog before the answer, as a user picking a file type.
    std::function<void(QFileDialog* dialog)> onAsk;

private:
    vesk::SaveNamePresenter m_previous;
};

// A fresh copy of the template database in a temporary folder, opened through the
// real main data module; the user's settings file lies beside it while it lives.
class TestDatabase
{
public:
    TestDatabase();  // copies and opens; QFAIL-style abort through qFatal on failure
    ~TestDatabase(); // closes and removes the copy

    QString Path() const { return m_path; }
    TInstallSettings Settings() const;
    T主数据模块* Module() const { return m_module.get(); }

    // Direct access for arranging and checking, on the same connection.
    void Exec(const QString& sql) const;
    QVariant Scalar(const QString& sql) const;
    int Count(const QString& table) const;
    // Closes the module's connection (for tests that reopen the file elsewhere).
    void Close();

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<T主数据模块> m_module;
};

// Copies the template database to path without opening it.
void CopyTemplateDatabase(const QString& path);

// Runs action on the next modal widget to appear (a dialog's exec(), a box) other
// than the one active now.
// Gives up after timeoutMs so a test never hangs.
void OnNextModal(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);

// The shown texts of one column of a model, top to bottom.
QStringList ColumnTexts(const QAbstractItemModel* model, int column);
// Where widget's top left corner lies in ancestor.
QPoint PosIn(QWidget* widget, QWidget* ancestor);
// Runs trigger; answers true when it opened a modal dialog (which is then closed).
bool OpensModal(const std::function<void()>& trigger);

// Texts for length checks: count Chinese characters (2 GBK bytes each), count ASCII ones.
QString Chinese(int count);
QString Ascii(int count);
// The first line of each text (a box's own words), and what follows it (the cause).
QStringList Headlines(const QStringList& texts);
QString Cause(const QString& text);
// The message of the vesk::Exception that action raises; "" when it raises none.
QString Raised(const std::function<void()>& action);

} // namespace testlib

// Like QTEST_MAIN, with the shared environment.
#define VUZUR_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        testlib::PrepareEnvironment();                                                                       \
        QApplication app(argc, argv);                                                                        \
        testlib::PrepareApplication();                                                                       \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
