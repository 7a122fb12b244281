// The 银行对账 window of one bank account and period: the bank's statement lines on the
// left, the account's entries on the right; automatic and hand matching, statement
// import, entries made from lines, and the 银行存款余额调节表 at the period's end.
#pragma once

#include "reconcile/Reconciledm.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

class T银行对账窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T银行对账窗口(QWidget* owner = nullptr);

    QComboBox* cbb账户;
    QDateEdit* dtp从;
    QDateEdit* dtp至;
    QSpinBox* spn天数;
    QPushButton* btn查询;
    QPushButton* btn导入对账单;
    QPushButton* btn自动对账;
    QPushButton* btn对账;
    QPushButton* btn取消对账;
    QPushButton* btn生成帐目;
    QPushButton* btn调节表;
    QPushButton* btn关闭;
    QTableView* grd对账单;
    QTableView* grd帐目;
    QLabel* lbl状态;

    qint64 Account() const;
    void Query();
    // The file through the column dialog (remembered per account) into the statement.
    void ImportFile(const QString& path);
    void btn导入对账单Click();
    void btn自动对账Click();
    void btn对账Click();
    void btn取消对账Click();
    void btn生成帐目Click();
    void btn调节表Click();

    QVector<T对账单行> LinesShown() const { return m_lines; }
    QVector<T对账帐目> EntriesShown() const { return m_entries; }

private:
    void fillLines();
    void fillEntries();
    qint64 currentLine() const;

    QStandardItemModel* m_lineModel;
    QStandardItemModel* m_entryModel;
    QVector<T对账单行> m_lines;
    QVector<T对账帐目> m_entries;
};
