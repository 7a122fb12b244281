#include "journal/Customerminifrm.h"
#include "journal/Moneylogeditfrm.h"
#include "accounts/Accountbox.h"
#include "tests/journal/Journaltestdata.h"
#include "tests/testlib/Loggedin.h"
#include "ui/Datebox.h"
#include "ui/Tamobase.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using journaltest::addEntry;
using journaltest::addPartner;

namespace {

const QString amountError = u"金额格式错误\n请输入大于等于零的小数\n小数点后最多2位"_s;
const QString lengthText = u"个字符\n中文2，英文1"_s;

} // namespace

class TestMoneylogeditfrm : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<TRightsOverride> clerk;
    std::unique_ptr<testlib::MessageRecorder> messages;
    std::unique_ptr<T资金流水帐模块> journal;
    std::unique_ptr<T资金流水账编辑窗口> dialog;

    void open(int mode)
    {
        dialog = std::make_unique<T资金流水账编辑窗口>();
        dialog->SetModule(journal.get());
        dialog->Prepare(TEditMode(mode));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // What the lookup would leave behind.
    void choosePartner(const QString& key, const QString& name)
    {
        dialog->PartnerIndex = key;
        dialog->PartnerName = name;
    }

    QString stored(const QString& column, const QString& where = QString()) const
    {
        // CHAR columns come back padded.
        return db->Scalar(u"SELECT \"%1\" FROM \"资金流水账\"%2"_s.arg(column, where)).toString().trimmed();
    }

    // Runs the partner lookup from the partner box's button and acts on it.
    void throughLookup(const std::function<void(T查询往来单位*)>& act)
    {
        testlib::OnNextModal([act](QWidget* modal) {
            if (auto* lookup = qobject_cast<T查询往来单位*>(modal))
                act(lookup);
            else
                modal->close();
        });
        dialog->act往来单位->trigger();
    }

    // Keys go where a user's keys go: to the widget with the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, key, modifiers);
    }

    // Text typed into the focus widget; a tab character presses Tab. Characters
    // beyond ASCII come as the key events an input method ends with.
    static void type(const QString& keys)
    {
        for (const QChar c : keys) {
            if (c == u'\t') {
                press(Qt::Key_Tab);
                continue;
            }
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target);
            if (c.unicode() < 128)
                QTest::keyClicks(target, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    static void doubleClickRow(T查询往来单位* lookup, int row)
    {
        const QRect cell = lookup->grd1->visualRect(lookup->grd1->model()->index(row, 1));
        QTest::mouseClick(lookup->grd1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(lookup->grd1->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        clerk = testlib::LogInWithEveryRight();
        messages = std::make_unique<testlib::MessageRecorder>();
        journal = std::make_unique<T资金流水帐模块>();
    }

    void cleanup()
    {
        dialog.reset();
        journal.reset();
        messages.reset();
        clerk.reset();
        db.reset();
    }

    void addingShowsTheDefaults()
    {
        dialog = std::make_unique<T资金流水账编辑窗口>();
        QCOMPARE(dialog->windowTitle(), u"资金流水账编辑"_s);
        QVERIFY(dialog->PartnerIndex.isEmpty() && dialog->PartnerName.isEmpty());
        dialog->SetModule(journal.get());
        QCOMPARE(dialog->Module, journal.get());
        QCOMPARE(dialog->JournalModule, journal.get());
        dialog->Prepare(TEditMode::Add);
        QCOMPARE(dialog->EditMode, TEditMode::Add);
        QCOMPARE(dialog->windowTitle(), u"添加资金流水账"_s);

        QCOMPARE(dialog->dtp日期->date(), QDate::currentDate());
        QCOMPARE(dialog->dtp日期->text(), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        QVERIFY(dialog->dtp日期->actCalendar);
        QCOMPARE(dialog->btn保存并新增->text(), u"保存并新增"_s);
        for (QLineEdit* edit : {dialog->edt收据编号, dialog->edt往来单位, dialog->edt备注, dialog->edt金额})
            QCOMPARE(edit->text(), QString());
        QVERIFY(dialog->edt往来单位->isReadOnly());
        QCOMPARE(dialog->edt金额->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(dialog->cbb经手人->currentText(), QString());
        QCOMPARE(dialog->cbb经手人->count(), 0);
        QVERIFY(dialog->cbb经手人->isEditable());

        QVERIFY(!dialog->cbb收支类别->isEditable());
        QCOMPARE(dialog->cbb收支类别->itemText(0), u"支出"_s);
        QCOMPARE(dialog->cbb收支类别->itemText(1), u"收入"_s);
        QCOMPARE(dialog->cbb收支类别->currentIndex(), 1);

        struct Suggestions
        {
            QComboBox* box;
            QStringList items;
        };
        const QList<Suggestions> boxes{
            {dialog->cbb款项用途,
             {u"产品销售"_s, u"产品采购"_s, u"日常收入"_s, u"日常支出"_s, u"办公用品"_s, u"其它"_s}},
            {dialog->cbb款项类别, {u"现金"_s, u"支票"_s, u"汇款"_s, u"转帐"_s}},
            {dialog->cbb收据凭证,
             {u"发票"_s, u"收据"_s, u"支付证明"_s, u"转帐凭证"_s, u"汇款凭证"_s, u"其它"_s}}};
        for (const Suggestions& s : boxes) {
            QVERIFY(s.box->isEditable());
            QStringList items;
            for (int i = 0; i < s.box->count(); ++i)
                items << s.box->itemText(i);
            QCOMPARE(items, s.items);
            QCOMPARE(s.box->currentText(), s.items.first());
        }
    }

    // Each control under its label, two to a row, rows from top to bottom.
    void labelsAndLayout()
    {
        open(0);
        const QList<QList<QPair<QWidget*, QString>>> rows{
            {{dialog->dtp日期, u"日期"_s}, {dialog->cbb账户, u"账户"_s}},
            {{dialog->cbb收支类别, u"收支类别"_s}, {dialog->edt金额, u"金额"_s}},
            {{dialog->edt往来单位, u"往来单位"_s}, {dialog->cbb款项用途, u"款项用途"_s}},
            {{dialog->cbb款项类别, u"款项类别"_s}, {dialog->cbb收据凭证, u"收据凭证"_s}},
            {{dialog->edt收据编号, u"收据编号"_s}, {dialog->cbb经手人, u"经手人"_s}}};
        auto global = [](QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        int bottom = -1;
        for (const auto& row : rows) {
            QCOMPARE(global(row[0].first).top(), global(row[1].first).top());
            QVERIFY(global(row[0].first).right() < global(row[1].first).left());
            for (const auto& [control, caption] : row) {
                auto* label = dialog->findChild<QLabel*>(u"lbl"_s + caption);
                QVERIFY2(label, qPrintable(caption));
                QCOMPARE(label->text(), caption);
                QCOMPARE(label->buddy(), control);
                QVERIFY(label->isVisible() && control->isVisible());
                QVERIFY(global(label).bottom() < global(control).top());
                QCOMPARE(global(label).left(), global(control).left());
                QVERIFY(global(label).top() > bottom);
                // Nothing is clipped: the label shows its whole caption.
                QVERIFY(label->width() >= label->sizeHint().width());
            }
            bottom = global(row[0].first).bottom();
        }
        QCOMPARE(global(rows[0][0].first).left(), global(rows[4][0].first).left());
        // 备注 alone in the last row, under the first column.
        QVERIFY(global(dialog->edt备注).top() > bottom);
        QCOMPARE(global(dialog->edt备注).left(), global(rows[0][0].first).left());
        bottom = global(dialog->edt备注).bottom();
        // A long company name shows whole, beside the lookup's button.
        const QString longName = u"苏州工业园区恒通精密电子元件有限公司"_s;
        QLineEdit* partner = dialog->edt往来单位;
        QVERIFY(partner->width() >=
                partner->fontMetrics().horizontalAdvance(longName) + partner->fontMetrics().height());
        // The buttons in a row below the fields: 保存并新增, 确定, 取消.
        QVERIFY(global(dialog->btn保存并新增).top() > bottom);
        QCOMPARE(global(dialog->btn保存并新增).top(), global(dialog->btn确定).top());
        QVERIFY(global(dialog->btn保存并新增).right() < global(dialog->btn确定).left());
        QVERIFY(global(dialog->btn确定).right() < global(dialog->btn取消).left());
    }

    // GIVEN the dialog just opened THEN the cursor is in the date, which typing
    // replaces, and Tab goes through the fields in reading order, then the buttons.
    void startsInTheFirstFieldAndTabsInReadingOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("add") << 0;
        QTest::newRow("modify") << 1;
    }

    void startsInTheFirstFieldAndTabsInReadingOrder()
    {
        QFETCH(int, mode);
        addEntry(*db, u"2009-05-10"_s);
        journal->QueryDay(QDate(2009, 5, 10));
        open(mode);
        QCOMPARE(QApplication::focusWidget(), dialog->dtp日期);
        QCOMPARE(dialog->dtp日期->selectedText(), dialog->dtp日期->text());
        const QList<QWidget*> expected{dialog->dtp日期,     dialog->cbb账户,       dialog->cbb收支类别,
                                       dialog->edt金额,
                                       dialog->edt往来单位, dialog->cbb款项用途,   dialog->cbb款项类别,
                                       dialog->cbb收据凭证, dialog->edt收据编号,   dialog->cbb经手人,
                                       dialog->edt备注,     dialog->btn保存并新增, dialog->btn确定,
                                       dialog->btn取消};
        QList<QWidget*> reached{QApplication::focusWidget()};
        for (int i = 1; i < expected.size(); ++i) {
            press(Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached, expected);
        QVERIFY(messages->messages.isEmpty());
    }

    void okAtOnceGivesTheAmountError()
    {
        open(0);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->Texts(), QStringList{amountError});
        QCOMPARE(messages->messages.first().owner, dialog.get());
        QVERIFY(dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("kept"); // empty: refused
        QTest::newRow("0") << u"0"_s << u"0.00"_s;
        QTest::newRow("12.5") << u"12.5"_s << u"12.50"_s;
        QTest::newRow("12.50") << u"12.50"_s << u"12.50"_s;
        QTest::newRow("12.505") << u"12.505"_s << QString();
        QTest::newRow("-1") << u"-1"_s << QString();
        QTest::newRow("abc") << u"abc"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("12,5") << u"12,5"_s << QString();
        QTest::newRow("1e3") << u"1e3"_s << QString();
    }

    void amounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, kept);
        open(0);
        choosePartner(u"3"_s, u"甲公司"_s);
        QTest::keyClicks(dialog->edt金额, amount);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        if (kept.isEmpty()) {
            QCOMPARE(messages->Texts(), QStringList{amountError});
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->edt金额->text(), amount);
            QCOMPARE(db->Count(u"资金流水账"_s), 0);
        } else {
            QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
            QVERIFY(messages->messages.isEmpty());
            QVERIFY(!dialog->isVisible());
            QCOMPARE(db->Count(u"资金流水账"_s), 1);
            QCOMPARE(stored(u"收入"_s), QString::number(kept.toDouble()));
            QCOMPARE(stored(u"支出"_s), u"0"_s);
            QCOMPARE(stored(u"收支类别"_s), u"1"_s);
        }
    }

    // GIVEN every control filled WHEN 确定 THEN every column holds its control's value.
    void addWritesEveryColumn()
    {
        open(0);
        dialog->dtp日期->setDate(QDate(2009, 5, 1));
        QTest::keyClicks(dialog->edt收据编号, u"NO-1"_s);
        choosePartner(u"7"_s, u"乙公司"_s);
        dialog->cbb经手人->setEditText(u"张三"_s);
        dialog->edt备注->insert(u"备注文字"_s);
        dialog->cbb收支类别->setCurrentIndex(0);
        QTest::keyClicks(dialog->edt金额, u"30.5"_s);
        dialog->cbb款项用途->setEditText(u"自定用途"_s);
        dialog->cbb款项类别->setCurrentIndex(2);
        dialog->cbb收据凭证->setCurrentIndex(3);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);

        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});

        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(dialog->edt往来单位->text(), u"乙公司"_s);
        QCOMPARE(db->Scalar(u"SELECT \"日期\" FROM \"资金流水账\""_s).toDate(), QDate(2009, 5, 1));
        const QList<QPair<QString, QString>> expected{
            {u"收入"_s, u"0"_s},          {u"支出"_s, u"30.5"_s},         {u"收支类别"_s, u"0"_s},
            {u"往来单位"_s, u"乙公司"_s}, {u"款项用途"_s, u"自定用途"_s}, {u"收据编号"_s, u"NO-1"_s},
            {u"款项类别"_s, u"汇款"_s},   {u"收据凭证"_s, u"转帐凭证"_s}, {u"经手人"_s, u"张三"_s},
            {u"备注"_s, u"备注文字"_s},   {u"往来单位索引"_s, u"7"_s}};
        for (const auto& [column, value] : expected)
            QCOMPARE(stored(column), value);
    }

    void onlyTheDateIsStored()
    {
        open(0);
        dialog->dtp日期->setDate(QDate(2008, 2, 29));
        choosePartner(u"1"_s, u"甲公司"_s);
        QTest::keyClicks(dialog->edt金额, u"1"_s);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages->messages.isEmpty());
        // The statement carries the date alone, no time of day.
        QVERIFY2(journal->vesksql数据->SQL.contains(u"'2008-02-29'"_s),
                 qPrintable(journal->vesksql数据->SQL));
        QVERIFY(!journal->vesksql数据->SQL.contains(u"2008-02-29 "_s));
        QCOMPARE(db->Scalar(u"SELECT CAST(\"日期\" AS TIMESTAMP) FROM \"资金流水账\""_s).toDateTime(),
                 QDateTime(QDate(2008, 2, 29), QTime(0, 0)));
    }

    void anAmountWithoutAPartnerNeedsThePartner()
    {
        open(0);
        QTest::keyClicks(dialog->edt金额, u"5"_s);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->Texts(), QStringList{u"往来单位必须填写"_s});
        QVERIFY(dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
        // The box takes no typing.
        dialog->edt往来单位->setFocus();
        QTest::keyClicks(dialog->edt往来单位, u"abc"_s);
        QCOMPARE(dialog->edt往来单位->text(), QString());
    }

    void noCategorySelected()
    {
        open(0);
        choosePartner(u"1"_s, u"甲公司"_s);
        QTest::keyClicks(dialog->edt金额, u"5"_s);
        dialog->cbb收支类别->setCurrentIndex(-1);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->Texts(), QStringList{u"收支类别错误!"_s});
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
    }

    void textLengths_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("receipt of 16 Chinese characters")
            << u"收据编号"_s << testlib::Chinese(16) << QString();
        QTest::newRow("receipt of 17 Chinese characters")
            << u"收据编号"_s << testlib::Chinese(17) << u"收据编号超过32"_s + lengthText;
        QTest::newRow("typed handler of 32 ASCII letters") << u"经手人"_s << QString(32, u'a') << QString();
        QTest::newRow("typed handler of 17 Chinese characters")
            << u"经手人"_s << testlib::Chinese(17) << u"经手人超过32"_s + lengthText;
        QTest::newRow("remark of 33 Chinese characters")
            << u"备注"_s << testlib::Chinese(33) << u"备注超过64"_s + lengthText;
    }

    void textLengths()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        open(0);
        choosePartner(u"1"_s, u"甲公司"_s);
        QTest::keyClicks(dialog->edt金额, u"5"_s);
        if (control == u"收据编号"_s)
            dialog->edt收据编号->setText(text);
        else if (control == u"经手人"_s)
            dialog->cbb经手人->setEditText(text);
        else
            dialog->edt备注->setText(text);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
            QVERIFY(messages->messages.isEmpty());
            QCOMPARE(stored(control), text);
        } else {
            QCOMPARE(messages->Texts(), QStringList{message});
            QCOMPARE(db->Count(u"资金流水账"_s), 0);
        }
    }

    // GIVEN several bad controls WHEN 确定 THEN only the first in the order of writing
    // is reported: amount, receipt, partner, kind of payment, purpose, voucher, handler,
    // remark, category.
    void firstFailureInTheOrderOfWriting_data()
    {
        QTest::addColumn<QStringList>("spoiled");
        QTest::addColumn<QString>("message");
        const QStringList all{u"金额"_s,     u"收据编号"_s, u"往来单位"_s, u"款项类别"_s, u"款项用途"_s,
                              u"收据凭证"_s, u"经手人"_s,   u"备注"_s,     u"收支类别"_s};
        QTest::newRow("amount first") << all << amountError;
        QTest::newRow("receipt before partner") << all.mid(1) << u"收据编号超过32"_s + lengthText;
        QTest::newRow("partner before kind of payment") << all.mid(2) << u"往来单位必须填写"_s;
        QTest::newRow("kind of payment before purpose") << all.mid(3) << u"款项类别超过32"_s + lengthText;
        QTest::newRow("purpose before voucher") << all.mid(4) << u"款项用途超过32"_s + lengthText;
        QTest::newRow("voucher before handler") << all.mid(5) << u"收据凭证超过32"_s + lengthText;
        QTest::newRow("handler before remark") << all.mid(6) << u"经手人超过32"_s + lengthText;
        QTest::newRow("remark before category") << all.mid(7) << u"备注超过64"_s + lengthText;
    }

    void firstFailureInTheOrderOfWriting()
    {
        QFETCH(QStringList, spoiled);
        QFETCH(QString, message);
        open(0);
        if (!spoiled.contains(u"往来单位"_s))
            choosePartner(u"1"_s, u"甲公司"_s);
        dialog->edt金额->setText(spoiled.contains(u"金额"_s) ? u"abc"_s : u"5"_s);
        if (spoiled.contains(u"收支类别"_s))
            dialog->cbb收支类别->setCurrentIndex(-1);
        const QString tooLong = testlib::Chinese(33);
        const QList<QPair<QString, std::function<void()>>> texts{
            {u"收据编号"_s, [&] { dialog->edt收据编号->setText(tooLong); }},
            {u"款项类别"_s, [&] { dialog->cbb款项类别->setEditText(tooLong); }},
            {u"款项用途"_s, [&] { dialog->cbb款项用途->setEditText(tooLong); }},
            {u"收据凭证"_s, [&] { dialog->cbb收据凭证->setEditText(tooLong); }},
            {u"经手人"_s, [&] { dialog->cbb经手人->setEditText(tooLong); }},
            {u"备注"_s, [&] { dialog->edt备注->setText(tooLong); }}};
        for (const auto& [column, spoil] : texts)
            if (spoiled.contains(column))
                spoil();
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->Texts(), QStringList{message});
        QVERIFY(dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
    }

    void modifyReadsEveryControl()
    {
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 u"\"款项用途\", "
                 "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES "
                 "('2009-05-20', "
                 "0, 30, '0', '乙公司', '自定用途', 'NO-7', '转帐', '支付证明', '李四', '纸张', 12)"_s);
        journal->QueryDay(QDate(2009, 5, 20));
        open(1);
        QCOMPARE(dialog->windowTitle(), u"修改资金流水账"_s);
        QCOMPARE(dialog->EditMode, TEditMode::Modify);
        QCOMPARE(dialog->dtp日期->date(), QDate(2009, 5, 20));
        QCOMPARE(dialog->edt收据编号->text(), u"NO-7"_s);
        QCOMPARE(dialog->edt往来单位->text(), u"乙公司"_s);
        QCOMPARE(dialog->cbb款项类别->currentText(), u"转帐"_s);
        QCOMPARE(dialog->cbb款项用途->currentText(), u"自定用途"_s);
        QCOMPARE(dialog->cbb收据凭证->currentText(), u"支付证明"_s);
        QCOMPARE(dialog->cbb经手人->currentText(), u"李四"_s);
        QCOMPARE(dialog->edt备注->text(), u"纸张"_s);
        QCOMPARE(dialog->PartnerIndex, u"12"_s);
        QCOMPARE(dialog->PartnerName, u"乙公司"_s);
        QCOMPARE(dialog->cbb收支类别->currentIndex(), 0);
        QCOMPARE(dialog->edt金额->text(), u"30.00"_s);
    }

    // GIVEN an income of 100 WHEN opened, switched to 支出 and confirmed THEN it is an
    // expense of 100 with no income, the rest unchanged.
    void anIncomeSwitchedToExpense()
    {
        const qint64 key = addEntry(*db, u"2009-05-10"_s, 1, u"100"_s, u"甲公司"_s, u"4"_s);
        addEntry(*db, u"2009-05-10"_s, 1, u"1"_s, u"丙公司"_s);
        journal->QueryDay(QDate(2009, 5, 10));
        journal->ds数据->SetRecNo(journal->ds数据->FieldText(u"索引"_s).toLongLong() == key ? 1 : 2);
        open(1);
        QCOMPARE(dialog->cbb收支类别->currentText(), u"收入"_s);
        QCOMPARE(dialog->edt金额->text().toDouble(), 100.0);
        dialog->cbb收支类别->setCurrentIndex(0);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);

        QCOMPARE(messages->notices, QStringList{u"更新数据完成!"_s});

        QVERIFY(messages->messages.isEmpty());
        const QString where = u" WHERE \"索引\" = %1"_s.arg(key);
        QCOMPARE(stored(u"支出"_s, where), u"100"_s);
        QCOMPARE(stored(u"收入"_s, where), u"0"_s);
        QCOMPARE(stored(u"收支类别"_s, where), u"0"_s);
        QCOMPARE(stored(u"往来单位"_s, where), u"甲公司"_s);
        QCOMPARE(stored(u"往来单位索引"_s, where), u"4"_s);
        QCOMPARE(stored(u"收入"_s, u" WHERE \"索引\" <> %1"_s.arg(key)), u"1"_s);
    }

    void anUnknownStoredCategoryCannotBeOpened()
    {
        addEntry(*db, u"2009-05-10"_s);
        db->Exec(u"UPDATE \"资金流水账\" SET \"收支类别\" = '2'"_s);
        journal->QueryDay(QDate(2009, 5, 10));
        dialog = std::make_unique<T资金流水账编辑窗口>();
        dialog->SetModule(journal.get());
        QString raised;
        try {
            dialog->Prepare(TEditMode::Modify);
        } catch (const vesk::Exception& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, u"未知的读取收支类别！"_s);
    }

    void handlerListIsReadAtEachOpening()
    {
        journaltest::addEmployee(*db, u"张三"_s);
        journaltest::addEmployee(*db, u"李四"_s);
        open(0);
        dialog->cbb经手人->setEditText(u"王"_s);
        dialog->cbb经手人->showPopup();
        dialog->cbb经手人->hidePopup();
        QStringList items;
        for (int i = 0; i < dialog->cbb经手人->count(); ++i)
            items << dialog->cbb经手人->itemText(i);
        QCOMPARE(items, (QStringList{u"张三"_s, u"李四"_s}));
        QCOMPARE(dialog->cbb经手人->currentText(), u"王"_s);

        journaltest::addEmployee(*db, u"王五"_s);
        dialog->cbb经手人->showPopup();
        dialog->cbb经手人->hidePopup();
        QCOMPARE(dialog->cbb经手人->count(), 3);
        QCOMPARE(dialog->cbb经手人->itemText(2), u"王五"_s);
        QCOMPARE(dialog->cbb经手人->currentText(), u"王"_s);
        // The module lives only while the list is read.
        QVERIFY(dialog->findChildren<T基本数据模块*>().isEmpty());
        QVERIFY(messages->messages.isEmpty());
    }

    void unreadableHandlerListIsReported()
    {
        open(0);
        dialog->cbb经手人->setEditText(u"赵六"_s);
        db->Exec(u"DROP TABLE \"员工信息\""_s);
        dialog->cbb经手人->showPopup();
        dialog->cbb经手人->hidePopup();
        QCOMPARE(messages->Texts(), QStringList{u"读取员工列表出错!"_s});
        QCOMPARE(messages->messages.first().owner, dialog.get());
        QCOMPARE(dialog->cbb经手人->currentText(), u"赵六"_s);
        QVERIFY(dialog->findChildren<T基本数据模块*>().isEmpty());
    }

    // GIVEN partners WHEN one is double-clicked in the lookup THEN the box shows it and
    // the entry stores its key and name.
    void thePartnerComesFromTheLookup()
    {
        addPartner(*db, u"甲公司"_s);
        const qint64 second = addPartner(*db, u"乙公司"_s);
        open(0);
        QWidget* owner = nullptr;
        throughLookup([&](T查询往来单位* lookup) {
            owner = lookup->parentWidget();
            doubleClickRow(lookup, 1);
        });
        QCOMPARE(owner, dialog.get());
        QCOMPARE(dialog->edt往来单位->text(), u"乙公司"_s);
        QCOMPARE(dialog->PartnerIndex, QString::number(second));
        QVERIFY(dialog->findChildren<T查询往来单位*>().isEmpty());

        QTest::keyClicks(dialog->edt金额, u"8"_s);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(stored(u"往来单位"_s), u"乙公司"_s);
        QCOMPARE(stored(u"往来单位索引"_s), QString::number(second));
    }

    void aCancelledLookupKeepsThePartner()
    {
        addPartner(*db, u"甲公司"_s);
        addPartner(*db, u"乙公司"_s);
        open(0);
        throughLookup([](T查询往来单位* lookup) { doubleClickRow(lookup, 0); });
        QCOMPARE(dialog->edt往来单位->text(), u"甲公司"_s);
        const QString key = dialog->PartnerIndex;
        throughLookup([](T查询往来单位* lookup) { lookup->close(); });
        QCOMPARE(dialog->edt往来单位->text(), u"甲公司"_s);
        QCOMPARE(dialog->PartnerIndex, key);
        QCOMPARE(dialog->PartnerName, u"甲公司"_s);
    }

    // However narrow the dialog, an editable box's list is as wide as its widest item.
    void editableDropDownsShowEveryItemUncut()
    {
        open(0);
        dialog->resize(dialog->minimumSizeHint());
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            if (!box->isEditable())
                continue;
            box->addItem(u"一个很长很长很长的经手人或用途的名称"_s);
            int widest = 0;
            for (int i = 0; i < box->count(); ++i)
                widest = std::max(widest, box->view()->fontMetrics().horizontalAdvance(box->itemText(i)));
            QVERIFY2(box->view()->minimumWidth() > widest, qPrintable(box->objectName()));
            QCOMPARE(box->view()->textElideMode(), Qt::ElideNone);
        }
        for (QComboBox* box :
             {static_cast<QComboBox*>(dialog->cbb经手人), dialog->cbb款项用途, dialog->cbb款项类别})
            QVERIFY(box->isEditable());
    }

    // GIVEN partners and an employee WHEN a whole entry is typed with the keyboard
    // alone, the partner chosen in the lookup with F4, Down and Enter, and the last
    // field left with Enter THEN the entry is stored as typed.
    void aWholeEntryByKeyboardAlone()
    {
        addPartner(*db, u"甲公司"_s);
        const qint64 second = addPartner(*db, u"乙公司"_s);
        open(0);
        type(u"2026-12-24\t"_s);
        QCOMPARE(QApplication::focusWidget(), dialog->cbb账户);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->cbb收支类别);
        press(Qt::Key_Up); // 收入 to 支出
        type(u"\t1234.5\t"_s);
        QCOMPARE(QApplication::focusWidget(), dialog->edt往来单位);
        int listedAtOpen = -1;
        QString focusInLookup = u"grd1"_s;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* lookup = qobject_cast<T查询往来单位*>(modal);
            // The keys go to the lookup's list once it has the focus; otherwise they
            // would reach the entry behind it.
            if (!lookup ||
                !QTest::qWaitFor([lookup] { return QApplication::focusWidget() == lookup->grd1; })) {
                focusInLookup =
                    QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"none"_s;
                modal->close();
                return;
            }
            listedAtOpen = lookup->grd1->model()->rowCount();
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        press(Qt::Key_F4);
        QCOMPARE(focusInLookup, u"grd1"_s);
        QCOMPARE(listedAtOpen, 2);
        QCOMPARE(dialog->edt往来单位->text(), u"乙公司"_s);
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(QApplication::focusWidget(), dialog->edt往来单位);
        type(u"\t办公用品\t转帐\t收据\tNO-9\t张三\t键盘录入"_s);
        QCOMPARE(QApplication::focusWidget(), dialog->edt备注);
        press(Qt::Key_Return);

        QVERIFY(messages->Texts().isEmpty());
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 1);
        QCOMPARE(db->Scalar(u"SELECT \"日期\" FROM \"资金流水账\""_s).toDate(), QDate(2026, 12, 24));
        const QList<QPair<QString, QString>> expected{{u"收入"_s, u"0"_s},
                                                      {u"支出"_s, u"1234.5"_s},
                                                      {u"收支类别"_s, u"0"_s},
                                                      {u"往来单位"_s, u"乙公司"_s},
                                                      {u"款项用途"_s, u"办公用品"_s},
                                                      {u"款项类别"_s, u"转帐"_s},
                                                      {u"收据凭证"_s, u"收据"_s},
                                                      {u"收据编号"_s, u"NO-9"_s},
                                                      {u"经手人"_s, u"张三"_s},
                                                      {u"备注"_s, u"键盘录入"_s},
                                                      {u"往来单位索引"_s, QString::number(second)}};
        for (const auto& [column, value] : expected)
            QCOMPARE(stored(column), value);
    }

    // The date is one field typed yyyy-MM-dd: a Tab leaves it whatever was typed, and
    // what is not a date is reported, never stored as some other date.
    void typingTheDate_data()
    {
        QTest::addColumn<QString>("keys"); // a tab character presses Tab
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kept"); // null: refused
        QTest::newRow("whole") << u"2026-12-24"_s << u"2026-12-24"_s << u"2026-12-24"_s;
        QTest::newRow("short month and day") << u"2026-1-5"_s << u"2026-01-05"_s << u"2026-01-05"_s;
        QTest::newRow("digits only") << u"20261224"_s << u"2026-12-24"_s << u"2026-12-24"_s;
        QTest::newRow("other characters are not taken")
            << u"2026年12月24日"_s << u"2026-12-24"_s << u"2026-12-24"_s;
        QTest::newRow("parts tabbed") << u"2026\t12\t24"_s << u"2026"_s << QString();
        QTest::newRow("no such day") << u"2026-02-30"_s << u"2026-02-30"_s << QString();
        QTest::newRow("emptied") << QString() << QString() << QString();
    }

    void typingTheDate()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        open(0);
        press(Qt::Key_Delete); // the whole date is selected
        type(keys + u"\t"_s);
        QCOMPARE(dialog->dtp日期->text(), shown);
        QCOMPARE(dialog->dtp日期->date().isValid(), !kept.isNull());
        // No Tab stop inside the date: the first Tab goes on to the account.
        if (!keys.contains(u'\t'))
            QCOMPARE(QApplication::focusWidget(), dialog->cbb账户);
        choosePartner(u"1"_s, u"甲公司"_s);
        dialog->edt金额->setText(u"5"_s);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        if (kept.isNull()) {
            QCOMPARE(messages->Texts(), QStringList{u"日期格式输入不正确"_s});
            QVERIFY(dialog->isVisible());
            QCOMPARE(db->Count(u"资金流水账"_s), 0);
        } else {
            QVERIFY(messages->Texts().isEmpty());
            QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
            QCOMPARE(db->Scalar(u"SELECT \"日期\" FROM \"资金流水账\""_s).toDate(),
                     QDate::fromString(kept, u"yyyy-MM-dd"_s));
        }
    }

    // F4, Alt+Down and Enter in the partner box open the lookup, as its button does;
    // Enter there does not save the entry.
    void keysOfThePartnerBoxOpenTheLookup_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }

    void keysOfThePartnerBoxOpenTheLookup()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        addPartner(*db, u"甲公司"_s);
        open(0);
        dialog->edt金额->setText(u"5"_s);
        dialog->edt往来单位->setFocus();
        QString opened;
        testlib::OnNextModal([&](QWidget* modal) {
            opened = modal->metaObject()->className();
            modal->close();
        });
        QTest::keyClick(dialog->edt往来单位, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(opened, QString::fromUtf8(T查询往来单位::staticMetaObject.className()));
        QVERIFY(dialog->isVisible());
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
        // Other keys leave the box alone.
        QVERIFY(!testlib::OpensModal([&] { QTest::keyClick(dialog->edt往来单位, Qt::Key_Down); }));
    }

    // GIVEN the lookup opened from the entry WHEN a partner is added there THEN it is
    // the entry's partner, even when the search text would not list it.
    void aPartnerAddedInTheLookupIsChosen_data()
    {
        QTest::addColumn<QString>("searched");
        QTest::newRow("no search") << QString();
        QTest::newRow("a search that finds it") << u"新"_s;
        QTest::newRow("a search that would hide it") << u"甲"_s;
    }

    void aPartnerAddedInTheLookupIsChosen()
    {
        QFETCH(QString, searched);
        addPartner(*db, u"甲公司"_s);
        addPartner(*db, u"新公司"_s); // an older partner of the same name
        open(0);
        QStringList listed;
        throughLookup([&](T查询往来单位* lookup) {
            lookup->edt查询->setText(searched);
            lookup->act查询->trigger();
            testlib::OnNextModal([](QWidget* modal) {
                auto* partner = modal->findChild<QLineEdit*>(u"edt单位名称"_s);
                if (partner)
                    partner->setText(u"新公司"_s);
                if (auto* ok = modal->findChild<QPushButton*>(u"btn确定"_s); ok && partner)
                    ok->click();
                else
                    modal->close();
            });
            lookup->act新增->trigger();
            listed = testlib::ColumnTexts(lookup->grd1->model(), 1);
        });
        const qint64 added = db->Scalar(u"SELECT MAX(\"索引\") FROM \"往来单位\""_s).toLongLong();
        QCOMPARE(db->Count(u"往来单位"_s), 3);
        QVERIFY2(listed.count(u"新公司"_s) >= 1, qPrintable(listed.join(u',')));
        QCOMPARE(dialog->edt往来单位->text(), u"新公司"_s);
        QCOMPARE(dialog->PartnerIndex, QString::number(added));
        QVERIFY(dialog->findChildren<T查询往来单位*>().isEmpty());
    }

    // GIVEN an entry typed WHEN 保存并新增 THEN it is stored and a new entry starts
    // with the same date, category and handler, the rest as a new dialog has it.
    void saveAndNewKeepsDateCategoryAndHandler_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("adding") << 0;
        QTest::newRow("changing") << 1;
    }

    void saveAndNewKeepsDateCategoryAndHandler()
    {
        QFETCH(int, mode);
        const qint64 first = addEntry(*db, u"2009-05-10"_s, 1, u"1"_s, u"丙公司"_s, u"9"_s);
        journal->QueryDay(QDate(2009, 5, 10));
        open(mode);
        dialog->dtp日期->setDate(QDate(2026, 3, 15));
        dialog->cbb收支类别->setCurrentIndex(0);
        dialog->cbb经手人->setEditText(u"张三"_s);
        choosePartner(u"4"_s, u"甲公司"_s);
        dialog->edt金额->setText(u"30"_s);
        dialog->edt收据编号->setText(u"NO-1"_s);
        dialog->edt备注->setText(u"第一笔"_s);
        dialog->cbb款项用途->setCurrentIndex(4);
        dialog->cbb款项类别->setCurrentIndex(2);
        dialog->cbb收据凭证->setCurrentIndex(1);
        QTest::mouseClick(dialog->btn保存并新增, Qt::LeftButton);

        QVERIFY(messages->Texts().isEmpty());
        QCOMPARE(messages->notices, QStringList{mode == 0 ? u"添加数据完成!"_s : u"更新数据完成!"_s});
        QCOMPARE(db->Count(u"资金流水账"_s), mode == 0 ? 2 : 1);
        const QString latest = u" WHERE \"索引\" = (SELECT MAX(\"索引\") FROM \"资金流水账\")"_s;
        QCOMPARE(stored(u"支出"_s, latest), u"30"_s);
        QCOMPARE(stored(u"经手人"_s, latest), u"张三"_s);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"添加资金流水账"_s);
        QCOMPARE(dialog->EditMode, TEditMode::Add);
        QCOMPARE(dialog->dtp日期->date(), QDate(2026, 3, 15));
        QCOMPARE(dialog->cbb收支类别->currentIndex(), 0);
        QCOMPARE(dialog->cbb经手人->currentText(), u"张三"_s);
        for (QLineEdit* edit : {dialog->edt金额, dialog->edt往来单位, dialog->edt收据编号, dialog->edt备注})
            QCOMPARE(edit->text(), QString());
        QVERIFY(dialog->PartnerIndex.isEmpty() && dialog->PartnerName.isEmpty());
        QCOMPARE(dialog->cbb款项用途->currentText(), u"产品销售"_s);
        QCOMPARE(dialog->cbb款项类别->currentText(), u"现金"_s);
        QCOMPARE(dialog->cbb收据凭证->currentText(), u"发票"_s);
        QCOMPARE(QApplication::focusWidget(), dialog->dtp日期);

        // The next one is added, never written over the one before.
        messages->Clear();
        choosePartner(u"5"_s, u"乙公司"_s);
        dialog->edt金额->setText(u"7"_s);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QVERIFY(messages->Texts().isEmpty());
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), mode == 0 ? 3 : 2);
        QCOMPARE(stored(u"往来单位"_s, latest), u"乙公司"_s);
        QCOMPARE(stored(u"支出"_s, latest), u"7"_s);
        QCOMPARE(stored(u"经手人"_s, latest), u"张三"_s);
        QCOMPARE(db->Scalar(u"SELECT \"日期\" FROM \"资金流水账\"%1"_s.arg(latest)).toDate(),
                 QDate(2026, 3, 15));
        QCOMPARE(stored(u"往来单位"_s, u" WHERE \"索引\" = %1"_s.arg(first)),
                 mode == 0 ? u"丙公司"_s : u"甲公司"_s);
    }

    void saveAndNewThatFailsKeepsTheInput()
    {
        open(0);
        dialog->edt金额->setText(u"5"_s);
        dialog->edt备注->setText(u"没有往来单位"_s);
        QTest::mouseClick(dialog->btn保存并新增, Qt::LeftButton);
        QCOMPARE(messages->Texts(), QStringList{u"往来单位必须填写"_s});
        QCOMPARE(dialog->edt金额->text(), u"5"_s);
        QCOMPARE(dialog->edt备注->text(), u"没有往来单位"_s);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"添加资金流水账"_s);
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
    }

    // Cancelling the next entry keeps the one saved before it, and stores nothing more.
    void cancelAfterSaveAndNewKeepsTheSavedEntry()
    {
        open(0);
        choosePartner(u"1"_s, u"甲公司"_s);
        dialog->edt金额->setText(u"5"_s);
        QTest::mouseClick(dialog->btn保存并新增, Qt::LeftButton);
        choosePartner(u"1"_s, u"甲公司"_s);
        dialog->edt金额->setText(u"6"_s);
        dialog->btn取消->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 1);
        QCOMPARE(stored(u"收入"_s), u"5"_s);
    }
};

VUZUR_TEST_MAIN(TestMoneylogeditfrm)
#include "tst_moneylogeditfrm.moc"
