// Ends Vuzur on the requests a desktop or a terminal sends (log-out, Ctrl+C, a closed
// terminal). The only platform-specific code of the program lives in Signals.cpp.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TEndOnSignals : public QObject
{
public:
    // onSignal runs in the event loop with the signal's number. Install after the
    // database connection: the client library puts handlers of its own in at attach.
    explicit TEndOnSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~TEndOnSignals() override; // the previous handlers come back

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
