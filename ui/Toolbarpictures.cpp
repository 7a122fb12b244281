#include "ui/Toolbarpictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <iterator>

namespace {

// Our own pictures: a coloured tile with a white symbol. Hot pictures are brighter.
QPixmap drawPicture(int index, int size, bool hot)
{
    struct Style
    {
        QColor colour;
        int symbol;
    };
    // 0 add, 1 delete, 2 modify, 3 close, 4 search, 5 journal, 6 partners, 7 employees,
    // 8 chart, 9 export, 10 save, 11 previous, 12 next, 13 statistics, 14 print
    static const Style styles[] = {
        {QColor(0x2e, 0x9d, 0x4f), 0},  {QColor(0xd0, 0x3b, 0x30), 1},  {QColor(0x2f, 0x74, 0xc0), 2},
        {QColor(0x7a, 0x7f, 0x87), 3},  {QColor(0x1c, 0x8a, 0x9a), 4},  {QColor(0x3b, 0x6e, 0xc8), 5},
        {QColor(0xc4, 0x7a, 0x1a), 6},  {QColor(0x8a, 0x4f, 0xb8), 7},  {QColor(0x1f, 0x93, 0x73), 8},
        {QColor(0x20, 0x7a, 0x3c), 9},  {QColor(0x35, 0x5f, 0x9e), 10}, {QColor(0x5a, 0x6b, 0x7c), 11},
        {QColor(0x5a, 0x6b, 0x7c), 12}, {QColor(0xb8, 0x4a, 0x6e), 13}, {QColor(0x4a, 0x5a, 0x8c), 14},
    };
    const Style& style = styles[index % std::size(styles)];
    const qreal dpr = 2.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QColor tile = hot ? style.colour.lighter(130) : style.colour;
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), s / 5, s / 5);
    QPen pen(Qt::white, s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal a = s * 0.28, b = s * 0.72, m = s / 2;
    switch (style.symbol) {
    case 0: // plus
        p.drawLine(QPointF(m, a), QPointF(m, b));
        p.drawLine(QPointF(a, m), QPointF(b, m));
        break;
    case 1: // cross
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(a, b), QPointF(b, a));
        break;
    case 2: // pencil
        p.drawLine(QPointF(a, b), QPointF(b, a));
        p.drawLine(QPointF(a, b), QPointF(a + s * 0.1, b));
        break;
    case 3: { // door with arrow
        p.drawRect(QRectF(a, a, s * 0.26, b - a));
        p.drawLine(QPointF(m, m), QPointF(b, m));
        p.drawLine(QPointF(b - s * 0.1, m - s * 0.1), QPointF(b, m));
        p.drawLine(QPointF(b - s * 0.1, m + s * 0.1), QPointF(b, m));
        break;
    }
    case 4: // magnifier
        p.drawEllipse(QPointF(s * 0.44, s * 0.44), s * 0.16, s * 0.16);
        p.drawLine(QPointF(s * 0.56, s * 0.56), QPointF(b, b));
        break;
    case 5: // ledger lines
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(a, a + i * s * 0.22), QPointF(b, a + i * s * 0.22));
        break;
    case 6: { // two buildings
        p.drawRect(QRectF(a, s * 0.4, s * 0.18, b - s * 0.4));
        p.drawRect(QRectF(s * 0.52, a, s * 0.2, b - a));
        break;
    }
    case 7: // person
        p.drawEllipse(QPointF(m, s * 0.38), s * 0.1, s * 0.1);
        p.drawArc(QRectF(a, s * 0.55, b - a, s * 0.34), 0, 180 * 16);
        break;
    case 8: { // line chart
        QPainterPath path(QPointF(a, b));
        path.lineTo(s * 0.42, s * 0.5);
        path.lineTo(s * 0.56, s * 0.62);
        path.lineTo(b, a);
        p.drawPath(path);
        break;
    }
    case 9: { // sheet with arrow
        p.drawRect(QRectF(a, a, s * 0.3, b - a));
        p.drawLine(QPointF(m, m), QPointF(b, m));
        p.drawLine(QPointF(b - s * 0.1, m - s * 0.1), QPointF(b, m));
        p.drawLine(QPointF(b - s * 0.1, m + s * 0.1), QPointF(b, m));
        break;
    }
    case 10: // disk
        p.drawRect(QRectF(a, a, b - a, b - a));
        p.drawLine(QPointF(s * 0.38, a), QPointF(s * 0.38, s * 0.42));
        p.drawLine(QPointF(s * 0.38, s * 0.42), QPointF(s * 0.62, s * 0.42));
        break;
    case 11: // left
        p.drawLine(QPointF(s * 0.6, a), QPointF(s * 0.38, m));
        p.drawLine(QPointF(s * 0.38, m), QPointF(s * 0.6, b));
        break;
    case 12: // right
        p.drawLine(QPointF(s * 0.4, a), QPointF(s * 0.62, m));
        p.drawLine(QPointF(s * 0.62, m), QPointF(s * 0.4, b));
        break;
    case 14: // printer: the paper above, the body below
        p.drawRect(QRectF(s * 0.36, a, s * 0.28, s * 0.16));
        p.drawRoundedRect(QRectF(a, s * 0.44, b - a, s * 0.2), s / 20, s / 20);
        p.drawRect(QRectF(s * 0.36, s * 0.6, s * 0.28, b - s * 0.6));
        break;
    case 13: // bars
        p.drawLine(QPointF(s * 0.34, b), QPointF(s * 0.34, s * 0.5));
        p.drawLine(QPointF(m, b), QPointF(m, a));
        p.drawLine(QPointF(s * 0.66, b), QPointF(s * 0.66, s * 0.42));
        break;
    }
    return pixmap;
}

TImageList makeList(int size, int count, bool hot)
{
    return TImageList(size, count, [size, hot](int i) { return QIcon(drawPicture(i, size, hot)); });
}

} // namespace

const TToolbarPictures& ToolbarPictures()
{
    // 16×16 in normal/hot pairs: search, search hot, add, add hot (the entry dialog's
    // partner button and the partner lookup)
    static const TToolbarPictures pictures{
        TImageList(16, 4, [](int i) { return QIcon(drawPicture(i < 2 ? 4 : 0, 16, i % 2 == 1)); }),
        makeList(24, 15, false), makeList(24, 15, true)};
    return pictures;
}

QIcon ToolbarIcon(int index)
{
    const TToolbarPictures& pictures = ToolbarPictures();
    QIcon icon;
    const int size = pictures.il24n.Size();
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
        icon.addPixmap(pictures.il24n.Icon(index).pixmap(size, size), mode);
    icon.addPixmap(pictures.il24h.Icon(index).pixmap(size, size), QIcon::Active);
    return icon;
}
