#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace nbr::Rfc3339 {

// Strict internet date-time: "2024-05-01T12:00:00Z", "2024-05-01T12:00:00.123456+02:00".
// A zone designator is required; fractions beyond milliseconds are truncated.
std::optional<QDateTime> parse(QStringView text);

// UTC to the whole second with "Z": "2024-05-01T12:00:00Z" (fractions dropped).
QString formatSeconds(const QDateTime &instant);

} // namespace nbr::Rfc3339
