#include "data/Basedatadm.h"

#include "data/Maindm.h"
#include "vesk/Veskbase.h"

#include <QRegularExpression>
#include <QSet>

T基本数据模块::T基本数据模块(QObject* owner, const QString& tableName, const QString& keyField,
                             const QStringList& fieldList)
    : QObject(owner), vesksql数据(new vesk::TVeskSQLExecute(this)), ds数据(new vesk::TVeskDataSet(this))
{
    vesksql数据->SetTableName(tableName);
    vesksql数据->SetKeyField(keyField);
    vesksql数据->SetFieldList(fieldList);
    vesksql数据->DataSet = ds数据;
    vesksql数据->OnActiveSQL = [this](vesk::TVeskSQLExecute* sender) { vesksql数据ActiveSQL(sender); };
    vesksql数据->OnExecuteSQL = [this](vesk::TVeskSQLExecute* sender) { vesksql数据ExecuteSQL(sender); };
    vesksql数据->AddFields();
    ds数据->SetFieldDefs(QStringList{keyField} + fieldList);
    if (主数据模块)
        ds数据->SetConnectionName(主数据模块->ConnectionName());
}

void T基本数据模块::vesksql数据ActiveSQL(vesk::TVeskSQLExecute*)
{
    ds数据->Close();
    ds数据->SetSelectSQL(vesksql数据->SQL);
    ds数据->Open();
}

void T基本数据模块::vesksql数据ExecuteSQL(vesk::TVeskSQLExecute*)
{
    if (!主数据模块)
        throw vesk::Exception(QStringLiteral("数据库没有连接"));
    // On the connection the rows came from, so that each seat's module changes its own.
    TSQLRunner runner(ds数据->ConnectionName());
    runner.SetSQL(vesksql数据->SQL);
    runner.RunBefore(std::exchange(BeforeNextChange, QStringList()));
    vesk::TSQLMake* maker = vesksql数据->Maker();
    static const QRegularExpression changesRow(QStringLiteral("^\\s*(UPDATE|DELETE)\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
    const bool checked = changesRow.match(vesksql数据->SQL).hasMatch() && !m_readValues.isEmpty() &&
                         m_readValues.first() == maker->KeyField->OldValue;
    if (checked) {
        const QString thatRow = vesk::TSQLMake::AssignText(maker->KeyField->Name, m_readValues.first());
        runner.ExpectRow({maker->MakeSelect(thatRow, QString()), m_readNames, m_readValues});
    }
    runner.ExecSQL();
    // What was read is no longer what is stored.
    if (checked) {
        m_readNames.clear();
        m_readValues.clear();
    }
}

QStringList T基本数据模块::listedKeys() const
{
    QStringList keys;
    const int column = ds数据->FieldIndex(vesksql数据->GetKeyField());
    if (!ds数据->Active() || column < 0)
        return keys;
    keys.reserve(ds数据->RecordCount());
    for (int row = 0; row < ds数据->RecordCount(); ++row)
        keys << ds数据->Text(row, column);
    return keys;
}

void T基本数据模块::Relist(const QStringList& keys)
{
    if (!ds数据->Active() || ds数据->SelectSQL().trimmed().isEmpty())
        return;
    const int oldRecNo = ds数据->RecNo();
    try {
        ds数据->Open();
    } catch (const vesk::Exception&) {
        return;
    }
    const QStringList listed = listedKeys();
    for (const QString& key : keys) {
        const int row = key.isEmpty() ? -1 : listed.indexOf(key);
        if (row >= 0) {
            ds数据->SetRecNo(row + 1);
            return;
        }
    }
    ds数据->SetRecNo(oldRecNo);
}

void T基本数据模块::AddData()
{
    const QStringList before = listedKeys();
    vesksql数据->Insert(InsertWithKey);
    if (InsertWithKey) {
        Relist({vesksql数据->Maker()->KeyField->Value});
        return;
    }
    // The database gave the key: ours is the newest of the keys not listed before
    // (others may have added rows meanwhile).
    Relist();
    const QSet<QString> old(before.begin(), before.end());
    const QStringList after = listedKeys();
    int newest = -1;
    for (int row = 0; row < after.size(); ++row) {
        if (old.contains(after[row]))
            continue;
        if (newest < 0 || after[row].toLongLong() > after[newest].toLongLong())
            newest = row;
    }
    if (newest >= 0)
        ds数据->SetRecNo(newest + 1);
}

void T基本数据模块::UpdateData()
{
    vesksql数据->Update(false);
    Relist({vesksql数据->Maker()->KeyField->OldValue});
}

void T基本数据模块::ReadData()
{
    m_readNames.clear();
    m_readValues.clear();
    // Without a current row the stored values would read as empty and the key of a
    // later UPDATE or DELETE would name no row, or a stale one.
    if (!ds数据->Active() || ds数据->RecNo() == 0)
        throw vesk::Exception(QStringLiteral("没有当前记录"));
    vesksql数据->RefreshData();
    const vesk::TSQLMake* maker = vesksql数据->Maker();
    m_readNames = QStringList{maker->KeyField->Name};
    m_readValues = QStringList{maker->KeyField->OldValue};
    for (int i = 0; i < maker->Fields->Count(); ++i) {
        if (ListedNotStored.contains(maker->Fields->Items(i)->Name))
            continue;
        m_readNames << maker->Fields->Items(i)->Name;
        m_readValues << maker->Fields->Items(i)->OldValue;
    }
}

void T基本数据模块::DeleteData()
{
    if (!ds数据->Active() || ds数据->IsEmpty())
        return;
    ReadData();
    const QString key = vesksql数据->Maker()->KeyField->OldValue;
    if (!AskBox(QStringLiteral("确定删除记录 ") + key + QStringLiteral(" ？"), vesk::MainWindow()))
        return;
    const QStringList listed = listedKeys();
    const int row = ds数据->RecNo() - 1;
    const QStringList neighbours{listed.value(row + 1), listed.value(row - 1)};
    try {
        vesksql数据->Delete();
    } catch (const vesk::TRecordGone& e) {
        Relist(neighbours);
        ErrorBox(e.Message(), vesk::MainWindow());
        return;
    } catch (const TRecordChanged& e) {
        // The user confirmed the row as listed; what another seat wrote since is shown
        // before anything of it is thrown away.
        Relist({key});
        ErrorBox(e.Message(), vesk::MainWindow());
        return;
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), vesk::MainWindow());
        return;
    } catch (...) {
        ErrorBox(QStringLiteral("删除数据出错!"), vesk::MainWindow());
        return;
    }
    Relist(neighbours);
    Notice(QStringLiteral("删除数据完成!"), vesk::MainWindow());
}
