#include "import/Importfile.h"

#include "vesk/Veskbase.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <freexl.h>
#include <libofx/libofx.h>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <memory>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw vesk::Exception(text);
}

QString lineText(int line, const QString& why)
{
    return QStringLiteral("第%1行：%2").arg(line).arg(why);
}

int lineOfOffset(const QByteArray& bytes, qsizetype offset)
{
    return int(std::count(bytes.cbegin(), bytes.cbegin() + offset, '\n')) + 1;
}

QString fromGb18030(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        fail(QStringLiteral("无法转换GB18030编码的文字（系统缺少转换表）。"));
    QByteArray out(bytes.size() * 2 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) != size_t(-1))
            continue;
        if (errno == E2BIG) {
            const qsizetype done = to - out.data();
            out.resize(out.size() * 2);
            to = out.data() + done;
            outLeft = size_t(out.size() - done);
            continue;
        }
        const int line = lineOfOffset(bytes, in - bytes.constData());
        iconv_close(cd);
        fail(lineText(line, QStringLiteral("有既不是UTF-8也不是GBK/GB18030的字符，无法识别文件的编码。")));
    }
    iconv_close(cd);
    out.resize(to - out.data());
    return QString::fromUtf8(out);
}

// A cell written as ="00123" keeps a spreadsheet from reading a number; the text inside is meant.
QString cellText(QString text)
{
    text = text.trimmed();
    if (text.size() >= 3 && text.startsWith(QLatin1String("=\"")) && text.endsWith(QLatin1Char('"')))
        text = text.mid(2, text.size() - 3).trimmed();
    return text;
}

void addRow(QVector<TImportRow>& rows, int line, QStringList cells)
{
    for (QString& cell : cells)
        cell = cellText(cell);
    const bool empty =
        std::all_of(cells.cbegin(), cells.cend(), [](const QString& c) { return c.isEmpty(); });
    if (!empty)
        rows.append({line, std::move(cells)});
}

// RFC 4180 with the liberties spreadsheets take: quotes only at a field's start,
// line breaks inside quotes, rows of differing lengths.
QVector<TImportRow> parseCsv(const QString& text, QChar delimiter, int limitRows = -1)
{
    QVector<TImportRow> rows;
    QStringList cells;
    int line = 1;
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    qsizetype i = 0;
    while (i < n) {
        const int rowLine = line;
        bool rowEnded = false;
        while (!rowEnded) {
            QString field;
            if (i < n && data[i] == QLatin1Char('"')) {
                ++i;
                for (;;) {
                    qsizetype start = i;
                    while (i < n && data[i] != QLatin1Char('"')) {
                        if (data[i] == QLatin1Char('\n'))
                            ++line;
                        ++i;
                    }
                    field.append(data + start, i - start);
                    if (i >= n)
                        fail(lineText(rowLine, QStringLiteral("引号没有结束（缺少配对的 \"）。")));
                    ++i; // the quote
                    if (i < n && data[i] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text, or what follows a closing quote up to the delimiter.
            const qsizetype start = i;
            while (i < n && data[i] != delimiter && data[i] != QLatin1Char('\n') &&
                   data[i] != QLatin1Char('\r'))
                ++i;
            field.append(data + start, i - start);
            cells.append(field);
            if (i < n && data[i] == delimiter) {
                ++i;
                continue;
            }
            if (i < n && data[i] == QLatin1Char('\r'))
                ++i;
            if (i < n && data[i] == QLatin1Char('\n'))
                ++i;
            ++line;
            rowEnded = true;
        }
        addRow(rows, rowLine, std::move(cells));
        cells = {};
        if (limitRows >= 0 && rows.size() >= limitRows)
            break;
    }
    return rows;
}

// The delimiter that gives the most rows of one common width, the table's; title and
// summary rows above and below it have other widths.
QChar guessDelimiter(const QString& text)
{
    QChar best = QLatin1Char(',');
    int bestRows = 0;
    for (QChar candidate : {QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(';')}) {
        QVector<TImportRow> rows;
        try {
            rows = parseCsv(text.left(qsizetype(64) * 1024), candidate, 60);
        } catch (const vesk::Exception&) {
            // A sample cut inside a quoted field; the whole text decides later.
        }
        QHash<int, int> widths;
        for (const TImportRow& row : rows)
            if (row.cells.size() > 1)
                ++widths[int(row.cells.size())];
        int common = 0;
        for (int count : std::as_const(widths))
            common = std::max(common, count);
        if (common > bestRows) {
            bestRows = common;
            best = candidate;
        }
    }
    return best;
}

// libzip rather than a minizip wrapper: the spreadsheet writer links the system's
// minizip, whose exported names a wrapper's own copy would take over in one process.
class TZipReader
{
public:
    explicit TZipReader(const QString& path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip) {
            zip_error_t why;
            zip_error_init_with_code(&why, error);
            const QString text = QString::fromUtf8(zip_error_strerror(&why));
            zip_error_fini(&why);
            fail(QStringLiteral("无法打开这个XLSX文件：它不是完整的XLSX（zip）文件（%1）。").arg(text));
        }
    }
    ~TZipReader() { zip_discard(m_zip); }
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    bool has(const QString& name) { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }

    QByteArray read(const QString& name)
    {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_zip, utf8.constData(), 0, &stat) != 0)
            fail(QStringLiteral("XLSX文件缺少其中的“%1”，可能已损坏。").arg(name));
        // A sheet is text of a few hundred MB at most; a size beyond that is a lie or a bomb.
        constexpr zip_uint64_t largest = 1024ull * 1024 * 1024;
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > largest)
            fail(QStringLiteral("XLSX文件中的“%1”大小异常，无法读取。").arg(name));
        zip_file_t* file = zip_fopen(m_zip, utf8.constData(), 0);
        if (!file)
            fail(QStringLiteral("无法读取XLSX文件中的“%1”：%2")
                     .arg(name, QString::fromUtf8(zip_strerror(m_zip))));
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
        const QString why = QString::fromUtf8(zip_file_strerror(file));
        zip_fclose(file);
        if (got < 0 || zip_uint64_t(got) != stat.size)
            fail(QStringLiteral("XLSX文件中的“%1”已损坏：%2").arg(name, why));
        return bytes;
    }

private:
    zip_t* m_zip = nullptr;
};

void checkXml(const QXmlStreamReader& xml, const QString& part)
{
    if (xml.hasError())
        fail(QStringLiteral("XLSX文件中的“%1”已损坏：%2（第%3行）。")
                 .arg(part, xml.errorString())
                 .arg(xml.lineNumber()));
}

QString firstSheetPath(TZipReader& zip)
{
    QString relId;
    {
        QXmlStreamReader xml(zip.read(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd() && relId.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relId = a.value().toString();
        }
        checkXml(xml, QStringLiteral("xl/workbook.xml"));
    }
    if (relId.isEmpty())
        fail(QStringLiteral("XLSX文件里没有工作表。"));
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
            xml.attributes().value(QLatin1String("Id")) == relId) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    checkXml(xml, QStringLiteral("xl/_rels/workbook.xml.rels"));
    fail(QStringLiteral("XLSX文件里找不到第一个工作表。"));
}

QStringList sharedStrings(TZipReader& zip)
{
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.has(part))
        return strings;
    QXmlStreamReader xml(zip.read(part));
    QString current;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                current += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("si"))
                strings.append(current);
            else if (xml.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    checkXml(xml, part);
    return strings;
}

bool isDateFormatCode(QString code)
{
    // Quoted literals and [colour]/[locale] sections say nothing of dates.
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."));
    code.remove(noise);
    return code.contains(QLatin1Char('y'), Qt::CaseInsensitive) ||
           code.contains(QLatin1Char('d'), Qt::CaseInsensitive) || code.contains(QStringLiteral("年")) ||
           code.contains(QStringLiteral("日"));
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// Which cell styles show a date, so their serial numbers are read as dates.
QVector<bool> dateStyles(TZipReader& zip)
{
    QVector<bool> styles;
    const QString part = QStringLiteral("xl/styles.xml");
    if (!zip.has(part))
        return styles;
    QXmlStreamReader xml(zip.read(part));
    QHash<int, bool> customDate;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                customDate.insert(
                    xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                    isDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles.append(customDate.contains(id) ? customDate.value(id) : isBuiltinDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(xml, part);
    return styles;
}

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

QString serialDateText(double serial)
{
    // Spreadsheets count days from 1899-12-30 (their 1900 leap-year slip included).
    const double whole = std::floor(serial);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    const int seconds = int(std::lround((serial - whole) * 86400.0));
    if (seconds == 0 || seconds == 86400)
        return date.toString(Qt::ISODate);
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + QTime(0, 0).addSecs(seconds).toString(Qt::ISODate);
}

int columnOfReference(QStringView ref)
{
    int column = 0;
    for (QChar c : ref) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

} // namespace

TImportFormat DetectImportFormat(const QByteArray& head)
{
    if (head.startsWith("PK\x03\x04"))
        return TImportFormat::Xlsx;
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return TImportFormat::Xls;
    const QByteArray start = head.left(2048).toUpper();
    if (start.contains("OFXHEADER") || start.contains("<OFX>"))
        return TImportFormat::Ofx;
    return TImportFormat::Csv;
}

QString DecodeImportText(const QByteArray& bytes, QString* encoding)
{
    auto named = [encoding](const char* name) {
        if (encoding)
            *encoding = QString::fromLatin1(name);
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        named("UTF-8");
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        named(little ? "UTF-16LE" : "UTF-16BE");
        QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        named("UTF-8");
        return text;
    }
    named("GB18030");
    return fromGb18030(bytes);
}

TImportSheet ReadCsv(const QByteArray& bytes)
{
    TImportSheet sheet;
    sheet.format = TImportFormat::Csv;
    const QString text = DecodeImportText(bytes, &sheet.encoding);
    sheet.rows = parseCsv(text, guessDelimiter(text));
    return sheet;
}

TImportSheet ReadXlsx(const QString& path)
{
    TZipReader zip(path);
    const QString part = firstSheetPath(zip);
    const QStringList strings = sharedStrings(zip);
    const QVector<bool> dates = dateStyles(zip);

    TImportSheet sheet;
    sheet.format = TImportFormat::Xlsx;
    QXmlStreamReader xml(zip.read(part));
    QStringList cells;
    int rowNumber = 0;
    int column = -1;
    QString type;
    int style = 0;
    QString value;
    bool inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("row")) {
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                rowNumber = r > 0 ? r : rowNumber + 1;
                cells.clear();
                column = -1;
            } else if (name == QLatin1String("c")) {
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                column = ref.isEmpty() ? column + 1 : columnOfReference(ref);
                type = a.value(QLatin1String("t")).toString();
                style = a.value(QLatin1String("s")).toInt();
                value.clear();
                inCell = true;
            } else if (inCell && (name == QLatin1String("v") || name == QLatin1String("t"))) {
                value += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("c") && inCell) {
                inCell = false;
                QString text;
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = value.toInt(&ok);
                    if (!ok || index < 0 || index >= strings.size())
                        fail(lineText(rowNumber, QStringLiteral("单元格引用了不存在的文字（文件已损坏）。")));
                    text = strings.at(index);
                } else if (type.isEmpty() || type == QLatin1String("n")) {
                    bool ok = false;
                    const double number = value.toDouble(&ok);
                    if (ok)
                        text = style < dates.size() && dates.at(style) ? serialDateText(number)
                                                                       : numberText(number);
                } else if (type == QLatin1String("b")) {
                    text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else {
                    text = value; // str, inlineStr, e
                }
                if (column >= 0 && column < 16384) {
                    while (cells.size() <= column)
                        cells.append(QString());
                    cells[column] = text;
                }
            } else if (name == QLatin1String("row")) {
                addRow(sheet.rows, rowNumber, std::move(cells));
                cells = {};
            }
        }
    }
    checkXml(xml, part);
    return sheet;
}

TImportSheet ReadXls(const QString& path)
{
    const void* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = freexl_open(name.constData(), &handle);
    auto close = [&handle] {
        if (handle)
            freexl_close(handle);
        handle = nullptr;
    };
    if (rc != FREEXL_OK) {
        close();
        fail(QStringLiteral("无法读取这个XLS文件：它不是完整的Excel 97-2003工作簿（错误码 %1）。").arg(rc));
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_select_active_worksheet(handle, 0)) != FREEXL_OK ||
        (rc = freexl_worksheet_dimensions(handle, &rows, &columns)) != FREEXL_OK) {
        close();
        fail(QStringLiteral("无法读取XLS文件的第一个工作表（错误码 %1）。").arg(rc));
    }
    TImportSheet sheet;
    sheet.format = TImportFormat::Xls;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if ((rc = freexl_get_cell_value(handle, r, c, &cell)) != FREEXL_OK) {
                close();
                fail(lineText(int(r) + 1, QStringLiteral("单元格无法读取（错误码 %1）。").arg(rc)));
            }
            switch (cell.type) {
            case FREEXL_CELL_INT:
                cells.append(QString::number(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                cells.append(numberText(cell.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cells.append(QString::fromUtf8(cell.value.text_value));
                break;
            default:
                cells.append(QString());
            }
        }
        addRow(sheet.rows, int(r) + 1, std::move(cells));
    }
    close();
    return sheet;
}

QStringList OfxCaptions()
{
    return {QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("对方户名"),
            QStringLiteral("摘要"), QStringLiteral("流水号")};
}

namespace {

struct TOfxRead
{
    QVector<TImportRow> rows;
    QStringList errors;
};

int ofxTransaction(const struct OfxTransactionData data, void* context)
{
    auto* read = static_cast<TOfxRead*>(context);
    const int number = int(read->rows.size()) + 2; // the caption row is the first
    if (!data.date_posted_valid || !data.amount_valid) {
        read->errors.append(lineText(number, QStringLiteral("第%1笔交易缺少日期或金额。").arg(number - 1)));
        return 0;
    }
    const QDate date = QDateTime::fromSecsSinceEpoch(qint64(data.date_posted)).date();
    read->rows.append({number,
                       {date.toString(Qt::ISODate), QString::number(data.amount, 'f', 2),
                        data.name_valid ? QString::fromUtf8(data.name).trimmed() : QString(),
                        data.memo_valid ? QString::fromUtf8(data.memo).trimmed() : QString(),
                        data.fi_id_valid ? QString::fromUtf8(data.fi_id).trimmed() : QString()}});
    return 0;
}

int ofxStatus(const struct OfxStatusData data, void* context)
{
    auto* read = static_cast<TOfxRead*>(context);
    if (data.severity_valid && data.severity == OfxStatusData::ERROR)
        read->errors.append(QStringLiteral("银行在文件中报告错误：%1")
                                .arg(QString::fromUtf8(data.code_valid ? data.name : "")));
    return 0;
}

} // namespace

TImportSheet ReadOfx(const QString& path)
{
    // The parser talks on the console unless told not to.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    TOfxRead read;
    std::unique_ptr<void, int (*)(LibofxContextPtr)> context(libofx_get_new_context(), libofx_free_context);
    ofx_set_transaction_cb(context.get(), ofxTransaction, &read);
    ofx_set_status_cb(context.get(), ofxStatus, &read);
    const QByteArray name = QFile::encodeName(path);
    libofx_proc_file(context.get(), name.constData(), OFX);
    if (!read.errors.isEmpty())
        fail(QStringLiteral("OFX文件无法导入：\n") + read.errors.join(QLatin1Char('\n')));
    TImportSheet sheet;
    sheet.format = TImportFormat::Ofx;
    sheet.rows.append({1, OfxCaptions()});
    sheet.rows += read.rows;
    return sheet;
}

TImportSheet ReadImportFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray head = file.peek(4096);
    const QByteArray lowered = head.left(1024).trimmed().toLower();
    if (lowered.startsWith("<!doctype html") || lowered.startsWith("<html") || lowered.startsWith("<table"))
        fail(QStringLiteral("这个文件是网页（HTML），不是表格文件。请在网上银行选择CSV或Excel格式下载，"
                            "或用表格软件打开后另存为XLSX再导入。"));
    switch (DetectImportFormat(head)) {
    case TImportFormat::Xlsx:
        return ReadXlsx(path);
    case TImportFormat::Xls:
        return ReadXls(path);
    case TImportFormat::Ofx:
        return ReadOfx(path);
    case TImportFormat::Csv:
        break;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    if (bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF"))
        fail(QStringLiteral("这个文件不是文字表格（CSV），也不是能识别的XLSX、XLS或OFX文件。"));
    return ReadCsv(bytes);
}
