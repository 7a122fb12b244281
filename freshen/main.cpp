// Freshen: checks once whether the update server names a later version, then ends.
#include "freshen/Freshenfrm.h"
#include "vesk/Veskdiagnostics.h"

#include "vesk/Veskbase.h"

#include <QApplication>

#ifdef FRESHEN_TEST_HOOK
#include <QFile>
#include <QTextStream>

namespace {

// Only in the tests' build of the program: when FRESHEN_TEST_LOG names a file, the question
// and the shell open are written there instead of being shown or carried out, and the
// question is answered OK when FRESHEN_TEST_ANSWER is "ok" (Cancel otherwise).
// Without the variable nothing changes.
void InstallTestHook()
{
    const QString log = qEnvironmentVariable("FRESHEN_TEST_LOG");
    if (log.isEmpty())
        return;
    const auto append = [log](const QStringList& fields) {
        QFile file(log);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            QTextStream(&file) << fields.join(QLatin1Char('\t')) << '\n';
    };
    const bool answer = qEnvironmentVariable("FRESHEN_TEST_ANSWER") == QLatin1String("ok");
    vesk::SetMessagePresenter([append, answer](vesk::MessageKind kind, const QString& text, QWidget* owner) {
        const QString kindText =
            kind == vesk::MessageKind::Ask ? QStringLiteral("ask") : QStringLiteral("box");
        append({kindText, text, owner ? owner->windowTitle() : QStringLiteral("-")});
        return kind == vesk::MessageKind::Ask && answer;
    });
    vesk::SetProgramLauncher(
        [append](const QString& file, const QString& parameters, const QString& directory) {
            append({QStringLiteral("open"), file, parameters, directory});
            return true;
        });
}

} // namespace
#endif

int main(int argc, char** argv)
{
    // The command line is ignored, Qt's own options included: Vuzur passes "0".
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Freshen"));
    // The title "在线更新" is the hidden main window's: as Qt's display name it would be
    // appended to every caption, and the question box must read "询问" alone.
    QApplication::setQuitOnLastWindowClosed(false);
    vesk::UseChineseInterface();
#ifdef FRESHEN_TEST_HOOK
    InstallTestHook();
#endif

    // Every failure ends the check silently, an unexpected one too.
    try {
        TMainForm form;
        if (!form.Ended()) {
            QObject::connect(&form, &TMainForm::ended, &app, &QCoreApplication::quit);
            app.exec();
        }
    } catch (...) {
        // The updater ends quietly, as it always has; the cause is kept.
        qCWarning(lcVesk).noquote() << "the updater ended on an error:" << vesk::CaughtText();
    }
    return 0;
}
