// 帐簿管理 → 操作日志: the change log as a list frame with a period and filters;
// opening an entry shows its old and new values side by side. Nothing in it changes
// the log.
#pragma once

#include "audit/Changelogdm.h"
#include "ui/Showdatafam.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QStandardItemModel;
class QTableView;

// One entry's values: 字段, 原值, 新值, a row per column either side names.
class T日志明细窗口 : public QDialog
{
    Q_OBJECT

public:
    T日志明细窗口(QWidget* owner, const QString& caption, const QString& oldValues, const QString& newValues);
    QTableView* grd明细;
    QStandardItemModel* Model;
};

class T操作日志框架 : public TShowDataFrame
{
    Q_OBJECT

public:
    explicit T操作日志框架(QWidget* owner = nullptr);

    QDateEdit* dtp开始;
    QDateEdit* dtp结束;
    QComboBox* cbb用户;
    QComboBox* cbb表名;
    QComboBox* cbb操作;
    QPushButton* btn查询;
    QPushButton* btn查看;
    T操作日志模块* Log;

    TLogFilter Filter() const;
    void btn查询Click();
    void btn查看Click();
    void btn导出Click();
    void OpenEditor(TEditMode mode) override;
    void DeleteCurrent() override;
    QString PrintPeriod() const override;
};
