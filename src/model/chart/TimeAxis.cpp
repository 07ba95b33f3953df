#include "chart/TimeAxis.h"

#include "time/TimeTexts.h"

#include <cmath>
#include <optional>

namespace nbr::TimeAxis {

namespace {
constexpr double daySeconds = 86'400;

// A round step of the wall clock.
struct Step {
    enum class Unit { minute, day, week, month, year };
    Unit unit;
    int count;

    // About how long it lasts, to tell how many marks it gives.
    double seconds() const
    {
        switch (unit) {
        case Unit::minute:
            return 60.0 * count;
        case Unit::day:
            return daySeconds * count;
        case Unit::week:
            return 7 * daySeconds * count;
        case Unit::month:
            return 30.44 * daySeconds * count;
        case Unit::year:
            return 365.25 * daySeconds * count;
        }
        return daySeconds;
    }
};

QList<Step> stepsFor(Style style, double length)
{
    using U = Step::Unit;
    QList<Step> steps;
    switch (style) {
    case Style::timeOfDay:
    case Style::weekdayTime:
        // Each divides a day, so every day's marks start at midnight.
        for (const int minutes : {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 480, 720})
            steps.append({U::minute, minutes});
        break;
    case Style::weekdayDay:
        steps = {{U::day, 1}, {U::day, 2}, {U::day, 3}, {U::week, 1}};
        break;
    case Style::monthDay:
        steps = {{U::day, 1}, {U::day, 2}, {U::day, 3}, {U::week, 1}, {U::week, 2}, {U::month, 1}, {U::month, 2},
            {U::month, 3}, {U::month, 6}};
        break;
    case Style::monthYear:
        steps = {{U::month, 1}, {U::month, 2}, {U::month, 3}, {U::month, 6}};
        // Then 1, 2, 5, 10, 20, 50, … years, as many as the range needs.
        for (int years = 1; years > 0 && steps.constLast().seconds() < length; years *= years % 10 == 2 ? 5 : 2) {
            steps.append({U::year, years});
            if (years > 100'000'000)
                break;
        }
        break;
    }
    return steps;
}

// Every `count` minutes of the wall clock, from midnight: a day's marks never drift with a change
// of the zone's offset.
QList<QDateTime> minuteMarks(const TimeWindow &window, const QTimeZone &zone, int count)
{
    QList<QDateTime> marks;
    const QDateTime start = window.start.toTimeZone(zone);
    QDate date = start.date();
    const qint64 step = qint64(count) * 60'000;
    qint64 ofDay = (start.time().msecsSinceStartOfDay() + step - 1) / step * step;
    for (int i = 0; i < 4000; ++i, ofDay += step) {
        if (ofDay >= qint64(daySeconds) * 1000) {
            date = date.addDays(1);
            ofDay = 0;
        }
        const QDateTime at(date, QTime::fromMSecsSinceStartOfDay(int(ofDay)), zone);
        if (!at.isValid())
            continue; // in the gap of a change to summer time
        if (at > window.end)
            break;
        if (at >= window.start && (marks.isEmpty() || at > marks.constLast()))
            marks.append(at);
    }
    return marks;
}

// Midnights of whole days, weeks (from the locale's first day), months or years.
QList<QDateTime> dateMarks(const TimeWindow &window, const QTimeZone &zone, Step step, Qt::DayOfWeek firstDay)
{
    using U = Step::Unit;
    QDate date = window.start.toTimeZone(zone).date();
    if (step.unit == U::month)
        date = QDate(date.year(), date.month(), 1);
    else if (step.unit == U::year)
        date = QDate(date.year(), 1, 1);
    const auto advance = [&step](QDate d, int times) {
        switch (step.unit) {
        case U::minute:
        case U::day:
            return d.addDays(qint64(times));
        case U::week:
            return d.addDays(7 * qint64(times));
        case U::month:
            return d.addMonths(times);
        case U::year:
            return d.addYears(times);
        }
        return d;
    };
    // The first round date at or after the start: a midnight, then the week's first day.
    if (date.startOfDay(zone) < window.start)
        date = step.unit == U::month || step.unit == U::year ? advance(date, 1) : date.addDays(1);
    if (step.unit == U::week) {
        while (date.dayOfWeek() != firstDay)
            date = date.addDays(1);
    }
    // Then the first whose place in the count of steps is round (every other day from an even
    // day, every third month from January, …), so marks stay put as the window slides.
    const auto aligned = [&step, firstDay](const QDate &d) {
        switch (step.unit) {
        case U::minute:
        case U::day:
            return d.toJulianDay() % step.count == 0;
        case U::week:
            return (d.toJulianDay() - firstDay) / 7 % step.count == 0;
        case U::month:
            return (qint64(d.year()) * 12 + d.month() - 1) % step.count == 0;
        case U::year:
            return d.year() % step.count == 0;
        }
        return true;
    };
    for (int i = 0; i < step.count && date.isValid() && !aligned(date); ++i)
        date = advance(date, 1);
    QList<QDateTime> marks;
    for (int i = 0; i < 4000 && date.isValid(); ++i, date = advance(date, step.count)) {
        const QDateTime at = date.startOfDay(zone);
        if (at > window.end)
            break;
        if (at >= window.start && (marks.isEmpty() || at > marks.constLast()))
            marks.append(at);
    }
    return marks;
}

QList<QDateTime> marksFor(const TimeWindow &window, const QTimeZone &zone, Step step, Qt::DayOfWeek firstDay)
{
    return step.unit == Step::Unit::minute ? minuteMarks(window, zone, step.count)
                                           : dateMarks(window, zone, step, firstDay);
}

int shownCount(const QList<Label> &labels)
{
    return int(std::count_if(labels.cbegin(), labels.cend(), [](const Label &label) { return label.shown; }));
}

// Whether the shown labels keep `gap` apart.
bool apart(const QList<Label> &labels)
{
    std::optional<double> previousRight;
    for (const auto &label : labels) {
        if (!label.shown)
            continue;
        if (previousRight && label.x - label.width / 2 < *previousRight + gap)
            return false;
        previousRight = label.x + label.width / 2;
    }
    return true;
}

// Keeps every k-th shown label, with the least k that holds them apart: fewer labels, still
// evenly spaced.
void thinOut(QList<Label> &labels)
{
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (labels[i].shown)
            shown.append(i);
    }
    for (qsizetype every = 1; every <= shown.size(); ++every) {
        QList<Label> kept = labels;
        for (qsizetype k = 0; k < shown.size(); ++k)
            kept[shown[k]].shown = k % every == 0;
        if (apart(kept)) {
            labels = std::move(kept);
            return;
        }
    }
}
} // namespace

Style style(const TimeWindow &window, const QTimeZone &zone)
{
    const double length = window.duration();
    if (!(length > daySeconds))
        return Style::timeOfDay;
    if (length <= 2 * daySeconds)
        return Style::weekdayTime;
    if (length > 366 * daySeconds)
        return Style::monthYear;
    const QDate start = window.start.toTimeZone(zone).date();
    const QDate end = window.end.toTimeZone(zone).date();
    const bool oneMonth = start.year() == end.year() && start.month() == end.month();
    return length <= 14 * daySeconds && oneMonth ? Style::weekdayDay : Style::monthDay;
}

QString format(Style style, const QLocale &locale)
{
    switch (style) {
    case Style::timeOfDay:
        return TimeTexts::timeOfDayFormat(locale);
    case Style::weekdayTime:
        return QStringLiteral("ddd ") + TimeTexts::timeOfDayFormat(locale);
    case Style::weekdayDay:
        return TimeTexts::weekdayDayFormat(locale);
    case Style::monthDay:
        return TimeTexts::monthDayFormat(locale);
    case Style::monthYear:
        return TimeTexts::monthYearFormat(locale);
    }
    return TimeTexts::timeOfDayFormat(locale);
}

QList<Label> labels(const ChartGeometry &geometry, const QLocale &locale, const QTimeZone &zone,
    const std::function<double(const QString &)> &measure, double left, double right, int wanted)
{
    const TimeWindow &window = geometry.window();
    const double length = window.duration();
    if (!(length > 0) || geometry.isEmpty())
        return {};
    const Style chosen = style(window, zone);
    const QString pattern = format(chosen, locale);
    const auto place = [&](const QList<QDateTime> &marks) {
        QList<Label> placed;
        placed.reserve(marks.size());
        for (const auto &mark : marks) {
            Label label{mark, locale.toString(mark.toTimeZone(zone), pattern)};
            label.width = measure(label.text);
            label.x = geometry.xOf(mark);
            label.shown = label.x - label.width / 2 >= left && label.x + label.width / 2 <= right;
            placed.append(label);
        }
        return placed;
    };

    // The step whose labels all fit and come closest to the count wanted (the finer one on a tie,
    // so the more labels); where none gives two, the one that keeps the most once labels that
    // would touch are left out.
    std::optional<QList<Label>> best;
    int bestMiss = 0;
    std::optional<QList<Label>> thinnedBest;
    int thinnedCount = 0;
    for (const auto &step : stepsFor(chosen, length)) {
        // Far more marks than wanted are never the answer, and costly to place.
        if (length / step.seconds() > 3.0 * wanted + 2)
            continue;
        QList<Label> placed = place(marksFor(window, zone, step, locale.firstDayOfWeek()));
        const int count = shownCount(placed);
        if (count >= 2 && apart(placed)) {
            const int miss = std::abs(count - wanted);
            if (!best || miss < bestMiss) {
                best = placed;
                bestMiss = miss;
            }
        }
        thinOut(placed);
        if (!thinnedBest || shownCount(placed) > thinnedCount) {
            thinnedCount = shownCount(placed);
            thinnedBest = std::move(placed);
        }
    }
    if (best)
        return *best;
    return thinnedBest.value_or(QList<Label>{});
}

} // namespace nbr::TimeAxis
