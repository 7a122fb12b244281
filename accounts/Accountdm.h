// The accounts' data module: the cash and bank accounts of "账户" with their list,
// the transfers between them (two linked entries of "资金流水账") and the daily
// funds report.
#pragma once

#include "data/Basedatadm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString CashType = QStringLiteral("现金");
inline const QString BankType = QStringLiteral("银行存款");

struct T账户
{
    qint64 索引 = 0;
    QString 名称;
    QString 类型;
    bool 停用 = false;
};

// A transfer between two accounts; 转账号 0 until stored. 金额 is a decimal text.
struct T转账
{
    qint64 转账号 = 0;
    QDate 日期;
    qint64 转出账户 = 0;
    qint64 转入账户 = 0;
    QString 金额;
    QString 摘要;
    QString 经手人;
    // The two halves as read, so a change or delete sees another seat's change.
    QStringList stored;
};

class T账户模块 : public T基本数据模块
{
    Q_OBJECT

public:
    explicit T账户模块(QObject* owner = nullptr);

    QString Get名称();
    QString Get类型();
    QString Get开户行();
    QString Get账号();
    QString Get期初余额();
    QDate Get建账日期(); // invalid when none
    bool Get停用();
    QString Get备注();

    // The setters check the value (raising vesk::Exception with the check's message).
    void Set名称(const QString& value); // required, at most 64 bytes
    void Set类型(const QString& value); // 现金 or 银行存款
    void Set开户行(const QString& value);
    void Set账号(const QString& value);
    void Set期初余额(const QString& value);
    void Set建账日期(const QDate& value);
    void Set停用(bool value);
    void Set备注(const QString& value);

    // Every account, cash before bank, then by key.
    void QueryAll();
    // The current account's number of entries; a delete is refused while it has any.
    int EntryCount();

    // The accounts for a chooser, cash before bank, then by key; disabled ones only
    // with withDisabled.
    static QList<T账户> List(bool withDisabled);

    // Stores a new transfer (转账号 0: both halves added, 转账号 then set) or changes
    // a stored one (both halves rewritten), in one transaction whose commit is
    // checked: either both halves are stored or neither. Raises vesk::Exception with
    // the check's or the database's message, TRecordChanged or TRecordDeleted when
    // another seat changed or deleted it since Load.
    static void SaveTransfer(T转账& transfer);
    static T转账 LoadTransfer(qint64 number); // raises TRecordDeleted when gone
    static void DeleteTransfer(const T转账& transfer);

    // The daily funds report of the days from to to: per account 期初余额 (the
    // balance before from), 本期收入, 本期支出, 期末余额; cash accounts, their
    // subtotal, bank accounts, theirs, then 合计. An account set up after to is not
    // in it. Columns 账户, 类型, 期初余额, 本期收入, 本期支出, 期末余额. Whole past
    // months are read from their stored sums, as the journal's balances are.
    static vesk::TBoundSql FundsReportSelect(const QDate& from, const QDate& to);
};
