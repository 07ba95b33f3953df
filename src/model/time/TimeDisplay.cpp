#include "time/TimeDisplay.h"

#include <QSettings>

namespace nbr {

namespace {
const QString zoneKey = QStringLiteral("timeZone");
}

QTimeZone TimeDisplay::zone() const
{
    return zoneChoice == ZoneChoice::utc ? QTimeZone::utc() : QTimeZone::systemTimeZone();
}

TimeDisplay TimeDisplay::fromSettings(const QSettings &settings, QLocale locale)
{
    TimeDisplay display{std::move(locale)};
    if (const auto choice = fromRawValue<ZoneChoice>(settings.value(zoneKey).toString()))
        display.zoneChoice = *choice;
    return display;
}

void TimeDisplay::save(QSettings &settings, ZoneChoice choice)
{
    settings.setValue(zoneKey, rawValue(choice));
}

} // namespace nbr
