// Every view says that the server is gone, in an error box, instead of its own
// general failure message.
#include "analysis/Basestatistacfam.h"
#include "analysis/Graphfrm.h"
#include "analysis/Statistacfrm.h"
#include "employees/Employeedm.h"
#include "employees/Employeeeditfrm.h"
#include "employees/Employeefam.h"
#include "journal/Customerminifrm.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Moneylogfam.h"
#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "partners/Customerfam.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"
#include "users/Changepasswordfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskdatagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString lostMessage = u"与数据库服务器的连接已断开！\n请检查服务器和网络后重试。"_s;
// A change cut off before its commit went out.
const QString notSavedMessage = u"连接中断，未保存，请重试。"_s;

// The boxes shown: exactly one, the loss (of a listing, or of a change), as an error.
void verifyLossSaid(const testlib::MessageRecorder& messages, const QString& said = lostMessage)
{
    QCOMPARE(messages.Texts(), QStringList{said});
    QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
    QVERIFY(messages.notices.isEmpty());
}

} // namespace

class TestServerLossViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TServerDatabase> db;

    void addEntry()
    {
        T资金流水帐模块 journal(nullptr);
        serverclients::Fill(journal, serverclients::Entry(1, 1));
        journal.AddData();
    }

private slots:
    void initTestCase() { server = std::make_unique<testlib::TPrivateServer>(); }
    void init()
    {
        if (!server->Running())
            server->Start();
        db = std::make_unique<testlib::TServerDatabase>(*server);
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('甲公司')"_s);
        db->Exec(u"INSERT INTO \"员工信息\" (\"姓名\", \"性别\") VALUES ('张三', '男')"_s);
        addEntry();
    }
    void cleanup() { db.reset(); }
    void cleanupTestCase() { server.reset(); }

    // The three lists' queries; once the server is back the same button lists again.
    void listQuery_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("journal") << u"journal"_s;
        QTest::newRow("partners") << u"partners"_s;
        QTest::newRow("employees") << u"employees"_s;
    }
    void listQuery()
    {
        QFETCH(QString, list);
        std::unique_ptr<QWidget> frame;
        QAbstractButton* query = nullptr;
        vesk::TVeskDataGrid* grid = nullptr;
        if (list == u"journal"_s) {
            auto f = std::make_unique<T资金流水账框架>();
            f->cbb查询->setCurrentIndex(2);
            f->dtp日期->setDate(QDate(2009, 6, 1));
            query = f->btn刷新;
            grid = f->grd数据;
            frame = std::move(f);
        } else if (list == u"partners"_s) {
            auto f = std::make_unique<T往来单位框架>();
            query = f->btn查询;
            grid = f->grd数据;
            frame = std::move(f);
        } else {
            auto f = std::make_unique<T员工信息框架>();
            query = f->btn查询;
            grid = f->grd数据;
            frame = std::move(f);
        }
        frame->resize(1000, 500);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        testlib::MessageRecorder messages;
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(grid->model()->rowCount(), 1);

        server->Kill();
        QTest::mouseClick(query, Qt::LeftButton);
        verifyLossSaid(messages);

        server->Start();
        messages.Clear();
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // A save through the edit dialog base, adding or changing: the input stays.
    void dialogSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::newRow("partner added") << u"partner"_s << 0;
        QTest::newRow("partner changed") << u"partner"_s << 1;
        QTest::newRow("employee added") << u"employee"_s << 0;
        QTest::newRow("employee changed") << u"employee"_s << 1;
    }
    void dialogSave()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        std::unique_ptr<T基本数据模块> module;
        std::unique_ptr<TEditDataForm> dialog;
        QLineEdit* name = nullptr;
        if (kind == u"partner"_s) {
            auto partners = std::make_unique<T往来单位模块>(nullptr);
            partners->Query单位名称(QString());
            auto d = std::make_unique<T往来单位编辑窗口>();
            d->SetModule(partners.get());
            name = d->edt单位名称;
            module = std::move(partners);
            dialog = std::move(d);
        } else {
            auto employees = std::make_unique<T员工模块>(nullptr);
            employees->Query姓名(QString());
            auto d = std::make_unique<T员工信息编辑窗口>();
            d->SetModule(employees.get());
            name = d->edt姓名;
            module = std::move(employees);
            dialog = std::move(d);
        }
        dialog->Prepare(TEditMode(mode));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        name->setText(u"新名字"_s);
        testlib::MessageRecorder messages;
        server->Kill();
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        verifyLossSaid(messages, notSavedMessage);
        QVERIFY(dialog->isVisible());
        QCOMPARE(name->text(), u"新名字"_s);
        server->Start();
        const QString table = kind == u"partner"_s ? u"往来单位"_s : u"员工信息"_s;
        QCOMPARE(db->Count(table), 1);
    }

    // A delete from a list, after the user said yes.
    void deleteFromAList()
    {
        T往来单位模块 partners(nullptr);
        partners.Query单位名称(QString());
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        server->Kill();
        partners.DeleteData();
        QCOMPARE(messages.Texts().size(), 2);
        QCOMPARE(messages.messages.last().text, notSavedMessage);
        QCOMPARE(messages.messages.last().kind, vesk::MessageKind::Error);
        QVERIFY(messages.notices.isEmpty());
        server->Start();
        QCOMPARE(db->Count(u"往来单位"_s), 1);
    }

    // The partner lookup's search and the handler list of the entry dialog.
    void lookups_data()
    {
        QTest::addColumn<bool>("partnerLookup"); // else the handler list
        QTest::newRow("partner lookup") << true;
        QTest::newRow("handler list") << false;
    }
    void lookups()
    {
        QFETCH(bool, partnerLookup);
        testlib::MessageRecorder messages;
        if (partnerLookup) {
            T查询往来单位 lookup;
            server->Kill();
            lookup.edt查询RightButtonClick();
            verifyLossSaid(messages);
        } else {
            T资金流水帐模块 journal(nullptr);
            T资金流水账编辑窗口 dialog;
            dialog.SetModule(&journal);
            dialog.Prepare(TEditMode::Add);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            server->Kill();
            dialog.cbb经手人DropDown();
            verifyLossSaid(messages);
        }
    }

    // The password change of the user logged in: loading the user, and saving.
    void passwordChange_data()
    {
        QTest::addColumn<bool>("saving"); // else loading
        QTest::newRow("loading") << false;
        QTest::newRow("saving") << true;
    }
    void passwordChange()
    {
        QFETCH(bool, saving);
        const auto users = std::make_unique<T用户模块>();
        用户模块 = users.get();
        const auto forget = qScopeGuard([] { 用户模块 = nullptr; });
        QVERIFY(用户模块->Login(u"verev"_s, QString()));
        testlib::MessageRecorder messages;
        if (!saving)
            server->Kill();
        T修改用户密码窗口 dialog;
        if (saving) {
            QVERIFY(dialog.Loaded());
            dialog.show();
            dialog.edt新密码->setText(u"新密码1"_s);
            dialog.edt确认密码->setText(u"新密码1"_s);
            server->Kill();
            dialog.btn修改->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.edt新密码->text(), u"新密码1"_s);
        }
        verifyLossSaid(messages, saving ? notSavedMessage : lostMessage);
    }

    // The chart of a month and a statistics page.
    void analysis_data()
    {
        QTest::addColumn<bool>("chart"); // else statistics
        QTest::newRow("chart") << true;
        QTest::newRow("statistics") << false;
    }
    void analysis()
    {
        QFETCH(bool, chart);
        testlib::MessageRecorder messages;
        std::unique_ptr<QDialog> window;
        QAbstractButton* button = nullptr;
        if (chart) {
            auto w = std::make_unique<T图表窗口>();
            button = w->btn收支;
            window = std::move(w);
        } else {
            auto w = std::make_unique<T统计窗口>();
            button = w->用途统计收入框架->btn统计;
            window = std::move(w);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        messages.Clear();
        server->Kill();
        QTest::mouseClick(button, Qt::LeftButton);
        verifyLossSaid(messages);
    }
};

VUZUR_TEST_MAIN(TestServerLossViews)
#include "tst_serverlossviews.moc"
