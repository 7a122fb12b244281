// The about window: product name and version, the maker's notice, and the maker's
// web and mail addresses as links the shell opens.
#pragma once

#include "data/Installsettings.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class T关于窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T关于窗口(QWidget* owner = nullptr, const TInstallSettings& settings = TInstallSettings::Read());

    QFrame* pnl2;
    QLabel* lbl软件名;
    QLabel* lbl版权;
    QLabel* lblWeb;
    QLabel* lblMail;
    QPushButton* btn关闭;

    void lblWebClick();
    void lblMailClick();
    void btn关闭Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
