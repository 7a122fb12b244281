#include "tests/export/Xlsxreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace testlib {
namespace {

// Texts come back with the format's "_xHHHH_" escapes decoded, as a spreadsheet
// program shows them.
const char* const kReader = R"PY(
import sys, json, re, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def unescape(s):
    return re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), s)
cells = []
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if v is None:
            continue
        if isinstance(v, datetime.datetime):
            t, v = 'd', v.isoformat()
        elif isinstance(v, bool):
            t, v = 's', str(v)
        elif isinstance(v, (int, float)):
            t, v = 'n', float(v)
        else:
            t, v = 's', unescape(str(v))
        cells.append({'r': c.row, 'c': c.column, 't': t, 'v': v, 'f': c.number_format,
                      'b': bool(c.font is not None and c.font.b)})
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
json.dump({'sheets': len(wb.worksheets), 'title': ws.title, 'cells': cells, 'widths': widths,
           'maxRow': ws.max_row, 'maxColumn': ws.max_column}, sys.stdout, ensure_ascii=False)
)PY";

} // namespace

QString XlsxContent::Shown(int col, int row) const
{
    if (!Has(col, row))
        return QString();
    const XlsxCell c = Cell(col, row);
    switch (c.type) {
    case XlsxCell::Number: {
        // "0", "0.00" and "#,##0.00" show fixed decimals, the last grouped; General the shortest form.
        static const QRegularExpression fixed(QStringLiteral("^(#,##)?0(?:\\.(0+))?$"));
        const QRegularExpressionMatch m = fixed.match(c.numberFormat);
        if (m.hasMatch()) {
            const QString plain = QString::number(c.value.toDouble(), 'f', int(m.capturedLength(2)));
            if (!m.hasCaptured(1))
                return plain;
            QString shown = plain;
            const qsizetype sign = shown.startsWith(QLatin1Char('-')) ? 1 : 0;
            qsizetype point = shown.indexOf(QLatin1Char('.'));
            if (point < 0)
                point = shown.size();
            for (qsizetype at = point - 3; at > sign; at -= 3)
                shown.insert(at, QLatin1Char(','));
            return shown;
        }
        return QString::number(c.value.toDouble(), 'g', 15);
    }
    case XlsxCell::Date:
        return c.value.toDateTime().date().toString(Qt::ISODate);
    case XlsxCell::Text:
        break;
    }
    return c.value.toString();
}

XlsxContent ReadXlsx(const QString& path)
{
    XlsxContent content;
    QProcess python;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    python.setProcessEnvironment(env);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        content.error = QString::fromUtf8(python.readAllStandardError());
        if (content.error.isEmpty())
            content.error = python.errorString();
        return content;
    }
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        content.error = parseError.errorString();
        return content;
    }
    content.sheets = root.value(QStringLiteral("sheets")).toInt();
    content.title = root.value(QStringLiteral("title")).toString();
    content.maxRow = root.value(QStringLiteral("maxRow")).toInt();
    content.maxColumn = root.value(QStringLiteral("maxColumn")).toInt();
    for (const QJsonValue& v : root.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject o = v.toObject();
        XlsxCell cell;
        const QString type = o.value(QStringLiteral("t")).toString();
        cell.numberFormat = o.value(QStringLiteral("f")).toString();
        cell.bold = o.value(QStringLiteral("b")).toBool();
        if (type == QLatin1String("n")) {
            cell.type = XlsxCell::Number;
            cell.value = o.value(QStringLiteral("v")).toDouble();
        } else if (type == QLatin1String("d")) {
            cell.type = XlsxCell::Date;
            cell.value = QDateTime::fromString(o.value(QStringLiteral("v")).toString(), Qt::ISODate);
        } else {
            cell.type = XlsxCell::Text;
            cell.value = o.value(QStringLiteral("v")).toString();
        }
        content.cells.insert({o.value(QStringLiteral("r")).toInt(), o.value(QStringLiteral("c")).toInt()},
                             cell);
    }
    const QJsonObject widths = root.value(QStringLiteral("widths")).toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        content.widths.insert(it.key(), it.value().toDouble());
    content.ok = true;
    return content;
}

} // namespace testlib
