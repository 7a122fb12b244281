// The edit dialog base: 确定 and 取消 around a concrete dialog's controls, adding
// (TEditMode::Add) or changing (TEditMode::Modify) the current row of a borrowed data
// module.
#pragma once

#include "ui/Editmode.h"

#include <QDialog>

class QPushButton;
class T基本数据模块;

class TEditDataForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEditDataForm(QWidget* owner = nullptr);

    QPushButton* btn确定;
    QPushButton* btn取消;

    TEditMode EditMode = TEditMode::Add; // set by Prepare
    T基本数据模块* Module = nullptr;     // borrowed, set by the concrete SetModule

    // The concrete dialog lays its controls out here; the buttons sit below.
    QWidget* Client() const { return m_client; }

    virtual void Prepare(TEditMode mode) = 0;
    virtual void WriteFields() = 0;
    virtual bool TryWriteFields();
    // Report whether the row reached the database. Success is a status-bar notice,
    // failure a box. A row deleted meanwhile is said so, the list runs again and the
    // dialog closes.
    virtual bool PostUpdate();
    virtual bool PostInsert();
    // Closes the dialog only when the row was saved; otherwise the input stays.
    virtual void Confirm();

    // Re-reads the current row into the gateway. Modify dialogs must call it (their
    // ReadFields does); without a successful read no update is sent.
    bool ReadRecord();
    bool RecordRead() const { return m_recordRead; }

    void btn确定Click();
    void btn取消Click();

private:
    QWidget* m_client;
    bool m_recordRead = false;
    bool m_recordGone = false;
};
