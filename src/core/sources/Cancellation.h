#pragma once

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace nbr {

namespace detail {
class CancellationState : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;
Q_SIGNALS:
    void cancelRequested();
};
} // namespace detail

// A handle through which the starter of an asynchronous call tells it to stop. Copies share one
// state; a default-constructed token is never cancelled. Tokens live on the thread that made them.
//
// A cancelled call ends early by throwing CancelledError: it aborts what it waits for (a network
// request, a timer) and never returns a result, so a superseded load cannot be shown as current.
class CancelToken
{
public:
    CancelToken() = default;
    static CancelToken make();

    void cancel() const;
    bool isCancelled() const { return m_state && m_state->cancelled; }
    // Throws CancelledError when cancelled.
    void throwIfCancelled() const;
    // Runs `reaction` in `context`'s thread when cancel() is called, while `context` lives.
    // Nothing happens for the never-cancelled token.
    template <typename Functor> QMetaObject::Connection onCancel(const QObject *context, Functor reaction) const
    {
        if (!m_state)
            return {};
        return QObject::connect(
            m_state.get(), &detail::CancellationState::cancelRequested, context, std::move(reaction));
    }

private:
    friend QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, CancelToken cancel);

    std::shared_ptr<detail::CancellationState> m_state;
};

// Suspends the calling coroutine for the duration; throws CancelledError as soon as the token is
// cancelled (or at once when it already is).
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, CancelToken cancel);

} // namespace nbr
