// Pictures of the real windows for the user guide. Not a test: run it by hand under
// an X server with a window manager (tools/shots.sh), never under ctest.
#include "app/Mainfrm.h"
#include "data/Booksettings.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Moneylogfam.h"
#include "tests/journal/Journaltestdata.h"
#include "tests/testlib/Loggedin.h"
#include "tests/testlib/Testlib.h"
#include "ui/Tamobase.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <memory>

using namespace Qt::StringLiterals;

class Shots : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<TRightsOverride> clerk;

    static QString out(const QString& name)
    {
        return QDir(qEnvironmentVariable("VUZUR_SHOTS_DIR", u"."_s)).filePath(name);
    }

    // The screen where the window stands, with its frame and any list open over it.
    static void grabAround(const QWidget* window, const QString& name, int below = 0)
    {
        QTest::qWait(400);
        const QRect frame = window->frameGeometry().adjusted(-4, -4, 4, 4 + below);
        QVERIFY(QGuiApplication::primaryScreen()
                    ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .save(out(name)));
    }

    void partners()
    {
        for (const QString& name : {u"华东贸易"_s, u"华东电力设备"_s, u"国家电网"_s, u"杭州东华商贸"_s})
            journaltest::addPartner(*db, name);
    }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        clerk = testlib::LogInWithEveryRight();
    }
    void cleanup()
    {
        clerk.reset();
        db.reset();
    }

    void completerWithPinyinInitials()
    {
        partners();
        T资金流水帐模块 journal;
        T资金流水账编辑窗口 dialog;
        dialog.SetModule(&journal);
        dialog.Prepare(TEditMode::Add);
        dialog.move(80, 60);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.edt往来单位->setFocus();
        QTest::keyClicks(dialog.edt往来单位, u"hd"_s);
        QTRY_VERIFY(dialog.cmp往来单位->popup()->isVisible());
        grabAround(&dialog, u"entry-completer.png"_s);
    }

    void fieldShowsItsProblem()
    {
        T资金流水帐模块 journal;
        T资金流水账编辑窗口 dialog;
        dialog.SetModule(&journal);
        dialog.Prepare(TEditMode::Add);
        dialog.move(80, 60);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.edt金额->setFocus();
        QTest::keyClicks(dialog.edt金额, u"12.345"_s);
        dialog.edt备注->setFocus();
        dialog.edt备注->insert(u"办公用品"_s);
        grabAround(&dialog, u"entry-inline-problem.png"_s);
    }

    void closedRowsLookLocked()
    {
        journaltest::addEntry(*db, u"2009-03-20"_s, 1, u"1250"_s, u"华东贸易"_s);
        journaltest::addEntry(*db, u"2009-03-31"_s, 0, u"300"_s, u"国家电网"_s);
        journaltest::addEntry(*db, u"2009-04-02"_s, 1, u"88.5"_s, u"杭州东华商贸"_s);
        SaveClosedThrough(db->Module()->ConnectionName(), QDate(2009, 3, 31));
        T资金流水账框架 frame;
        frame.resize(1100, 360);
        frame.move(40, 40);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.dtp日期->setDate(QDate(2009, 4, 1));
        frame.cbb查询->setCurrentIndex(2);
        QTRY_COMPARE(frame.grd数据->model()->rowCount(), 3);
        grabAround(&frame, u"journal-closed-rows.png"_s);
    }

    void titleBarNamesUserAndBooks()
    {
        clerk.reset();
        用户模块 = new T用户模块;
        {
            // The picture is of the title bar, not of a day's backup in the status bar.
            TInstallSettings settings;
            settings.backupAuto = false;
            T主窗口 window(nullptr, settings);
            testlib::OnNextModal([](QWidget* modal) {
                if (auto* login = qobject_cast<T登录窗口*>(modal)) {
                    login->edt密码->setText(QString());
                    login->btn登录->click();
                } else {
                    modal->close();
                }
            });
            window.resize(1000, 600);
            window.move(40, 40);
            window.show();
            QTRY_VERIFY_WITH_TIMEOUT(!window.NeedLogin, 20000);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            grabAround(&window, u"mainwindow.png"_s);
        }
        delete 用户模块;
        用户模块 = nullptr;
    }
};

VUZUR_TEST_MAIN(Shots)
#include "shots.moc"
