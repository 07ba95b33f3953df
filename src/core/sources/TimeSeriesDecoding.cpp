#include "sources/TimeSeriesDecoding.h"

#include "net/Rfc3339.h"
#include "values/Instant.h"
#include "values/TextOrder.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace nbr::TimeSeriesDecoding {

namespace {

const QString timeSeriesKey = QStringLiteral("timeSeries");
const QString pointsKey = QStringLiteral("points");
const QString intervalKey = QStringLiteral("interval");
const QString endTimeKey = QStringLiteral("endTime");
const QString valueKey = QStringLiteral("value");

// Google's data sits a few minutes behind; zero points there would claim silence that is not known yet.
constexpr double zeroMarginSeconds = 180;

std::optional<DataPoint> readPoint(const QJsonValue &pointValue, double scale)
{
    const auto point = pointValue.toObject();
    const auto endTime = point.value(intervalKey).toObject().value(endTimeKey);
    if (!endTime.isString())
        return std::nullopt;
    const auto date = Rfc3339::parse(endTime.toString());
    if (!date)
        return std::nullopt;
    const auto value = point.value(valueKey);
    if (!value.isObject())
        return std::nullopt;
    const auto number = numericValue(value.toObject());
    if (!number)
        return std::nullopt;
    return DataPoint{*date, *number * scale};
}

void sortByDate(QList<DataPoint> &points)
{
    std::stable_sort(
        points.begin(), points.end(), [](const DataPoint &a, const DataPoint &b) { return a.date < b.date; });
}

// A decimal number and nothing else: an optional sign, digits with an optional fraction, an
// optional exponent. Words such as "nan" or "inf", hexadecimal and surrounding blanks are not
// numbers here.
std::optional<double> parseDecimal(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("\\A[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\z"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Out of range ("1e999") reads as infinite, as a decimal reader rounds it.
    if (!ok && !std::isinf(number))
        return std::nullopt;
    return number;
}

// A 64-bit integer as Google writes it: text, or a plain number. A value outside the signed 64-bit
// range is no such integer, whatever a decimal reader would round it to ("1e400" is not infinity).
std::optional<double> int64Number(const QJsonValue &value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value.isString()) {
        const QString text = value.toString();
        // Plain integers are checked on their digits: 2^63 - 1 and 2^63 are one double apart.
        static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
        if (integer.match(text).hasMatch()) {
            bool ok = false;
            const qlonglong whole = text.toLongLong(&ok);
            return ok ? std::optional(double(whole)) : std::nullopt;
        }
        const auto number = parseDecimal(text);
        if (!number || (!(std::fabs(*number) < limit) && *number != -limit))
            return std::nullopt;
        return number;
    }
    const double number = value.toDouble();
    if (!(std::fabs(number) < limit) && number != -limit)
        return std::nullopt;
    return number;
}

} // namespace

QList<Series> parse(const QList<QJsonObject> &pages, const QString &name, const MetricQuery &query)
{
    QList<Series> result;
    for (const auto &page : pages) {
        const auto list = page.value(timeSeriesKey).toArray(); // another type reads as empty
        for (const auto &entry : list) {
            const auto timeSeries = entry.toObject();
            Series series{name, {}};
            if (query.groupBy) {
                if (auto label = labelValue(*query.groupBy, timeSeries))
                    series.name = *label;
            }
            series.points = points(timeSeries, query.scale);
            result.append(std::move(series));
        }
    }
    if (query.groupBy)
        TextOrder::sortStably(result, [](const Series &series) { return series.name; });
    return result;
}

QList<DataPoint> points(const QJsonObject &timeSeries, double scale)
{
    const auto list = timeSeries.value(pointsKey).toArray();
    QList<DataPoint> result;
    result.reserve(list.size());
    for (const auto &pointValue : list) {
        if (auto point = readPoint(pointValue, scale))
            result.append(*point);
    }
    sortByDate(result);
    return result;
}

std::optional<QString> labelValue(QStringView path, const QJsonObject &timeSeries)
{
    const auto pieces = path.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    const auto section = timeSeries.value(pieces[0]);
    if (!section.isObject())
        return std::nullopt;
    const auto labels = section.toObject().value(QStringLiteral("labels"));
    if (!labels.isObject())
        return std::nullopt;
    const auto value = labels.toObject().value(pieces[2]);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> numericValue(const QJsonObject &value)
{
    const auto doubleValue = value.value(QStringLiteral("doubleValue"));
    if (doubleValue.isDouble())
        return doubleValue.toDouble();
    // Google writes 64-bit integers as text so that JSON readers keep every digit.
    const auto int64Value = value.value(QStringLiteral("int64Value"));
    if (int64Value.isString() || int64Value.isDouble())
        return int64Number(int64Value);
    const auto boolValue = value.value(QStringLiteral("boolValue"));
    if (boolValue.isBool())
        return boolValue.toBool() ? 1.0 : 0.0;
    const auto distribution = value.value(QStringLiteral("distributionValue"));
    if (distribution.isObject()) {
        const auto object = distribution.toObject();
        const auto countValue = object.value(QStringLiteral("count"));
        std::optional<double> count;
        if (countValue.isString())
            count = parseDecimal(countValue.toString());
        if (!count && countValue.isDouble())
            count = countValue.toDouble();
        const auto mean = object.value(QStringLiteral("mean"));
        if (count && *count > 0 && mean.isDouble())
            return mean.toDouble();
        // Google leaves zero-valued members out of its JSON: a counted distribution without a
        // mean is one whose mean is 0, not one without a value.
        if (count && *count > 0 && mean.isUndefined())
            return 0.0;
    }
    return std::nullopt;
}

Series zeros(const QString &name, const TimeWindow &window, const QDateTime &now)
{
    const double step = window.alignmentSeconds();
    const double cutOff = Instant::toUnixSeconds(std::min(now, window.end)) - zeroMarginSeconds;
    const double first = std::ceil(Instant::toUnixSeconds(window.start) / step) * step;
    Series series{name, {}};
    for (double t = first; t <= cutOff; t = first + double(series.points.size()) * step)
        series.points.append(DataPoint{Instant::fromUnixSeconds(t), 0});
    return series;
}

Series fillingGaps(const Series &series, const Series &zeros, double step)
{
    Series filled = series;
    const double halfStepMSecs = step * 500;
    // Both lists are in date order, so one forward walk finds each zero's nearest real points.
    const auto &own = series.points;
    qsizetype next = 0; // first own point at or after the zero instant
    for (const auto &zero : zeros.points) {
        const qint64 at = zero.date.toMSecsSinceEpoch();
        while (next < own.size() && own[next].date.toMSecsSinceEpoch() < at)
            ++next;
        const bool coveredAfter = next < own.size() && double(own[next].date.toMSecsSinceEpoch() - at) < halfStepMSecs;
        const bool coveredBefore = next > 0 && double(at - own[next - 1].date.toMSecsSinceEpoch()) < halfStepMSecs;
        if (!coveredAfter && !coveredBefore)
            filled.points.append(zero);
    }
    sortByDate(filled.points);
    return filled;
}

} // namespace nbr::TimeSeriesDecoding
