#pragma once

#include "values/RawValue.h"

#include <QLocale>
#include <QTimeZone>

class QSettings;

namespace nbr {

// The zone every time on screen is written in: the computer's own, or UTC (what the exports and
// Google's console speak).
enum class ZoneChoice { local, utc };

template <> struct RawValues<ZoneChoice> {
    static constexpr std::array<const char *, 2> texts{"local", "utc"};
};

// How times are written: the locale's words and 12- or 24-hour clock, in the chosen zone.
struct TimeDisplay {
    QLocale locale;
    ZoneChoice zoneChoice = ZoneChoice::local;

    QTimeZone zone() const;

    // The choice kept in the settings under "timeZone"; local when none (or an unknown one) is.
    static TimeDisplay fromSettings(const QSettings &settings, QLocale locale = QLocale());
    static void save(QSettings &settings, ZoneChoice choice);
};

} // namespace nbr
