#include "vesk/Veskclasses.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <chrono>
#include <thread>

namespace vesk {

quint32 SystemTicks()
{
    using namespace std::chrono;
    return static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TDelayShowForm::TDelayShowForm(QWidget* form, TickCounter ticks, Sleeper sleep)
    : m_form(form), m_ticks(std::move(ticks)), m_sleep(std::move(sleep))
{
    if (!m_sleep)
        m_sleep = [](quint32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TDelayShowForm::~TDelayShowForm()
{
    delete m_form;
}

void TDelayShowForm::Show()
{
    if (m_form) {
        m_form->show();
        // A new window paints nothing until the window system has exposed it, and no
        // events are handled before CloseAfter ends: wait for that here, bounded.
        const QDeadlineTimer deadline(1000);
        while (!m_form->testAttribute(Qt::WA_Mapped) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!m_form->testAttribute(Qt::WA_Mapped))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_form->repaint();
    }
    m_start = m_ticks();
}

void TDelayShowForm::CloseAfter(quint32 milliseconds)
{
    // Unsigned difference: a wrap of the counter does no harm.
    while (static_cast<quint32>(m_ticks() - m_start) < milliseconds)
        m_sleep(10);
    delete m_form;
    m_form = nullptr;
}

} // namespace vesk
