#include "chart/ChartMath.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <cmath>
#include <limits>

namespace nbr::ChartMath {

double yMax(const QList<Series> &series)
{
    double top = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (const auto &one : series) {
        for (const auto &point : one.points) {
            if (std::isfinite(point.value)) {
                top = any ? std::max(top, point.value) : point.value;
                any = true;
            }
        }
    }
    if (!any)
        top = 1;
    top *= 1.08;
    if (!(top > 0))
        top = 1;
    return std::min(top, 1e300);
}

ValueExtremes extremes(const QList<Series> &series)
{
    ValueExtremes found;
    for (const auto &one : series) {
        for (const auto &point : one.points) {
            const double v = point.value;
            if (!std::isfinite(v))
                continue;
            if (!found.highest || v > *found.highest)
                found.highest = v;
            if (v > 0 && (!found.smallestPositive || v < *found.smallestPositive))
                found.smallestPositive = v;
            if (v < 0 && (!found.lowest || v < *found.lowest))
                found.lowest = v;
        }
    }
    return found;
}

bool showsDays(const TimeWindow &window)
{
    return window.duration() > 172800;
}

QString xFormat(const TimeWindow &window, const QLocale &locale)
{
    if (showsDays(window))
        return QStringLiteral("ddd d");
    // The locale's short time without seconds keeps its 12- or 24-hour clock and AM/PM marker.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    return format;
}

namespace {
// Of the candidate steps (in order), the first whose number of whole intervals in `span` comes
// closest to `count`.
template <typename Step, typename Candidates> Step closestStep(const Candidates &candidates, double span, int count)
{
    Step best = *std::begin(candidates);
    long double bestMiss = std::numeric_limits<long double>::infinity();
    for (Step candidate : candidates) {
        const long double miss = std::fabs(std::floor(span / static_cast<long double>(candidate)) - count);
        if (miss < bestMiss) {
            bestMiss = miss;
            best = candidate;
        }
    }
    return best;
}
} // namespace

namespace {
// The marks 0, step, 2 step, … up to the top, at most a dozen; steps finer than a double resolves
// collapse into one mark.
QList<double> marksAt(long double step, double top)
{
    QList<double> marks;
    constexpr int maxMarks = 12;
    for (int i = 0; i < maxMarks && static_cast<long double>(i) * step <= top * (1 + 1e-9L); ++i) {
        const auto mark = static_cast<double>(static_cast<long double>(i) * step);
        if (std::isfinite(mark) && (marks.isEmpty() || mark > marks.constLast()))
            marks.append(mark);
    }
    return marks;
}

// Round steps (1, 2, 2.5 and 5 times a power of ten) from the one closest to `count` intervals
// upwards. Worked out in long double: for a subnormal top, top / count and its power of ten
// underflow a double to 0, and a zero step never reaches the top.
QList<long double> stepsFrom(double top, int count)
{
    const long double wish = static_cast<long double>(top) / count;
    const long double exponent = std::floor(std::log10(wish));
    const long double magnitude = std::pow(10.0L, exponent);
    if (!(magnitude > 0) || !std::isfinite(magnitude))
        return {};
    const std::array<long double, 6> near{
        0.5L * magnitude, magnitude, 2 * magnitude, 2.5L * magnitude, 5 * magnitude, 10 * magnitude};
    const long double preferred = closestStep<long double>(near, top, count);
    QList<long double> steps;
    // Each power of ten computed afresh, so whole steps stay exactly whole.
    for (long double k = exponent - 1; steps.size() < 24 && k <= exponent + 6; ++k) {
        const long double power = std::pow(10.0L, k);
        for (const long double factor : {1.0L, 2.0L, 2.5L, 5.0L}) {
            const long double step = factor * power;
            // Compared with a tolerance: the products above are not exact in binary.
            if (step >= preferred * (1 - 1e-9L))
                steps.append(step);
        }
    }
    return steps;
}
} // namespace

QList<double> valueMarks(double top, int count, bool whole)
{
    if (!(top > 0) || !std::isfinite(top) || count < 1)
        return {};
    for (const long double step : stepsFrom(top, count)) {
        if (whole && (step < 1 || step != std::floor(step)))
            continue;
        const QList<double> marks = marksAt(step, top);
        return marks.size() < 2 ? QList<double>{0, top} : marks;
    }
    return {0, top};
}

namespace {
// "5.0" and "5", "1.50 s" and "1.5 s" read as the same number.
QString withoutTrailingZeros(QString text)
{
    static const QRegularExpression zeros(QStringLiteral("(\\.\\d*?)0+(?!\\d)"));
    static const QRegularExpression bareDot(QStringLiteral("\\.(?!\\d)"));
    return text.replace(zeros, QStringLiteral("\\1")).replace(bareDot, QString());
}

// Whether a value a hair from a mark reads like the mark. A change of scale ("1000 ms" beside
// "1.00 s", "999" beside "1.0k") is the unit's own step, not a rounding edge.
bool sameReading(const QString &nudged, const QString &mark)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9.]+"));
    const auto suffix = [](QString text) { return text.remove(number); };
    if (suffix(nudged) != suffix(mark))
        return true;
    return withoutTrailingZeros(nudged) == withoutTrailingZeros(mark);
}
} // namespace

QList<double> labelledValueMarks(double top, const std::function<QString(double)> &label, bool whole, int count)
{
    if (!(top > 0) || !std::isfinite(top) || count < 1)
        return {};
    for (const long double step : stepsFrom(top, count)) {
        // Whole quantities (instances, connections) get whole steps.
        if (whole && (step < 1 || step != std::floor(step)))
            continue;
        const auto marks = marksAt(step, top);
        if (marks.size() < 2)
            break;
        // A coarser step where the unit's text cannot tell two marks apart, or where a mark sits on
        // a rounding edge of its text (0.025 printed "0.03" next to 0.05 reads as uneven spacing):
        // each text must stand for its mark and for values a hair either side of it.
        QSet<QString> texts;
        bool steady = true;
        for (const double mark : marks) {
            const QString text = label(mark);
            texts.insert(text);
            steady
                = steady && sameReading(label(mark * (1 - 1e-6)), text) && sameReading(label(mark * (1 + 1e-6)), text);
        }
        if (steady && texts.size() == marks.size())
            return marks;
    }
    return {0, top};
}

namespace {
constexpr std::array<qint64, 15> timeSteps{
    60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800, 1209600};
}

QList<QDateTime> timeMarks(const TimeWindow &window, const QTimeZone &zone, int count)
{
    const double length = window.duration();
    if (!(length > 0) || count < 1)
        return {};
    return timeMarksEvery(window, zone, closestStep<qint64>(timeSteps, length, count));
}

QList<QDateTime> timeMarksEvery(const TimeWindow &window, const QTimeZone &zone, qint64 step)
{
    QList<QDateTime> marks;
    if (!(window.duration() > 0) || step < 1)
        return marks;
    // Round to the step in local time, so that marks fall on local midnights and hours.
    const QDateTime localStart = window.start.toTimeZone(zone);
    const qint64 offset = localStart.offsetFromUtc();
    qint64 first = (window.start.toSecsSinceEpoch() + offset + step - 1) / step * step - offset;
    for (qint64 t = first; t <= window.end.toSecsSinceEpoch(); t += step)
        marks.append(QDateTime::fromSecsSinceEpoch(t, Qt::UTC));
    return marks;
}

QList<QPointF> reduceToColumns(const QList<QPointF> &points, double originX)
{
    QList<QPointF> kept;
    qsizetype i = 0;
    const qsizetype n = points.size();
    while (i < n) {
        const double column = std::floor(points[i].x() - originX);
        qsizetype first = i, low = i, high = i, last = i;
        for (++i; i < n && std::floor(points[i].x() - originX) == column; ++i) {
            last = i;
            // Screen y grows downwards, but only the extremes matter here, not which is which.
            if (points[i].y() < points[low].y())
                low = i;
            if (points[i].y() > points[high].y())
                high = i;
        }
        std::array<qsizetype, 4> chosen{first, std::min(low, high), std::max(low, high), last};
        qsizetype previous = -1;
        for (const qsizetype index : chosen) {
            if (index != previous)
                kept.append(points[index]);
            previous = index;
        }
    }
    return kept;
}

QList<std::pair<QPointF, QPointF>> monotoneControls(const QList<QPointF> &p)
{
    QList<std::pair<QPointF, QPointF>> controls;
    const auto n = p.size();
    if (n < 2)
        return controls;
    QList<double> slope(n - 1), tangent(n);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = p[i + 1].x() - p[i].x();
        slope[i] = dx != 0 ? (p[i + 1].y() - p[i].y()) / dx : 0;
    }
    tangent[0] = slope[0];
    tangent[n - 1] = slope[n - 2];
    for (qsizetype i = 1; i + 1 < n; ++i)
        tangent[i] = slope[i - 1] * slope[i] <= 0 ? 0 : (slope[i - 1] + slope[i]) / 2;
    // Limit the tangents so that no segment overshoots its end points.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (slope[i] == 0) {
            tangent[i] = tangent[i + 1] = 0;
            continue;
        }
        const double a = tangent[i] / slope[i];
        const double b = tangent[i + 1] / slope[i];
        const double h = a * a + b * b;
        if (h > 9) {
            const double t = 3 / std::sqrt(h);
            tangent[i] = t * a * slope[i];
            tangent[i + 1] = t * b * slope[i];
        }
    }
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = (p[i + 1].x() - p[i].x()) / 3;
        controls.append({QPointF(p[i].x() + dx, p[i].y() + tangent[i] * dx),
            QPointF(p[i + 1].x() - dx, p[i + 1].y() - tangent[i + 1] * dx)});
    }
    return controls;
}

QString stepText(int seconds)
{
    if (seconds % 86'400 == 0)
        return QString::number(seconds / 86'400)
            + (seconds == 86'400 ? QStringLiteral(" day") : QStringLiteral(" days"));
    if (seconds % 3600 == 0)
        return QString::number(seconds / 3600) + QStringLiteral(" h");
    if (seconds % 60 == 0)
        return QString::number(seconds / 60) + QStringLiteral(" min");
    return QString::number(seconds) + QStringLiteral(" s");
}

} // namespace nbr::ChartMath
