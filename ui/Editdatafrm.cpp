#include "ui/Editdatafrm.h"
#include "vesk/Veskdiagnostics.h"

#include "data/Basedatadm.h"
#include "data/Maindm.h"
#include "ui/Showdatafam.h"
#include "vesk/Veskbase.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString readFailed = QStringLiteral("读取数据出错!");

} // namespace

TEditDataForm::TEditDataForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setFont(SongFont(15));

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("pnlClient"));

    btn确定 = new QPushButton(QStringLiteral("确定"), this);
    btn确定->setObjectName(QStringLiteral("btn确定"));
    btn确定->setMinimumWidth(80);
    btn确定->setDefault(true);
    btn取消 = new QPushButton(QStringLiteral("取消"), this);
    btn取消->setObjectName(QStringLiteral("btn取消"));
    btn取消->setMinimumWidth(80);
    setTabOrder(btn确定, btn取消);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn确定);
    buttons->addWidget(btn取消);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_client, 1);
    layout->addLayout(buttons);
    // A fixed border that still follows the fonts of the screen.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btn确定, &QPushButton::clicked, this, [this] { btn确定Click(); });
    connect(btn取消, &QPushButton::clicked, this, [this] { btn取消Click(); });
}

bool TEditDataForm::TryWriteFields()
{
    try {
        WriteFields();
    } catch (const TNotSaved& e) {
        ErrorBox(e.Message(), this);
        return false;
    } catch (const TConnectionLost&) {
        // A check that reads the books (a closed month) lost the server: nothing was sent.
        ErrorBox(TNotSaved().Message(), this);
        return false;
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
        return false;
    } catch (...) {
        ErrorBox(vesk::WithCause(QStringLiteral("未知的数据异常!")), this);
        return false;
    }
    return true;
}

bool TEditDataForm::PostUpdate()
{
    // Without the row's stored values the key of the WHERE clause would be stale or
    // empty: the update could hit another row.
    if (!m_recordRead) {
        ErrorBox(readFailed, this);
        return false;
    }
    try {
        if (!Module)
            throw vesk::Exception(QString());
        Module->UpdateData();
    } catch (const vesk::TRecordGone& e) {
        m_recordGone = true;
        Module->Relist();
        ErrorBox(e.Message(), this);
        return false;
    } catch (const TRecordChanged& e) {
        // The input stays for the user to compare with what the list now shows.
        Module->Relist({Module->vesksql数据->Maker()->KeyField->OldValue});
        ErrorBox(e.Message(), this);
        return false;
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
        return false;
    } catch (...) {
        ErrorBox(vesk::WithCause(QStringLiteral("更新数据出错!")), this);
        return false;
    }
    Notice(QStringLiteral("更新数据完成!"), this);
    if (Module->SavedAfterLoss())
        Notice(SavedAfterLossNotice, this);
    return true;
}

bool TEditDataForm::PostInsert()
{
    try {
        if (!Module)
            throw vesk::Exception(QString());
        Module->AddData();
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
        return false;
    } catch (...) {
        ErrorBox(vesk::WithCause(QStringLiteral("添加数据出错!")), this);
        return false;
    }
    Notice(QStringLiteral("添加数据完成!"), this);
    if (Module->SavedAfterLoss())
        Notice(SavedAfterLossNotice, this);
    return true;
}

void TEditDataForm::Confirm()
{
    // Say so before any check runs: nothing the user types can make this save.
    if (EditMode == TEditMode::Modify && !m_recordRead) {
        ErrorBox(readFailed, this);
        return;
    }
    if (!TryWriteFields())
        return;
    bool saved = true;
    if (EditMode == TEditMode::Add)
        saved = PostInsert();
    else if (EditMode == TEditMode::Modify)
        saved = PostUpdate();
    if (saved)
        accept();
    else if (m_recordGone)
        reject(); // nothing is left to change
}

bool TEditDataForm::ReadRecord()
{
    m_recordRead = false;
    try {
        if (!Module)
            throw vesk::Exception(QString());
        Module->ReadData();
    } catch (...) {
        ErrorBox(vesk::WithCause(readFailed), this);
        return false;
    }
    m_recordRead = true;
    return true;
}

void TEditDataForm::btn确定Click()
{
    GuardUserAction(this, [this] { Confirm(); });
}

void TEditDataForm::btn取消Click()
{
    reject();
}
