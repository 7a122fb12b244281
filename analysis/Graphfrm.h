// The chart window: pick a day, 查看 charts its month in a new chart frame; the
// lines can be hidden and the chart saved as a bitmap.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QFileDialog;
class QPushButton;
class QTabWidget;
class T收支图表框架;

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
    QPushButton* btn收支;
    QCheckBox* chk收入;
    QCheckBox* chk支出;
    QCheckBox* chk收支合计;
    QCheckBox* chk余额; // off by default
    QPushButton* btn收支保存图片;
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

    // Picks the picture's file from the save dialog; an empty name cancels. Tests
    // replace it, since they cannot answer a native dialog. An empty function
    // restores the real dialog. Returns the previous chooser.
    using TSaveNameChooser = std::function<QString(QFileDialog* dialog)>;
    static TSaveNameChooser SetSaveNameChooser(TSaveNameChooser chooser);

private:
    QString chooseSaveName();
};
