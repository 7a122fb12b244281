// 期初设置: the day the books start, the cash held that day, and what the receipts
// say of the book: the business's name and the prefixes of the receipt numbers.
#pragma once

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

class T期初设置窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T期初设置窗口(QWidget* owner = nullptr);

    QDateEdit* dtp建账日期;
    QLineEdit* edt期初余额;
    QLineEdit* edt单位名称;
    QLineEdit* edt收款编号前缀;
    QLineEdit* edt付款编号前缀;
    QPushButton* btn确定;
    QPushButton* btn取消;

    // Saves and closes; a refused right or a bad amount keeps the dialog open and
    // stores nothing.
    void btn确定Click();
};
