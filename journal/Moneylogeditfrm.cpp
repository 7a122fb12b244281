#include "journal/Moneylogeditfrm.h"
#include "vesk/Veskdiagnostics.h"

#include "accounts/Accountbox.h"
#include "accounts/Transferfrm.h"
#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "employees/Employeedm.h"
#include "journal/Customerminifrm.h"
#include "partners/Customereditfrm.h"
#include "partners/Partnerindex.h"
#include "ui/Accessrights.h"
#include "ui/Datebox.h"
#include "ui/Showdatafam.h"
#include "ui/Tamobase.h"
#include "ui/Toolbarpictures.h"
#include "vesk/Veskamountwords.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskgbk.h"
#include "vesk/Vesksettings.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <iterator>
#include <memory>

namespace {

const QString lastAccountKey = QStringLiteral("journal/entryAccount");

const QString amountError =
    QStringLiteral("金额格式错误\n") + QStringLiteral("请输入大于等于零的小数\n小数点后最多2位");

QComboBox* suggestionBox(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // The items are suggestions; what the user types is not added to them.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    vesk::ShowItemsUncut(box);
    return box;
}

QLineEdit* editBox(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The box layout, at any depth, that holds widget itself.
QBoxLayout* layoutHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

} // namespace

void TDropDownComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

T资金流水账编辑窗口::T资金流水账编辑窗口(QWidget* owner) : TEditDataForm(owner)
{
    setWindowTitle(QStringLiteral("资金流水账编辑"));
    CreateFields();
    CreatePartnerBox();
    LayOutFields();
    CreateButtons();
    ConnectChecks();
    // The first field has the cursor, not 确定.
    dtp日期->setFocus();
}

void T资金流水账编辑窗口::CreateFields()
{
    QWidget* client = Client();
    dtp日期 = new TDateBox(client);
    dtp日期->setObjectName(QStringLiteral("dtp日期"));
    cbb账户 = new T账户选择框(client);
    cbb账户->setObjectName(QStringLiteral("cbb账户"));

    edt收据编号 = editBox(client, QStringLiteral("edt收据编号"));

    cbb经手人 = new TDropDownComboBox(client);
    cbb经手人->setObjectName(QStringLiteral("cbb经手人"));
    cbb经手人->setEditable(true);
    cbb经手人->setInsertPolicy(QComboBox::NoInsert);
    cbb经手人->OnDropDown = [this] { cbb经手人DropDown(); };
    vesk::ShowItemsUncut(cbb经手人);

    edt备注 = editBox(client, QStringLiteral("edt备注"));

    cbb收支类别 = new QComboBox(client);
    cbb收支类别->setObjectName(QStringLiteral("cbb收支类别"));
    cbb收支类别->addItems({QStringLiteral("支出"), QStringLiteral("收入")});
    cbb收支类别->setCurrentIndex(1);

    edt金额 = editBox(client, QStringLiteral("edt金额"));
    edt金额->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl金额大写 = new QLabel(client);
    lbl金额大写->setObjectName(QStringLiteral("lbl金额大写"));
    lbl金额大写->setContentsMargins(0, 2, 0, 6);
    // The longest amounts wrap within the column rather than widen the dialog.
    lbl金额大写->setWordWrap(true);
    lbl金额大写->setStyleSheet(QStringLiteral("color: #8b1a1a;"));

    cbb款项用途 =
        suggestionBox(client, QStringLiteral("cbb款项用途"),
                      {QStringLiteral("产品销售"), QStringLiteral("产品采购"), QStringLiteral("日常收入"),
                       QStringLiteral("日常支出"), QStringLiteral("办公用品"), QStringLiteral("其它")});
    cbb款项类别 = suggestionBox(
        client, QStringLiteral("cbb款项类别"),
        {QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("汇款"), QStringLiteral("转帐")});
    cbb收据凭证 =
        suggestionBox(client, QStringLiteral("cbb收据凭证"),
                      {QStringLiteral("发票"), QStringLiteral("收据"), QStringLiteral("支付证明"),
                       QStringLiteral("转帐凭证"), QStringLiteral("汇款凭证"), QStringLiteral("其它")});
}

void T资金流水账编辑窗口::CreatePartnerBox()
{
    edt往来单位 = editBox(Client(), QStringLiteral("edt往来单位"));
    edt往来单位->setToolTip(QStringLiteral("输入名称、名称的一部分或拼音首字母；F4 打开查找"));
    QIcon partnerIcon = ToolbarPictures().il16.Icon(0, 1);
    if (partnerIcon.isNull())
        partnerIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    act往来单位 = edt往来单位->addAction(partnerIcon, QLineEdit::TrailingPosition);
    act往来单位->setObjectName(QStringLiteral("act往来单位"));
    act往来单位->setToolTip(QStringLiteral("查找往来单位 (F4)"));
    edt往来单位->installEventFilter(this);
    // Company names run long; the box shows a whole one of eighteen characters.
    edt往来单位->setMinimumWidth(edt往来单位->fontMetrics().horizontalAdvance(QString(18, QChar(0x4E00))) +
                                 edt往来单位->fontMetrics().height() * 3);

    m_partners = new TPartnerChoices(this);
    // The list is searched here, not by the completer: pinyin and the row that adds
    // a partner are no prefix of the text.
    cmp往来单位 = new QCompleter(m_partners, this);
    cmp往来单位->setObjectName(QStringLiteral("cmp往来单位"));
    cmp往来单位->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    cmp往来单位->setMaxVisibleItems(10);
    cmp往来单位->setWidget(edt往来单位);
    cmp往来单位->popup()->setObjectName(QStringLiteral("lst往来单位"));
    cmp往来单位->popup()->setAccessibleName(QStringLiteral("往来单位候选"));
    // Tab takes the highlighted partner and goes on, as Enter takes it and stays.
    cmp往来单位->popup()->installEventFilter(this);
    connect(edt往来单位, &QLineEdit::textEdited, this, [this](const QString& text) {
        GuardUserAction(this, [this, text] { edt往来单位Change(text); });
    });
    connect(cmp往来单位, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                GuardUserAction(this, [this, index] { ChoosePartnerRow(index.row()); });
            });
    connect(act往来单位, &QAction::triggered, this,
            [this] { GuardUserAction(this, [this] { edt往来单位RightButtonClick(); }); });
}

void T资金流水账编辑窗口::LayOutFields()
{
    QWidget* client = Client();
    struct Entry
    {
        QWidget* control;
        const char* label;
        TJournalColumn column;
    };
    // Two per row, read left to right and down, as Tab goes: what every entry needs
    // first (date, category, amount, partner), the rarely changed ones last.
    const Entry rows[][2] = {{{dtp日期, "日期", jc日期}, {cbb账户, "账户", jc账户索引}},
                             {{cbb收支类别, "收支类别", jc收支类别}, {edt金额, "金额", jc收入}},
                             {{edt往来单位, "往来单位", jc往来单位}, {cbb款项用途, "款项用途", jc款项用途}},
                             {{cbb款项类别, "款项类别", jc款项类别}, {cbb收据凭证, "收据凭证", jc收据凭证}},
                             {{edt收据编号, "收据编号", jc收据编号}, {cbb经手人, "经手人", jc经手人}},
                             {{edt备注, "备注", jc备注}, {nullptr, nullptr, jc索引}}};
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(2);

    lbl只读 = new QLabel(client);
    lbl只读->setObjectName(QStringLiteral("lbl只读"));
    lbl只读->setWordWrap(true);
    lbl只读->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbl只读->hide();
    grid->addWidget(lbl只读, 0, 0, 1, 2);

    QFont tipFont = font();
    tipFont.setPixelSize(12);
    QList<QWidget*> order;
    const int rowCount = int(std::size(rows));
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < 2; ++column) {
            const Entry& entry = rows[row][column];
            if (!entry.control)
                continue;
            const QString caption = QString::fromUtf8(entry.label);
            auto* label = new QLabel(caption, client);
            label->setObjectName(QStringLiteral("lbl") + caption);
            label->setBuddy(entry.control);
            entry.control->setAccessibleName(caption);
            entry.control->setMinimumWidth(std::max(220, entry.control->minimumWidth()));
            // Under each field its problem or the room it has left; a long text is
            // cut rather than widening the dialog.
            auto* tip = new QLabel(client);
            tip->setObjectName(QStringLiteral("tip") + caption);
            tip->setFont(tipFont);
            tip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            tip->setFixedHeight(QFontMetrics(tipFont).height() + 2);
            m_tips.insert(entry.control, tip);
            if (const int limit = T资金流水帐模块::TextLimit(entry.column))
                m_limits.insert(entry.control, limit);
            grid->addWidget(label, 1 + 3 * row, column);
            grid->addWidget(entry.control, 2 + 3 * row, column);
            grid->addWidget(tip, 3 + 3 * row, column);
            order << entry.control;
        }
    }
    // The amount in words shares 金额's problem line: a problem leaves no words to show.
    grid->addWidget(lbl金额大写, 3 + 3 * 1, 1);
    order << btn确定 << btn取消;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void T资金流水账编辑窗口::CreateButtons()
{
    btn保存并新增 = new QPushButton(QStringLiteral("保存并新增(Ctrl+Enter)"), this);
    btn保存并新增->setObjectName(QStringLiteral("btn保存并新增"));
    btn保存并新增->setAccessibleName(QStringLiteral("保存并新增"));
    btn保存并新增->setMinimumWidth(80);
    // Enter belongs to 确定 from every field.
    btn保存并新增->setAutoDefault(false);
    btn内部转账 = new QPushButton(QStringLiteral("内部转账…"), this);
    btn内部转账->setObjectName(QStringLiteral("btn内部转账"));
    btn内部转账->setAccessibleName(QStringLiteral("内部转账"));
    btn内部转账->setAutoDefault(false);
    if (QBoxLayout* buttons = layoutHolding(layout(), btn确定)) {
        buttons->insertWidget(0, btn内部转账);
        buttons->insertWidget(buttons->indexOf(btn确定), btn保存并新增);
    }
    setTabOrder(edt备注, btn保存并新增);
    setTabOrder(btn保存并新增, btn确定);
    setTabOrder(btn确定, btn取消);
    setTabOrder(btn取消, btn内部转账);
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
          QKeyCombination(Qt::ControlModifier, Qt::Key_Enter),
          QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (btn保存并新增->isEnabled())
                btn保存并新增Click();
        });
    }
    connect(btn保存并新增, &QPushButton::clicked, this, [this] { btn保存并新增Click(); });
    connect(edt金额, &QLineEdit::textChanged, this, [this] { edt金额Change(); });
    connect(dtp日期, &QLineEdit::textChanged, this, [this] { ProposeReceiptNumber(); });
    connect(cbb收支类别, &QComboBox::currentIndexChanged, this, [this] { ProposeReceiptNumber(); });
    connect(btn内部转账, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn内部转账Click(); }); });
}

void T资金流水账编辑窗口::btn内部转账Click()
{
    QPointer<T内部转账窗口> dialog = new T内部转账窗口(this);
    const auto gone = qScopeGuard([&] { delete dialog; });
    dialog->Prepare(0, dtp日期->date().isValid() ? dtp日期->date() : QDate::currentDate());
    if (cbb账户->Account() > 0)
        dialog->cbb转出账户->SetAccount(cbb账户->Account());
    if (dialog->exec() != QDialog::Accepted)
        return;
    if (JournalModule)
        JournalModule->Relist();
    reject();
}

void T资金流水账编辑窗口::edt金额Change()
{
    const QString words = vesk::AmountTextInWords(PlainAmount(edt金额->text()));
    lbl金额大写->setText(words.isEmpty() ? QString() : QStringLiteral("大写：") + words);
}

void T资金流水账编辑窗口::ProposeReceiptNumber()
{
    if (EditMode != TEditMode::Add || !JournalModule)
        return;
    const QString shown = edt收据编号->text();
    if (!shown.isEmpty() && shown != m_proposedReceipt)
        return;
    QString proposal;
    try {
        proposal = JournalModule->ProposedReceiptNumber(dtp日期->date(), cbb收支类别->currentIndex());
    } catch (const vesk::Exception& e) {
        // The cashier can still type one; the number is only a proposal.
        qWarning("%s", qPrintable(e.Message()));
    }
    m_proposedReceipt = proposal;
    edt收据编号->setText(proposal);
}

bool T资金流水账编辑窗口::TryWriteFields()
{
    if (!TEditDataForm::TryWriteFields())
        return false;
    const QString number = edt收据编号->text();
    if (number.isEmpty())
        return true;
    if (EditMode == TEditMode::Add && number == m_proposedReceipt) {
        JournalModule->TakeReceiptNumber();
        return true;
    }
    const int category = cbb收支类别->currentIndex();
    bool used = false;
    try {
        used = JournalModule->ReceiptNumberUsed(number, dtp日期->date(), category,
                                                EditMode == TEditMode::Modify
                                                    ? JournalModule->vesksql数据->Maker()->KeyField->OldValue
                                                    : JournalModule->PendingKey());
    } catch (const vesk::Exception& e) {
        // Only a warning is lost: the save itself says what becomes of the entry.
        qWarning("%s", qPrintable(e.Message()));
        return true;
    }
    return !used || AskBox(QStringLiteral("收据编号“%1”在%2年的%3中已经用过，仍然保存吗？")
                               .arg(number)
                               .arg(dtp日期->date().year())
                               .arg(category == 1 ? QStringLiteral("收款") : QStringLiteral("付款")),
                           this);
}

bool T资金流水账编辑窗口::PostInsert()
{
    const bool saved = TEditDataForm::PostInsert();
    // A save that never reached the database must not hand its number to the next.
    JournalModule->BeforeNextChange.clear();
    JournalModule->AssignedNextChange.clear();
    return saved;
}

void T资金流水账编辑窗口::ConnectChecks()
{
    for (QWidget* field : Fields()) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            connect(edit, &QLineEdit::textChanged, this, [this, field] { ShowTip(field); });
        else if (auto* box = qobject_cast<QComboBox*>(field); box && box->isEditable())
            connect(box, &QComboBox::editTextChanged, this, [this, field] { ShowTip(field); });
    }
    // The date is judged once it is left: half typed it is not yet wrong.
    dtp日期->installEventFilter(this);
}

QList<QWidget*> T资金流水账编辑窗口::Fields() const
{
    return {dtp日期,     cbb收支类别, edt金额,     edt往来单位, cbb款项用途,
            cbb款项类别, cbb收据凭证, edt收据编号, cbb经手人,   edt备注};
}

void T资金流水账编辑窗口::SetModule(T资金流水帐模块* module)
{
    Module = module;
    JournalModule = module;
}

void T资金流水账编辑窗口::Prepare(TEditMode mode)
{
    // Before any field is filled: a stored entry gets no proposed number.
    EditMode = mode;
    // A stored entry keeps showing its account even once that is disabled.
    if (主数据模块)
        cbb账户->Reload(false, mode == TEditMode::Modify);
    if (mode == TEditMode::Add) {
        setWindowTitle(QStringLiteral("添加资金流水账"));
        dtp日期->setDate(QDate::currentDate());
        cbb账户->SetAccount(vesk::UserSetting(lastAccountKey, CashAccount).toLongLong());
        ProposeReceiptNumber();
    } else if (mode == TEditMode::Modify) {
        setWindowTitle(QStringLiteral("修改资金流水账"));
        ReadFields();
        // A closed month's entry is shown as it is, and says why it cannot change,
        // rather than failing once the user has typed.
        if (RecordRead()) {
            try {
                JournalModule->CheckOpenDate(ReadDate(JournalModule->StoredDate()));
            } catch (const vesk::Exception& e) {
                ShowReadOnly(e.Message());
            }
        }
    }
    EditMode = mode;
}

void T资金流水账编辑窗口::ShowReadOnly(const QString& reason)
{
    setWindowTitle(QStringLiteral("查看资金流水账"));
    lbl只读->setText(QStringLiteral("🔒 只能查看：") + reason);
    lbl只读->show();
    for (QWidget* field : Fields()) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->setReadOnly(true);
        else
            field->setEnabled(false);
    }
    act往来单位->setEnabled(false);
    dtp日期->actCalendar->setEnabled(false);
    btn确定->setEnabled(false);
    btn保存并新增->setEnabled(false);
    btn取消->setText(QStringLiteral("关闭"));
    btn取消->setDefault(true);
    btn取消->setFocus();
}

void T资金流水账编辑窗口::ReadFields()
{
    if (!ReadRecord())
        return;
    const QDate date = ReadDateTime(JournalModule->Get日期()).date();
    dtp日期->setDate(date.isValid() ? date : QDate::currentDate());
    cbb账户->SetAccount(JournalModule->Get账户索引());
    edt收据编号->setText(JournalModule->Get收据编号());
    cbb款项类别->setCurrentText(JournalModule->Get款项类别());
    cbb款项用途->setCurrentText(JournalModule->Get款项用途());
    cbb收据凭证->setCurrentText(JournalModule->Get收据凭证());
    cbb经手人->setCurrentText(JournalModule->Get经手人());
    edt备注->setText(JournalModule->Get备注());
    SetPartner(JournalModule->Get往来单位索引(), JournalModule->Get往来单位());
    edt金额->setText(ReadAmount());
}

QString T资金流水账编辑窗口::ReadAmount()
{
    // The combo box's index is the category code.
    cbb收支类别->setCurrentIndex(JournalModule->Get收支类别());
    return JournalModule->Get金额();
}

QString T资金流水账编辑窗口::PlainAmount(const QString& amount)
{
    static const QRegularExpression written(
        QStringLiteral("^\\s*[¥￥]?\\s*([0-9]{1,3}(,[0-9]{3})+|[0-9]*)(\\.[0-9]*)?\\s*$"));
    const QRegularExpressionMatch m = written.match(amount);
    if (!m.hasMatch())
        return amount;
    return m.captured(1).remove(QLatin1Char(',')) + m.captured(3);
}

void T资金流水账编辑窗口::CheckAmount(const QString& amount)
{
    const QString text = PlainAmount(amount).trimmed();
    const std::optional<double> value = ReadDecimal(text);
    if (!value || *value < 0)
        throw vesk::Exception(amountError);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && text.size() - point - 1 > 2)
        throw vesk::Exception(amountError);
}

void T资金流水账编辑窗口::WriteFields()
{
    CheckAmount(edt金额->text());
    // A closed month takes no entry, and gives none up to another date.
    if (EditMode == TEditMode::Modify)
        JournalModule->CheckOpenDate(ReadDate(JournalModule->StoredDate()));
    JournalModule->CheckOpenDate(dtp日期->date());
    if (EditMode == TEditMode::Modify) {
        const QDate matched = JournalModule->MatchedDate();
        const bool changes = ReadDate(JournalModule->StoredDate()) != dtp日期->date() ||
                             CentsOf(JournalModule->Get金额()) != CentsOf(edt金额->text()) ||
                             JournalModule->Get收支类别() != cbb收支类别->currentIndex() ||
                             (cbb账户->count() > 0 && JournalModule->Get账户索引() != cbb账户->Account());
        if (matched.isValid() && changes)
            throw vesk::Exception(
                QStringLiteral("该帐目已对账（对账单日期 %1），不能修改日期、金额、收支类别或账户。\n"
                               "请先在银行对账中取消对账。")
                    .arg(DateText(matched)));
    }
    // What was typed is checked here, not read as some other date.
    const QDate date = dtp日期->date();
    CheckDate(date, JournalCaptions[jc日期]);
    JournalModule->Set日期(DateText(date));
    JournalModule->Set收据编号(edt收据编号->text());
    // A name typed in full without choosing it from the list is that partner, when
    // exactly one has the name; any other text is no partner at all.
    const QString typed = edt往来单位->text().trimmed();
    if (typed.isEmpty()) {
        PartnerIndex.clear();
        PartnerName.clear();
    } else if (typed != PartnerName) {
        if (const QString problem = ProblemOf(edt往来单位); !problem.isEmpty())
            throw vesk::Exception(problem);
        const TPartnerIndex& index = m_partners->Index();
        const TPartnerName& partner = index.Partners()[index.Named(typed).first()];
        SetPartner(QString::number(partner.key), partner.name);
    }
    JournalModule->Set往来单位(PartnerName);
    JournalModule->Set款项类别(cbb款项类别->currentText());
    JournalModule->Set款项用途(cbb款项用途->currentText());
    JournalModule->Set收据凭证(cbb收据凭证->currentText());
    JournalModule->Set经手人(cbb经手人->currentText());
    JournalModule->Set备注(edt备注->text());
    JournalModule->Set往来单位索引(PartnerIndex);
    if (cbb账户->count() > 0) {
        if (cbb账户->Account() <= 0)
            throw vesk::Exception(QStringLiteral("请选择账户"));
        JournalModule->Set账户索引(cbb账户->Account());
        vesk::SetUserSetting(lastAccountKey, cbb账户->Account());
    }
    WriteAmount(PlainAmount(edt金额->text()).trimmed());
}

void T资金流水账编辑窗口::WriteAmount(const QString& amount)
{
    const int category = cbb收支类别->currentIndex();
    if (category < 0)
        throw vesk::Exception(QStringLiteral("收支类别错误!"));
    JournalModule->Set金额(category, amount);
}

void T资金流水账编辑窗口::SetPartner(const QString& key, const QString& name)
{
    PartnerIndex = key;
    PartnerName = name;
    if (edt往来单位->text() != name)
        edt往来单位->setText(name);
    else
        ShowTip(edt往来单位);
}

void T资金流水账编辑窗口::LoadPartners()
{
    if (m_partnersLoaded)
        return;
    m_partners->Index().SetPartners(T往来单位模块::ListNames());
    m_partnersLoaded = true;
}

void T资金流水账编辑窗口::edt往来单位Change(const QString& text)
{
    try {
        LoadPartners();
    } catch (const vesk::Exception& e) {
        // The lookup still searches the books; the reason stays in sight.
        m_tips.value(edt往来单位)->setText(e.Message().section(QLatin1Char('\n'), 0, 0));
        qWarning("%s", qPrintable(e.Message()));
        return;
    }
    m_partners->Search(text);
    if (m_partners->rowCount() == 0) {
        cmp往来单位->popup()->hide();
        return;
    }
    cmp往来单位->complete();
    // The best match is taken by Enter or Tab without a key more.
    cmp往来单位->popup()->setCurrentIndex(cmp往来单位->completionModel()->index(0, 0));
}

void T资金流水账编辑窗口::ChoosePartnerRow(int row)
{
    if (const TPartnerName* partner = m_partners->PartnerAt(row)) {
        SetPartner(QString::number(partner->key), partner->name);
        return;
    }
    const QString name = m_partners->NewNameAt(row);
    if (!name.isEmpty())
        // After the completer is done with its key, not inside it.
        QTimer::singleShot(0, this,
                           [this, name] { GuardUserAction(this, [this, name] { AddPartner(name); }); });
}

void T资金流水账编辑窗口::AddPartner(const QString& name)
{
    if (!CheckRight(TRight::Add, this))
        return;
    QPointer<T往来单位模块> partners = new T往来单位模块(this);
    QPointer<T往来单位编辑窗口> dialog = new T往来单位编辑窗口(this);
    const auto release = qScopeGuard([&] {
        delete dialog;
        delete partners;
    });
    dialog->SetModule(partners);
    dialog->Prepare(TEditMode::Add);
    dialog->edt单位名称->setText(name);
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return;
    const QString added = dialog->edt单位名称->text().trimmed();
    // The newest partner of that name is the one just added (keys only grow).
    qint64 newest = -1;
    for (const TPartnerName& partner : T往来单位模块::ListNames())
        if (partner.name == added && partner.key > newest)
            newest = partner.key;
    if (newest < 0)
        return;
    if (m_partnersLoaded)
        m_partners->Index().Add({newest, added});
    SetPartner(QString::number(newest), added);
    activateWindow();
    edt往来单位->setFocus(Qt::OtherFocusReason);
}

QString T资金流水账编辑窗口::ProblemOf(QWidget* field)
{
    try {
        if (field == dtp日期) {
            if (dtp日期->hasFocus())
                return {};
            CheckDate(dtp日期->date(), JournalCaptions[jc日期]);
            if (JournalModule && EditMode == TEditMode::Add)
                JournalModule->CheckOpenDate(dtp日期->date());
        } else if (field == edt金额) {
            if (!edt金额->text().trimmed().isEmpty())
                CheckAmount(edt金额->text());
        } else if (field == edt往来单位) {
            const QString typed = edt往来单位->text().trimmed();
            CheckLength(typed, JournalCaptions[jc往来单位], m_limits.value(field));
            if (typed.isEmpty() || typed == PartnerName)
                return {};
            LoadPartners();
            const qsizetype named = m_partners->Index().Named(typed).size();
            if (named == 0)
                return QStringLiteral("往来单位“%1”不存在，请从列表中选择或新增").arg(typed);
            if (named > 1)
                return QStringLiteral("有%1个往来单位名为“%2”，请按 F4 选择").arg(named).arg(typed);
        } else if (m_limits.contains(field)) {
            const QString text = qobject_cast<QLineEdit*>(field)
                                     ? static_cast<QLineEdit*>(field)->text()
                                     : static_cast<QComboBox*>(field)->currentText();
            CheckLength(text, field->accessibleName(), m_limits.value(field));
        }
    } catch (const vesk::Exception& e) {
        return e.Message();
    }
    return {};
}

void T资金流水账编辑窗口::ShowTip(QWidget* field)
{
    QLabel* tip = m_tips.value(field);
    if (!tip)
        return;
    QString problem;
    try {
        problem = ProblemOf(field);
    } catch (const vesk::Exception& e) {
        problem = e.Message();
    }
    QString text = problem;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QPalette colours = tip->palette();
    colours.setColor(QPalette::WindowText,
                     problem.isEmpty() ? palette().color(QPalette::PlaceholderText) : QColor(Qt::red));
    tip->setPalette(colours);
    if (problem.isEmpty() && m_limits.contains(field)) {
        const QString value = qobject_cast<QLineEdit*>(field) ? static_cast<QLineEdit*>(field)->text()
                                                              : static_cast<QComboBox*>(field)->currentText();
        if (!value.isEmpty())
            text = QStringLiteral("还可输入%1个字符（中文2，英文1）")
                       .arg(m_limits.value(field) - vesk::GbkLength(value));
    }
    tip->setText(text);
    tip->setToolTip(text);
}

void T资金流水账编辑窗口::cbb经手人DropDown()
{
    const QString typed = cbb经手人->currentText();
    QStringList names;
    bool read = true;
    bool lost = false;
    try {
        // Owned by the dialog, gone again before the list opens.
        const auto employees = std::make_unique<T员工模块>(this);
        employees->List姓名(names);
    } catch (const TConnectionLost&) {
        read = false;
        lost = true;
    } catch (...) {
        read = false;
        qCWarning(lcVesk).noquote() << "the employees' names could not be read:" << vesk::CaughtText();
    }
    cbb经手人->clear();
    if (read)
        cbb经手人->addItems(names);
    else if (lost)
        ErrorBox(TConnectionLost().Message(), this);
    else
        ErrorBox(QStringLiteral("读取员工列表出错!"), this);
    // Filling the list must not replace what the user typed.
    cbb经手人->setCurrentIndex(cbb经手人->findText(typed));
    cbb经手人->setEditText(typed);
}

void T资金流水账编辑窗口::edt往来单位RightButtonClick()
{
    cmp往来单位->popup()->hide();
    QString key = PartnerIndex, name = PartnerName;
    QPointer<T查询往来单位> lookup = new T查询往来单位(this);
    lookup->IndexTarget = &key;
    lookup->NameTarget = &name;
    lookup->PlaceBelow(edt往来单位);
    // What was typed and not yet chosen is what to look for.
    if (const QString typed = edt往来单位->text().trimmed(); !typed.isEmpty() && typed != PartnerName)
        lookup->Search(typed);
    const bool chosen = lookup->exec() == QDialog::Accepted;
    delete lookup;
    if (chosen)
        SetPartner(key, name);
    // Back to the box for the next Tab, also where the desktop does not give the
    // dialog the focus back by itself.
    activateWindow();
    edt往来单位->setFocus(Qt::OtherFocusReason);
}

void T资金流水账编辑窗口::btn保存并新增Click()
{
    GuardUserAction(this, [this] {
        m_startNew = true;
        const auto reset = qScopeGuard([this] { m_startNew = false; });
        Confirm();
    });
}

void T资金流水账编辑窗口::accept()
{
    if (m_startNew) {
        m_startNew = false;
        StartNewEntry();
        return;
    }
    TEditDataForm::accept();
}

void T资金流水账编辑窗口::StartNewEntry()
{
    setWindowTitle(QStringLiteral("添加资金流水账"));
    EditMode = TEditMode::Add;
    // The date, the category and the handler stay; the rest is as a new dialog has it.
    for (QLineEdit* edit : {edt收据编号, edt备注, edt金额})
        edit->clear();
    SetPartner(QString(), QString());
    for (QComboBox* box : {cbb款项用途, cbb款项类别, cbb收据凭证})
        box->setCurrentIndex(0);
    m_proposedReceipt.clear();
    ProposeReceiptNumber();
    dtp日期->setFocus(Qt::OtherFocusReason);
    dtp日期->selectAll();
}

void T资金流水账编辑窗口::showEvent(QShowEvent* event)
{
    TEditDataForm::showEvent(event);
    // The pinyin of the names is worked out while the first fields are typed.
    try {
        LoadPartners();
    } catch (const vesk::Exception& e) {
        m_tips.value(edt往来单位)->setText(e.Message().section(QLatin1Char('\n'), 0, 0));
        qWarning("%s", qPrintable(e.Message()));
    }
    // Typing replaces the date shown; Tab keeps it.
    if (focusWidget() == dtp日期)
        dtp日期->selectAll();
}

bool T资金流水账编辑窗口::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dtp日期 && event->type() == QEvent::FocusOut)
        ShowTip(dtp日期);
    if (watched == cmp往来单位->popup() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = cmp往来单位->popup()->currentIndex();
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && current.isValid()) {
            cmp往来单位->popup()->hide();
            GuardUserAction(this, [this, row = current.row()] { ChoosePartnerRow(row); });
            if (key->key() == Qt::Key_Tab)
                focusNextChild();
            else
                focusPreviousChild();
            return true;
        }
    }
    if (watched == edt往来单位 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        if (key->key() == Qt::Key_F4 || altDown) {
            act往来单位->trigger();
            return true;
        }
    }
    return TEditDataForm::eventFilter(watched, event);
}
