// 结账: closes the books month by month, forward only; 反结账 reopens the last
// closed month.
#pragma once

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class T结账窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T结账窗口(QWidget* owner = nullptr);

    QLabel* lbl已结账至;
    QDateEdit* dtp结账月份; // fixed to the next month once one is closed
    QPushButton* btn结账;
    QPushButton* btn反结账;
    QPushButton* btn关闭;

    void btn结账Click();
    void btn反结账Click();
    // Re-reads the settings row into the controls.
    void Reload();
};

// "已结账至 yyyy-MM-dd" or "未结账", for the status bar.
QString ClosedThroughText();
