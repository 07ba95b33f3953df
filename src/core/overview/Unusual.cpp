#include "overview/Unusual.h"

#include <cmath>

namespace nbr::Unusual {

namespace {
// Score bands: every alert above every flagged change, every flagged change above the rest.
constexpr double alertBand = 2e9;
constexpr double flaggedBand = 1e9;
// A rise from nothing is as large as a change gets.
constexpr double largestChange = 1e8;

double sizeOf(std::optional<double> change)
{
    return change ? std::min(std::abs(*change), largestChange) : largestChange;
}
} // namespace

std::optional<double> changePercent(std::optional<double> now, std::optional<double> dayBefore)
{
    if (!now || !dayBefore || !std::isfinite(*now) || !std::isfinite(*dayBefore) || *dayBefore == 0)
        return std::nullopt;
    return (*now - *dayBefore) / std::abs(*dayBefore) * 100;
}

double floor(MetricUnit unit)
{
    switch (unit) {
    case MetricUnit::count:
        return 1;
    case MetricUnit::perSecond:
        return 0.1;
    case MetricUnit::percent:
        return 5; // percentage points
    case MetricUnit::milliseconds:
        return 50;
    case MetricUnit::seconds:
        return 1;
    case MetricUnit::bytes:
        return 10e6;
    case MetricUnit::bytesPerSecond:
        return 10e3;
    }
    return 0;
}

Verdict judge(
    std::optional<double> now, std::optional<double> dayBefore, MetricUnit unit, bool alert, double thresholdPercent)
{
    const bool comparable = now && dayBefore && std::isfinite(*now) && std::isfinite(*dayBefore);
    const auto change = changePercent(now, dayBefore);
    if (alert)
        return {Reason::alert, alertBand + (comparable ? sizeOf(change) : 0)};
    if (!comparable)
        return {};
    const double difference = *now - *dayBefore;
    const bool large = std::abs(difference) >= floor(unit);
    // From nothing to something beyond the floor is a rise of any percentage.
    const bool beyond = change ? std::abs(*change) > thresholdPercent : difference != 0;
    if (!large || !beyond)
        return {Reason::none, change ? std::min(std::abs(*change), largestChange) : 0};
    return {difference > 0 ? Reason::rise : Reason::fall, flaggedBand + sizeOf(change)};
}

Verdict worse(const Verdict &a, const Verdict &b)
{
    return b.score > a.score ? b : a;
}

QString statusText(Reason reason)
{
    switch (reason) {
    case Reason::none:
        return {};
    case Reason::rise:
        return QStringLiteral("Unusual rise");
    case Reason::fall:
        return QStringLiteral("Unusual fall");
    case Reason::alert:
        return QStringLiteral("Alert open");
    }
    return {};
}

QString explanation(double thresholdPercent)
{
    const auto least = [](MetricUnit unit) { return format(unit, floor(unit)); };
    return QStringLiteral("Unusual: the resource has an open alert, or a number now differs from the same time "
                          "the day before by more than %1 % up or down, and by at least %2 for rates, %3 "
                          "percentage points, %4 for counts, %5 for latencies or %6 for sizes, so that "
                          "0.01/s → 0.03/s is not flagged. A number without a value now or the day before is "
                          "not compared.")
        .arg(QString::number(thresholdPercent), least(MetricUnit::perSecond),
            QString::number(floor(MetricUnit::percent)), least(MetricUnit::count), least(MetricUnit::milliseconds),
            least(MetricUnit::bytes));
}

} // namespace nbr::Unusual
