#pragma once

#include "models/MetricUnit.h"
#include "models/Series.h"

#include <QLocale>

#include <functional>

class QAccessibleEvent;
#include <QString>

namespace nbr::Accessibility {

// Gives the custom-drawn widgets their roles for assistive technologies: a card is a group named
// by its title and described by its summary, a chart is a chart whose value is the hover
// read-out, a spinner is an animation. Safe to call any number of times; the main window calls it.
void install();

// Sends an event to assistive technologies (when one is listening) and to the observer, if set:
// tests watch what the app announces even where no accessibility bridge runs.
void announce(QAccessibleEvent *event);
void setObserver(std::function<void(QAccessibleEvent *)> observer);

// An instant as a screen reader should say it: the locale's short date and time, local time.
QString spokenInstant(const QDateTime &instant, const QLocale &locale = QLocale());
// One series over the window: "p95: latest 1.15 s at …, lowest 300 ms at …, highest 1.20 s at …".
// A series without points says so.
QString seriesSummary(const Series &series, MetricUnit unit, const QLocale &locale = QLocale());

} // namespace nbr::Accessibility
