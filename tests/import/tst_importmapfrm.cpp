#include "Importexpect.h"

#include "import/Importmapfrm.h"
#include "tests/testlib/Testlib.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

class tst_importmapfrm : public QObject
{
    Q_OBJECT

private slots:
    void opensOnTheGuess();
    void userCorrectsTheColumns();
    void noCaptionRowThenColumnsByHand();
};

namespace {

const QList<QStringList> statementNeeds{{"日期"}, {"收入", "支出", "金额"}};

} // namespace

void tst_importmapfrm::opensOnTheGuess()
{
    const TImportSheet sheet = ReadImportFile(ImportFixture("statement-gbk.csv"));
    const TColumnMapping guess = GuessColumnMapping(sheet, StatementFields());
    T导入列设置窗口 form("导入银行对账单", "statement-gbk.csv", sheet, StatementFields(), guess,
                         statementNeeds);
    QAbstractItemModelTester tester(form.grd预览->model());
    form.show();
    QCOMPARE(form.spn标题行->value(), 4); // the caption row under three title rows
    QCOMPARE(form.cbb字段["日期"]->currentText(), "第1列：交易日期");
    QCOMPARE(form.cbb字段["支出"]->currentText(), "第3列：借方发生额");
    QCOMPARE(form.cbb字段["收入"]->currentText(), "第4列：贷方发生额");
    QCOMPARE(form.cbb字段["金额"]->currentText(), "（不导入）");
    QVERIFY(form.btn确定->isEnabled());
    QVERIFY(form.lbl提示->text().isEmpty());
    // The preview titles the mapped columns by their fields and numbers rows as the file does.
    QCOMPARE(form.grd预览->model()->headerData(0, Qt::Horizontal).toString(), "日期");
    QCOMPARE(form.grd预览->model()->headerData(3, Qt::Vertical).toString(), "4");
    QCOMPARE(form.Mapping(), guess);
}

void tst_importmapfrm::userCorrectsTheColumns()
{
    const TImportSheet sheet = ReadImportFile(ImportFixture("statement-gbk.csv"));
    T导入列设置窗口 form("导入银行对账单", "x.csv", sheet, StatementFields(),
                         GuessColumnMapping(sheet, StatementFields()), statementNeeds);
    form.show();
    QComboBox* memo = form.cbb字段["摘要"];
    memo->setCurrentIndex(memo->findData(5)); // 对方户名's column as the memo
    emit memo->activated(memo->currentIndex());
    QCOMPARE(form.Mapping().column("摘要"), 5);
    QComboBox* date = form.cbb字段["日期"];
    date->setCurrentIndex(0);
    emit date->activated(0);
    QVERIFY(!form.Mapping().has("日期"));
    QVERIFY(!form.btn确定->isEnabled());
    QCOMPARE(form.lbl提示->text(), "请指定“日期”所在的列。");
}

void tst_importmapfrm::noCaptionRowThenColumnsByHand()
{
    const TImportSheet sheet = ReadImportFile(ImportFixture("statement-gbk.csv"));
    T导入列设置窗口 form("导入银行对账单", "x.csv", sheet, StatementFields(),
                         GuessColumnMapping(sheet, StatementFields()), statementNeeds);
    form.show();
    // No caption row: the columns stay where they were, named by number alone.
    form.spn标题行->setValue(0);
    QCOMPARE(form.Mapping().headerRow, -1);
    QCOMPARE(form.Mapping().column("日期"), 0);
    QCOMPARE(form.cbb字段["日期"]->currentText(), "第1列");

    // Back to the caption row: its captions are read again.
    form.spn标题行->setValue(4);
    QCOMPARE(form.Mapping().column("余额"), 4);
    QVERIFY(form.btn确定->isEnabled());

    // A sheet of one signed column asks for no pair.
    for (const char* field : {"收入", "支出"}) {
        QComboBox* box = form.cbb字段[field];
        box->setCurrentIndex(0);
        emit box->activated(0);
    }
    QCOMPARE(form.lbl提示->text(), "请指定“收入”或“支出”或“金额”所在的列。");
}

VUZUR_TEST_MAIN(tst_importmapfrm)
#include "tst_importmapfrm.moc"
