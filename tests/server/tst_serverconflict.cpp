// Two seats on one server open the same record: neither overwrites the other.
#include "data/Maindm.h"
#include "employees/Employeedm.h"
#include "employees/Employeeeditfrm.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString changedMessage = u"该记录已被其他用户修改，请刷新后重试。"_s;
const QString deletedMessage = u"该记录已被其他用户删除。"_s;

enum class TKind { Journal, Partner, Employee };

QString tableOf(TKind kind)
{
    switch (kind) {
    case TKind::Journal:
        return u"资金流水账"_s;
    case TKind::Partner:
        return u"往来单位"_s;
    case TKind::Employee:
        break;
    }
    return u"员工信息"_s;
}

// The kind's data module on the connection of the main data module made last.
std::unique_ptr<T基本数据模块> moduleOf(TKind kind)
{
    switch (kind) {
    case TKind::Journal:
        return std::make_unique<T资金流水帐模块>(nullptr);
    case TKind::Partner:
        return std::make_unique<T往来单位模块>(nullptr);
    case TKind::Employee:
        break;
    }
    return std::make_unique<T员工模块>(nullptr);
}

void listAll(TKind kind, T基本数据模块& module)
{
    switch (kind) {
    case TKind::Journal:
        static_cast<T资金流水帐模块&>(module).QueryYear(QDate(2009, 1, 1));
        return;
    case TKind::Partner:
        static_cast<T往来单位模块&>(module).Query单位名称(QString());
        return;
    case TKind::Employee:
        static_cast<T员工模块&>(module).Query姓名(QString());
        return;
    }
}

// The kind's dialog, shown, changing the module's current row; its remark box.
std::unique_ptr<TEditDataForm> openDialog(TKind kind, T基本数据模块& module, QLineEdit** remark)
{
    std::unique_ptr<TEditDataForm> dialog;
    switch (kind) {
    case TKind::Journal: {
        auto d = std::make_unique<T资金流水账编辑窗口>();
        d->SetModule(&static_cast<T资金流水帐模块&>(module));
        *remark = d->edt备注;
        dialog = std::move(d);
        break;
    }
    case TKind::Partner: {
        auto d = std::make_unique<T往来单位编辑窗口>();
        d->SetModule(&static_cast<T往来单位模块&>(module));
        *remark = d->edt备注;
        dialog = std::move(d);
        break;
    }
    case TKind::Employee: {
        auto d = std::make_unique<T员工信息编辑窗口>();
        d->SetModule(&static_cast<T员工模块&>(module));
        *remark = d->edt备注;
        dialog = std::move(d);
        break;
    }
    }
    dialog->Prepare(TEditMode::Modify);
    dialog->show();
    return dialog;
}

// A seat: its own connection to the books and its own module of the kind.
struct TSeat
{
    std::unique_ptr<T主数据模块> main; // empty for the database's own seat
    std::unique_ptr<T基本数据模块> data;
    std::unique_ptr<TEditDataForm> dialog;
    QLineEdit* remark = nullptr;

    void open(TKind kind)
    {
        dialog = openDialog(kind, *data, &remark);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void save(const QString& text)
    {
        remark->setText(text);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
    }
};

QSqlDatabase ownConnection(const TInstallSettings& settings, const QString& name)
{
    const TInstallSettings::Target target = settings.DatabaseTarget();
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    db.setHostName(target.host);
    db.setPort(target.port);
    db.setDatabaseName(target.path);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    if (!db.open())
        qFatal("cannot open a test connection: %s", qPrintable(db.lastError().text()));
    return db;
}

} // namespace

class TestServerConflict : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TServerDatabase> db;
    TSeat first, second;

    QString storedRemark(TKind kind) const
    {
        return db->Scalar(u"SELECT \"备注\" FROM \"%1\""_s.arg(tableOf(kind))).toString();
    }

    // One stored row of the kind with the remark 原来, listed by both seats.
    void arrange(TKind kind)
    {
        switch (kind) {
        case TKind::Journal: {
            T资金流水帐模块 journal(nullptr);
            serverclients::Fill(journal, serverclients::Entry(1, 1));
            journal.Set备注(u"原来"_s);
            journal.AddData();
            break;
        }
        case TKind::Partner:
            db->Exec(
                u"INSERT INTO \"往来单位\" (\"单位名称\", \"联系电话\", \"备注\") VALUES ('甲公司', '123', '原来')"_s);
            break;
        case TKind::Employee:
            db->Exec(
                u"INSERT INTO \"员工信息\" (\"姓名\", \"性别\", \"备注\") VALUES ('张三', '男', '原来')"_s);
            break;
        }
        // The second seat's modules take the connection of the main module made last.
        second.main = std::make_unique<T主数据模块>(nullptr, db->Settings());
        second.data = moduleOf(kind);
        主数据模块 = db->Module();
        first.data = moduleOf(kind);
        QVERIFY(first.data->ds数据->ConnectionName() != second.data->ds数据->ConnectionName());
        listAll(kind, *first.data);
        listAll(kind, *second.data);
        QCOMPARE(first.data->ds数据->RecordCount(), 1);
        QCOMPARE(second.data->ds数据->RecordCount(), 1);
    }

private slots:
    void initTestCase() { server = std::make_unique<testlib::TPrivateServer>(); }
    void init() { db = std::make_unique<testlib::TServerDatabase>(*server); }
    void cleanup()
    {
        for (TSeat* seat : {&second, &first}) {
            seat->dialog.reset();
            seat->data.reset();
            seat->main.reset();
        }
        db.reset();
    }
    void cleanupTestCase() { server.reset(); }

    void kinds_data()
    {
        QTest::addColumn<int>("kindNumber");
        QTest::newRow("journal entry") << int(TKind::Journal);
        QTest::newRow("partner") << int(TKind::Partner);
        QTest::newRow("employee") << int(TKind::Employee);
    }

    // GIVEN both seats changing the same record WHEN the first saves, then the second
    // THEN the second is refused and keeps its input, the first's value stands, and a
    // second 确定 is refused again; once the second seat opens the record afresh its
    // save goes through.
    void secondChangeIsRefused_data() { kinds_data(); }
    void secondChangeIsRefused()
    {
        QFETCH(int, kindNumber);
        const auto kind = TKind(kindNumber);
        arrange(kind);
        first.open(kind);
        second.open(kind);
        testlib::MessageRecorder messages;

        first.save(u"第一个"_s);
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QVERIFY(!first.dialog->isVisible());

        messages.Clear();
        second.save(u"第二个"_s);
        QCOMPARE(messages.Texts(), QStringList{changedMessage});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QVERIFY(messages.notices.isEmpty());
        QVERIFY(second.dialog->isVisible());
        QCOMPARE(second.remark->text(), u"第二个"_s);
        QCOMPARE(storedRemark(kind), u"第一个"_s);
        // the list behind the dialog shows what is stored now
        QCOMPARE(second.data->ds数据->FieldText(u"备注"_s), u"第一个"_s);

        messages.Clear();
        QTest::mouseClick(second.dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{changedMessage});
        QCOMPARE(storedRemark(kind), u"第一个"_s);

        second.dialog->reject();
        second.open(kind);
        QCOMPARE(second.remark->text(), u"第一个"_s);
        messages.Clear();
        second.save(u"第二个"_s);
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(storedRemark(kind), u"第二个"_s);
        QCOMPARE(db->Count(tableOf(kind)), 1);
    }

    // GIVEN both seats on the same record WHEN the first deletes it and the second
    // saves its change THEN the second hears so, its dialog closes and nothing comes
    // back.
    void changeOfADeletedRecordIsRefused_data() { kinds_data(); }
    void changeOfADeletedRecordIsRefused()
    {
        QFETCH(int, kindNumber);
        const auto kind = TKind(kindNumber);
        arrange(kind);
        second.open(kind);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        first.data->DeleteData();
        QCOMPARE(messages.notices, QStringList{u"删除数据完成!"_s});
        QCOMPARE(db->Count(tableOf(kind)), 0);

        messages.Clear();
        second.save(u"第二个"_s);
        QCOMPARE(messages.Texts(), QStringList{deletedMessage});
        QVERIFY(messages.notices.isEmpty());
        QVERIFY(!second.dialog->isVisible());
        QCOMPARE(second.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(db->Count(tableOf(kind)), 0);
        QCOMPARE(second.data->ds数据->RecordCount(), 0);
    }

    // GIVEN the first seat changed the record WHEN the second deletes it as it listed
    // it THEN the delete is refused (the other's change would go unseen), the record
    // stays with the first's value and the second's list shows it.
    void deleteOfAChangedRecordIsRefused_data() { kinds_data(); }
    void deleteOfAChangedRecordIsRefused()
    {
        QFETCH(int, kindNumber);
        const auto kind = TKind(kindNumber);
        arrange(kind);
        first.open(kind);
        testlib::MessageRecorder messages;
        first.save(u"第一个"_s);
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});

        messages.Clear();
        messages.answers.enqueue(true);
        second.data->DeleteData();
        QCOMPARE(messages.Texts().size(), 2);
        QCOMPARE(messages.Last(), changedMessage);
        QVERIFY(messages.notices.isEmpty());
        QCOMPARE(db->Count(tableOf(kind)), 1);
        QCOMPARE(storedRemark(kind), u"第一个"_s);
        QCOMPARE(second.data->ds数据->FieldText(u"备注"_s), u"第一个"_s);

        // once seen, it can be deleted
        messages.Clear();
        messages.answers.enqueue(true);
        second.data->DeleteData();
        QCOMPARE(messages.notices, QStringList{u"删除数据完成!"_s});
        QCOMPARE(db->Count(tableOf(kind)), 0);
    }

    // What the server says when two transactions meet on one row is taken for the
    // other seat's change; other errors are not.
    void serverConflictIsAnotherSeatsChange_data()
    {
        QTest::addColumn<QString>("late");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("locking read")
            << u"SELECT \"备注\" FROM \"往来单位\" WHERE \"索引\" = 1 WITH LOCK"_s << true;
        QTest::newRow("update") << u"UPDATE \"往来单位\" SET \"备注\" = '晚' WHERE \"索引\" = 1"_s << true;
        QTest::newRow("delete") << u"DELETE FROM \"往来单位\" WHERE \"索引\" = 1"_s << true;
        QTest::newRow("no such table") << u"SELECT * FROM \"没有的表\""_s << false;
    }
    void serverConflictIsAnotherSeatsChange()
    {
        QFETCH(QString, late);
        QFETCH(bool, conflict);
        db->Exec(u"INSERT INTO \"往来单位\" (\"索引\", \"单位名称\", \"备注\") VALUES (1, '甲', '原来')"_s);
        QSqlError error;
        {
            QSqlDatabase slow = ownConnection(db->Settings(), u"slow"_s);
            QVERIFY(slow.transaction());
            {
                QSqlQuery look(slow);
                QVERIFY(look.exec(u"SELECT \"备注\" FROM \"往来单位\""_s) && look.next());
            }
            db->Exec(u"UPDATE \"往来单位\" SET \"备注\" = '早' WHERE \"索引\" = 1"_s);
            {
                QSqlQuery query(slow);
                QVERIFY(!query.exec(late) || !query.next());
                error = query.lastError();
            }
            slow.rollback();
            slow.close();
        }
        QSqlDatabase::removeDatabase(u"slow"_s);
        QVERIFY(error.isValid());
        QCOMPARE(IsUpdateConflict(error), conflict);
        QCOMPARE(db->Scalar(u"SELECT \"备注\" FROM \"往来单位\""_s).toString(), u"早"_s);
    }
};

VUZUR_TEST_MAIN(TestServerConflict)
#include "tst_serverconflict.moc"
