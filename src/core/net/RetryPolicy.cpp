#include "net/RetryPolicy.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace nbr {

std::chrono::milliseconds RetryPolicy::backoff(int retry) const
{
    const auto wait = std::chrono::milliseconds(1000LL << std::clamp(retry - 1, 0, 16));
    return std::min(wait, longestWait);
}

std::chrono::milliseconds RetryPolicy::remaining() const
{
    if (ends.isForever())
        return std::chrono::milliseconds::max();
    return std::chrono::milliseconds(std::max<qint64>(0, ends.remainingTime()));
}

std::optional<std::chrono::seconds> RetryPolicy::retryAfter(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const qlonglong seconds = text.toLongLong(&number);
    if (number)
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT" (the English names, whatever the locale).
    const QDateTime at
        = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid())
        return std::nullopt;
    QDateTime utc = at;
    utc.setTimeZone(QTimeZone::utc());
    return std::chrono::seconds(std::max<qint64>(0, now.secsTo(utc)));
}

} // namespace nbr
