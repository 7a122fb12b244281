// The tool bars' and buttons' pictures, our own, painted on first use.
#pragma once

#include <QIcon>
#include <QVector>
#include <functional>

// Pictures of one size, addressed by position. They are painted on first use, not
// when the program starts.
class TImageList
{
public:
    using TPainter = std::function<QIcon(int index)>;

    TImageList() = default;
    TImageList(int size, QVector<QIcon> icons)
        : m_size(size), m_count(icons.size()), m_icons(std::move(icons))
    {
    }
    TImageList(int size, int count, TPainter paint) : m_size(size), m_count(count), m_paint(std::move(paint))
    {
    }
    int Count() const { return m_count; }
    int Size() const { return m_size; }
    QIcon Icon(int index) const
    {
        if (m_paint) {
            for (int i = 0; i < m_count; ++i)
                m_icons << m_paint(i);
            m_paint = nullptr;
        }
        return m_icons.value(index);
    }
    // The picture at normal with the one at hot shown while the pointer is over it.
    QIcon Icon(int normal, int hot) const
    {
        QIcon icon = Icon(normal);
        for (const QSize& size : Icon(hot).availableSizes())
            icon.addPixmap(Icon(hot).pixmap(size), QIcon::Active);
        return icon;
    }
    bool Painted() const { return !m_paint; }

private:
    int m_size = 0;
    int m_count = 0;
    mutable TPainter m_paint;
    mutable QVector<QIcon> m_icons;
};

struct TToolbarPictures
{
    TImageList il16;
    TImageList il24n; // normal toolbar pictures
    TImageList il24h; // the same, while the pointer is over the button
};

const TToolbarPictures& ToolbarPictures();

// A toolbar button's picture: normal and hot states from il24n/il24h.
QIcon ToolbarIcon(int index);
