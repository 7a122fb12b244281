// The trading partners' data module: typed access to the current row of "往来单位"
// and the search by name.
#pragma once

#include "data/Basedatadm.h"

#include <QString>
#include <QStringList>

// Positions in CustomerColumns and CustomerCaptions.
enum TCustomerColumn {
    cc索引,
    cc单位名称,
    cc收入累计,
    cc支出累计,
    cc收支累计,
    cc帐目累计,
    cc联系电话,
    cc地址,
    cc备注
};

// The column names used with the gateway, and the captions of the check messages
// (the same words).
inline const QStringList CustomerColumns{
    QStringLiteral("索引"),     QStringLiteral("单位名称"), QStringLiteral("收入累计"),
    QStringLiteral("支出累计"), QStringLiteral("收支累计"), QStringLiteral("帐目累计"),
    QStringLiteral("联系电话"), QStringLiteral("地址"),     QStringLiteral("备注")};
inline const QStringList CustomerCaptions = CustomerColumns;

// A partner as a choice in a list: its key and its name.
struct TPartnerName
{
    qint64 key = 0;
    QString name;
};

class T往来单位模块 : public T基本数据模块
{
    Q_OBJECT

public:
    explicit T往来单位模块(QObject* owner = nullptr);

    // The current row's values as the row set gives them: amounts "12.50", counts
    // and keys as digits, "" for NULL.
    QString Get索引();
    QString Get单位名称();
    QString Get收入累计();
    QString Get支出累计();
    QString Get收支累计();
    QString Get帐目累计();
    QString Get联系电话();
    QString Get地址();
    QString Get备注();

    // Each setter checks the text (raising vesk::Exception with the check's message
    // and storing nothing), then stores it unchanged for the next AddData/UpdateData.
    void Set单位名称(const QString& value); // required, at most 64 bytes
    void Set收入累计(const QString& value); // a decimal; the empty text fails
    void Set支出累计(const QString& value);
    void Set收支累计(const QString& value);
    void Set帐目累计(const QString& value); // a 32-bit integer; the empty text fails
    void Set联系电话(const QString& value); // at most 32 bytes
    void Set地址(const QString& value);     // at most 64 bytes
    void Set备注(const QString& value);     // at most 64 bytes

    // Every partner whose name is LIKE %text%, by key; all for "".
    // The four totals are computed from the journal; the row set names them as the
    // stored columns.
    void Query单位名称(const QString& text);
    // Every partner's key and name, by key; without the totals the list adds. Raises
    // vesk::Exception with the database's reason when the books cannot be read.
    static QList<TPartnerName> ListNames();
    // The list's SELECT over the condition (on unqualified partner columns).
    static QString ListSelect(const QString& where);

private:
    QString get(TCustomerColumn column);
    void set(TCustomerColumn column, const QString& value);
};
