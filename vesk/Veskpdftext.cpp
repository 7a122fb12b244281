#include "vesk/Veskpdftext.h"

#include "vesk/Veskbase.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

// The C interface: its C++ headers do not build with every compiler the checks use.
#include <qpdf/qpdf-c.h>

#include <cstdlib>

namespace vesk {

namespace {

quint32 u16(const QByteArray& data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

// Whether two glyphs draw the same shape: the writer re-encodes each glyph's outline
// it embeds, so the bytes differ while the drawing does not.
bool sameShape(QRawFont& a, quint32 glyphA, QRawFont& b, quint32 glyphB)
{
    const qreal em = a.pixelSize(), slack = em / 100;
    const QRectF boxA = a.boundingRect(glyphA), boxB = b.boundingRect(glyphB);
    if (boxA.isEmpty() || std::abs(boxA.left() - boxB.left()) > slack ||
        std::abs(boxA.top() - boxB.top()) > slack || std::abs(boxA.right() - boxB.right()) > slack ||
        std::abs(boxA.bottom() - boxB.bottom()) > slack)
        return false;
    constexpr qreal pixels = 48;
    a.setPixelSize(pixels);
    b.setPixelSize(pixels);
    const QImage imageA = a.alphaMapForGlyph(glyphA, QRawFont::PixelAntialiasing),
                 imageB = b.alphaMapForGlyph(glyphB, QRawFont::PixelAntialiasing);
    a.setPixelSize(em);
    b.setPixelSize(em);
    if (imageA.isNull() || imageA.size() != imageB.size())
        return false;
    qint64 difference = 0;
    for (int y = 0; y < imageA.height(); ++y) {
        const uchar* rowA = imageA.constScanLine(y);
        const uchar* rowB = imageB.constScanLine(y);
        for (int x = 0; x < imageA.width(); ++x)
            difference += std::abs(int(rowA[x]) - int(rowB[x]));
    }
    return difference <= qint64(imageA.width()) * imageA.height() * 8;
}

// Each character from U+10000 on and its glyph, from the font's format 12 character map.
QList<QPair<char32_t, quint32>> supplementaryGlyphs(const QByteArray& cmap)
{
    QList<QPair<char32_t, quint32>> glyphs;
    const qsizetype tables = u16(cmap, 2);
    for (qsizetype i = 0; i < tables; ++i) {
        const qsizetype sub = u32(cmap, 4 + 8 * i + 4);
        if (u16(cmap, sub) != 12)
            continue;
        // No more groups than the table holds, whatever its count says.
        const qsizetype groups = std::min<qsizetype>(u32(cmap, sub + 12), (cmap.size() - sub - 16) / 12);
        for (qsizetype g = 0; g < groups; ++g) {
            const qsizetype at = sub + 16 + 12 * g;
            const char32_t first = u32(cmap, at), last = u32(cmap, at + 4);
            const quint32 glyph = u32(cmap, at + 8);
            // A broken map (or one that maps all of a plane) is not worth the time.
            if (last < first || last - first > 0x20000)
                continue;
            for (char32_t c = std::max<char32_t>(first, 0x10000); c <= last && c <= 0x10FFFF; ++c)
                glyphs.append({c, glyph + (c - first)});
        }
        break;
    }
    return glyphs;
}

// The glyphs (CIDs) a ToUnicode map names.
QSet<quint32> mappedGlyphs(const QString& map)
{
    QSet<quint32> mapped;
    static const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<[0-9A-Fa-f]*>|\\[[^\\]]*\\])"));
    static const QRegularExpression one(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<[0-9A-Fa-f]*>"));
    for (auto block = ranges.globalMatch(map); block.hasNext();) {
        const QString body = block.next().captured(1);
        for (auto m = range.globalMatch(body); m.hasNext();) {
            const auto entry = m.next();
            const quint32 first = entry.captured(1).toUInt(nullptr, 16),
                          last = entry.captured(2).toUInt(nullptr, 16);
            for (quint32 c = first; c <= last && c - first < 0x10000; ++c)
                mapped.insert(c);
        }
    }
    for (auto block = chars.globalMatch(map); block.hasNext();) {
        const QString body = block.next().captured(1);
        for (auto m = one.globalMatch(body); m.hasNext();)
            mapped.insert(m.next().captured(1).toUInt(nullptr, 16));
    }
    return mapped;
}

// One PDF opened with the library, closed with the scope.
class TPdf
{
public:
    TPdf() : m_pdf(qpdf_init())
    {
        qpdf_silence_errors(m_pdf);
        qpdf_set_suppress_warnings(m_pdf, QPDF_TRUE);
    }
    ~TPdf() { qpdf_cleanup(&m_pdf); }
    TPdf(const TPdf&) = delete;
    TPdf& operator=(const TPdf&) = delete;

    operator qpdf_data() const { return m_pdf; }

    // Raises Exception with the library's reason when the last call failed.
    void Check(QPDF_ERROR_CODE code, const QString& failed) const
    {
        if ((code & QPDF_ERRORS) == 0)
            return;
        const qpdf_error error = qpdf_get_error(m_pdf);
        throw Exception(failed +
                        QString::fromLocal8Bit(error ? qpdf_get_error_full_text(m_pdf, error) : "?"));
    }

    QByteArray Data(qpdf_oh stream, const QString& failed) const
    {
        unsigned char* data = nullptr;
        size_t size = 0;
        Check(qpdf_oh_get_stream_data(m_pdf, stream, qpdf_dl_generalized, nullptr, &data, &size), failed);
        QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        std::free(data);
        return bytes;
    }

private:
    qpdf_data m_pdf;
};

// The entries a font's map lacks, as bfchar lines; "" when it lacks none or the font
// cannot tell.
QString missingEntries(const QByteArray& subset, const QString& map)
{
    QRawFont embedded(subset, 12);
    if (!embedded.isValid())
        return {};
    const quint32 glyphCount = u16(embedded.fontTable("maxp"), 4);
    const QSet<quint32> mapped = mappedGlyphs(map);
    QList<quint32> unmapped;
    for (quint32 glyph = 1; glyph < glyphCount; ++glyph)
        if (!mapped.contains(glyph))
            unmapped << glyph;
    if (unmapped.isEmpty())
        return {};
    // The subset keeps its font's name: the installed font finds each unnamed glyph's
    // character by the shape it draws.
    QFont wanted(embedded.familyName());
    wanted.setStyleName(embedded.styleName());
    QRawFont source = QRawFont::fromFont(wanted);
    if (!source.isValid() || source.familyName() != embedded.familyName())
        return {};
    const qreal em = source.unitsPerEm();
    embedded.setPixelSize(em);
    source.setPixelSize(em);
    QStringList lines;
    for (const auto& [character, glyph] : supplementaryGlyphs(source.fontTable("cmap"))) {
        for (qsizetype i = 0; i < unmapped.size(); ++i) {
            if (!sameShape(source, glyph, embedded, unmapped[i]))
                continue;
            const QString utf16 = QString::fromUcs4(&character, 1);
            lines << QStringLiteral("<%1> <%2%3>")
                         .arg(unmapped[i], 4, 16, QLatin1Char('0'))
                         .arg(utf16.at(0).unicode(), 4, 16, QLatin1Char('0'))
                         .arg(utf16.at(1).unicode(), 4, 16, QLatin1Char('0'));
            unmapped.removeAt(i);
            break;
        }
        if (unmapped.isEmpty())
            break;
    }
    QString entries;
    // A map takes at most a hundred entries a block.
    for (qsizetype at = 0; at < lines.size(); at += 100) {
        const QStringList block = lines.mid(at, 100);
        entries += QStringLiteral("%1 beginbfchar\n%2\nendbfchar\n")
                       .arg(block.size())
                       .arg(block.join(QLatin1Char('\n')));
    }
    return entries;
}

} // namespace

void RestorePdfText(const QString& fileName)
{
    const QString failed = QStringLiteral("无法补全 PDF 的文字：%1\n").arg(fileName);
    TPdf pdf;
    pdf.Check(qpdf_read(pdf, QFile::encodeName(fileName).constData(), nullptr), failed);
    bool changed = false;
    QSet<int> seen;
    const int pages = qpdf_get_num_pages(pdf);
    pdf.Check(pages < 0 ? QPDF_ERRORS : QPDF_SUCCESS, failed);
    for (int page = 0; page < pages; ++page) {
        const qpdf_oh fonts =
            qpdf_oh_get_key(pdf, qpdf_oh_get_key(pdf, qpdf_get_page_n(pdf, page), "/Resources"), "/Font");
        if (!qpdf_oh_is_dictionary(pdf, fonts))
            continue;
        QList<QByteArray> names;
        qpdf_oh_begin_dict_key_iter(pdf, fonts);
        while (qpdf_oh_dict_more_keys(pdf))
            names << qpdf_oh_dict_next_key(pdf);
        for (const QByteArray& name : names) {
            const qpdf_oh font = qpdf_oh_get_key(pdf, fonts, name.constData());
            if (!qpdf_oh_is_name_and_equals(pdf, qpdf_oh_get_key(pdf, font, "/Subtype"), "/Type0"))
                continue;
            const int id = qpdf_oh_get_object_id(pdf, font);
            // Every page names the same fonts.
            if (id != 0 && seen.contains(id))
                continue;
            seen.insert(id);
            const qpdf_oh map = qpdf_oh_get_key(pdf, font, "/ToUnicode");
            const qpdf_oh descendants = qpdf_oh_get_key(pdf, font, "/DescendantFonts");
            if (!qpdf_oh_is_stream(pdf, map) || !qpdf_oh_is_array(pdf, descendants) ||
                qpdf_oh_get_array_n_items(pdf, descendants) < 1)
                continue;
            const qpdf_oh file = qpdf_oh_get_key(
                pdf, qpdf_oh_get_key(pdf, qpdf_oh_get_array_item(pdf, descendants, 0), "/FontDescriptor"),
                "/FontFile2");
            if (!qpdf_oh_is_stream(pdf, file))
                continue;
            QString text = QString::fromLatin1(pdf.Data(map, failed));
            const QString entries = missingEntries(pdf.Data(file, failed), text);
            const qsizetype end = text.lastIndexOf(QStringLiteral("endcmap"));
            if (entries.isEmpty() || end < 0)
                continue;
            text.insert(end, entries);
            const QByteArray bytes = text.toLatin1();
            qpdf_oh_replace_stream_data(pdf, map, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                        size_t(bytes.size()), qpdf_oh_new_null(pdf), qpdf_oh_new_null(pdf));
            pdf.Check(qpdf_has_error(pdf) ? QPDF_ERRORS : QPDF_SUCCESS, failed);
            changed = true;
        }
    }
    if (!changed)
        return;
    pdf.Check(qpdf_init_write_memory(pdf), failed);
    pdf.Check(qpdf_write(pdf), failed);
    const qint64 size = qint64(qpdf_get_buffer_length(pdf));
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(qpdf_get_buffer(pdf)), size) != size || !out.commit())
        throw Exception(failed + out.errorString());
}

} // namespace vesk
