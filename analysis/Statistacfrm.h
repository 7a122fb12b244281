// The statistics window: tabs breaking a date range's income or expense down by
// purpose, partner, handler (经手人), kind (款项类别) or voucher (收据凭证) over one
// shared date range, all reading the rows of the window's one journal module.
#pragma once

#include <QDialog>
#include <QList>

class QTabWidget;
class T基本统计框架;
class T年度汇总框架;
class T账户选择框;
class T资金流水帐模块;

class T统计窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T统计窗口(QWidget* owner = nullptr);
    ~T统计窗口() override;

    T账户选择框* cbb账户; // 全部账户 first; every page counts the chosen one
    QTabWidget* pgc1;
    QWidget* ts1;
    QWidget* ts2;
    QWidget* ts3;
    QWidget* ts4;
    T基本统计框架* 用途统计收入框架;
    T基本统计框架* 用途统计支出框架;
    T基本统计框架* 客户统计收入框架;
    T基本统计框架* 客户统计支出框架;
    QWidget* ts5;
    QWidget* ts6;
    QWidget* ts7;
    QWidget* ts8;
    QWidget* ts9;
    QWidget* ts10;
    T基本统计框架* 经手人统计收入框架;
    T基本统计框架* 经手人统计支出框架;
    T基本统计框架* 类别统计收入框架;
    T基本统计框架* 类别统计支出框架;
    T基本统计框架* 凭证统计收入框架;
    T基本统计框架* 凭证统计支出框架;
    T资金流水帐模块* Journal;
    // The last page: the year at a glance, with a year of its own.
    QWidget* ts年度汇总;
    T年度汇总框架* 年度汇总框架;
    qint64 Account() const;

    // The hooks of the four frames.
    void 用途统计收入框架Query(T基本统计框架* sender);
    void 用途统计支出框架Query(T基本统计框架* sender);
    void 客户统计收入框架Query(T基本统计框架* sender);
    void 客户统计支出框架Query(T基本统计框架* sender);

    // The frames, in page order, and the one shown.
    QList<T基本统计框架*> Frames() const;
    T基本统计框架* CurrentFrame() const;
    // The pages share one date range: a date the user sets on one goes to all.
    void ShareRange(T基本统计框架* source);
    // A page shown with figures of another range than the pickers' counts again.
    void PageShown();
};
