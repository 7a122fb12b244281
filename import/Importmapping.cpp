#include "import/Importmapping.h"

#include "vesk/Veskbase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Rows past this many are the table itself; a caption row lies above them.
constexpr int captionSearchRows = 30;
// Rows named in a refusal; more would bury the first.
constexpr int listedErrors = 20;

QString plainCaption(QString text)
{
    static const QRegularExpression noise(QStringLiteral("[\\s:：*]|[(（][^)）]*[)）]"));
    return text.remove(noise).toLower();
}

// 2 an exact caption, 1 a caption inside a longer one ("交易日期" in "交易日期时间"), else 0.
int captionScore(const QString& cell, const TImportField& field)
{
    const QString plain = plainCaption(cell);
    if (plain.isEmpty())
        return 0;
    int score = 0;
    for (const QString& caption : field.captions) {
        const QString c = plainCaption(caption);
        if (plain == c)
            return 2;
        if (c.size() >= 2 && plain.contains(c) && plain.size() <= c.size() + 4)
            score = 1;
    }
    return score;
}

} // namespace

TColumnMapping MapCaptionRow(const TImportSheet& sheet, int rowIndex, const QVector<TImportField>& fields)
{
    TColumnMapping mapping;
    mapping.headerRow = rowIndex;
    const QStringList& cells = sheet.rows.at(rowIndex).cells;
    // Exact captions first, so "余额" is not taken by a "账户余额" beside it.
    for (int pass = 2; pass >= 1; --pass)
        for (int c = 0; c < cells.size(); ++c) {
            if (std::find(mapping.columns.cbegin(), mapping.columns.cend(), c) != mapping.columns.cend())
                continue;
            for (const TImportField& field : fields)
                if (!mapping.has(field.name) && captionScore(cells.at(c), field) == pass) {
                    mapping.columns.insert(field.name, c);
                    break;
                }
        }
    return mapping;
}

namespace {

bool isSummaryRow(const QStringList& cells)
{
    static const QStringList words{
        QStringLiteral("合计"),     QStringLiteral("小计"),     QStringLiteral("总计"),
        QStringLiteral("累计"),     QStringLiteral("汇总"),     QStringLiteral("本页"),
        QStringLiteral("期末余额"), QStringLiteral("期初余额"), QStringLiteral("承前页"),
        QStringLiteral("过次页"),   QStringLiteral("笔数")};
    for (const QString& cell : cells)
        for (const QString& word : words)
            if (cell.contains(word))
                return true;
    return false;
}

} // namespace

const QVector<TImportField>& StatementFields()
{
    static const QVector<TImportField> fields{
        {QStringLiteral("日期"),
         {QStringLiteral("交易日期"), QStringLiteral("记账日期"), QStringLiteral("入账日期"),
          QStringLiteral("日期"), QStringLiteral("交易时间"), QStringLiteral("Date")}},
        {QStringLiteral("收入"),
         {QStringLiteral("贷方发生额"), QStringLiteral("贷方金额"), QStringLiteral("收入金额"),
          QStringLiteral("收入"), QStringLiteral("存入金额"), QStringLiteral("存入"), QStringLiteral("贷方"),
          QStringLiteral("Credit")}},
        {QStringLiteral("支出"),
         {QStringLiteral("借方发生额"), QStringLiteral("借方金额"), QStringLiteral("支出金额"),
          QStringLiteral("支出"), QStringLiteral("支取金额"), QStringLiteral("支取"), QStringLiteral("借方"),
          QStringLiteral("Debit")}},
        {QStringLiteral("金额"),
         {QStringLiteral("交易金额"), QStringLiteral("金额"), QStringLiteral("发生额"),
          QStringLiteral("Amount")}},
        {QStringLiteral("收支方向"),
         {QStringLiteral("借贷标志"), QStringLiteral("借贷方向"), QStringLiteral("借贷"),
          QStringLiteral("收支方向"), QStringLiteral("收/支")}},
        {QStringLiteral("对方户名"),
         {QStringLiteral("对方户名"), QStringLiteral("对方账户名称"), QStringLiteral("对方名称"),
          QStringLiteral("对方单位"), QStringLiteral("收/付款人"), QStringLiteral("交易对方"),
          QStringLiteral("Payee"), QStringLiteral("Name")}},
        {QStringLiteral("摘要"),
         {QStringLiteral("摘要"), QStringLiteral("交易摘要"), QStringLiteral("用途"), QStringLiteral("附言"),
          QStringLiteral("交易附言"), QStringLiteral("备注"), QStringLiteral("Memo")}},
        {QStringLiteral("流水号"),
         {QStringLiteral("流水号"), QStringLiteral("交易流水号"), QStringLiteral("银行流水号"),
          QStringLiteral("凭证号"), QStringLiteral("交易序号"), QStringLiteral("参考号"),
          QStringLiteral("FITID")}},
        {QStringLiteral("余额"),
         {QStringLiteral("余额"), QStringLiteral("账户余额"), QStringLiteral("帐户余额"),
          QStringLiteral("本次余额"), QStringLiteral("交易后余额"), QStringLiteral("Balance")}},
    };
    return fields;
}

const QVector<TImportField>& JournalFields()
{
    static const QVector<TImportField> fields{
        {QStringLiteral("日期"),
         {QStringLiteral("日期"), QStringLiteral("记账日期"), QStringLiteral("交易日期")}},
        {QStringLiteral("收入"),
         {QStringLiteral("收入"), QStringLiteral("收入金额"), QStringLiteral("借方")}},
        {QStringLiteral("支出"),
         {QStringLiteral("支出"), QStringLiteral("支出金额"), QStringLiteral("贷方")}},
        {QStringLiteral("金额"), {QStringLiteral("金额"), QStringLiteral("发生额")}},
        {QStringLiteral("收支类别"),
         {QStringLiteral("收支类别"), QStringLiteral("收支"), QStringLiteral("类别")}},
        {QStringLiteral("往来单位"),
         {QStringLiteral("往来单位"), QStringLiteral("单位"), QStringLiteral("对方单位"),
          QStringLiteral("客户")}},
        {QStringLiteral("款项用途"),
         {QStringLiteral("款项用途"), QStringLiteral("用途"), QStringLiteral("摘要")}},
        {QStringLiteral("款项类别"),
         {QStringLiteral("款项类别"), QStringLiteral("结算方式"), QStringLiteral("付款方式")}},
        {QStringLiteral("收据凭证"), {QStringLiteral("收据凭证"), QStringLiteral("凭证")}},
        {QStringLiteral("收据编号"),
         {QStringLiteral("收据编号"), QStringLiteral("凭证号"), QStringLiteral("单据号"),
          QStringLiteral("编号")}},
        {QStringLiteral("经手人"), {QStringLiteral("经手人"), QStringLiteral("经办人")}},
        {QStringLiteral("备注"), {QStringLiteral("备注"), QStringLiteral("说明")}},
    };
    return fields;
}

TColumnMapping GuessColumnMapping(const TImportSheet& sheet, const QVector<TImportField>& fields)
{
    int bestRow = -1;
    int bestCount = 1; // one caption alone is as likely a title
    const int rows = std::min<int>(int(sheet.rows.size()), captionSearchRows);
    for (int r = 0; r < rows; ++r) {
        const int count = int(MapCaptionRow(sheet, r, fields).columns.size());
        if (count > bestCount) {
            bestCount = count;
            bestRow = r;
        }
    }
    if (bestRow < 0)
        return {};
    return MapCaptionRow(sheet, bestRow, fields);
}

QString MappingText(const TImportSheet& sheet, const TColumnMapping& mapping)
{
    QJsonObject captions;
    QJsonObject columns;
    for (auto it = mapping.columns.cbegin(); it != mapping.columns.cend(); ++it) {
        columns.insert(it.key(), it.value());
        if (mapping.headerRow >= 0 && mapping.headerRow < sheet.rows.size()) {
            const QStringList& cells = sheet.rows.at(mapping.headerRow).cells;
            if (it.value() < cells.size() && !cells.at(it.value()).isEmpty())
                captions.insert(it.key(), cells.at(it.value()));
        }
    }
    QJsonObject all;
    all.insert(QStringLiteral("captions"), captions);
    all.insert(QStringLiteral("columns"), columns);
    all.insert(QStringLiteral("caption_row"), mapping.headerRow >= 0);
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

TColumnMapping RememberedMapping(const TImportSheet& sheet, const QString& text,
                                 const QVector<TImportField>& fields)
{
    const QJsonObject all = QJsonDocument::fromJson(text.toUtf8()).object();
    if (all.isEmpty())
        return GuessColumnMapping(sheet, fields);
    if (!all.value(QStringLiteral("caption_row")).toBool()) {
        TColumnMapping mapping;
        const QJsonObject columns = all.value(QStringLiteral("columns")).toObject();
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
            mapping.columns.insert(it.key(), it.value().toInt());
        return mapping;
    }
    const QJsonObject captions = all.value(QStringLiteral("captions")).toObject();
    const int rows = std::min<int>(int(sheet.rows.size()), captionSearchRows);
    for (int r = 0; r < rows && !captions.isEmpty(); ++r) {
        const QStringList& cells = sheet.rows.at(r).cells;
        TColumnMapping mapping;
        mapping.headerRow = r;
        for (auto it = captions.constBegin(); it != captions.constEnd(); ++it) {
            const int c = int(cells.indexOf(it.value().toString()));
            if (c < 0)
                break;
            mapping.columns.insert(it.key(), c);
        }
        if (mapping.columns.size() == captions.size())
            return mapping;
    }
    return GuessColumnMapping(sheet, fields);
}

namespace {

// Reads n digits at i, moving i; -1 when they are not there.
int digits(QStringView t, qsizetype& i, int least, int most)
{
    int value = 0;
    int count = 0;
    while (i < t.size() && count < most && t[i].isDigit() && t[i].unicode() < 128) {
        value = value * 10 + (t[i].unicode() - '0');
        ++i;
        ++count;
    }
    return count >= least ? value : -1;
}

void skipSpaces(QStringView t, qsizetype& i)
{
    while (i < t.size() && t[i].isSpace())
        ++i;
}

} // namespace

// Read by hand rather than by pattern: a statement has a date and amounts on every line.
QDate ParseImportDate(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    const int year = digits(t, i, 4, 4);
    if (year < 0)
        return {};
    int month = -1;
    int day = -1;
    const QString separators = QStringLiteral("-/.年");
    if (i < t.size() && t[i].isDigit()) {
        // 20261201, perhaps with the time run on: 20261201093000
        month = digits(t, i, 2, 2);
        day = digits(t, i, 2, 2);
        if (month < 0 || day < 0)
            return {};
        const qsizetype timeStart = i;
        digits(t, i, 0, 6);
        const qsizetype timeLength = i - timeStart;
        if (timeLength != 0 && timeLength != 4 && timeLength != 6)
            return {};
    } else {
        skipSpaces(t, i);
        if (i >= t.size() || !separators.contains(t[i]))
            return {};
        const QChar first = t[i++];
        skipSpaces(t, i);
        month = digits(t, i, 1, 2);
        skipSpaces(t, i);
        const QString second = first == QStringLiteral("年").at(0) ? QStringLiteral("月") : QString(first);
        if (month < 0 || i >= t.size() || !second.contains(t[i]))
            return {};
        ++i;
        skipSpaces(t, i);
        day = digits(t, i, 1, 2);
        if (day < 0)
            return {};
        if (i < t.size() && t[i] == QStringLiteral("日").at(0))
            ++i;
    }
    if (i < t.size() && !t[i].isSpace() && t[i] != QLatin1Char('T'))
        return {};
    return QDate(year, month, day);
}

TAmountRead ParseImportAmount(const QString& text)
{
    TAmountRead read;
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case ' ':
        case '\t':
        case 0x00A0: // no-break space
        case 0x3000: // ideographic space
        case ',':
        case 0xFF0C: // ，
        case 0x00A5: // ¥
        case 0xFFE5: // ￥
        case 0x5143: // 元
            break;
        default:
            t += c;
        }
    }
    if (t.startsWith(QLatin1String("RMB")) || t.startsWith(QLatin1String("CNY")))
        t.remove(0, 3);
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("--")) {
        read.ok = true;
        return read;
    }
    read.empty = false;
    bool negative = false;
    if ((t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) ||
        (t.startsWith(QChar(0xFF08)) && t.endsWith(QChar(0xFF09)))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1Char('+'))) {
        t.remove(0, 1);
    }
    qsizetype i = 0;
    const qsizetype wholeStart = i;
    qint64 whole = 0;
    while (i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
        whole = whole * 10 + (t[i].unicode() - '0');
        if (++i - wholeStart > 13)
            return read; // beyond what the books hold
    }
    if (i == wholeStart)
        return read;
    qint64 fraction = 0;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        int places = 0;
        while (i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9') {
            const int d = t[i].unicode() - '0';
            if (places < 2)
                fraction = fraction * 10 + d;
            else if (d != 0)
                return read; // a third decimal that is not zero
            ++places;
            ++i;
        }
        if (places == 1)
            fraction *= 10;
    }
    if (i != t.size())
        return read;
    read.cents = whole * 100 + fraction;
    if (negative)
        read.cents = -read.cents;
    read.ok = true;
    return read;
}

QString MappedCell(const TImportRow& row, const TColumnMapping& mapping, const QString& field)
{
    const int c = mapping.column(field);
    return c >= 0 && c < row.cells.size() ? row.cells.at(c) : QString();
}

TStatementRead ReadStatementLines(const TImportSheet& sheet, const TColumnMapping& mapping)
{
    const QString 日期 = QStringLiteral("日期");
    if (!mapping.has(日期))
        throw vesk::Exception(QStringLiteral("请指定哪一列是日期。"));
    const bool pair = mapping.has(QStringLiteral("收入")) || mapping.has(QStringLiteral("支出"));
    if (!pair && !mapping.has(QStringLiteral("金额")))
        throw vesk::Exception(QStringLiteral("请指定金额所在的列：收入和支出两列，或一列金额。"));

    // Rows below the last dated one are the statement's footnotes.
    int lastDated = -1;
    for (int r = int(sheet.rows.size()) - 1; r > mapping.headerRow; --r)
        if (ParseImportDate(MappedCell(sheet.rows.at(r), mapping, 日期)).isValid()) {
            lastDated = r;
            break;
        }

    TStatementRead read;
    QStringList errors;
    int errorCount = 0;
    auto refuse = [&](int line, const QString& why) {
        if (++errorCount <= listedErrors)
            errors.append(QStringLiteral("第%1行：%2").arg(line).arg(why));
    };
    for (int r = mapping.headerRow + 1; r < sheet.rows.size(); ++r) {
        const TImportRow& row = sheet.rows.at(r);
        const QString dateText = MappedCell(row, mapping, 日期);
        const QDate date = ParseImportDate(dateText);
        if (!date.isValid()) {
            if (isSummaryRow(row.cells))
                read.skipped.append({row.line, QStringLiteral("汇总行")});
            else if (r > lastDated)
                read.skipped.append({row.line, QStringLiteral("表格下方的说明")});
            else if (dateText.isEmpty())
                read.skipped.append({row.line, QStringLiteral("没有日期")});
            else
                refuse(row.line, QStringLiteral("日期“%1”无法识别。").arg(dateText));
            continue;
        }
        qint64 amount = 0;
        bool amountOk = true;
        if (pair) {
            const QString inText = MappedCell(row, mapping, QStringLiteral("收入"));
            const QString outText = MappedCell(row, mapping, QStringLiteral("支出"));
            const TAmountRead in = ParseImportAmount(inText);
            const TAmountRead out = ParseImportAmount(outText);
            if (!in.ok || !out.ok) {
                refuse(row.line, QStringLiteral("金额“%1”不是数字。").arg(in.ok ? outText : inText));
                amountOk = false;
            } else if (in.cents != 0 && out.cents != 0) {
                refuse(row.line, QStringLiteral("收入和支出两栏都有金额。"));
                amountOk = false;
            } else {
                amount = std::abs(in.cents) - std::abs(out.cents);
            }
        } else {
            const QString text = MappedCell(row, mapping, QStringLiteral("金额"));
            const TAmountRead value = ParseImportAmount(text);
            if (!value.ok) {
                refuse(row.line, QStringLiteral("金额“%1”不是数字。").arg(text));
                amountOk = false;
            } else {
                amount = value.cents;
                const QString side = MappedCell(row, mapping, QStringLiteral("收支方向"));
                if (!side.isEmpty()) {
                    static const QRegularExpression outWords(QStringLiteral("^(借|支|支出|付|D|DR|DEBIT)$"),
                                                             QRegularExpression::CaseInsensitiveOption);
                    static const QRegularExpression inWords(QStringLiteral("^(贷|收|收入|存|C|CR|CREDIT)$"),
                                                            QRegularExpression::CaseInsensitiveOption);
                    if (outWords.match(side).hasMatch())
                        amount = -std::abs(amount);
                    else if (inWords.match(side).hasMatch())
                        amount = std::abs(amount);
                    else {
                        refuse(row.line,
                               QStringLiteral("收支方向“%1”无法识别（应为借/贷或收/支）。").arg(side));
                        amountOk = false;
                    }
                }
            }
        }
        if (!amountOk)
            continue;
        if (amount == 0) {
            read.skipped.append({row.line, QStringLiteral("金额为零")});
            continue;
        }
        TStatementLine line;
        line.line = row.line;
        line.日期 = date;
        line.金额 = amount;
        line.对方户名 = MappedCell(row, mapping, QStringLiteral("对方户名"));
        line.摘要 = MappedCell(row, mapping, QStringLiteral("摘要"));
        line.流水号 = MappedCell(row, mapping, QStringLiteral("流水号"));
        const QString balanceText = MappedCell(row, mapping, QStringLiteral("余额"));
        const TAmountRead balance = ParseImportAmount(balanceText);
        if (!balance.ok) {
            refuse(row.line, QStringLiteral("余额“%1”不是数字。").arg(balanceText));
            continue;
        }
        line.has余额 = !balance.empty;
        line.余额 = balance.cents;
        read.lines.append(line);
    }
    if (errorCount > 0) {
        QString text = QStringLiteral("文件中有%1行无法导入，没有导入任何内容：\n").arg(errorCount) +
                       errors.join(QLatin1Char('\n'));
        if (errorCount > listedErrors)
            text += QStringLiteral("\n……");
        throw vesk::Exception(text);
    }
    return read;
}
