#include "auth/PendingRefresh.h"

#include <QCoroSignal>

namespace nbr {

void PendingRefresh::succeed(QString token)
{
    m_token = std::move(token);
    Q_EMIT settled();
}

void PendingRefresh::fail(std::exception_ptr error)
{
    m_error = std::move(error);
    Q_EMIT settled();
}

QCoro::Task<QString> PendingRefresh::outcome()
{
    if (!isSettled())
        co_await qCoro(this, &PendingRefresh::settled);
    if (m_error)
        std::rethrow_exception(m_error);
    // A copy: QCoro's task moves from whatever co_return names, and every waiter needs the token.
    QString token = *m_token;
    co_return token;
}

} // namespace nbr
