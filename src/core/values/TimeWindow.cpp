#include "values/TimeWindow.h"

#include "values/Json.h"

#include <array>
#include <cmath>

namespace nbr {

double TimeWindow::duration() const
{
    return double(end.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()) / 1000.0;
}

int TimeWindow::alignmentSeconds() const
{
    const double d = duration();
    if (!std::isfinite(d) || d <= 0)
        return 60;
    constexpr double tenYears = 315'360'000;
    const double minutesPerStep = std::ceil(std::min(d, tenYears) / 120.0 / 60.0);
    const int n = std::max(1, int(minutesPerStep));
    constexpr std::array<int, 12> steps{1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};
    for (int step : steps) {
        if (step >= n)
            return step * 60;
    }
    return 1440 * 60;
}

QJsonObject TimeWindow::toJson() const
{
    return {{QStringLiteral("start"), Json::instantValue(start)}, {QStringLiteral("end"), Json::instantValue(end)}};
}

TimeWindow TimeWindow::fromJson(const QJsonValue &json)
{
    const auto object = Json::object(json, u"TimeWindow");
    return {Json::requiredInstant(object, u"start"), Json::requiredInstant(object, u"end")};
}

} // namespace nbr
