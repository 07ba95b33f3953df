#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace nbr {

// One token refresh on its way. Every request that needs the same account's token meanwhile
// awaits it instead of starting a refresh of its own, and gets the same outcome: the token, or
// the same error. Hold it by std::shared_ptr while awaiting: a coroutine waiting on a signal of an
// object that is deleted never resumes.
class PendingRefresh : public QObject
{
    Q_OBJECT
public:
    void succeed(QString token);
    void fail(std::exception_ptr error);
    bool isSettled() const { return m_token.has_value() || m_error; }
    // The token once the refresh has ended; rethrows its failure.
    QCoro::Task<QString> outcome();

Q_SIGNALS:
    void settled();

private:
    std::optional<QString> m_token;
    std::exception_ptr m_error;
};

} // namespace nbr
