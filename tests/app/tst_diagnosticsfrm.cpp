// 帮助 → 诊断信息: the program's version, the books' path and version, the lock folder and
// the diagnostic log, copied as shown.
#include "app/Diagnosticsfrm.h"
#include "app/Tamosystem.h"
#include "data/Schemaupgrade.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdiagnostics.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>

class TestDiagnosticsfrm : public QObject
{
    Q_OBJECT

private slots:
    void saysWhatHelpAsksAndCopiesIt()
    {
        testlib::TestDatabase db;
        QTemporaryDir dir;
        vesk::StartDiagnosticsLog(dir.filePath(QStringLiteral("diagnostics.log")));
        T诊断信息窗口 window(nullptr, db.Settings(), db.Module()->ConnectionName());
        const QStringList lines = window.mem信息->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("程序版本：") + AppNameVersion));
        QVERIFY(lines.contains(QStringLiteral("帐簿：") + db.Path()));
        QVERIFY(
            lines.contains(QStringLiteral("帐簿版本：第%1版（本程序：第%1版）").arg(NewestSchemaVersion())));
        QVERIFY(lines.contains(QStringLiteral("锁文件夹：") + qEnvironmentVariable("FIREBIRD_LOCK")));
        QVERIFY(
            lines.contains(QStringLiteral("诊断日志：") + dir.filePath(QStringLiteral("diagnostics.log"))));
        QApplication::clipboard()->clear();
        window.btn复制->click();
        QCOMPARE(QApplication::clipboard()->text(), window.mem信息->toPlainText());
    }

    void booksNotOpenAreSaidSo()
    {
        TInstallSettings settings;
        settings.database = QStringLiteral("127.0.0.1/3051:/srv/books/VEDOD.FDB");
        T诊断信息窗口 window(nullptr, settings, QString());
        const QString text = window.mem信息->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("帐簿：127.0.0.1/3051:/srv/books/VEDOD.FDB")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("帐簿版本：（未打开）")), qPrintable(text));
    }
};

VUZUR_TEST_MAIN(TestDiagnosticsfrm)
#include "tst_diagnosticsfrm.moc"
