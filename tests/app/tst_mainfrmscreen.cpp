// The main window on a small screen at a large scale: it opens wholly on the screen.
#include "app/Mainfrm.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Vesksettings.h"

#include <QApplication>
#include <QScreen>

class TestMainfrmScreen : public QObject
{
    Q_OBJECT

private slots:
    void screenIsTheSmallScaledOne()
    {
        // Without the run's settings the other cases would prove nothing.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(640, 450));
    }

    void opensWhollyOnTheScreen_data()
    {
        QTest::addColumn<QRect>("remembered"); // a place from a larger screen, or none
        QTest::newRow("first run") << QRect();
        QTest::newRow("remembered off the screen") << QRect(900, -200, 1200, 800);
    }

    void opensWhollyOnTheScreen()
    {
        QFETCH(QRect, remembered);
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        if (remembered.isValid()) {
            QWidget earlier;
            earlier.setGeometry(remembered);
            vesk::SetUserSetting(QStringLiteral("mainwindow/geometry"), earlier.saveGeometry());
        }
        T主窗口 window(nullptr, db.Settings());
        const QRect room = window.screen()->availableGeometry();
        QVERIFY2(room.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
        testlib::OnNextModal([](QWidget* modal) { modal->close(); }); // the login
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(room.contains(window.frameGeometry()));
        QVERIFY(window.x() >= 0 && window.y() >= 0);
        QVERIFY(window.width() >= window.minimumWidth());
    }
};

VUZUR_TEST_MAIN(TestMainfrmScreen)
#include "tst_mainfrmscreen.moc"
