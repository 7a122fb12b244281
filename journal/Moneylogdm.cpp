#include "journal/Moneylogdm.h"

#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"

namespace {

const QStringList& journalFields()
{
    // The column order of every SELECT and INSERT the gateway builds.
    static const QStringList fields{
        JournalColumns[jc日期],     JournalColumns[jc收入],     JournalColumns[jc支出],
        JournalColumns[jc收支类别], JournalColumns[jc往来单位], JournalColumns[jc款项用途],
        JournalColumns[jc备注],     JournalColumns[jc收据编号], JournalColumns[jc款项类别],
        JournalColumns[jc收据凭证], JournalColumns[jc经手人],   JournalColumns[jc往来单位索引]};
    return fields;
}

QString quotedName(TJournalColumn column)
{
    return Enquote(JournalColumns[column], QStringLiteral("\""));
}

// A literal without the builder's surrounding blanks; quotes doubled all the same.
QString literal(const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A bound the database could not read would only come back as its conversion error.
QString boundText(const QDate& date)
{
    CheckDate(date, JournalCaptions[jc日期]);
    return DateText(date);
}

} // namespace

T资金流水帐模块::T资金流水帐模块(QObject* owner)
    : T基本数据模块(owner, QStringLiteral("资金流水账"), JournalColumns[jc索引], journalFields())
{
}

QString T资金流水帐模块::get(TJournalColumn column)
{
    return vesksql数据->GetFieldData(JournalColumns[column]);
}

QString T资金流水帐模块::Get日期()
{
    QDate date = ReadDate(get(jc日期));
    if (!date.isValid())
        date = QDate::currentDate();
    return DateText(date);
}

QString T资金流水帐模块::Get收入()
{
    return get(jc收入);
}

QString T资金流水帐模块::Get支出()
{
    return get(jc支出);
}

int T资金流水帐模块::Get收支类别()
{
    const QString stored = get(jc收支类别);
    if (stored == QLatin1String("1"))
        return 1;
    if (stored == QLatin1String("0"))
        return 0;
    throw vesk::Exception(QStringLiteral("未知的读取收支类别！"));
}

QString T资金流水帐模块::Get往来单位()
{
    return get(jc往来单位);
}

QString T资金流水帐模块::Get款项用途()
{
    return get(jc款项用途);
}

QString T资金流水帐模块::Get备注()
{
    return get(jc备注);
}

QString T资金流水帐模块::Get收据编号()
{
    return get(jc收据编号);
}

QString T资金流水帐模块::Get款项类别()
{
    return get(jc款项类别);
}

QString T资金流水帐模块::Get收据凭证()
{
    return get(jc收据凭证);
}

QString T资金流水帐模块::Get经手人()
{
    return get(jc经手人);
}

QString T资金流水帐模块::Get往来单位索引()
{
    return get(jc往来单位索引);
}

QString T资金流水帐模块::Get金额()
{
    return Get收支类别() == 1 ? Get收入() : Get支出();
}

void T资金流水帐模块::Set日期(const QString& value)
{
    const QDateTime read = ReadDateTime(value);
    if (!read.isValid())
        throw vesk::Exception(QStringLiteral("'%1'不是有效的日期和时间").arg(value));
    CheckDate(read.date(), JournalCaptions[jc日期]);
    vesksql数据->SetFieldData(JournalColumns[jc日期], DateText(read.date()), QString());
}

void T资金流水帐模块::Set收入(const QString& value)
{
    CheckDecimal(value, JournalCaptions[jc收入]);
    vesksql数据->SetFieldData(JournalColumns[jc收入], value, QStringLiteral("0"));
}

void T资金流水帐模块::Set支出(const QString& value)
{
    CheckDecimal(value, JournalCaptions[jc支出]);
    vesksql数据->SetFieldData(JournalColumns[jc支出], value, QStringLiteral("0"));
}

void T资金流水帐模块::Set收支类别(int category)
{
    if (category != 0 && category != 1)
        throw vesk::Exception(QStringLiteral("未知的写入收支类别！"));
    vesksql数据->SetFieldData(JournalColumns[jc收支类别], QString::number(category), QString());
}

void T资金流水帐模块::Set往来单位(const QString& value)
{
    CheckRequired(value, JournalCaptions[jc往来单位]);
    CheckLength(value, JournalCaptions[jc往来单位], 64);
    vesksql数据->SetFieldData(JournalColumns[jc往来单位], value, QString());
}

void T资金流水帐模块::Set款项用途(const QString& value)
{
    CheckLength(value, JournalCaptions[jc款项用途], 32);
    vesksql数据->SetFieldData(JournalColumns[jc款项用途], value, QString());
}

void T资金流水帐模块::Set备注(const QString& value)
{
    CheckLength(value, JournalCaptions[jc备注], 64);
    vesksql数据->SetFieldData(JournalColumns[jc备注], value, QString());
}

void T资金流水帐模块::Set收据编号(const QString& value)
{
    CheckLength(value, JournalCaptions[jc收据编号], 32);
    vesksql数据->SetFieldData(JournalColumns[jc收据编号], value, QString());
}

void T资金流水帐模块::Set款项类别(const QString& value)
{
    CheckLength(value, JournalCaptions[jc款项类别], 32);
    vesksql数据->SetFieldData(JournalColumns[jc款项类别], value, QString());
}

void T资金流水帐模块::Set收据凭证(const QString& value)
{
    CheckLength(value, JournalCaptions[jc收据凭证], 32);
    vesksql数据->SetFieldData(JournalColumns[jc收据凭证], value, QString());
}

void T资金流水帐模块::Set经手人(const QString& value)
{
    // 32 bytes, although the column holds more: handlers' names have always been held to it.
    CheckLength(value, JournalCaptions[jc经手人], 32);
    vesksql数据->SetFieldData(JournalColumns[jc经手人], value, QString());
}

void T资金流水帐模块::Set往来单位索引(const QString& value)
{
    vesksql数据->SetFieldData(JournalColumns[jc往来单位索引], value, QStringLiteral("0"));
}

void T资金流水帐模块::Set金额(int category, const QString& amount)
{
    if (category != 0 && category != 1)
        throw vesk::Exception(QStringLiteral("未知的写入收支类别！"));
    const QString zero = QStringLiteral("0");
    Set支出(category == 0 ? amount : zero);
    Set收入(category == 1 ? amount : zero);
    Set收支类别(category);
}

void T资金流水帐模块::QueryDay(const QDate& date)
{
    vesksql数据->Query(JournalColumns[jc日期], boundText(date), false, QString());
}

void T资金流水帐模块::QueryMonth(const QDate& date)
{
    boundText(date);
    const QDate first(date.year(), date.month(), 1);
    QueryRange(first, QDate(date.year(), date.month(), first.daysInMonth()));
}

void T资金流水帐模块::QueryYear(const QDate& date)
{
    boundText(date);
    QueryRange(QDate(date.year(), 1, 1), QDate(date.year(), 12, 31));
}

void T资金流水帐模块::QueryRange(const QDate& from, const QDate& to)
{
    vesksql数据->Select(RangeCondition(from, to), quotedName(jc日期));
}

void T资金流水帐模块::QueryByPurpose(const QDate& from, const QDate& to, int category)
{
    vesksql数据->Select(RangeCategoryCondition(from, to, category), quotedName(jc款项用途));
}

void T资金流水帐模块::QueryByPartner(const QDate& from, const QDate& to, int category)
{
    vesksql数据->Select(RangeCategoryCondition(from, to, category), quotedName(jc往来单位));
}

QString T资金流水帐模块::RangeCondition(const QDate& from, const QDate& to)
{
    const QString date = quotedName(jc日期);
    return date + QStringLiteral(">=") + literal(boundText(from)) + QStringLiteral(" AND ") + date +
           QStringLiteral("<=") + literal(boundText(to));
}

QString T资金流水帐模块::RangeCategoryCondition(const QDate& from, const QDate& to, int category)
{
    QString condition = RangeCondition(from, to);
    if (category == 0 || category == 1)
        condition += QStringLiteral(" AND ") + quotedName(jc收支类别) + QStringLiteral("=") +
                     literal(QString::number(category));
    return condition;
}
