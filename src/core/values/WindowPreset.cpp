#include "values/WindowPreset.h"

#include <cmath>

namespace nbr {

namespace {
struct PresetFacts {
    const char *title;
    double seconds;
};

constexpr std::array<PresetFacts, 5> presetFacts{{
    {"Last hour", 3600},
    {"Last 6 hours", 21600},
    {"Last 24 hours", 86400},
    {"Last 7 days", 604800},
    {"Last 30 days", 2592000},
}};
} // namespace

QString title(WindowPreset preset)
{
    return QString::fromLatin1(presetFacts[static_cast<std::size_t>(preset)].title);
}

double seconds(WindowPreset preset)
{
    return presetFacts[static_cast<std::size_t>(preset)].seconds;
}

TimeWindow window(WindowPreset preset, const QDateTime &now)
{
    return {now.addMSecs(-qint64(std::llround(seconds(preset) * 1000))), now};
}

} // namespace nbr
