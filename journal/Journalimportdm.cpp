#include "journal/Journalimportdm.h"

#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString failedStore = QStringLiteral("流水账导入失败，没有导入任何一行。");

[[noreturn]] void raise(const QSqlError& error, const QString& failed)
{
    vesk::RaiseDatabaseError(主数据模块 ? 主数据模块->ConnectionName() : QString(), error, failed);
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!vesk::ExecBound(q, sql, values))
        raise(q.lastError(), failedStore);
    return q;
}

bool isTotal(const QStringList& cells)
{
    for (const QString& c : cells)
        if (c.contains(QStringLiteral("合计")) || c.contains(QStringLiteral("小计")) ||
            c.contains(QStringLiteral("总计")))
            return true;
    return false;
}

// 收入/支出 as the books and old spreadsheets write the category; -1 when it is neither.
int readCategory(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("1") || t.startsWith(QStringLiteral("收")))
        return 1;
    if (t == QLatin1String("0") || t.startsWith(QStringLiteral("支")) || t.startsWith(QStringLiteral("付")))
        return 0;
    return -1;
}

// The entry dialog's checks with its captions; the first failing one's message.
QString checkTexts(const T导入帐目& e)
{
    try {
        CheckRequired(e.往来单位, JournalCaptions[jc往来单位]);
        CheckLength(e.往来单位, JournalCaptions[jc往来单位], 64);
        CheckLength(e.款项用途, JournalCaptions[jc款项用途], 32);
        CheckLength(e.款项类别, JournalCaptions[jc款项类别], 32);
        CheckLength(e.收据凭证, JournalCaptions[jc收据凭证], 32);
        CheckLength(e.收据编号, JournalCaptions[jc收据编号], 32);
        CheckLength(e.经手人, JournalCaptions[jc经手人], 32);
        CheckLength(e.备注, JournalCaptions[jc备注], 64);
    } catch (const vesk::Exception& error) {
        return QString(error.Message()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return {};
}

QString listed(const QVector<TSkippedRow>& failing)
{
    QStringList lines;
    for (const TSkippedRow& f : failing)
        lines << QStringLiteral("第%1行：%2").arg(f.line).arg(f.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TJournalRead ReadJournalRows(const TImportSheet& sheet, const TColumnMapping& mapping)
{
    if (!mapping.has(QStringLiteral("日期")))
        throw vesk::Exception(QStringLiteral("请指定“日期”所在的列。"));
    const bool pair = mapping.has(QStringLiteral("收入")) || mapping.has(QStringLiteral("支出"));
    if (!pair && !mapping.has(QStringLiteral("金额")))
        throw vesk::Exception(QStringLiteral("请指定“收入”和“支出”或“金额”所在的列。"));
    TJournalRead read;
    QVector<TSkippedRow> failing;
    for (int r = mapping.headerRow + 1; r < sheet.rows.size(); ++r) {
        const TImportRow& row = sheet.rows.at(r);
        const auto cell = [&](const char* field) {
            return MappedCell(row, mapping, QString::fromUtf8(field)).trimmed();
        };
        if (row.cells.join(QString()).trimmed().isEmpty())
            continue;
        const QString dateText = cell("日期");
        if (dateText.isEmpty() && isTotal(row.cells)) {
            read.skipped.append({row.line, QStringLiteral("合计行")});
            continue;
        }
        T导入帐目 e;
        e.line = row.line;
        e.日期 = ParseImportDate(dateText);
        if (!e.日期.isValid()) {
            failing.append({row.line, QStringLiteral("日期“%1”无法识别").arg(dateText)});
            continue;
        }
        QString reason;
        if (pair) {
            const TAmountRead in = ParseImportAmount(cell("收入"));
            const TAmountRead out = ParseImportAmount(cell("支出"));
            if (!in.ok || !out.ok || in.cents < 0 || out.cents < 0)
                reason = QStringLiteral("金额格式错误，请输入大于零的小数，小数点后最多2位");
            else if (in.cents != 0 && out.cents != 0)
                reason = QStringLiteral("收入和支出不能同时有金额");
            else if (in.cents == 0 && out.cents == 0)
                reason = QStringLiteral("没有金额");
            else {
                e.收支类别 = in.cents != 0 ? 1 : 0;
                e.金额 = in.cents != 0 ? in.cents : out.cents;
            }
        } else {
            const TAmountRead amount = ParseImportAmount(cell("金额"));
            const QString categoryText = cell("收支类别");
            if (!amount.ok)
                reason = QStringLiteral("金额格式错误，请输入大于零的小数，小数点后最多2位");
            else if (amount.cents == 0)
                reason = QStringLiteral("没有金额");
            else if (!categoryText.isEmpty()) {
                e.收支类别 = readCategory(categoryText);
                e.金额 = amount.cents < 0 ? -amount.cents : amount.cents;
                if (e.收支类别 < 0)
                    reason = QStringLiteral("收支类别“%1”应为收入或支出").arg(categoryText);
            } else {
                // A signed amount: money out negative.
                e.收支类别 = amount.cents > 0 ? 1 : 0;
                e.金额 = amount.cents > 0 ? amount.cents : -amount.cents;
            }
        }
        e.往来单位 = cell("往来单位");
        e.款项用途 = cell("款项用途");
        e.款项类别 = cell("款项类别");
        e.收据凭证 = cell("收据凭证");
        e.收据编号 = cell("收据编号");
        e.经手人 = cell("经手人");
        e.备注 = cell("备注");
        if (reason.isEmpty())
            reason = checkTexts(e);
        if (!reason.isEmpty()) {
            failing.append({row.line, reason});
            continue;
        }
        read.rows.append(e);
    }
    if (!failing.isEmpty())
        throw vesk::Exception(QStringLiteral("以下各行不能导入，没有导入任何一行：\n") + listed(failing));
    return read;
}

TJournalStored StoreJournal(qint64 account, const QString& fileName, const TJournalRead& read)
{
    if (!主数据模块)
        throw vesk::Exception(QStringLiteral("没有连接数据库"));
    const QDate closed = ReadBookSettings(主数据模块->ConnectionName()).结账日期;
    if (closed.isValid()) {
        QVector<TSkippedRow> failing;
        for (const T导入帐目& e : read.rows)
            if (e.日期 <= closed)
                failing.append({e.line, ClosedMonthMessage});
        if (!failing.isEmpty())
            throw vesk::Exception(QStringLiteral("以下各行不能导入，没有导入任何一行：\n") + listed(failing));
    }
    QSqlDatabase db = 主数据模块->db数据库();
    TJournalStored stored;
    if (!db.transaction())
        raise(db.lastError(), failedStore);
    try {
        QHash<QString, qint64> partners;
        {
            QSqlQuery q = run(
                db,
                QStringLiteral("SELECT \"单位名称\", MIN(\"索引\") FROM \"往来单位\" GROUP BY \"单位名称\""),
                {});
            while (q.next())
                partners.insert(q.value(0).toString().trimmed(), q.value(1).toLongLong());
        }
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", "
                                           "\"收支类别\", \"往来单位\", \"款项用途\", "
                                           "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", "
                                           "\"往来单位索引\", \"账户索引\") VALUES "
                                           "(?, CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,2)), CAST(CAST(? "
                                           "AS VARCHAR(32)) AS NUMERIC(18,2)), "
                                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            raise(insert.lastError(), failedStore);
        for (const T导入帐目& e : read.rows) {
            qint64 partner = partners.value(e.往来单位, 0);
            if (partner == 0) {
                QSqlQuery q = run(
                    db,
                    QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"支出累计\", "
                                   "\"收支累计\", \"帐目累计\") VALUES (?, 0, 0, 0, 0) RETURNING \"索引\""),
                    {e.往来单位});
                if (!q.next())
                    throw vesk::Exception(failedStore);
                partner = q.value(0).toLongLong();
                partners.insert(e.往来单位, partner);
                ++stored.newPartners;
            }
            const QString amount = CentsText(e.金额), zero = QStringLiteral("0");
            for (const QVariant& v :
                 QVariantList{e.日期, e.收支类别 == 1 ? amount : zero, e.收支类别 == 1 ? zero : amount,
                              QString::number(e.收支类别), e.往来单位, e.款项用途, e.收据编号, e.款项类别,
                              e.收据凭证, e.经手人, e.备注, partner, account})
                insert.addBindValue(v);
            if (!insert.exec())
                raise(insert.lastError(), QStringLiteral("第%1行无法保存，没有导入任何一行。").arg(e.line));
            ++stored.added;
        }
        run(db, QStringLiteral("EXECUTE PROCEDURE \"记录事件\"('导入', '资金流水账', ?, ?)"),
            {QString::number(account), QStringLiteral("文件=%1\n帐目=%2\n新往来单位=%3")
                                           .arg(fileName)
                                           .arg(stored.added)
                                           .arg(stored.newPartners)
                                           .left(4000)});
        if (!db.commit())
            raise(db.lastError(), failedStore);
    } catch (...) {
        db.rollback();
        throw;
    }
    return stored;
}
