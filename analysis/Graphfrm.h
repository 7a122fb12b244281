// The chart window: opens on the current month; pick a month or step one either
// way, 查看 charts it in a new chart frame; the lines can be hidden and the chart
// saved as a PNG or BMP picture.
#pragma once

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QFileDialog;
class QPushButton;
class QTabWidget;
class QToolButton;
class T收支图表框架;
class T账户选择框;

class T图表窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T图表窗口(QWidget* owner = nullptr);
    ~T图表窗口() override;

    QTabWidget* pgc1;
    QWidget* ts收支;
    QWidget* pnl1;
    QDateEdit* dtp收支;
    T账户选择框* cbb账户; // 全部账户 first
    QToolButton* btn上月;
    QToolButton* btn下月;
    QPushButton* btn收支;
    QCheckBox* chk收入;
    QCheckBox* chk支出;
    QCheckBox* chk收支合计;
    QCheckBox* chk余额; // off by default
    QPushButton* btn收支保存图片;
    QPushButton* btn收支打印;
    QPushButton* btn收支导出PDF;
    QWidget* pnl收支;
    QFileDialog* dlgSave收支;
    // The frame now shown; none before the first 查看.
    T收支图表框架* Chart = nullptr;

    // Raise what goes wrong; the buttons show it in an error box.
    void btn收支Click();
    void chk收入Click();
    void chk支出Click();
    void chk收支合计Click();
    void chk余额Click();
    void btn收支保存图片Click();
    // The chart shown, as a picture on one page: through the preview, or into a PDF.
    void btn收支打印Click();
    void btn收支导出PDFClick();
    // Moves the picker by months and charts that month.
    void StepMonth(int months);
    // The picture's suggested file: the chart and its month, in the pictures folder,
    // of the type last chosen.
    QString SuggestedFileName() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's parts, in the order it runs them.
    void createControls();
    void layOut();
    void createSaveDialog();
    void connectControls();
    // The dialog's chosen type: BMP, else PNG.
    bool bmpChosen() const;

    bool m_firstShown = false;
};
