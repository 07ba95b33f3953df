#pragma once

#include "values/MetricUnit.h"
#include "values/Series.h"

#include <QLocale>
#include <QTimeZone>

// The wording a card uses for instants, steps and series, in words a screen reader can say too.
namespace nbr::CardTexts {

// An instant as a screen reader should say it: the locale's short date and time (no finer than
// data in steps of `stepSeconds` tells it), in the zone, which it names: "3/2/26 11:45 AM UTC".
QString spokenInstant(const QDateTime &instant, const QLocale &locale = QLocale(),
    const QTimeZone &zone = QTimeZone::systemTimeZone(), int stepSeconds = 60);
// One series over the window: "p95: latest 1.15 s at …, lowest 300 ms at …, highest 1.2 s at …".
// A series without points says so.
QString seriesSummary(const Series &series, MetricUnit unit, const QLocale &locale = QLocale(),
    const QTimeZone &zone = QTimeZone::systemTimeZone(), int stepSeconds = 60);
// "5 min steps": the alignment of the data shown, so no one wonders why another tool's numbers
// differ.
QString stepCaption(int alignmentSeconds);
// What the step caption means, for its tooltip.
QString stepExplanation(int alignmentSeconds);

} // namespace nbr::CardTexts
