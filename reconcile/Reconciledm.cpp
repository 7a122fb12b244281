#include "reconcile/Reconciledm.h"

#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace reconcile {

namespace {

QSqlDatabase books()
{
    if (!主数据模块)
        throw vesk::Exception(QStringLiteral("没有连接数据库"));
    return 主数据模块->db数据库();
}

[[noreturn]] void raise(const QSqlError& error, const QString& failed)
{
    vesk::RaiseDatabaseError(主数据模块 ? 主数据模块->ConnectionName() : QString(), error, failed);
}

QSqlQuery run(const QString& sql, const QVariantList& values, const QString& failed)
{
    QSqlQuery q(books());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!vesk::ExecBound(q, sql, values))
        raise(q.lastError(), failed);
    return q;
}

template <typename Body> auto inTransaction(const QString& failed, Body body)
{
    QSqlDatabase db = books();
    if (!db.transaction())
        raise(db.lastError(), failed);
    try {
        auto result = body();
        if (!db.commit()) {
            const QSqlError error = db.lastError();
            db.rollback();
            raise(error, failed);
        }
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}

QString amountText(qint64 cents)
{
    return CentsText(cents);
}

const QString amountValue = QStringLiteral("CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,2))");

QString dayKey(const QDate& date, qint64 cents, const QString& text, int occurrence)
{
    return date.toString(Qt::ISODate) + QChar(0x1f) + QString::number(cents) + QChar(0x1f) + text +
           QChar(0x1f) + QString::number(occurrence);
}

void log(const QString& action, const QString& table, const QString& row, const QString& text)
{
    // A seat's login may not write the log itself; the books' procedure writes events.
    run(QStringLiteral("EXECUTE PROCEDURE \"记录事件\"(?, ?, ?, ?)"), {action, table, row, text.left(4000)},
        QStringLiteral("无法写入操作日志。"));
}

qint64 lineAccount(qint64 line, QDate* date = nullptr, qint64* cents = nullptr)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT \"账户索引\", \"日期\", CAST(\"金额\" AS VARCHAR(32)) FROM \"对账单\" "
                           "WHERE \"索引\" = ?"),
            {line}, QStringLiteral("无法读取对账单。"));
    if (!q.next())
        throw vesk::Exception(QStringLiteral("该对账单行已不存在"));
    if (date)
        *date = q.value(1).toDate();
    if (cents)
        *cents = CentsOf(q.value(2).toString());
    return q.value(0).toLongLong();
}

} // namespace

QString Mapping(qint64 account, const QString& kind)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT \"设置\" FROM \"导入列设置\" WHERE \"账户索引\" = ? AND \"种类\" = ?"),
            {account, kind}, QStringLiteral("无法读取导入列设置。"));
    return q.next() ? q.value(0).toString() : QString();
}

void SaveMapping(qint64 account, const QString& kind, const QString& text)
{
    inTransaction(QStringLiteral("无法保存导入列设置。"), [&] {
        run(QStringLiteral(
                "UPDATE OR INSERT INTO \"导入列设置\" (\"账户索引\", \"种类\", \"设置\") VALUES (?, ?, ?) "
                "MATCHING (\"账户索引\", \"种类\")"),
            {account, kind, text}, QStringLiteral("无法保存导入列设置。"));
        return 0;
    });
}

TStatementStored StoreStatement(qint64 account, const QString& fileName, const TStatementRead& read)
{
    const QString failed = QStringLiteral("对账单导入失败，没有导入任何一行。");
    TStatementStored stored;
    stored.skipped = read.skipped;
    if (read.lines.isEmpty())
        return stored;
    QDate first = read.lines.first().日期, last = first;
    for (const TStatementLine& line : read.lines) {
        if (!line.日期.isValid())
            continue;
        first = first.isValid() ? std::min(first, line.日期) : line.日期;
        last = last.isValid() ? std::max(last, line.日期) : line.日期;
    }
    return inTransaction(failed, [&] {
        // What the account holds over the file's days, and every 流水号 it holds.
        QSet<QString> numbers, days;
        {
            QSqlQuery q = run(QStringLiteral("SELECT \"流水号\" FROM \"对账单\" WHERE \"账户索引\" = ? AND "
                                             "\"流水号\" IS NOT NULL"),
                              {account}, failed);
            while (q.next())
                numbers.insert(q.value(0).toString());
        }
        {
            QSqlQuery q =
                run(QStringLiteral("SELECT \"日期\", CAST(\"金额\" AS VARCHAR(32)), \"摘要\", \"日内序号\" "
                                   "FROM \"对账单\" WHERE \"账户索引\" = ? AND \"流水号\" IS NULL AND "
                                   "\"日期\" BETWEEN ? AND ?"),
                    {account, first, last}, failed);
            while (q.next())
                days.insert(dayKey(q.value(0).toDate(), CentsOf(q.value(1).toString()), q.value(2).toString(),
                                   q.value(3).toInt()));
        }
        QSqlQuery insert(books());
        if (!insert.prepare(
                QStringLiteral("INSERT INTO \"对账单\" (\"账户索引\", \"日期\", \"金额\", \"对方户名\", "
                               "\"摘要\", \"流水号\", \"余额\", \"日内序号\", \"文件\", \"导入时间\") "
                               "VALUES (?, ?, %1, ?, ?, ?, %1, ?, ?, CURRENT_TIMESTAMP)")
                    .arg(amountValue)))
            raise(insert.lastError(), failed);
        QHash<QString, int> occurrences;
        QSet<QString> fileNumbers;
        for (const TStatementLine& line : read.lines) {
            if (!line.日期.isValid())
                throw vesk::Exception(QStringLiteral("第%1行没有日期，没有导入任何一行。").arg(line.line));
            const QString number = line.流水号.trimmed();
            const QString text = line.摘要.left(128);
            int occurrence = 0;
            if (!number.isEmpty()) {
                if (fileNumbers.contains(number)) {
                    stored.skipped.append({line.line, QStringLiteral("流水号 %1 在文件中重复").arg(number)});
                    continue;
                }
                fileNumbers.insert(number);
                if (numbers.contains(number)) {
                    ++stored.existing;
                    continue;
                }
            } else {
                occurrence = ++occurrences[dayKey(line.日期, line.金额, text, 0)];
                if (days.contains(dayKey(line.日期, line.金额, text, occurrence))) {
                    ++stored.existing;
                    continue;
                }
            }
            insert.addBindValue(account);
            insert.addBindValue(line.日期);
            insert.addBindValue(amountText(line.金额));
            insert.addBindValue(line.对方户名.left(64));
            insert.addBindValue(text);
            insert.addBindValue(number.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                 : QVariant(number));
            insert.addBindValue(line.has余额 ? QVariant(amountText(line.余额))
                                             : QVariant(QMetaType(QMetaType::QString)));
            insert.addBindValue(number.isEmpty() ? QVariant(occurrence)
                                                 : QVariant(QMetaType(QMetaType::Int)));
            insert.addBindValue(fileName.right(255));
            if (!insert.exec())
                raise(insert.lastError(),
                      QStringLiteral("第%1行无法保存，没有导入任何一行。").arg(line.line));
            ++stored.added;
        }
        std::sort(stored.skipped.begin(), stored.skipped.end(),
                  [](const TSkippedRow& a, const TSkippedRow& b) { return a.line < b.line; });
        log(QStringLiteral("导入"), QStringLiteral("对账单"), QString::number(account),
            QStringLiteral("文件=%1\n新增=%2\n已有=%3\n跳过=%4")
                .arg(fileName)
                .arg(stored.added)
                .arg(stored.existing)
                .arg(stored.skipped.size()));
        return stored;
    });
}

QVector<T对账单行> Lines(qint64 account, const QDate& from, const QDate& to)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT s.\"索引\", s.\"日期\", CAST(s.\"金额\" AS VARCHAR(32)), s.\"对方户名\", "
                           "s.\"摘要\", s.\"流水号\", CAST(s.\"余额\" AS VARCHAR(32)), "
                           "(SELECT COUNT(*) FROM \"对账记录\" r WHERE r.\"对账单索引\" = s.\"索引\") "
                           "FROM \"对账单\" s WHERE s.\"账户索引\" = ? AND s.\"日期\" BETWEEN ? AND ? "
                           "ORDER BY s.\"日期\", s.\"索引\""),
            {account, from, to}, QStringLiteral("无法读取对账单。"));
    QVector<T对账单行> lines;
    while (q.next()) {
        T对账单行 l;
        l.索引 = q.value(0).toLongLong();
        l.日期 = q.value(1).toDate();
        l.金额 = CentsOf(q.value(2).toString());
        l.对方户名 = q.value(3).toString();
        l.摘要 = q.value(4).toString();
        l.流水号 = q.value(5).toString();
        l.has余额 = !q.value(6).isNull();
        l.余额 = CentsOf(q.value(6).toString());
        l.帐目数 = q.value(7).toInt();
        lines << l;
    }
    return lines;
}

QVector<T对账帐目> Entries(qint64 account, const QDate& from, const QDate& to)
{
    QSqlQuery q =
        run(QStringLiteral("SELECT e.\"索引\", e.\"日期\", CAST(COALESCE(e.\"收入\", 0) - "
                           "COALESCE(e.\"支出\", 0) AS VARCHAR(32)), e.\"往来单位\", e.\"款项用途\", "
                           "e.\"收据编号\", r.\"对账单索引\", r.\"对账日期\" FROM \"资金流水账\" e "
                           "LEFT JOIN \"对账记录\" r ON r.\"流水账索引\" = e.\"索引\" "
                           "WHERE e.\"账户索引\" = ? AND e.\"日期\" BETWEEN ? AND ? "
                           "ORDER BY e.\"日期\", e.\"索引\""),
            {account, from, to}, QStringLiteral("无法读取帐目。"));
    QVector<T对账帐目> entries;
    while (q.next()) {
        T对账帐目 e;
        e.索引 = q.value(0).toLongLong();
        e.日期 = q.value(1).toDate();
        e.金额 = CentsOf(q.value(2).toString());
        e.往来单位 = q.value(3).toString();
        e.款项用途 = q.value(4).toString();
        e.收据编号 = q.value(5).toString();
        e.对账单 = q.value(6).toLongLong();
        e.对账日期 = q.value(7).toDate();
        entries << e;
    }
    return entries;
}

namespace {

void matchIn(qint64 line, const QList<qint64>& entries)
{
    const QString failed = QStringLiteral("无法对账。");
    QDate date;
    qint64 cents = 0;
    const qint64 account = lineAccount(line, &date, &cents);
    if (entries.isEmpty())
        throw vesk::Exception(QStringLiteral("请选择要对账的帐目"));
    qint64 sum = 0;
    for (qint64 entry : entries) {
        QSqlQuery q = run(
            QStringLiteral("SELECT e.\"账户索引\", CAST(COALESCE(e.\"收入\", 0) - COALESCE(e.\"支出\", 0) "
                           "AS VARCHAR(32)), (SELECT COUNT(*) FROM \"对账记录\" r WHERE "
                           "r.\"流水账索引\" = e.\"索引\") FROM \"资金流水账\" e WHERE e.\"索引\" = ?"),
            {entry}, failed);
        if (!q.next())
            throw vesk::Exception(QStringLiteral("帐目已不存在"));
        if (q.value(0).toLongLong() != account)
            throw vesk::Exception(QStringLiteral("帐目不属于该对账单的账户"));
        if (q.value(2).toInt() > 0)
            throw vesk::Exception(QStringLiteral("帐目已对账"));
        sum += CentsOf(q.value(1).toString());
    }
    {
        QSqlQuery q =
            run(QStringLiteral("SELECT COUNT(*) FROM \"对账记录\" WHERE \"对账单索引\" = ?"), {line}, failed);
        if (q.next() && q.value(0).toInt() > 0)
            throw vesk::Exception(QStringLiteral("该对账单行已对账"));
    }
    if (sum != cents)
        throw vesk::Exception(
            QStringLiteral("金额不符：对账单 %1，所选帐目合计 %2").arg(CentsText(cents), CentsText(sum)));
    for (qint64 entry : entries)
        run(QStringLiteral(
                "INSERT INTO \"对账记录\" (\"流水账索引\", \"对账单索引\", \"对账日期\") VALUES (?, ?, ?)"),
            {entry, line, date}, failed);
    QStringList keys;
    for (qint64 entry : entries)
        keys << QString::number(entry);
    log(QStringLiteral("对账"), QStringLiteral("对账记录"), QString::number(line),
        QStringLiteral("对账单=%1\n帐目=%2").arg(line).arg(keys.join(QLatin1Char(','))));
}

} // namespace

void Match(qint64 line, const QList<qint64>& entries)
{
    inTransaction(QStringLiteral("无法对账。"), [&] {
        matchIn(line, entries);
        return 0;
    });
}

void Unmatch(qint64 line)
{
    inTransaction(QStringLiteral("无法取消对账。"), [&] {
        run(QStringLiteral("DELETE FROM \"对账记录\" WHERE \"对账单索引\" = ?"), {line},
            QStringLiteral("无法取消对账。"));
        log(QStringLiteral("取消对账"), QStringLiteral("对账记录"), QString::number(line),
            QStringLiteral("对账单=%1").arg(line));
        return 0;
    });
}

int AutoMatchPeriod(qint64 account, const QDate& from, const QDate& to, int days)
{
    QVector<TMatchItem> lines, entries;
    for (const T对账单行& l : Lines(account, from, to))
        if (l.帐目数 == 0)
            lines.append({l.索引, l.日期, l.金额, l.流水号});
    for (const T对账帐目& e : Entries(account, from.addDays(-days), to.addDays(days)))
        if (e.对账单 == 0)
            entries.append({e.索引, e.日期, e.金额, e.收据编号});
    const QVector<TMatchPair> pairs = AutoMatch(lines, entries, days);
    if (pairs.isEmpty())
        return 0;
    return inTransaction(QStringLiteral("自动对账失败，没有对任何一行。"), [&] {
        for (const TMatchPair& pair : pairs)
            matchIn(pair.line, {pair.entry});
        return int(pairs.size());
    });
}

T帐目草稿 EntryDraft(qint64 line)
{
    const QString failed = QStringLiteral("无法读取对账单。");
    T帐目草稿 draft;
    {
        QSqlQuery q = run(
            QStringLiteral("SELECT \"账户索引\", \"日期\", CAST(\"金额\" AS VARCHAR(32)), "
                           "\"对方户名\", \"摘要\", \"流水号\", (SELECT COUNT(*) FROM \"对账记录\" r "
                           "WHERE r.\"对账单索引\" = s.\"索引\"), COALESCE(NULLIF(TRIM(a.\"开户行\"), ''), "
                           "a.\"名称\") FROM \"对账单\" s JOIN \"账户\" a ON a.\"索引\" = s.\"账户索引\" "
                           "WHERE s.\"索引\" = ?"),
            {line}, failed);
        if (!q.next())
            throw vesk::Exception(QStringLiteral("该对账单行已不存在"));
        if (q.value(6).toInt() > 0)
            throw vesk::Exception(QStringLiteral("该对账单行已对账"));
        const qint64 cents = CentsOf(q.value(2).toString());
        draft.账户 = q.value(0).toLongLong();
        draft.日期 = q.value(1).toDate();
        draft.收支类别 = cents >= 0 ? 1 : 0;
        draft.金额 = cents >= 0 ? cents : -cents;
        // A line of the bank's own (a fee, interest) names nobody: the bank is the partner.
        draft.往来单位 = q.value(3).toString().trimmed();
        if (draft.往来单位.isEmpty())
            draft.往来单位 = q.value(7).toString();
        draft.款项用途 = q.value(4).toString();
        draft.收据编号 = q.value(5).toString();
    }
    const QDate closed = ReadBookSettings(主数据模块->ConnectionName()).结账日期;
    if (closed.isValid() && draft.日期 <= closed)
        throw vesk::Exception(ClosedMonthMessage);
    if (!draft.往来单位.isEmpty()) {
        QSqlQuery q = run(QStringLiteral("SELECT FIRST 2 \"索引\" FROM \"往来单位\" WHERE \"单位名称\" = ?"),
                          {draft.往来单位}, QStringLiteral("无法读取往来单位。"));
        if (q.next()) {
            const qint64 key = q.value(0).toLongLong();
            // Two partners of that name: the cashier chooses, as in the entry dialog.
            if (!q.next())
                draft.往来单位索引 = key;
        }
    }
    return draft;
}

QDate MatchedDate(qint64 entry)
{
    QSqlQuery q = run(QStringLiteral("SELECT \"对账日期\" FROM \"对账记录\" WHERE \"流水账索引\" = ?"),
                      {entry}, QStringLiteral("无法读取对账记录。"));
    return q.next() ? q.value(0).toDate() : QDate();
}

TAdjustmentAt AdjustmentAt(qint64 account, const QDate& day)
{
    TAdjustmentAt at;
    const QString failed = QStringLiteral("无法编制余额调节表。");
    {
        QSqlQuery q = run(QStringLiteral("SELECT MIN(\"日期\") FROM \"对账单\" WHERE \"账户索引\" = ?"),
                          {account}, failed);
        at.from = q.next() ? q.value(0).toDate() : QDate();
    }
    {
        QSqlQuery q = run(QStringLiteral("SELECT FIRST 1 CAST(\"余额\" AS VARCHAR(32)) FROM \"对账单\" WHERE "
                                         "\"账户索引\" = ? AND \"日期\" <= ? AND \"余额\" IS NOT NULL "
                                         "ORDER BY \"日期\" DESC, \"索引\" DESC"),
                          {account, day}, failed);
        if (q.next()) {
            at.hasBankBalance = true;
            at.parts.bankBalance = CentsOf(q.value(0).toString());
        }
    }
    at.parts.bookBalance = T资金流水帐模块::BalanceBefore(day.addDays(1), account);
    QVector<TAdjustmentItem> lines, entries;
    if (at.from.isValid() && at.from <= day) {
        for (const T对账单行& l : Lines(account, at.from, day))
            if (l.帐目数 == 0)
                lines.append({l.日期, l.金额, l.摘要.isEmpty() ? l.对方户名 : l.摘要});
        for (const T对账帐目& e : Entries(account, at.from, day))
            if (e.对账单 == 0)
                entries.append(
                    {e.日期, e.金额,
                     e.往来单位.isEmpty() ? e.款项用途 : e.往来单位 + QStringLiteral(" ") + e.款项用途});
    }
    const TAdjustment parts = MakeAdjustment(at.parts.bookBalance, at.parts.bankBalance, lines, entries);
    at.parts = parts;
    return at;
}

} // namespace reconcile
