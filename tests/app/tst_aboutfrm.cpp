// The about window: its texts from the installation settings and the links it hands
// to the shell.
#include "app/Aboutfrm.h"
#include "app/Tamosystem.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

TInstallSettings makerSettings()
{
    TInstallSettings s;
    s.homePage = QStringLiteral("www.qingfeng.example");
    s.mail = QStringLiteral("help@qingfeng.example");
    s.notice = QStringLiteral("版权所有 (C) 2009 青枫软件工作室");
    return s;
}

} // namespace

class TestAboutfrm : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void window();
    void linksOpenThroughTheShell_data();
    void linksOpenThroughTheShell();
    void keyboardOpensALink();
    void closing_data();
    void closing();
    void nothingIsCutOff_data();
    void nothingIsCutOff();
};

void TestAboutfrm::texts()
{
    T关于窗口 about(nullptr, makerSettings());
    QCOMPARE(about.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(about.lbl软件名->text(), QStringLiteral("青枫财务管理高级版 V1.3.0"));
    QCOMPARE(about.lbl软件名->text(), AppNameVersion);
    QCOMPARE(about.lbl版权->text(), QStringLiteral("版权所有 (C) 2009 青枫软件工作室"));
    QCOMPARE(about.lblWeb->text(), QStringLiteral("www.qingfeng.example"));
    QCOMPARE(about.lblMail->text(), QStringLiteral("help@qingfeng.example"));
    QCOMPARE(about.btn关闭->text(), QStringLiteral("关闭"));
    // Top to bottom inside the panel, the button below it.
    for (QLabel* label : {about.lbl软件名, about.lbl版权, about.lblWeb, about.lblMail})
        QCOMPARE(label->parentWidget(), about.pnl2);
    about.show();
    QVERIFY(about.lbl软件名->y() < about.lbl版权->y());
    QVERIFY(about.lbl版权->y() < about.lblWeb->y());
    QVERIFY(about.lblWeb->y() < about.lblMail->y());
    QVERIFY(about.btn关闭->y() > about.pnl2->geometry().bottom());
    QCOMPARE(about.lblWeb->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(about.lblMail->cursor().shape(), Qt::PointingHandCursor);
}

void TestAboutfrm::window()
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    T关于窗口 about(&owner, makerSettings());
    QCOMPARE(about.size(), QSize(377, 268));
    QCOMPARE(about.minimumSize(), about.maximumSize()); // fixed border
    QVERIFY(about.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowContextHelpButtonHint));
    bool centred = false;
    testlib::OnNextModal([&](QWidget* modal) {
        centred = qAbs(modal->frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 2 &&
                  qAbs(modal->frameGeometry().center().y() - owner.frameGeometry().center().y()) <= 2;
        modal->close();
    });
    about.exec();
    QVERIFY(centred);
}

void TestAboutfrm::linksOpenThroughTheShell_data()
{
    QTest::addColumn<bool>("web");
    QTest::addColumn<QString>("file");
    QTest::newRow("web") << true << "http://www.qingfeng.example";
    QTest::newRow("mail") << false << "mailto:help@qingfeng.example";
}

void TestAboutfrm::linksOpenThroughTheShell()
{
    QFETCH(bool, web);
    QFETCH(QString, file);
    testlib::LaunchRecorder launches;
    testlib::MessageRecorder messages;
    T关于窗口 about(nullptr, makerSettings());
    about.show();
    QTest::mouseClick(web ? about.lblWeb : about.lblMail, Qt::LeftButton);
    QCOMPARE(launches.launches.size(), 1);
    QCOMPARE(launches.launches[0].file, file);
    QCOMPARE(launches.launches[0].parameters, QStringLiteral("0"));
    QCOMPARE(launches.launches[0].directory, QStringLiteral("0"));
    // The window stays open and says nothing, whatever the shell did.
    QVERIFY(about.isVisible());
    QVERIFY(messages.messages.isEmpty());
    // A right click or a click on the other texts opens nothing.
    QTest::mouseClick(web ? about.lblWeb : about.lblMail, Qt::RightButton);
    QTest::mouseClick(about.lbl版权, Qt::LeftButton);
    QCOMPARE(launches.launches.size(), 1);
}

void TestAboutfrm::keyboardOpensALink()
{
    testlib::LaunchRecorder launches;
    T关于窗口 about(nullptr, makerSettings());
    about.show();
    QVERIFY(about.lblWeb->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(about.lblWeb, Qt::Key_Space);
    QTest::keyClick(about.lblMail, Qt::Key_Return);
    QCOMPARE(launches.launches.size(), 2);
    QCOMPARE(launches.launches[0].file, QStringLiteral("http://www.qingfeng.example"));
    QCOMPARE(launches.launches[1].file, QStringLiteral("mailto:help@qingfeng.example"));
}

void TestAboutfrm::closing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("关闭 button") << false;
    QTest::newRow("caption close box") << true;
}

void TestAboutfrm::closing()
{
    QFETCH(bool, closeBox);
    QPointer<T关于窗口> about = new T关于窗口(nullptr, makerSettings());
    testlib::OnNextModal([&](QWidget* modal) {
        QCOMPARE(modal, about.data());
        if (closeBox)
            modal->close(); // what the caption's close box does
        else
            about->btn关闭->click();
    });
    QTimer::singleShot(5000, about, [&] { about->done(99); }); // never hang
    const int result = ExecModal(about);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!about); // freed after its run
}

void TestAboutfrm::nothingIsCutOff_data()
{
    QTest::addColumn<QString>("notice");
    QTest::newRow("shipped notice") << TInstallSettings().notice;
    QTest::newRow("long notice") << QStringLiteral("版权所有 (C) 2009-2010 青枫软件工作室，保留所有权利。"
                                                   "未经许可，不得复制、修改或发布本软件的任何部分。");
}

void TestAboutfrm::nothingIsCutOff()
{
    QFETCH(QString, notice);
    TInstallSettings s = makerSettings();
    s.notice = notice;
    T关于窗口 about(nullptr, s);
    about.show();
    for (QLabel* label : {about.lbl软件名, about.lblWeb, about.lblMail}) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        QVERIFY(about.pnl2->contentsRect().contains(label->geometry()));
    }
    QVERIFY(about.lbl版权->height() >= about.lbl版权->heightForWidth(about.lbl版权->width()));
    QVERIFY(about.rect().contains(about.btn关闭->geometry()));
    QVERIFY(about.btn关闭->width() >= about.btn关闭->sizeHint().width());
}

VUZUR_TEST_MAIN(TestAboutfrm)
#include "tst_aboutfrm.moc"
