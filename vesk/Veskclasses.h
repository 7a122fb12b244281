#pragma once

#include <QtGlobal>
#include <functional>

class QWidget;

namespace vesk {

// Milliseconds of a steady clock, wrapping like a 32-bit tick counter.
using TickCounter = std::function<quint32()>;
using Sleeper = std::function<void(quint32 milliseconds)>;

quint32 SystemTicks();

// Keeps a window on the screen for a minimum time, then destroys it.
class TDelayShowForm
{
public:
    explicit TDelayShowForm(QWidget* form, TickCounter ticks = SystemTicks, Sleeper sleep = nullptr);
    ~TDelayShowForm();
    TDelayShowForm(const TDelayShowForm&) = delete;
    TDelayShowForm& operator=(const TDelayShowForm&) = delete;

    void Show();
    void CloseAfter(quint32 milliseconds);
    QWidget* Form() const { return m_form; }

private:
    quint32 m_start = 0;
    QWidget* m_form;
    TickCounter m_ticks;
    Sleeper m_sleep;
};

} // namespace vesk
