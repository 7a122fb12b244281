#include "ui/Datebox.h"

#include "ui/Tamobase.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <algorithm>

namespace {

QIcon calendarIcon(const QPalette& palette)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QColor ink = palette.color(QPalette::Text);
    p.setPen(ink);
    p.setBrush(palette.color(QPalette::Base));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, palette.color(QPalette::Highlight));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            p.fillRect(3 + 3 * column, 7 + 2 * row, 2, 1, ink);
    return QIcon(picture);
}

// Eight digits typed without dashes read as yyyyMMdd; a month and day alone as
// that day of this year; "今天" or "t" as today.
QDate readTyped(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^ *([0-9]{4})([0-9]{2})([0-9]{2}) *$"));
    static const QRegularExpression monthDay(QStringLiteral("^ *([0-9]{1,2})-([0-9]{1,2}) *$"));
    const QString trimmed = text.trimmed();
    if (trimmed == QStringLiteral("今天") || trimmed.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
        return QDate::currentDate();
    if (const QRegularExpressionMatch m = digits.match(text); m.hasMatch())
        return ReadDate(m.captured(1) + QLatin1Char('-') + m.captured(2) + QLatin1Char('-') + m.captured(3));
    if (const QRegularExpressionMatch m = monthDay.match(text); m.hasMatch())
        return ReadDate(QString::number(QDate::currentDate().year()) + QLatin1Char('-') + m.captured(1) +
                        QLatin1Char('-') + m.captured(2));
    return ReadDate(text);
}

} // namespace

TDateBox::TDateBox(QWidget* parent) : QLineEdit(parent)
{
    // Digits and at most two dashes, or today's word; what is half typed stays until
    // it is left.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}-?[0-9]{0,2}-?[0-9]{0,2}|[tT]|今天?")), this));
    setMaxLength(10);
    setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    setToolTip(QStringLiteral("年-月-日；月-日为今年；t 或“今天”为今天；F4 打开日历"));
    actCalendar = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    actCalendar->setObjectName(QStringLiteral("actCalendar"));
    actCalendar->setToolTip(QStringLiteral("日历"));
    connect(actCalendar, &QAction::triggered, this, [this] { ShowCalendar(); });
    // Red only once the box is left: a date half typed is not yet wrong.
    connect(this, &QLineEdit::textChanged, this, [this] { markValidity(hasFocus()); });
}

QDate TDateBox::date() const
{
    return readTyped(text());
}

void TDateBox::setDate(const QDate& date)
{
    m_committed = date;
    setText(DateText(date));
}

void TDateBox::commit()
{
    const QDate typed = date();
    if (typed.isValid() && typed != m_committed) {
        m_committed = typed;
        emit dateEdited(typed);
    }
}

void TDateBox::ShowCalendar()
{
    if (m_calendar)
        return;
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calDate"));
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QDate shown = date();
    calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    calendar->installEventFilter(this);
    connect(calendar, &QCalendarWidget::clicked, this, &TDateBox::choose);
    connect(calendar, &QCalendarWidget::activated, this, &TDateBox::choose);
    m_calendar = calendar;

    // Below the box, or above it when the screen ends first.
    calendar->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + calendar->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - calendar->height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - calendar->width())));
    }
    calendar->move(at);
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void TDateBox::choose(const QDate& date)
{
    setText(DateText(date));
    commit();
    selectAll();
    if (m_calendar)
        m_calendar->close();
}

void TDateBox::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_F4 || altDown) {
        ShowCalendar();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        event->modifiers() == Qt::NoModifier) {
        // The arrows step a day, as a date field's spin buttons do.
        const QDate current = date();
        if (current.isValid()) {
            const QDate next = current.addDays(event->key() == Qt::Key_Up ? 1 : -1);
            if (!DateText(next).isEmpty()) {
                setText(DateText(next));
                commit();
                selectAll();
            }
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        normalise();
    QLineEdit::keyPressEvent(event);
}

void TDateBox::focusOutEvent(QFocusEvent* event)
{
    normalise();
    QLineEdit::focusOutEvent(event);
}

bool TDateBox::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the calendar is being destroyed its events still arrive here,
    // and m_calendar must not be read as a calendar then.
    if (event->type() == QEvent::KeyPress && watched == m_calendar &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_calendar->close();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void TDateBox::normalise()
{
    // A date typed short ("2026-1-5", "20260105") is shown in the one form; anything
    // else stays as typed, so the save can say what is wrong with it.
    const QDate typed = date();
    if (typed.isValid() && text() != DateText(typed))
        setText(DateText(typed));
    markValidity(false);
    commit();
}

void TDateBox::markValidity(bool typing)
{
    QPalette colours = palette();
    const bool valid = typing || date().isValid();
    colours.setColor(QPalette::Text,
                     valid ? QApplication::palette(this).color(QPalette::Text) : QColor(Qt::red));
    setPalette(colours);
}
