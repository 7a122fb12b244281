#include "audit/Changelogfam.h"

#include "data/Changelog.h"
#include "export/Exportexcelfrm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QDateEdit* datePicker(QWidget* owner, const char* name, const QDate& date)
{
    auto* edit = named(new QDateEdit(date, owner), name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat));
    return edit;
}

QComboBox* filterBox(QWidget* owner, const char* name, const QStringList& items)
{
    auto* box = named(new QComboBox(owner), name);
    box->addItem(QStringLiteral("全部"));
    box->addItems(items);
    return box;
}

QString chosen(const QComboBox* box)
{
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

} // namespace

T日志明细窗口::T日志明细窗口(QWidget* owner, const QString& caption, const QString& oldValues,
                             const QString& newValues)
    : QDialog(owner), grd明细(named(new QTableView(this), "grd明细")),
      Model(new QStandardItemModel(0, 3, this))
{
    setObjectName(QStringLiteral("日志明细窗口"));
    setWindowTitle(caption);
    setFont(vesk::SongFont(14));
    resize(560, 400);
    Model->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("原值"), QStringLiteral("新值")});
    const TLogValues before = ParseLogValues(oldValues);
    const TLogValues after = ParseLogValues(newValues);
    // The columns in the order either side lists them; a side without the column is blank.
    QStringList columns;
    for (const TLogValues* side : {&before, &after})
        for (const auto& [column, value] : *side)
            if (!columns.contains(column))
                columns << column;
    const auto valueOf = [](const TLogValues& side, const QString& column) {
        for (const auto& [c, v] : side)
            if (c == column)
                return v.isNull() ? QStringLiteral("（空）") : v;
        return QString();
    };
    for (const QString& column : columns) {
        QList<QStandardItem*> row{new QStandardItem(column), new QStandardItem(valueOf(before, column)),
                                  new QStandardItem(valueOf(after, column))};
        for (QStandardItem* item : row)
            item->setEditable(false);
        Model->appendRow(row);
    }
    grd明细->setModel(Model);
    grd明细->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd明细->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd明细->verticalHeader()->hide();
    grd明细->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* close = named(new QPushButton(QStringLiteral("关闭"), this), "btn关闭");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grd明细);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

T操作日志框架::T操作日志框架(QWidget* owner)
    : TShowDataFrame(owner), dtp开始(datePicker(this, "dtp开始", QDate::currentDate().addDays(-30))),
      dtp结束(datePicker(this, "dtp结束", QDate::currentDate())), cbb用户(filterBox(this, "cbb用户", {})),
      cbb表名(filterBox(this, "cbb表名", T操作日志模块::Tables())),
      cbb操作(filterBox(this, "cbb操作", T操作日志模块::Actions())),
      btn查询(named(new QPushButton(QStringLiteral("查询"), this), "btn查询")),
      btn查看(named(new QPushButton(QStringLiteral("查看"), this), "btn查看")), Log(new T操作日志模块(this))
{
    SetTitle(QStringLiteral("操作日志"));
    // The log takes no change: nothing to add, change or delete.
    ArrangeToolbarRows(tlb1, {{btn导出, btn打印, btn导出PDF, btn关闭}});
    for (QAction* action : tlb1->actions()) {
        QWidget* button = tlb1->widgetForAction(action);
        if (button == btn添加 || button == btn删除 || button == btn修改)
            action->setVisible(false);
    }

    auto* filters = named(new QWidget(this), "pnl筛选");
    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("从"), filters));
    row->addWidget(dtp开始);
    row->addWidget(new QLabel(QStringLiteral("到"), filters));
    row->addWidget(dtp结束);
    row->addWidget(new QLabel(QStringLiteral("用户"), filters));
    row->addWidget(cbb用户);
    row->addWidget(new QLabel(QStringLiteral("表"), filters));
    row->addWidget(cbb表名);
    row->addWidget(new QLabel(QStringLiteral("操作"), filters));
    row->addWidget(cbb操作);
    row->addWidget(btn查询);
    row->addWidget(btn查看);
    row->addStretch();
    if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout()))
        layout->insertWidget(layout->indexOf(grd数据), filters);

    SetDataSet(Log->ds数据);
    grd数据->SetColumns({
        {QStringLiteral("时间"), QString(), Qt::AlignHCenter, 150},
        {QStringLiteral("用户"), QString(), Qt::AlignHCenter, 90},
        // The database login, which a seat cannot name otherwise than it is.
        {QStringLiteral("数据库用户"), QStringLiteral("数据库登录"), Qt::AlignHCenter, 100},
        {QStringLiteral("操作"), QString(), Qt::AlignHCenter, 70},
        {QStringLiteral("表名"), QStringLiteral("表"), Qt::AlignHCenter, 90},
        {QStringLiteral("行索引"), QStringLiteral("行"), Qt::AlignRight, 80},
        {QStringLiteral("旧值"), QStringLiteral("原值"), Qt::AlignLeft, 160},
        {QStringLiteral("新值"), QString(), Qt::AlignLeft, 160},
    });

    try {
        cbb用户->addItems(Log->LoggedUsers());
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
    }
    connect(btn查询, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn查询Click(); }); });
    connect(btn查看, &QPushButton::clicked, this, [this] { btn查看Click(); });
    connect(btn导出, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出Click(); }); });
    connect(grd数据, &vesk::TVeskDataGrid::rowChosen, this, [this] { btn查看Click(); });
    GuardUserAction(this, [this] { btn查询Click(); });
}

TLogFilter T操作日志框架::Filter() const
{
    TLogFilter f;
    f.from = dtp开始->date();
    f.to = dtp结束->date();
    f.user = chosen(cbb用户);
    f.table = chosen(cbb表名);
    f.action = chosen(cbb操作);
    return f;
}

void T操作日志框架::btn查询Click()
{
    Log->Query(Filter());
}

void T操作日志框架::btn查看Click()
{
    const vesk::TVeskDataSet* data = Log->ds数据;
    if (!data->Active() || data->RecordCount() <= 0)
        return;
    GuardUserAction(this, [this] { OpenEditor(TEditMode::Modify); });
}

void T操作日志框架::OpenEditor(TEditMode)
{
    const vesk::TVeskDataSet* data = Log->ds数据;
    const QString caption =
        QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(data->FieldText(QStringLiteral("时间")), data->FieldText(QStringLiteral("用户")),
                 data->FieldText(QStringLiteral("数据库用户")).isEmpty()
                     ? QString()
                     : QStringLiteral("（%1）").arg(data->FieldText(QStringLiteral("数据库用户"))),
                 data->FieldText(QStringLiteral("操作")), data->FieldText(QStringLiteral("表名")),
                 data->FieldText(QStringLiteral("行索引")))
            .simplified();
    T日志明细窗口 dialog(this, caption, data->FieldText(QStringLiteral("旧值")),
                         data->FieldText(QStringLiteral("新值")));
    dialog.exec();
}

void T操作日志框架::DeleteCurrent()
{
    InfoBox(LogReadOnlyMessage, this);
}

QString T操作日志框架::PrintPeriod() const
{
    return QStringLiteral("%1 至 %2")
        .arg(dtp开始->date().toString(QStringLiteral("yyyy-MM-dd")),
             dtp结束->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void T操作日志框架::btn导出Click()
{
    vesk::TVeskDataSet* data = Log->ds数据;
    if (!data->Active() || data->RecordCount() <= 0)
        return;
    QPointer<T导出Excel窗口> dialog = new T导出Excel窗口(this);
    dialog->SetExportData(data, grd数据->Model()->Columns());
    dialog->SetTitleRow(true);
    dialog->SetSuggestedName(Title(), PrintPeriod());
    dialog->exec();
    delete dialog;
}
