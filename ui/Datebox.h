// A date typed as yyyy-MM-dd in one box, with a calendar that drops down from its
// button, F4 or Alt+Down. One Tab stop, no sections that jump on their own.
#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QAction;

class TDateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDateBox(QWidget* parent = nullptr);

    QAction* actCalendar; // the button at the right end

    // Invalid while the text is not a date (yyyy-M-d, or eight digits yyyyMMdd).
    QDate date() const;
    void setDate(const QDate& date);

    void ShowCalendar();
    // The open calendar; null while it is closed.
    QCalendarWidget* Calendar() const { return m_calendar; }

signals:
    // The user made it another date: typed and left or confirmed with Enter, chosen
    // in the calendar, or stepped with the arrows. Not for setDate.
    void dateEdited(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void normalise();
    void choose(const QDate& date);
    void markValidity(bool typing);
    void commit();

    QPointer<QCalendarWidget> m_calendar;
    QDate m_committed; // the date last set or told
};
