#include "vesk/Veskexportexcel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include <xlsxwriter.h>

#if defined(Q_OS_UNIX) && !defined(Q_OS_LINUX)
#include <cerrno>
#include <csignal>
#endif

namespace vesk {
namespace {

constexpr qint64 kMaxRows = LXW_ROW_MAX;
constexpr qint64 kMaxCols = LXW_COL_MAX;
constexpr qsizetype kMaxCellChars = 32767; // the most a spreadsheet cell holds
constexpr qint64 kProgressRows = 512;      // rows between two progress reports

enum CellKind : quint8 { Text, Number, Date, DateTime };

struct Cell
{
    quint32 row; // 0-based
    quint16 col; // 0-based
    CellKind kind;
    quint8 decimals; // of a number, for its display format
    quint32 offset;  // into the sheet's text, which holds a NUL after each cell
    quint32 length;

    quint64 key() const { return (quint64(row) << 16) | col; }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "-12.50": an optional minus, digits without a superfluous leading zero, optional
// decimals, at most 15 significant digits so that the double holds it exactly.
bool plainDecimal(const char* s, qsizetype n, int* decimals)
{
    qsizetype i = 0;
    if (i < n && s[i] == '-')
        ++i;
    const qsizetype intStart = i;
    while (i < n && isDigit(s[i]))
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && s[intStart] == '0'))
        return false;
    int places = 0;
    if (i < n && s[i] == '.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && isDigit(s[i]))
            ++i;
        places = int(i - fracStart);
        if (places == 0)
            return false;
    }
    if (i != n || places > 15)
        return false;
    int significant = 0;
    bool leading = true;
    for (qsizetype k = intStart; k < n; ++k) {
        if (!isDigit(s[k]))
            continue;
        if (leading && s[k] == '0')
            continue;
        leading = false;
        ++significant;
    }
    if (significant > 15)
        return false;
    *decimals = places;
    return true;
}

int number(const char* s, int digits)
{
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        if (!isDigit(s[i]))
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// The spreadsheet's day number of "yyyy-MM-dd"; false for what it cannot show as a
// date (before 1900, malformed).
bool excelDay(const char* s, qsizetype n, double* serial)
{
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const int y = number(s, 4), m = number(s + 5, 2), d = number(s + 8, 2);
    if (y < 1900 || m < 1 || m > 12 || d < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > days[m - 1] + (m == 2 && leap))
        return false;
    qint64 day = daysFromCivil(y, unsigned(m), unsigned(d)) - daysFromCivil(1899, 12, 30);
    // The spreadsheet counts a 29 February 1900 that never was.
    if (y == 1900 && m <= 2)
        day -= 1;
    *serial = double(day);
    return true;
}

bool excelDate(const char* s, qsizetype n, double* serial)
{
    return n == 10 && excelDay(s, n, serial);
}

bool excelDateTime(const char* s, qsizetype n, double* serial)
{
    if (n != 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':' || !excelDay(s, 10, serial))
        return false;
    const int h = number(s + 11, 2), mi = number(s + 14, 2), se = number(s + 17, 2);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
        return false;
    *serial += (h * 3600 + mi * 60 + se) / 86400.0;
    return true;
}

// Roughly the characters' width in the sheet's column unit: wide for CJK and emoji.
int displayWidth(const char* s, quint32 n)
{
    int widest = 0, width = 0;
    for (quint32 i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            widest = std::max(widest, width);
            width = 0;
        } else if (c < 0x80) {
            width += 1;
        } else if (c >= 0xE0) {
            width += 2;
        } else if (c >= 0xC0) {
            width += 1;
        }
    }
    return std::max(widest, width);
}

bool hexEscapeAt(const char* p, const char* end)
{
    if (end - p < 7 || p[0] != '_' || p[1] != 'x' || p[6] != '_')
        return false;
    for (int i = 2; i < 6; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(p[i])))
            return false;
    return true;
}

// U+FFFE and U+FFFF, which an XML file cannot hold (the writer passes them on raw).
const char* nonCharacterAt(const char* p, const char* end)
{
    if (end - p < 3 || static_cast<unsigned char>(p[0]) != 0xEF || static_cast<unsigned char>(p[1]) != 0xBF)
        return nullptr;
    const unsigned char last = static_cast<unsigned char>(p[2]);
    return last == 0xBE ? "_xFFFE_" : last == 0xBF ? "_xFFFF_" : nullptr;
}

// The file format reads "_xHHHH_" as an escaped character and cannot hold a NUL:
// escape these so that the text comes back as it was written. The writer itself
// escapes the other control characters.
bool needsEscape(const char* s, quint32 n)
{
    if (std::memchr(s, 0, n))
        return true;
    const char* end = s + n;
    for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '_', size_t(end - p)))); ++p)
        if (hexEscapeAt(p, end))
            return true;
    for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, 0xEF, size_t(end - p)))); ++p)
        if (nonCharacterAt(p, end))
            return true;
    return false;
}

std::string escaped(const char* s, quint32 n)
{
    std::string out;
    out.reserve(n + 16);
    const char* end = s + n;
    for (const char* p = s; p < end; ++p) {
        if (*p == '\0') {
            out += "_x0000_";
        } else if (hexEscapeAt(p, end)) {
            out += "_x005F_";
        } else if (const char* code = nonCharacterAt(p, end)) {
            out += code;
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

// libxlsxwriter prints numbers with the C library, which follows LC_NUMERIC.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = current ? current : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    std::string m_saved;
};

bool inSheet(int col, int row)
{
    return col >= 1 && row >= 1 && col <= kMaxCols && row <= kMaxRows;
}

// The file format forbids []:*?/\\ in a sheet's name, a quote at either end, and more than 31 characters.
QString validSheetName(const QString& name)
{
    QString valid;
    for (const QChar c : name)
        valid += QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20 ? QChar(u' ') : c;
    valid = valid.trimmed();
    while (valid.startsWith(QLatin1Char('\'')))
        valid.remove(0, 1);
    while (valid.endsWith(QLatin1Char('\'')))
        valid.chop(1);
    if (valid.size() > 31) {
        valid.truncate(31);
        if (valid.back().isHighSurrogate())
            valid.chop(1);
    }
    return valid.trimmed();
}

class SaveFailed : public std::exception
{
};

void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw SaveFailed();
}

} // namespace

// The cells written so far: the file writer cannot read back, so the sheet keeps
// its own compact copy, ordered by position when written in order (the usual case).
// Rows of a row set exported into a rectangle of the sheet, read from the set when the
// workbook is written instead of being copied. No other cell or block lies in it.
struct Block
{
    QPointer<TVeskDataSet> data;
    std::vector<int> columns;
    std::vector<FieldKind> kinds;
    quint32 firstRow = 0;
    quint16 firstCol = 0;
    qint64 rows = 0;
    qint64 filledRows = 0;   // rows with a non-empty cell
    std::vector<int> widths; // of each column, as the file will show it
    QMetaObject::Connection changing, going;

    bool Covers(quint32 row, quint16 col) const
    {
        return row >= firstRow && row < firstRow + rows && col >= firstCol && col < firstCol + columns.size();
    }
    bool Meets(quint32 row0, qint64 rowCount, quint16 col0, qint64 colCount) const
    {
        return row0 < firstRow + rows && firstRow < row0 + rowCount &&
               col0 < firstCol + qint64(columns.size()) && firstCol < col0 + colCount;
    }
};

// Rows of a query placed in the sheet, read only when the workbook is written.
struct StreamBlock
{
    TVeskExportExcel::TRowStreamFactory open;
    QStringList fields;
    quint32 firstRow = 0;
    quint16 firstCol = 0;
    qint64 rows = 0;
};

// What a row-set cell becomes in the file, by its column's kind and its text.
CellKind cellKind(FieldKind field, const char* data, qsizetype length, int* decimals, double* serial)
{
    switch (field) {
    case FieldKind::Integer:
    case FieldKind::Decimal:
        return plainDecimal(data, length, decimals) ? Number : Text;
    case FieldKind::Date:
        return excelDate(data, length, serial) ? Date : Text;
    case FieldKind::DateTime:
        return excelDateTime(data, length, serial) ? DateTime : Text;
    case FieldKind::Text:
        break;
    }
    return Text;
}

int cellWidth(CellKind kind, const char* data, quint32 length)
{
    if (kind == Date)
        return 10;
    if (kind == DateTime)
        return 19;
    return displayWidth(data, length);
}

class TExcelSheet
{
public:
    std::vector<Block> Blocks;
    std::vector<StreamBlock> Streams;

    // Whether any cell already written lies in the rectangle.
    bool HasCellsIn(quint32 row0, qint64 rows, quint16 col0, qint64 cols) const
    {
        return std::any_of(m_cells.begin(), m_cells.end(), [&](const Cell& c) {
            return c.row >= row0 && c.row < row0 + rows && c.col >= col0 && c.col < col0 + cols;
        });
    }

    void Put(quint32 row, quint16 col, CellKind kind, int decimals, const char* data, qsizetype length)
    {
        if (m_text.size() + size_t(length) + 1 > std::numeric_limits<quint32>::max())
            throw std::length_error("sheet text too large");
        const Cell cell{row, col, kind, quint8(decimals), quint32(m_text.size()), quint32(length)};
        if (!m_cells.empty() && cell.key() <= m_maxKey)
            m_ordered = false;
        m_maxKey = std::max(m_maxKey, cell.key());
        m_text.append(data, size_t(length));
        m_text.push_back('\0');
        m_cells.push_back(cell);
    }

    // Whether a cell at this position may already exist (only then must an empty
    // text be kept to clear it).
    bool Appends(quint32 row, quint16 col) const
    {
        return m_cells.empty() || ((quint64(row) << 16) | col) > m_maxKey;
    }

    const Cell* Find(quint32 row, quint16 col)
    {
        Normalize();
        const quint64 key = (quint64(row) << 16) | col;
        const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), key,
                                         [](const Cell& c, quint64 k) { return c.key() < k; });
        return it != m_cells.end() && it->key() == key ? &*it : nullptr;
    }

    // Sorts by position; of two writes to one cell the later one stays.
    void Normalize()
    {
        if (m_ordered)
            return;
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [](const Cell& a, const Cell& b) { return a.key() < b.key(); });
        size_t out = 0;
        for (size_t i = 0; i < m_cells.size(); ++i) {
            if (i + 1 < m_cells.size() && m_cells[i + 1].key() == m_cells[i].key())
                continue;
            m_cells[out++] = m_cells[i];
        }
        m_cells.resize(out);
        m_ordered = true;
    }

    const char* Data(const Cell& c) const { return m_text.data() + c.offset; }
    const std::vector<Cell>& Cells() const { return m_cells; }

private:
    std::vector<Cell> m_cells;
    std::string m_text;
    quint64 m_maxKey = 0;
    bool m_ordered = true;
};

TVeskExportExcel::TVeskExportExcel(QObject* owner) : QObject(owner) {}

TVeskExportExcel::~TVeskExportExcel() = default;

void TVeskExportExcel::ExecuteEvent(const TNotifyEvent& event)
{
    if (event)
        event(this);
}

bool TVeskExportExcel::reportProgress(TStage stage, qint64 done, qint64 total)
{
    return !OnProgress || OnProgress(this, stage, done, total);
}

void TVeskExportExcel::Open()
{
    SafeClose(); // a second Open() starts afresh; the unsaved workbook is dropped
    FOpened = true;
    try {
        ExecuteEvent(OnOpen);
        // The file writer only creates workbooks; it cannot read an existing one.
        if (!OpenFileName.isEmpty())
            throw Exception(OpenMessage());
        FSheet = std::make_unique<TExcelSheet>();
    } catch (...) {
        SafeClose();
        throw Exception(OpenMessage());
    }
}

void TVeskExportExcel::copyBlocks(const TVeskDataSet* data)
{
    if (!FSheet)
        return;
    std::vector<Block>& blocks = FSheet->Blocks;
    for (size_t b = 0; b < blocks.size();) {
        Block& block = blocks[b];
        if (data && block.data != data) {
            ++b;
            continue;
        }
        QObject::disconnect(block.changing);
        QObject::disconnect(block.going);
        const TVeskDataSet* rows = block.data;
        for (qint64 r = 0; rows && r < block.rows; ++r) {
            for (size_t i = 0; i < block.columns.size(); ++i) {
                const QByteArrayView cell = rows->Utf8View(int(r), block.columns[i]);
                if (cell.isEmpty())
                    continue; // nothing was there before the block
                int decimals = 0;
                double serial = 0;
                const CellKind kind = cellKind(block.kinds[i], cell.data(), cell.size(), &decimals, &serial);
                FSheet->Put(quint32(block.firstRow + r), quint16(block.firstCol + i), kind, decimals,
                            cell.data(), cell.size());
            }
        }
        blocks.erase(blocks.begin() + qsizetype(b));
    }
}

void TVeskExportExcel::SetCells(int col, int row, const QString& text)
{
    if (!FOpened)
        return;
    try {
        if (!FSheet || !inSheet(col, row) || text.size() > kMaxCellChars)
            throw Exception(WriteMessage());
        for (const Block& block : FSheet->Blocks) {
            if (block.Covers(quint32(row - 1), quint16(col - 1))) {
                copyBlocks(block.data); // a later write wins over the exported cell
                break;
            }
        }
        const QByteArray utf8 = text.toUtf8();
        int decimals = 0;
        const CellKind kind = plainDecimal(utf8.constData(), utf8.size(), &decimals) ? Number : Text;
        FSheet->Put(quint32(row - 1), quint16(col - 1), kind, decimals, utf8.constData(), utf8.size());
    } catch (...) {
        SafeClose();
        throw Exception(WriteMessage());
    }
    FColPos = col;
    FRowPos = row;
}

QString TVeskExportExcel::GetCells(int col, int row)
{
    if (!FOpened)
        return QString();
    QString text;
    try {
        if (!FSheet || !inSheet(col, row))
            throw Exception(ReadMessage());
        if (const Cell* cell = FSheet->Find(quint32(row - 1), quint16(col - 1)))
            text = QString::fromUtf8(FSheet->Data(*cell), cell->length);
        for (const Block& block : FSheet->Blocks) {
            if (block.data && block.Covers(quint32(row - 1), quint16(col - 1)))
                text = QString::fromUtf8(block.data->Utf8View(
                    row - 1 - int(block.firstRow), block.columns[size_t(col - 1 - block.firstCol)]));
        }
    } catch (...) {
        SafeClose();
        throw Exception(ReadMessage());
    }
    FColPos = col;
    FRowPos = row;
    return text;
}

int TVeskExportExcel::Export()
{
    if (!FOpened || FFieldList.isEmpty())
        return 0;
    try {
        ExecuteEvent(OnExportBefore);
    } catch (...) {
        SafeClose();
        throw Exception(ExportMessage());
    }
    const int rows = BeginExport();
    try {
        ExecuteEvent(OnExportAfter);
    } catch (...) {
        SafeClose();
        throw Exception(ExportMessage());
    }
    return rows;
}

int TVeskExportExcel::BeginExport()
{
    const int col = FColPos, row = FRowPos;
    try {
        return DataSourceToExcel();
    } catch (const TExportCancelled&) {
        SafeClose();
        FColPos = col;
        FRowPos = row;
        throw;
    } catch (...) {
        SafeClose();
        FColPos = col;
        FRowPos = row;
        throw Exception(ExportMessage());
    }
}

qint64 TVeskExportExcel::SourceRows() const
{
    if (FStreamOpen)
        return FStreamRows;
    const TVeskDataSet* data = FDataSource;
    return data && data->Active() ? data->RecordCount() : 0;
}

int TVeskExportExcel::RowStreamToExcel()
{
    if (!FSheet)
        throw Exception(ExportMessage());
    const qint64 rows = FStreamRows;
    if (rows <= 0)
        return 0;
    const qint64 fields = FFieldList.size();
    const quint16 firstCol = quint16(FColPos - 1);
    const quint32 firstRow = quint32(FRowPos - 1);
    if (FColPos - 1 + fields > kMaxCols || FRowPos - 1 + rows > kMaxRows)
        throw Exception(ExportMessage());
    bool alone = !FSheet->HasCellsIn(firstRow, rows, firstCol, fields);
    for (const Block& block : FSheet->Blocks)
        alone = alone && !block.Meets(firstRow, rows, firstCol, fields);
    for (const StreamBlock& other : FSheet->Streams)
        alone = alone && !(firstRow < other.firstRow + other.rows && other.firstRow < firstRow + rows);
    if (!alone)
        throw Exception(ExportMessage());
    if (!reportProgress(TStage::Export, 0, rows))
        throw TExportCancelled();
    FSheet->Streams.push_back(StreamBlock{FStreamOpen, FFieldList, firstRow, firstCol, rows});
    FRowPos += int(rows);
    if (!reportProgress(TStage::Export, rows, rows))
        throw TExportCancelled();
    return int(rows);
}

int TVeskExportExcel::DataSourceToExcel()
{
    if (FStreamOpen)
        return RowStreamToExcel();
    TVeskDataSet* data = FDataSource;
    if (!data || !data->Active() || data->RecordCount() <= 0)
        return 0;
    if (!FSheet)
        throw Exception(ExportMessage());

    // Every name is looked up before the first cell is written.
    std::vector<int> columns;
    std::vector<FieldKind> kinds;
    for (const QString& name : std::as_const(FFieldList)) {
        const int column = data->FieldIndex(name);
        if (column < 0)
            throw Exception(QStringLiteral("数据集中没有字段 \"%1\"").arg(name));
        columns.push_back(column);
        kinds.push_back(data->Kind(column));
    }
    const qint64 rows = data->RecordCount();
    const qint64 fields = qint64(columns.size());
    if (FColPos - 1 + fields > kMaxCols || FRowPos - 1 + rows > kMaxRows)
        throw Exception(ExportMessage());
    if (!reportProgress(TStage::Export, 0, rows))
        throw TExportCancelled();

    // The rows are read by number, so the row set's current row never moves and
    // its views see no change. Where nothing else is written the rows stay in the
    // row set until the workbook is written; they are only checked and measured here.
    const quint16 firstCol = quint16(FColPos - 1);
    const quint32 firstRow = quint32(FRowPos - 1);
    bool alone = !FSheet->HasCellsIn(firstRow, rows, firstCol, fields);
    for (const Block& block : FSheet->Blocks)
        alone = alone && !block.Meets(firstRow, rows, firstCol, fields);
    // Earlier exported rows under these become cells first, so that these win.
    for (size_t b = 0; !alone && b < FSheet->Blocks.size();) {
        if (FSheet->Blocks[b].Meets(firstRow, rows, firstCol, fields))
            copyBlocks(FSheet->Blocks[b].data);
        else
            ++b;
    }
    Block block;
    if (alone) {
        block.data = data;
        block.columns = columns;
        block.kinds = kinds;
        block.firstRow = firstRow;
        block.firstCol = firstCol;
        block.rows = rows;
        block.widths.assign(size_t(fields), 0);
    }
    for (qint64 r = 0; r < rows; ++r) {
        const quint32 sheetRow = quint32(FRowPos - 1);
        bool filled = false;
        for (qint64 i = 0; i < fields; ++i) {
            const QByteArrayView cell = data->Utf8View(int(r), columns[size_t(i)]);
            const quint16 sheetCol = quint16(firstCol + i);
            if (cell.size() > kMaxCellChars && QString::fromUtf8(cell).size() > kMaxCellChars)
                throw Exception(ExportMessage());
            if (cell.isEmpty() && (alone || FSheet->Appends(sheetRow, sheetCol)))
                continue;
            int decimals = 0;
            double serial = 0;
            const CellKind kind = cellKind(kinds[size_t(i)], cell.data(), cell.size(), &decimals, &serial);
            if (alone) {
                filled = true;
                int& width = block.widths[size_t(i)];
                width = std::max(width, cellWidth(kind, cell.data(), quint32(cell.size())));
            } else {
                FSheet->Put(sheetRow, sheetCol, kind, decimals, cell.data(), cell.size());
            }
        }
        block.filledRows += filled ? 1 : 0;
        ++FRowPos;
        if ((r + 1) % kProgressRows == 0 && !reportProgress(TStage::Export, r + 1, rows))
            throw TExportCancelled();
    }
    if (!reportProgress(TStage::Export, rows, rows))
        throw TExportCancelled();
    if (alone) {
        // Rows that change or go before the workbook is written are copied first.
        block.changing =
            connect(data, &TVeskDataSet::aboutToChange, this, [this, data] { copyBlocks(data); });
        block.going = connect(data, &TVeskDataSet::destroying, this, [this, data] { copyBlocks(data); });
        FSheet->Blocks.push_back(std::move(block));
    }
    return int(rows);
}

void TVeskExportExcel::Quit()
{
    if (!FOpened)
        return;
    if (!SaveFileName.isEmpty()) {
        try {
            saveWorkbook();
        } catch (const TExportCancelled&) {
            SafeClose();
            throw;
        } catch (...) {
            SafeClose();
            throw Exception(SaveMessage());
        }
    }
    SafeClose();
    ExecuteEvent(OnQuit);
}

void TVeskExportExcel::SetRowBold(int row)
{
    if (row >= 1 && row <= kMaxRows)
        FBoldRows.push_back(quint32(row - 1));
}

void TVeskExportExcel::SetHeadingRow(int row)
{
    if (row >= 1 && row <= kMaxRows)
        FHeadingRows.push_back(quint32(row - 1));
}

void TVeskExportExcel::SafeClose() noexcept
{
    if (FSheet) {
        for (const Block& block : FSheet->Blocks) {
            QObject::disconnect(block.changing);
            QObject::disconnect(block.going);
        }
    }
    FSheet.reset();
    FBoldRows.clear();
    FHeadingRows.clear();
    FOpened = false;
}

namespace {

// Whether pid is a running copy of this very program (then its temporary is in use).
bool runsThisProgram(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid())
        return true;
#if defined(Q_OS_LINUX)
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
    if (!exe.exists())
        return false;
    const QString target = exe.symLinkTarget();
    // Another user's process cannot be looked into: leave its file alone.
    return target.isEmpty() ||
           QFileInfo(target).fileName() == QFileInfo(QCoreApplication::applicationFilePath()).fileName();
#elif defined(Q_OS_UNIX)
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    return true;
#endif
}

// A save killed midway leaves its temporary behind, named with its program's pid: one
// whose program no longer runs goes, whatever its age. Those named before the pid was
// in the name go once untouched for ten minutes (a live save writes as it goes).
void removeStaleTemporaries(const QString& folder)
{
    static const QRegularExpression owned(QStringLiteral("^\\.~.+\\.p([0-9]{1,10})-[0-9a-f]{1,8}\\.tmp$"));
    static const QRegularExpression older(QStringLiteral("^\\.~.+\\.[0-9a-f]{1,8}\\.tmp$"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-600);
    const QFileInfoList found =
        QDir(folder).entryInfoList({QStringLiteral(".~*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : found) {
        if (f.isSymLink())
            continue;
        const QRegularExpressionMatch match = owned.match(f.fileName());
        const bool stale = match.hasMatch()
                               ? !runsThisProgram(match.captured(1).toLongLong())
                               : older.match(f.fileName()).hasMatch() && f.lastModified().toUTC() < before;
        if (stale)
            QFile::remove(f.absoluteFilePath());
    }
}

} // namespace

// Writes the workbook under a temporary name beside the target and renames it when
// complete, so a failed or cancelled save never leaves a file that looks whole.
void TVeskExportExcel::saveWorkbook()
{
    if (!FSheet)
        throw SaveFailed();
    FSheet->Normalize();
    const std::vector<Cell>& cells = FSheet->Cells();

    const QFileInfo target(QFileInfo(SaveFileName).absoluteFilePath());
    removeStaleTemporaries(target.absolutePath());
    QString temp;
    do {
        temp = target.absolutePath() + QStringLiteral("/.~") + target.fileName() + QStringLiteral(".p") +
               QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
               QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
    } while (QFileInfo::exists(temp));
    struct TempFile
    {
        QString path;
        bool keep = false;
        ~TempFile()
        {
            if (!keep)
                QFile::remove(path);
        }
    } tempFile{temp};

    // Column widths and the number of rows, from what the file will hold.
    std::vector<int> widths;
    qint64 rowCount = 0;
    qint64 lastRow = -1;
    const auto listed = [](const std::vector<quint32>& rows, quint32 row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    for (const Cell& c : cells) {
        if (c.length == 0)
            continue;
        if (c.row != lastRow) {
            ++rowCount;
            lastRow = c.row;
        }
        if (listed(FHeadingRows, c.row))
            continue;
        const int width = cellWidth(c.kind, FSheet->Data(c), c.length);
        if (widths.size() <= c.col)
            widths.resize(size_t(c.col) + 1, 0);
        widths[c.col] = std::max(widths[c.col], width);
    }
    std::vector<const Block*> blocks;
    for (const Block& block : FSheet->Blocks) {
        if (!block.data)
            throw SaveFailed(); // rows that went unseen: better no file than a wrong one
        blocks.push_back(&block);
        rowCount += block.filledRows;
        if (widths.size() < block.firstCol + block.columns.size())
            widths.resize(block.firstCol + block.columns.size(), 0);
        for (size_t i = 0; i < block.widths.size(); ++i)
            widths[block.firstCol + i] = std::max(widths[block.firstCol + i], block.widths[i]);
    }
    // The queries run now, each read once, forward, as its rows are written.
    struct OpenStream
    {
        const StreamBlock* block;
        std::unique_ptr<TVeskRowStream> rows;
        std::vector<int> columns;
        std::vector<FieldKind> kinds;
    };
    std::vector<OpenStream> streams;
    for (const StreamBlock& block : FSheet->Streams) {
        OpenStream open{&block, block.open ? block.open() : nullptr, {}, {}};
        if (!open.rows)
            throw SaveFailed();
        for (const QString& name : block.fields) {
            const int column = open.rows->FieldIndex(name);
            if (column < 0)
                throw SaveFailed();
            open.columns.push_back(column);
            open.kinds.push_back(open.rows->Kind(column));
        }
        rowCount += block.rows;
        // The widths must be known before the first row: by the columns' kinds.
        if (widths.size() < block.firstCol + open.columns.size())
            widths.resize(block.firstCol + open.columns.size(), 0);
        for (size_t i = 0; i < open.kinds.size(); ++i) {
            const FieldKind kind = open.kinds[i];
            const int width = kind == FieldKind::Date       ? 10
                              : kind == FieldKind::DateTime ? 19
                              : kind == FieldKind::Text     ? 16
                                                            : 12;
            widths[block.firstCol + i] = std::max(widths[block.firstCol + i], width);
        }
        streams.push_back(std::move(open));
    }
    if (!reportProgress(TStage::Save, 0, rowCount))
        throw TExportCancelled();

    CNumericLocale numericLocale;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written: we write them in order
    const QByteArray fileName = QFile::encodeName(temp);
    lxw_workbook* book = workbook_new_opt(fileName.constData(), &options);
    if (!book)
        throw SaveFailed();
    // workbook_close() frees the workbook whatever happens; a cancelled or failed
    // save closes it too, and the temporary file goes.
    struct Book
    {
        lxw_workbook* book;
        ~Book()
        {
            if (book)
                workbook_close(book);
        }
        lxw_error Close()
        {
            lxw_workbook* b = book;
            book = nullptr;
            return workbook_close(b);
        }
    } owner{book};

    const QByteArray sheetName = validSheetName(SheetName).toUtf8();
    lxw_worksheet* sheet =
        workbook_add_worksheet(book, sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!sheet)
        throw SaveFailed();
    // Each format twice: plain and bold.
    lxw_format* numberFormats[16][2] = {};
    lxw_format* dateFormat[2] = {};
    lxw_format* dateTimeFormat[2] = {};
    lxw_format* textFormat[2] = {};
    bool bold = false; // the row being written
    auto formatOf = [&](lxw_format*(&format)[2], const char* pattern) {
        lxw_format*& f = format[bold];
        if (!f) {
            f = workbook_add_format(book);
            if (pattern)
                format_set_num_format(f, pattern);
            if (bold)
                format_set_bold(f);
        }
        return f;
    };
    // Amounts group their thousands; whole numbers (counts, numbers of entries) do not.
    auto numberFormat = [&](int decimals) {
        const std::string pattern =
            decimals == 0 ? std::string("0") : "#,##0." + std::string(size_t(decimals), '0');
        return formatOf(numberFormats[decimals], pattern.c_str());
    };
    auto plainText = [&]() { return bold ? formatOf(textFormat, nullptr) : nullptr; };

    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 6, 80),
                                       nullptr));
    // Receipt numbers such as "00123" are text on purpose.
    if (!cells.empty() || !blocks.empty() || !streams.empty())
        check(worksheet_ignore_errors(sheet, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "A1:XFD1048576"));

    std::string buffer; // a row set's text, given its closing NUL
    auto write = [&](quint32 row, quint16 col, CellKind kind, int decimals, const char* data, quint32 length,
                     bool terminated) {
        double value = 0;
        switch (kind) {
        case Number:
            std::from_chars(data, data + length, value);
            check(worksheet_write_number(sheet, row, col, value, numberFormat(decimals)));
            break;
        case Date:
            excelDate(data, length, &value);
            check(worksheet_write_number(sheet, row, col, value, formatOf(dateFormat, "yyyy-mm-dd")));
            break;
        case DateTime:
            excelDateTime(data, length, &value);
            check(worksheet_write_number(sheet, row, col, value,
                                         formatOf(dateTimeFormat, "yyyy-mm-dd hh:mm:ss")));
            break;
        case Text:
            if (needsEscape(data, length))
                check(worksheet_write_string(sheet, row, col, escaped(data, length).c_str(), plainText()));
            else if (terminated)
                check(worksheet_write_string(sheet, row, col, data, plainText()));
            else {
                buffer.assign(data, length);
                check(worksheet_write_string(sheet, row, col, buffer.c_str(), plainText()));
            }
            break;
        }
    };

    // Row by row, as the constant-memory writer needs them: the cells of the row,
    // then the rows of the blocks that reach it, each read from its row set now.
    qint64 rowsDone = 0;
    size_t next = 0;
    qint64 row = -1;
    for (;;) {
        qint64 coming = std::numeric_limits<qint64>::max();
        while (next < cells.size() && cells[next].length == 0)
            ++next;
        if (next < cells.size())
            coming = cells[next].row;
        for (const Block* block : blocks) {
            const qint64 first = std::max<qint64>(block->firstRow, row + 1);
            if (first < qint64(block->firstRow) + block->rows)
                coming = std::min(coming, first);
        }
        for (const OpenStream& stream : streams) {
            const qint64 first = std::max<qint64>(stream.block->firstRow, row + 1);
            if (first < qint64(stream.block->firstRow) + stream.block->rows)
                coming = std::min(coming, first);
        }
        if (coming == std::numeric_limits<qint64>::max())
            break;
        if (row >= 0 && ++rowsDone % kProgressRows == 0 && !reportProgress(TStage::Save, rowsDone, rowCount))
            throw TExportCancelled();
        row = coming;
        bold = listed(FBoldRows, quint32(row)) || listed(FHeadingRows, quint32(row));
        for (; next < cells.size() && cells[next].row == row; ++next) {
            const Cell& c = cells[next];
            if (c.length > 0)
                write(c.row, c.col, c.kind, c.decimals, FSheet->Data(c), c.length, true);
        }
        for (const Block* block : blocks) {
            if (row < block->firstRow || row >= qint64(block->firstRow) + block->rows)
                continue;
            const int setRow = int(row - block->firstRow);
            for (size_t i = 0; i < block->columns.size(); ++i) {
                const QByteArrayView cell = block->data->Utf8View(setRow, block->columns[i]);
                if (cell.isEmpty())
                    continue;
                int decimals = 0;
                double serial = 0;
                const CellKind kind = cellKind(block->kinds[i], cell.data(), cell.size(), &decimals, &serial);
                write(quint32(row), quint16(block->firstCol + i), kind, decimals, cell.data(),
                      quint32(cell.size()), false);
            }
        }
        for (OpenStream& stream : streams) {
            const StreamBlock& block = *stream.block;
            if (row < block.firstRow || row >= qint64(block.firstRow) + block.rows)
                continue;
            // Fewer rows than counted: the rows under them would sit in the wrong place.
            if (!stream.rows->Next())
                throw SaveFailed();
            for (size_t i = 0; i < stream.columns.size(); ++i) {
                const QByteArrayView cell = stream.rows->Utf8View(stream.columns[i]);
                if (cell.isEmpty())
                    continue;
                if (cell.size() > kMaxCellChars && QString::fromUtf8(cell).size() > kMaxCellChars)
                    throw SaveFailed();
                int decimals = 0;
                double serial = 0;
                const CellKind kind = cellKind(stream.kinds[i], cell.data(), cell.size(), &decimals, &serial);
                write(quint32(row), quint16(block.firstCol + i), kind, decimals, cell.data(),
                      quint32(cell.size()), false);
            }
        }
    }
    for (OpenStream& stream : streams) {
        if (stream.rows->Next()) // more rows than counted
            throw SaveFailed();
        stream.rows->Close();
    }
    check(owner.Close());
    if (!reportProgress(TStage::Save, rowCount, rowCount))
        throw TExportCancelled();

    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error)
        throw SaveFailed();
    tempFile.keep = true;
}

} // namespace vesk
