#include "accounts/Accountbox.h"
#include "journal/Customerminifrm.h"
#include "journal/Moneylogeditfrm.h"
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
#include <QHash>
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

    // What choosing in the list or the lookup leaves behind.
    void choosePartner(const QString& key, const QString& name) { dialog->SetPartner(key, name); }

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

    // Keys go where a user's keys go: to an open list, else the widget with the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::focusWidget();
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
            QWidget* target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::focusWidget();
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

    // Keys as the user presses them, counted.
    int keysPressed = 0;

    void countedPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ++keysPressed;
        press(key, modifiers);
    }

    void countedType(const QString& keys)
    {
        keysPressed += int(keys.size());
        type(keys);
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
        // The button names its key.
        QCOMPARE(dialog->btn保存并新增->text(), u"保存并新增(Ctrl+Enter)"_s);
        for (QLineEdit* edit : {dialog->edt往来单位, dialog->edt备注, dialog->edt金额})
            QCOMPARE(edit->text(), QString());
        // The first receipt of the year, income by default.
        QCOMPARE(dialog->edt收据编号->text(), u"SK%1-0001"_s.arg(QDate::currentDate().year()));
        QVERIFY(!dialog->edt往来单位->isReadOnly());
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
        const QList<QWidget*> expected{dialog->dtp日期,     dialog->cbb账户,     dialog->cbb收支类别,
                                       dialog->edt金额,     dialog->edt往来单位, dialog->cbb款项用途,
                                       dialog->cbb款项类别, dialog->cbb收据凭证, dialog->edt收据编号,
                                       dialog->cbb经手人,   dialog->edt备注,     dialog->btn保存并新增,
                                       dialog->btn确定,     dialog->btn取消};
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
        // As people write amounts: the yuan sign (either width) and thousands separators.
        QTest::newRow("¥1234.5") << u"¥1234.5"_s << u"1234.50"_s;
        QTest::newRow("￥1,234.50") << u"￥1,234.50"_s << u"1234.50"_s;
        QTest::newRow("¥ 12,345") << u"¥ 12,345"_s << u"12345.00"_s;
        QTest::newRow("misplaced separator") << u"1,23.4"_s << QString();
        QTest::newRow("two signs") << u"¥¥5"_s << QString();
        QTest::newRow("¥-5") << u"¥-5"_s << QString();
    }

    void amounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, kept);
        open(0);
        choosePartner(u"3"_s, u"甲公司"_s);
        dialog->edt金额->setFocus();
        type(amount);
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
        dialog->edt收据编号->clear();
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
        // A name typed is no partner until one has it: it is refused, never stored
        // under some other partner's key.
        addPartner(*db, u"abcd"_s);
        messages->Clear();
        dialog->edt往来单位->setFocus();
        type(u"abc"_s);
        QVERIFY(QApplication::activePopupWidget()); // it offers abcd
        press(Qt::Key_Escape);
        QVERIFY(!QApplication::activePopupWidget());
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->Texts(), QStringList{u"往来单位“abc”不存在，请从列表中选择或新增"_s});
        QCOMPARE(dialog->TipOf(dialog->edt往来单位)->text(), u"往来单位“abc”不存在，请从列表中选择或新增"_s);
        QVERIFY(dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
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
    // alone, the partner chosen in the lookup with F4, its search, Down and Enter,
    // and the last field left with Enter THEN the entry is stored as typed.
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
        QString focusInLookup = u"edt查询"_s;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* lookup = qobject_cast<T查询往来单位*>(modal);
            // The keys go to the lookup's list once it has the focus; otherwise they
            // would reach the entry behind it.
            if (!lookup ||
                !QTest::qWaitFor([lookup] { return QApplication::focusWidget() == lookup->edt查询; })) {
                focusInLookup =
                    QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"none"_s;
                modal->close();
                return;
            }
            listedAtOpen = lookup->grd1->model()->rowCount();
            press(Qt::Key_Down); // into the list
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        press(Qt::Key_F4);
        QCOMPARE(focusInLookup, u"edt查询"_s);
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
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        const QString thisYear = QString::number(QDate::currentDate().year());
        QTest::newRow("whole") << u"2026-12-24"_s << u"2026-12-24"_s << u"2026-12-24"_s;
        QTest::newRow("month and day") << u"12-24"_s << thisYear + u"-12-24"_s << thisYear + u"-12-24"_s;
        QTest::newRow("short month and day of this year")
            << u"3-5"_s << thisYear + u"-03-05"_s << thisYear + u"-03-05"_s;
        QTest::newRow("t") << u"t"_s << today << today;
        QTest::newRow("今天") << u"今天"_s << today << today;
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

    // F4 and Alt+Down in the partner box open the lookup, as its button does.
    void keysOfThePartnerBoxOpenTheLookup_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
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
        for (QLineEdit* edit : {dialog->edt金额, dialog->edt往来单位, dialog->edt备注})
            QCOMPARE(edit->text(), QString());
        // A typed number takes none: the next payment is still the year's first.
        QCOMPARE(dialog->edt收据编号->text(), u"FK2026-0001"_s);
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
    // GIVEN partners WHEN their name, part of it or its pinyin is typed in 往来单位 and
    // the best match taken with Enter or Tab THEN that partner is the entry's, and the
    // key that took it saved nothing.
    void theCompleterFindsByNameAndPinyin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("initials, Enter") << u"hd"_s << int(Qt::Key_Return) << u"华东贸易"_s;
        QTest::newRow("initials, Tab") << u"hd"_s << int(Qt::Key_Tab) << u"华东贸易"_s;
        QTest::newRow("initials in upper case") << u"HDW"_s << int(Qt::Key_Return) << u"华东物流"_s;
        QTest::newRow("later initials") << u"wl"_s << int(Qt::Key_Return) << u"华东物流"_s;
        QTest::newRow("spelled") << u"guojia"_s << int(Qt::Key_Return) << u"国家电网"_s;
        QTest::newRow("part of the name") << u"电网"_s << int(Qt::Key_Return) << u"国家电网"_s;
        QTest::newRow("the name") << u"华东物流"_s << int(Qt::Key_Tab) << u"华东物流"_s;
    }

    void theCompleterFindsByNameAndPinyin()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, chosen);
        QHash<QString, qint64> keys;
        for (const QString& name : {u"国家电网"_s, u"华东贸易"_s, u"华东物流"_s, u"北京公司"_s})
            keys.insert(name, addPartner(*db, name));
        open(0);
        dialog->edt往来单位->setFocus();
        type(typed);
        QVERIFY(QApplication::activePopupWidget());
        press(Qt::Key(key));
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(dialog->edt往来单位->text(), chosen);
        QCOMPARE(dialog->PartnerIndex, QString::number(keys.value(chosen)));
        QVERIFY(dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
        // No problem, only the room the name leaves.
        QCOMPARE(dialog->TipOf(dialog->edt往来单位)->text(),
                 u"还可输入%1个字符（中文2，英文1）"_s.arg(64 - 2 * chosen.size()));
        if (key == Qt::Key_Tab)
            QCOMPARE(QApplication::focusWidget(), dialog->cbb款项用途);
    }

    // GIVEN a name no partner has WHEN it is typed THEN the list offers to add it; taken,
    // the partner dialog opens with the name filled, and what it adds is the entry's.
    void aNewNameIsOfferedAndAdded_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("added") << true;
        QTest::newRow("cancelled") << false;
    }

    void aNewNameIsOfferedAndAdded()
    {
        QFETCH(bool, confirmed);
        addPartner(*db, u"华东贸易"_s);
        open(0);
        dialog->edt往来单位->setFocus();
        type(u"华南五金"_s);
        auto* popup = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QCOMPARE(popup->model()->rowCount(), 1);
        QCOMPARE(popup->currentIndex().data().toString(), u"新增往来单位 “华南五金”"_s);
        QString filled;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* name = modal->findChild<QLineEdit*>(u"edt单位名称"_s);
            filled = name ? name->text() : u"no name box"_s;
            if (auto* ok = modal->findChild<QPushButton*>(u"btn确定"_s); ok && confirmed)
                ok->click();
            else
                modal->close();
        });
        press(Qt::Key_Return);
        QTRY_VERIFY(!filled.isEmpty());
        QCOMPARE(filled, u"华南五金"_s);
        QTRY_COMPARE(db->Count(u"往来单位"_s), confirmed ? 2 : 1);
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
        if (confirmed) {
            const qint64 added = db->Scalar(u"SELECT MAX(\"索引\") FROM \"往来单位\""_s).toLongLong();
            QTRY_COMPARE(dialog->PartnerIndex, QString::number(added));
            QCOMPARE(dialog->edt往来单位->text(), u"华南五金"_s);
        } else {
            QCOMPARE(dialog->PartnerIndex, QString());
            QCOMPARE(dialog->edt往来单位->text(), u"华南五金"_s); // kept to correct
        }
    }

    // GIVEN partners where the first listed is not the one meant WHEN F4 opens the
    // lookup, a part of the name is typed and Enter pressed THEN the partner the text
    // lists first is the entry's, never the one listed before the typing.
    void theLookupChoosesWhatItsSearchLists()
    {
        addPartner(*db, u"国家电网"_s);
        const qint64 meant = addPartner(*db, u"华东贸易"_s);
        open(0);
        dialog->edt往来单位->setFocus();
        testlib::OnNextModal([](QWidget* modal) {
            auto* lookup = qobject_cast<T查询往来单位*>(modal);
            if (!lookup || !QTest::qWaitFor([lookup] { return lookup->edt查询->hasFocus(); })) {
                modal->close();
                return;
            }
            type(u"华东"_s);
            press(Qt::Key_Return);
        });
        press(Qt::Key_F4);
        QCOMPARE(dialog->edt往来单位->text(), u"华东贸易"_s);
        QCOMPARE(dialog->PartnerIndex, QString::number(meant));
        QVERIFY(dialog->isVisible());
    }

    // Enter saves from every field, where no list is open.
    void enterSavesFromEveryField_data()
    {
        QTest::addColumn<QString>("field");
        for (const char* name : {"dtp日期", "cbb收支类别", "edt金额", "edt往来单位", "cbb款项用途",
                                 "cbb款项类别", "cbb收据凭证", "edt收据编号", "cbb经手人", "edt备注"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }

    void enterSavesFromEveryField()
    {
        QFETCH(QString, field);
        open(0);
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        choosePartner(u"3"_s, u"甲公司"_s);
        dialog->edt金额->setText(u"5"_s);
        auto* widget = dialog->findChild<QWidget*>(field);
        QVERIFY(widget);
        widget->setFocus();
        QVERIFY(!QApplication::activePopupWidget());
        press(Qt::Key_Return);
        QVERIFY(messages->Texts().isEmpty());
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(db->Count(u"资金流水账"_s), 1);
    }

    // Ctrl+Enter is 保存并新增 from any field.
    void ctrlEnterSavesAndStartsTheNext_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Enter of the keypad")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
    }

    void ctrlEnterSavesAndStartsTheNext()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        open(0);
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        choosePartner(u"3"_s, u"甲公司"_s);
        dialog->edt金额->setText(u"5"_s);
        dialog->edt备注->setFocus();
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QCOMPARE(db->Count(u"资金流水账"_s), 1);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->edt金额->text(), QString());
        QCOMPARE(QApplication::focusWidget(), dialog->dtp日期);
    }

    // Each field says what is wrong with it as it is typed, in the words of the save's
    // box, and a length-limited one what room it has left; 确定 stays there to ask.
    void problemsShowWhileTyping_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys"); // typed after the field is emptied; a tab leaves it
        QTest::addColumn<QString>("tip");
        const QString amountProblem = u"金额格式错误 请输入大于等于零的小数 小数点后最多2位"_s;
        QTest::newRow("amount") << u"edt金额"_s << u"12.345"_s << amountProblem;
        QTest::newRow("amount as written") << u"edt金额"_s << u"￥1,234.50"_s << QString();
        QTest::newRow("remark's room") << u"edt备注"_s << u"abc"_s << u"还可输入61个字符（中文2，英文1）"_s;
        QTest::newRow("remark of 32 Chinese characters")
            << u"edt备注"_s << QString(32, QChar(0x4E2D)) << u"还可输入0个字符（中文2，英文1）"_s;
        QTest::newRow("remark of 33 Chinese characters")
            << u"edt备注"_s << QString(33, QChar(0x4E2D)) << u"备注超过64个字符 中文2，英文1"_s;
        QTest::newRow("receipt number")
            << u"edt收据编号"_s << QString(17, QChar(0x4E2D)) << u"收据编号超过32个字符 中文2，英文1"_s;
        QTest::newRow("handler") << u"cbb经手人"_s << QString(33, u'a')
                                 << u"经手人超过32个字符 中文2，英文1"_s;
        QTest::newRow("unknown partner")
            << u"edt往来单位"_s << u"无此单位"_s << u"往来单位“无此单位”不存在，请从列表中选择或新增"_s;
        QTest::newRow("date while typed") << u"dtp日期"_s << u"2026-02"_s << QString();
        QTest::newRow("date left") << u"dtp日期"_s << u"2026-02-30\t"_s << u"日期格式输入不正确"_s;
    }

    void problemsShowWhileTyping()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, tip);
        open(0);
        auto* widget = dialog->findChild<QWidget*>(field);
        QVERIFY(widget);
        widget->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
        else
            static_cast<QComboBox*>(widget)->setEditText(QString());
        type(keys);
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        QCOMPARE(dialog->TipOf(widget)->text(), tip);
        QVERIFY(dialog->btn确定->isEnabled());
        QVERIFY(messages->messages.isEmpty());
    }

    // What an entry costs in keys, for a known partner and for a new one: the date of
    // this year as month and day, the category, the amount, the partner by its
    // initials (or its new name and the partner dialog's 确定), and Enter to save.
    void keysPerEntry_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("known partner") << true;
        QTest::newRow("new partner") << false;
    }

    void keysPerEntry()
    {
        QFETCH(bool, known);
        addPartner(*db, u"国家电网"_s);
        const qint64 trade = addPartner(*db, u"华东贸易"_s);
        open(0);
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        keysPressed = 0;
        countedType(u"12-24\t\t"_s); // past 账户, which keeps the last one used
        countedPress(Qt::Key_Up);    // 收入 to 支出
        countedType(u"\t1234.5\t"_s);
        if (known) {
            countedType(u"hd"_s);
            countedPress(Qt::Key_Return);
        } else {
            // Each Chinese character as the one key an input method ends it with.
            countedType(u"华南五金"_s);
            testlib::OnNextModal([this](QWidget* modal) {
                if (modal->findChild<QLineEdit*>(u"edt单位名称"_s))
                    countedPress(Qt::Key_Return);
                else
                    modal->close();
            });
            countedPress(Qt::Key_Return);
            QTRY_VERIFY(!dialog->PartnerIndex.isEmpty());
            QCOMPARE(dialog->edt往来单位->text(), u"华南五金"_s);
            QTRY_VERIFY(QApplication::focusWidget() == dialog->edt往来单位);
        }
        countedPress(Qt::Key_Return);
        QVERIFY2(messages->Texts().isEmpty(), qPrintable(messages->Texts().join(u'|')));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(stored(u"支出"_s), u"1234.5"_s);
        QCOMPARE(db->Scalar(u"SELECT \"日期\" FROM \"资金流水账\""_s).toDate(),
                 QDate(QDate::currentDate().year(), 12, 24));
        QCOMPARE(stored(u"往来单位"_s), known ? u"华东贸易"_s : u"华南五金"_s);
        if (known)
            QCOMPARE(stored(u"往来单位索引"_s), QString::number(trade));
        qInfo("keys per entry, %s: %d", known ? "known partner" : "new partner", keysPressed);
        // The entry as it was typed before a partner could be typed took 32.
        QVERIFY2(keysPressed < 32, qPrintable(QString::number(keysPressed)));
    }

    // Every control can be found by a screen reader's name; icon-only buttons say
    // what they do in a tooltip.
    void everyControlHasAName()
    {
        open(0);
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractItemView*>(w) ||
                w->parentWidget()->inherits("QComboBox"))
                continue;
            const auto* button = qobject_cast<QPushButton*>(w);
            const QString name =
                w->accessibleName().isEmpty() && button ? button->text() : w->accessibleName();
            QVERIFY2(!name.isEmpty(), qPrintable(w->objectName() + u" "_s + w->metaObject()->className()));
        }
        for (QAction* action : {dialog->act往来单位, dialog->dtp日期->actCalendar})
            QVERIFY(!action->toolTip().isEmpty());
    }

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

    // GIVEN a book whose income receipts of 2009 reached SK2009-0004 and whose
    // prefixes the business set
    void receiptNumbersFollowYearAndCategory()
    {
        db->Exec(u"UPDATE \"帐套设置\" SET \"收款编号前缀\" = 'SR-', \"付款编号前缀\" = 'ZC-'"_s);
        db->Exec(u"INSERT INTO \"收据编号序号\" (\"年份\", \"收支类别\", \"序号\") VALUES (2009, '1', 4)"_s);
        open(0);
        dialog->dtp日期->setDate(QDate(2009, 5, 1));
        dialog->cbb收支类别->setCurrentIndex(1);
        QCOMPARE(dialog->edt收据编号->text(), u"SR-2009-0005"_s);
        // Another year and the other kind start from one; the proposal follows them.
        dialog->dtp日期->setDate(QDate(2010, 1, 2));
        QCOMPARE(dialog->edt收据编号->text(), u"SR-2010-0001"_s);
        dialog->cbb收支类别->setCurrentIndex(0);
        QCOMPARE(dialog->edt收据编号->text(), u"ZC-2010-0001"_s);
        dialog->dtp日期->setDate(QDate(2009, 5, 1));
        dialog->cbb收支类别->setCurrentIndex(1);
        // A number typed stays when the date or category changes.
        dialog->edt收据编号->setText(u"手写-1"_s);
        dialog->cbb收支类别->setCurrentIndex(0);
        QCOMPARE(dialog->edt收据编号->text(), u"手写-1"_s);
        dialog->edt收据编号->clear();
        dialog->cbb收支类别->setCurrentIndex(1);
        QCOMPARE(dialog->edt收据编号->text(), u"SR-2009-0005"_s);
    }

    // The proposal is taken when the entry is saved: a number another seat took since
    // the dialog opened is not given again.
    void savedProposalTakesTheNextNumber()
    {
        open(0);
        dialog->dtp日期->setDate(QDate(2009, 5, 1));
        dialog->cbb收支类别->setCurrentIndex(1);
        choosePartner(u"1"_s, u"甲公司"_s);
        dialog->edt金额->setText(u"5"_s);
        QCOMPARE(dialog->edt收据编号->text(), u"SK2009-0001"_s);
        // another seat saves an entry with the same proposal first
        T资金流水帐模块 other;
        other.ds数据->SetConnectionName(journal->ds数据->ConnectionName());
        other.Set日期(u"2009-06-01"_s);
        other.Set金额(1, u"1"_s);
        other.Set往来单位(u"乙公司"_s);
        other.Set收据编号(u"SK2009-0001"_s);
        for (auto setter :
             {&T资金流水帐模块::Set款项用途, &T资金流水帐模块::Set备注, &T资金流水帐模块::Set款项类别,
              &T资金流水帐模块::Set收据凭证, &T资金流水帐模块::Set经手人, &T资金流水帐模块::Set往来单位索引})
            (other.*setter)(QString());
        other.TakeReceiptNumber();
        try {
            other.AddData();
        } catch (const vesk::Exception& e) {
            QFAIL(qPrintable(e.Message()));
        }
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(messages->notices, QStringList{u"添加数据完成!"_s});
        QCOMPARE(stored(u"收据编号"_s, u" WHERE \"往来单位\" = '甲公司'"_s), u"SK2009-0002"_s);
        QCOMPARE(stored(u"收据编号"_s, u" WHERE \"往来单位\" = '乙公司'"_s), u"SK2009-0001"_s);
        // The counter is the book's: a new dialog proposes the one after.
        open(0);
        dialog->dtp日期->setDate(QDate(2009, 7, 1));
        QCOMPARE(dialog->edt收据编号->text(), u"SK2009-0003"_s);
        // Changing an entry never takes a number.
        journal->QueryYear(QDate(2009, 1, 1));
        open(1);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QCOMPARE(db->Scalar(u"SELECT \"序号\" FROM \"收据编号序号\" WHERE \"年份\" = 2009"_s).toInt(), 2);
    }

    void typedNumberInUseIsAskedAbout_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("asked");
        QTest::newRow("same year and kind") << u"2009-12-31"_s << 1 << true;
        QTest::newRow("another year") << u"2010-01-01"_s << 1 << false;
        QTest::newRow("the other kind") << u"2009-03-01"_s << 0 << false;
    }

    void typedNumberInUseIsAskedAbout()
    {
        QFETCH(QString, date);
        QFETCH(int, category);
        QFETCH(bool, asked);
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 u"\"收据编号\") VALUES ('2009-01-01', 3, 0, '1', '甲公司', 'NO-9')"_s);
        for (const bool answer : {false, true}) {
            open(0);
            dialog->dtp日期->setDate(QDate::fromString(date, u"yyyy-MM-dd"_s));
            dialog->cbb收支类别->setCurrentIndex(category);
            choosePartner(u"1"_s, u"甲公司"_s);
            dialog->edt金额->setText(u"5"_s);
            dialog->edt收据编号->setText(u"NO-9"_s);
            messages->Clear();
            messages->answers.enqueue(answer);
            QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
            if (!asked) {
                QVERIFY(messages->messages.isEmpty());
                QCOMPARE(db->Count(u"资金流水账"_s), 2);
                return;
            }
            QCOMPARE(messages->Texts(),
                     QStringList{u"收据编号“NO-9”在2009年的收款中已经用过，仍然保存吗？"_s});
            QCOMPARE(db->Count(u"资金流水账"_s), answer ? 2 : 1);
            QCOMPARE(dialog->isVisible(), !answer);
        }
    }

    // Changing the entry that has the number is no second use of it.
    void theEntryKeepsItsOwnNumber()
    {
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 u"\"收据编号\") VALUES ('2009-01-01', 3, 0, '1', '甲公司', 'NO-9')"_s);
        journal->QueryYear(QDate(2009, 1, 1));
        open(1);
        QCOMPARE(dialog->edt收据编号->text(), u"NO-9"_s);
        dialog->edt金额->setText(u"4"_s);
        QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
        QVERIFY(messages->messages.isEmpty());
        QCOMPARE(stored(u"收入"_s), u"4"_s);
    }

    void amountInWordsFollowsTheTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cents") << u"1005.08"_s << u"大写：壹仟零伍元零捌分"_s;
        QTest::newRow("whole") << u"100000"_s << u"大写：壹拾万元整"_s;
        QTest::newRow("not yet an amount") << u"12a"_s << QString();
        QTest::newRow("too many decimals") << u"1.234"_s << QString();
    }

    void amountInWordsFollowsTheTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        open(0);
        dialog->edt金额->setFocus();
        QTest::keyClicks(dialog->edt金额, typed);
        QCOMPARE(dialog->lbl金额大写->text(), shown);
        // Under the amount, in the amount's column.
        QVERIFY(dialog->lbl金额大写->geometry().top() >= dialog->edt金额->geometry().bottom());
        QCOMPARE(dialog->lbl金额大写->geometry().left(), dialog->edt金额->geometry().left());
        // A stored entry shows its amount in words at once.
    }
};

VUZUR_TEST_MAIN(TestMoneylogeditfrm)
#include "tst_moneylogeditfrm.moc"
