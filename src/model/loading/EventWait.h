#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace nbr {

// Runs the event loop until a condition holds, checking it whenever one of the watched signals
// fires (never on a timer), or until a limit passes. For the modes without a window (a picture, an
// export) that must wait for the models before they can answer.
class EventWait
{
public:
    explicit EventWait(std::chrono::milliseconds limit)
        : m_limit(limit)
    {
    }

    // Checks again on the next turn of the event loop after `signal` fires, once pending queued
    // work (layouts, the loads' own steps) has run.
    template <typename Sender, typename Signal> void watch(const Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_loop, [this] { checkSoon(); });
    }

    // Whether `done` held before the limit.
    bool until(std::function<bool()> done)
    {
        m_done = std::move(done);
        if (m_done())
            return true;
        QTimer::singleShot(m_limit, &m_loop, &QEventLoop::quit);
        m_loop.exec();
        return m_met;
    }

private:
    void checkSoon()
    {
        if (m_queued || m_met || !m_done)
            return;
        m_queued = true;
        QTimer::singleShot(0, &m_loop, [this] {
            m_queued = false;
            if (!m_met && m_done()) {
                m_met = true;
                m_loop.quit();
            }
        });
    }

    std::chrono::milliseconds m_limit;
    QEventLoop m_loop;
    std::function<bool()> m_done;
    bool m_queued = false;
    bool m_met = false;
};

} // namespace nbr
