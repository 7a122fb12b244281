// The change log's list frame over a real database.
#include "audit/Changelogfam.h"
#include "data/Changelog.h"
#include "data/Maindm.h"
#include "export/Exportexcelfrm.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

void change(const QString& sql)
{
    主数据模块->qry主数据.SetSQL(sql);
    主数据模块->qry主数据.ExecSQL();
}

// Two users' changes and an event; the log holds them with today's time.
void fillLog(const testlib::TestDatabase& db)
{
    const QString connection = db.Module()->ConnectionName();
    SetSessionUser(connection, u"出纳"_s);
    change(u"INSERT INTO \"员工信息\" (\"索引\", \"姓名\") VALUES (1, '张三')"_s);
    change(u"UPDATE \"员工信息\" SET \"姓名\" = '张三丰', \"电话\" = '139' WHERE \"索引\" = 1"_s);
    SetSessionUser(connection, u"老板'"_s);
    change(u"DELETE FROM \"员工信息\" WHERE \"索引\" = 1"_s);
    LogEvent(connection, u"备份"_s, QString(), QString(), u"文件=/tmp/a.fbk"_s);
    SetSessionUser(connection, QString());
}

QStringList listed(T操作日志框架& frame)
{
    QStringList rows;
    const QStringList users = testlib::ColumnTexts(frame.grd数据->model(), 1);
    const QStringList actions = testlib::ColumnTexts(frame.grd数据->model(), 3);
    for (int i = 0; i < users.size(); ++i)
        rows << users[i] + u' ' + actions[i];
    return rows;
}

} // namespace

class TestChangelogfam : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<testlib::TestDatabase>();
        fillLog(*m_db);
    }
    void cleanup() { m_db.reset(); }

    void listsTheLogNewestFirst()
    {
        T操作日志框架 frame;
        QAbstractItemModelTester tester(frame.grd数据->model());
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.Title(), u"操作日志"_s);
        for (QToolButton* b : {frame.btn添加, frame.btn删除, frame.btn修改})
            QVERIFY(!b->isVisibleTo(&frame));
        QVERIFY(frame.btn导出->isVisibleTo(&frame));
        QCOMPARE(listed(frame),
                 (QStringList{u"老板' 备份"_s, u"老板' 删除"_s, u"出纳 修改"_s, u"出纳 添加"_s}));
        QCOMPARE(testlib::ColumnTexts(frame.cbb用户->model(), 0),
                 (QStringList{u"全部"_s, u"出纳"_s, u"老板'"_s}));
    }

    void filters_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("daysBack"); // the period's end, days before today
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("a user, quote and all")
            << 2 << QString() << QString() << 0 << QStringList{u"老板' 备份"_s, u"老板' 删除"_s};
        QTest::newRow("a table") << 0 << u"员工信息"_s << QString() << 0
                                 << QStringList{u"老板' 删除"_s, u"出纳 修改"_s, u"出纳 添加"_s};
        QTest::newRow("an action") << 0 << QString() << u"修改"_s << 0 << QStringList{u"出纳 修改"_s};
        QTest::newRow("all three") << 1 << u"员工信息"_s << u"删除"_s << 0 << QStringList{};
        QTest::newRow("a period before today") << 0 << QString() << QString() << 1 << QStringList{};
    }
    void filters()
    {
        QFETCH(int, user);
        QFETCH(QString, table);
        QFETCH(QString, action);
        QFETCH(int, daysBack);
        QFETCH(QStringList, rows);
        T操作日志框架 frame;
        frame.cbb用户->setCurrentIndex(user);
        if (!table.isEmpty())
            frame.cbb表名->setCurrentText(table);
        if (!action.isEmpty())
            frame.cbb操作->setCurrentText(action);
        frame.dtp结束->setDate(QDate::currentDate().addDays(-daysBack));
        frame.btn查询->click();
        QCOMPARE(listed(frame), rows);
    }

    void openingAnEntryShowsBothSides()
    {
        T操作日志框架 frame;
        frame.grd数据->selectRow(2);
        QStringList sides;
        QString caption;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); });
            auto* dialog = qobject_cast<T日志明细窗口*>(modal);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            QAbstractItemModelTester tester(dialog->Model);
            for (int r = 0; r < dialog->Model->rowCount(); ++r)
                sides << dialog->Model->item(r, 0)->text() + u'|' + dialog->Model->item(r, 1)->text() + u'|' +
                             dialog->Model->item(r, 2)->text();
        });
        frame.btn查看->click();
        QCOMPARE(sides, (QStringList{u"姓名|张三|张三丰"_s, u"电话|（空）|139"_s}));
        // with the database login the change came through beside the program's user
        QVERIFY2(caption.endsWith(u"出纳 （AXLFWBXKZP） 修改 员工信息 1"_s), qPrintable(caption));
    }

    void exportWritesTheListedEntries()
    {
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"日志.xlsx"_s);
        testlib::SaveNameAnswer answer(path);
        T操作日志框架 frame;
        frame.cbb操作->setCurrentText(u"添加"_s);
        frame.btn查询->click();
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); });
            auto* dialog = dynamic_cast<T导出Excel窗口*>(modal);
            QVERIFY(dialog);
            dialog->btn微软Excel->click();
        });
        frame.btn导出->click();
        const testlib::XlsxContent sheet = testlib::ReadXlsx(path);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        // The heading names the log and its days.
        QCOMPARE(sheet.maxRow, 3);
        QVERIFY2(sheet.Shown(1, 1).startsWith(u"操作日志　"_s), qPrintable(sheet.Shown(1, 1)));
        QCOMPARE(sheet.Shown(2, 2), u"用户"_s);
        QCOMPARE(sheet.Shown(2, 3), u"出纳"_s);
        QCOMPARE(sheet.Shown(3, 2), u"数据库登录"_s);
        QCOMPARE(sheet.Shown(3, 3), u"AXLFWBXKZP"_s);
        QCOMPARE(sheet.Shown(4, 3), u"添加"_s);
        QCOMPARE(sheet.Shown(6, 3), u"1"_s);
    }

private:
    std::unique_ptr<testlib::TestDatabase> m_db;
};

VUZUR_TEST_MAIN(TestChangelogfam)
#include "tst_changelogfam.moc"
