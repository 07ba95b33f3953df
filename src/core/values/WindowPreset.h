#pragma once

#include "values/RawValue.h"
#include "values/TimeWindow.h"

namespace nbr {

// The time ranges offered to the user, shortest first.
enum class WindowPreset { hour1, hours6, day1, days7, days30 };

template <> struct RawValues<WindowPreset> {
    static constexpr std::array<const char *, 5> texts{"hour1", "hours6", "day1", "days7", "days30"};
};

QString title(WindowPreset preset);
double seconds(WindowPreset preset);
// The window of the preset's length that ends now.
TimeWindow window(WindowPreset preset, const QDateTime &now);

inline size_t qHash(WindowPreset preset, size_t seed = 0)
{
    return qHash(rawValue(preset), seed);
}

} // namespace nbr
