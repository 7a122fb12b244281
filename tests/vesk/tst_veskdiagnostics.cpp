// The diagnostic log: every error box's text reaches it, each line names its library's
// category, and the file is rotated so that it stays small.
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdiagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTestLibrary, "vuzur.testlibrary")

namespace {

QString read(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestVeskDiagnostics : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void errorBoxesAndCategoriesReachTheLog()
    {
        const QString file = dir.filePath(QStringLiteral("sub/diagnostics.log"));
        vesk::StartDiagnosticsLog(file, 1024 * 1024);
        testlib::MessageRecorder messages; // no box on the screen, the log still written
        ErrorBox(QStringLiteral("添加数据出错!\n磁盘已满。"), nullptr);
        qCWarning(lcTestLibrary) << "a cause of its own";
        const QString text = read(file);
        QVERIFY2(text.contains(QStringLiteral("vuzur.vesk: error box: 添加数据出错! | 磁盘已满。")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("vuzur.testlibrary: a cause of its own")), qPrintable(text));
        QCOMPARE(vesk::DiagnosticsLogFile(), file);
    }

    void logIsRotatedAtItsLimit()
    {
        const QString file = dir.filePath(QStringLiteral("rotated.log"));
        vesk::StartDiagnosticsLog(file, 4096);
        const QString line(100, QLatin1Char('x'));
        for (int i = 0; i < 200; ++i)
            qCWarning(lcTestLibrary).noquote() << i << line;
        // Never more than the limit and one line in each of the two files.
        QVERIFY(QFileInfo(file).size() <= 4096 + 200);
        QVERIFY(QFileInfo(file + QStringLiteral(".1")).size() <= 4096 + 200);
        QVERIFY(QFileInfo(file + QStringLiteral(".1")).size() >= 4096);
        QVERIFY(read(file).contains(QStringLiteral("199 ") + line));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".2")));
    }

    // A handler that catches everything still has the cause to show.
    void caughtTextKeepsTheCause_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("ours") << 0 << QStringLiteral("添加数据出错!\n磁盘已满。");
        QTest::newRow("a library's") << 1
                                     << QStringLiteral(
                                            "添加数据出错!\n发生了意外的错误，这次操作没有完成。\nbad_alloc");
        QTest::newRow("anything") << 2
                                  << QStringLiteral("添加数据出错!\n发生了意外的错误，这次操作没有完成。");
        QTest::newRow("ours, silent") << 3 << QStringLiteral("添加数据出错!");
    }
    void caughtTextKeepsTheCause()
    {
        QFETCH(int, kind);
        QFETCH(QString, said);
        QString text;
        try {
            if (kind == 0)
                throw vesk::Exception(QStringLiteral("磁盘已满。"));
            if (kind == 1)
                throw std::runtime_error("bad_alloc");
            if (kind == 2)
                throw 42;
            throw vesk::Exception(QString());
        } catch (...) {
            text = vesk::WithCause(QStringLiteral("添加数据出错!"));
        }
        QCOMPARE(text, said);
    }
};

VUZUR_TEST_MAIN(TestVeskDiagnostics)
#include "tst_veskdiagnostics.moc"
