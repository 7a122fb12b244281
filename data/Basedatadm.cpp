#include "data/Basedatadm.h"
#include "vesk/Veskdiagnostics.h"

#include "data/Maindm.h"
#include "vesk/Veskbase.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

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
    ds数据->SetSelectSQL(vesksql数据->SQL, std::exchange(vesksql数据->Values, {}));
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
    m_assigned = std::exchange(AssignedNextChange, QStringList());
    vesk::TSQLMake* maker = vesksql数据->Maker();
    static const QRegularExpression changesRow(QStringLiteral("^\\s*(UPDATE|DELETE)\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
    const bool checked = changesRow.match(vesksql数据->SQL).hasMatch() && !m_readValues.isEmpty() &&
                         m_readValues.first() == maker->KeyField->OldValue;
    if (checked) {
        const QString thatRow = vesk::TSQLMake::AssignText(maker->KeyField->Name, m_readValues.first());
        runner.ExpectRow({maker->MakeSelect(thatRow, QString()), m_readNames, m_readValues});
    }
    if (std::exchange(m_takeKey, false)) {
        runner.MakeStatementBy([this, maker](QSqlDatabase& db) {
            m_pendingKey = reserveKey(db);
            vesksql数据->SetKeyFieldData(m_pendingKey);
            vesksql数据->SQL = maker->MakeInsert(true);
            return vesksql数据->SQL;
        });
    }
    runner.CheckStoredBy([this] { return changeStored(vesksql数据->SQL); });
    m_savedAfterLoss = false;
    runner.ExecSQL();
    m_savedAfterLoss = runner.SavedAfterLoss();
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

QString T基本数据模块::reserveKey(QSqlDatabase& db)
{
    const QString connection = ds数据->ConnectionName();
    const QString failed = QStringLiteral("数据库操作出错，没有保存。");
    if (m_generator.isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$RELATION_FIELDS "
                                 "WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"));
        q.addBindValue(vesksql数据->GetTableName());
        q.addBindValue(vesksql数据->GetKeyField());
        if (!q.exec())
            vesk::RaiseDatabaseError(connection, q.lastError(), failed);
        if (!q.next() || q.value(0).isNull())
            throw vesk::Exception(vesksql数据->GetTableName() + QStringLiteral("没有自动编号，无法添加。"));
        m_generator = q.value(0).toString();
    }
    QSqlQuery q(db);
    // A generator's name cannot be bound; this one comes from the system table.
    if (!q.exec(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE")
                    .arg(vesk::TSQLMake::QuoteName(m_generator))) ||
        !q.next()) {
        const QSqlError error = q.lastError();
        m_generator.clear(); // a restored file may name it differently
        vesk::RaiseDatabaseError(connection, error, failed);
    }
    return q.value(0).toString();
}

QStringList T基本数据模块::insertedValues() const
{
    QStringList values;
    const vesk::TSQLMake* maker = vesksql数据->Maker();
    for (int i = 0; i < maker->Fields->Count(); ++i)
        values << maker->Fields->Items(i)->Value;
    return values;
}

bool T基本数据模块::changeStored(const QString& sql)
{
    const vesk::TSQLMake* maker = vesksql数据->Maker();
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    QStringList names;
    QStringList values;
    if (verb == QLatin1String("INSERT")) {
        names << maker->KeyField->Name;
        values << maker->KeyField->Value;
        for (int i = 0; i < maker->Fields->Count(); ++i) {
            if (m_assigned.contains(maker->Fields->Items(i)->Name))
                continue;
            names << maker->Fields->Items(i)->Name;
            values << maker->Fields->Items(i)->Value;
        }
    } else {
        names << maker->KeyField->Name;
        values << maker->KeyField->OldValue;
        if (verb == QLatin1String("UPDATE")) {
            for (int i = 0; i < maker->Fields->Count(); ++i) {
                if (maker->Fields->Items(i)->Changed) {
                    names << maker->Fields->Items(i)->Name;
                    values << maker->Fields->Items(i)->Value;
                }
            }
        }
    }
    // Each value is compared as the statement wrote it: the text the database converts
    // to the column's type.
    QStringList conditions;
    for (const QString& name : std::as_const(names))
        conditions << vesk::TSQLMake::QuoteName(name) +
                          QStringLiteral(" IS NOT DISTINCT FROM CAST(? AS VARCHAR(4000))");
    const QString connection = ds数据->ConnectionName();
    QSqlQuery q(vesk::Database(connection));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                  .arg(vesk::TSQLMake::QuoteName(vesksql数据->GetTableName()),
                       conditions.join(QStringLiteral(" AND "))));
    // The statement wrote "" for an empty value, never NULL; a null QString binds NULL.
    for (const QString& value : std::as_const(values))
        q.addBindValue(value.isNull() ? QStringLiteral("") : value);
    if (!q.exec() || !q.next())
        vesk::RaiseDatabaseError(connection, q.lastError(), QStringLiteral("无法查明这次修改是否已保存。"));
    const bool found = q.value(0).toInt() > 0;
    return verb == QLatin1String("DELETE") ? !found : found;
}

void T基本数据模块::AddData()
{
    m_savedAfterLoss = false;
    bool again = false;
    if (!InsertWithKey) {
        const QStringList values = insertedValues();
        again = !m_pendingKey.isEmpty() && values == m_pendingValues;
        if (again) {
            vesksql数据->SetKeyFieldData(m_pendingKey);
        } else {
            m_pendingKey.clear();
            m_pendingValues = values;
            m_takeKey = true;
        }
    }
    try {
        vesksql数据->Insert(true);
    } catch (const TConnectionLost&) {
        m_takeKey = false;
        throw;
    } catch (const vesk::Exception&) {
        m_takeKey = false;
        // Saved again after an outcome nobody knew: the key refused as taken is this
        // very entry's, stored by the first try.
        if (!again || !changeStored(vesksql数据->SQL))
            throw;
        m_savedAfterLoss = true;
    }
    m_takeKey = false;
    m_pendingKey.clear();
    m_pendingValues.clear();
    Relist({vesksql数据->Maker()->KeyField->Value});
}

void T基本数据模块::UpdateData()
{
    m_savedAfterLoss = false;
    try {
        vesksql数据->Update(false);
    } catch (const TSaveUnknown&) {
        m_updateUnconfirmed = true;
        throw;
    } catch (const TRecordChanged&) {
        // Saved again after an outcome nobody knew: the row differs from what was read
        // because the first try stored exactly these values.
        if (!std::exchange(m_updateUnconfirmed, false) || !changeStored(vesksql数据->SQL))
            throw;
        m_readNames.clear();
        m_readValues.clear();
        m_savedAfterLoss = true;
    }
    m_updateUnconfirmed = false;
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
    if (!vesk::AskUser(QStringLiteral("确定删除记录 ") + key + QStringLiteral(" ？")))
        return;
    const QStringList listed = listedKeys();
    const int row = ds数据->RecNo() - 1;
    const QStringList neighbours{listed.value(row + 1), listed.value(row - 1)};
    try {
        vesksql数据->Delete();
    } catch (const vesk::TRecordGone& e) {
        Relist(neighbours);
        vesk::TellUser(vesk::MessageKind::Error, e.Message());
        return;
    } catch (const TRecordChanged& e) {
        // The user confirmed the row as listed; what another seat wrote since is shown
        // before anything of it is thrown away.
        Relist({key});
        vesk::TellUser(vesk::MessageKind::Error, e.Message());
        return;
    } catch (const TConnectionLost& e) {
        vesk::TellUser(vesk::MessageKind::Error, e.Message());
        return;
    } catch (...) {
        vesk::TellUser(vesk::MessageKind::Error, vesk::WithCause(QStringLiteral("删除数据出错!")));
        return;
    }
    Relist(neighbours);
    vesk::NoticeUser(QStringLiteral("删除数据完成!"));
    if (m_savedAfterLoss)
        vesk::NoticeUser(SavedAfterLossNotice);
}
