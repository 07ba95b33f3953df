#pragma once

#include <QDateTime>
#include <QDeadlineTimer>

#include <chrono>
#include <optional>

class QNetworkReply;

namespace nbr {

// Whether a read that Google answered "not now" (429, 5xx) or that lost its connection is sent
// again, and how long may pass. The window sends every read once: its user sees the error and the
// next slide asks again. A report that nobody watches tries again, as Google asks, within its own
// time budget.
struct RetryPolicy {
    // Further tries after the first; 0 sends each read once.
    int retries = 0;
    // The longest wait before one retry: a Retry-After beyond it is not waited for.
    std::chrono::milliseconds longestWait{60'000};
    // Nothing is sent, waited for or read past this instant: a request's own deadline is cut short
    // to it, and a wait that would end after it is not begun.
    QDeadlineTimer ends{QDeadlineTimer::Forever};

    // The wait before retry `retry` (1 for the first) when Google names none: 1 s, 2 s, 4 s, …
    std::chrono::milliseconds backoff(int retry) const;
    // How long a wait may start now without passing `ends`.
    std::chrono::milliseconds remaining() const;

    // Retry-After of an answer, in seconds: delta-seconds or an HTTP date (measured from `now`).
    // Nothing when absent or unreadable.
    static std::optional<std::chrono::seconds> retryAfter(const QByteArray &value, const QDateTime &now);
};

} // namespace nbr
