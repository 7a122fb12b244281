// The import's column dialog: the file's first rows as they were read, which row holds
// the captions and which column goes into which field, guessed and corrected by hand.
// Statements and old journals both come through it.
#pragma once

#include "import/Importmapping.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

class T导入列设置窗口 : public QDialog
{
    Q_OBJECT

public:
    // required: the fields without which nothing can be read (one of each inner list).
    T导入列设置窗口(const QString& title, const QString& fileName, const TImportSheet& sheet,
                    const QVector<TImportField>& fields, const TColumnMapping& mapping,
                    const QList<QStringList>& required, QWidget* owner = nullptr);

    TColumnMapping Mapping() const { return m_mapping; }

    QSpinBox* spn标题行;
    QMap<QString, QComboBox*> cbb字段;
    QTableView* grd预览;
    QLabel* lbl提示;
    QPushButton* btn确定;
    QPushButton* btn取消;

    void spn标题行Change();
    void cbb字段Change();

private:
    QGridLayout* buildFields();
    void buildPreview();
    void showMapping();
    void fillPreview();
    QString missing() const;

    const TImportSheet& m_sheet;
    QVector<TImportField> m_fields;
    QList<QStringList> m_required;
    TColumnMapping m_mapping;
    int m_columns = 0;
    QStandardItemModel* m_preview;
};
