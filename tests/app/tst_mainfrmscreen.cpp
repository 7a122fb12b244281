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

    // GIVEN a place left at another scale, that fits this screen as numbers WHEN the
    // window opens THEN it is not used: the window opens at a size useful here.
    void aPlaceOfAnotherScaleIsNotRestored_data()
    {
        QTest::addColumn<double>("scale"); // the scale the place was left at
        QTest::newRow("another scale") << 1.0;
        QTest::newRow("no scale known") << 0.0;
    }

    void aPlaceOfAnotherScaleIsNotRestored()
    {
        QFETCH(double, scale);
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        vesk::SetUserSetting(QStringLiteral("mainwindow/place"), QRect(20, 20, 520, 330));
        vesk::SetUserSetting(QStringLiteral("mainwindow/screen"), room);
        if (scale > 0)
            vesk::SetUserSetting(QStringLiteral("mainwindow/scale"), scale);
        T主窗口 window(nullptr, db.Settings());
        QVERIFY2(window.size() != QSize(520, 330), "the place of another scale was used");
        QVERIFY(window.width() >= room.width() * 3 / 4);
        QVERIFY(room.contains(window.frameGeometry()));
        // Left at this scale, the same place is used.
        vesk::SetUserSetting(QStringLiteral("mainwindow/scale"),
                             QGuiApplication::primaryScreen()->devicePixelRatio());
        T主窗口 again(nullptr, db.Settings());
        QCOMPARE(again.size(), QSize(520, 330));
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
