#include "sources/Cancellation.h"

#include "values/Error.h"

#include <QCoroSignal>
#include <QCoroTimer>

namespace nbr {

CancelToken CancelToken::make()
{
    CancelToken token;
    token.m_state = std::make_shared<detail::CancellationState>();
    return token;
}

void CancelToken::cancel() const
{
    if (!m_state || m_state->cancelled)
        return;
    m_state->cancelled = true;
    Q_EMIT m_state->cancelRequested();
}

void CancelToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancelledError();
}

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, CancelToken cancel)
{
    cancel.throwIfCancelled();
    if (!cancel.m_state) {
        co_await QCoro::sleepFor(duration);
        co_return;
    }
    // Waits for the cancel signal with the duration as time-out: a time-out is the normal end.
    co_await qCoro(cancel.m_state.get(), &detail::CancellationState::cancelRequested, duration);
    cancel.throwIfCancelled();
}

} // namespace nbr
