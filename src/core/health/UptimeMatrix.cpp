#include "health/UptimeMatrix.h"

#include "sources/TimeSeriesDecoding.h"
#include "values/TextOrder.h"

#include <QJsonArray>
#include <QSet>

namespace nbr {

namespace {

// A fraction this close to 0 or 1 is that value: Google's averages are not exact.
constexpr double fractionTolerance = 1e-9;

const QString checkIDPath = QStringLiteral("metric.labels.check_id");
const QString locationPath = QStringLiteral("metric.labels.checker_location");

struct Keyed {
    QString checkID;
    QString location;
    QList<DataPoint> points;
};

// Each labelled series' points, through the same point rules as every chart.
QList<Keyed> labelledSeries(const QList<QJsonObject> &pages)
{
    QList<Keyed> result;
    for (const auto &page : pages) {
        for (const auto &entry : page.value(QStringLiteral("timeSeries")).toArray()) {
            const auto timeSeries = entry.toObject();
            const auto checkID = TimeSeriesDecoding::labelValue(checkIDPath, timeSeries);
            const auto location = TimeSeriesDecoding::labelValue(locationPath, timeSeries);
            if (!checkID || !location || checkID->isEmpty() || location->isEmpty())
                continue;
            const QJsonObject single{{QStringLiteral("timeSeries"), QJsonArray{timeSeries}}};
            const auto series = TimeSeriesDecoding::parse({single}, QString(), MetricQuery{});
            result.append({*checkID, *location, series.value(0).points});
        }
    }
    return result;
}

// Points of series that share a key (split across pages) are taken together.
QHash<QString, QHash<QString, QList<DataPoint>>> byKey(const QList<Keyed> &series)
{
    QHash<QString, QHash<QString, QList<DataPoint>>> merged;
    for (const auto &one : series)
        merged[one.checkID][one.location] += one.points;
    for (auto &locations : merged) {
        for (auto &points : locations)
            std::stable_sort(
                points.begin(), points.end(), [](const auto &a, const auto &b) { return a.date < b.date; });
    }
    return merged;
}

double mean(const QList<DataPoint> &points)
{
    double sum = 0;
    for (const auto &point : points)
        sum += point.value;
    return sum / double(points.size());
}

UptimeState stateOf(double latestPassed)
{
    if (latestPassed >= 1 - fractionTolerance)
        return UptimeState::passing;
    if (latestPassed <= fractionTolerance)
        return UptimeState::failing;
    return UptimeState::partlyFailing;
}

} // namespace

QString title(UptimeState state)
{
    switch (state) {
    case UptimeState::passing:
        return QStringLiteral("Passing");
    case UptimeState::partlyFailing:
        return QStringLiteral("Partly failing");
    case UptimeState::failing:
        return QStringLiteral("Failing");
    case UptimeState::noData:
        return QStringLiteral("No data");
    case UptimeState::notChecked:
        return QStringLiteral("Not checked");
    }
    return {};
}

UptimeCell UptimeMatrix::cell(const QString &checkID, const QString &location) const
{
    const auto row = m_cells.constFind(checkID);
    if (row != m_cells.cend()) {
        const auto found = row->constFind(location);
        if (found != row->cend())
            return *found;
    }
    for (const auto &check : checks) {
        if (check.id() == checkID && !check.checksFrom(location))
            return {UptimeState::notChecked, {}, {}, {}, {}};
    }
    return {};
}

bool UptimeMatrix::hasFailing() const
{
    for (const auto &row : m_cells) {
        for (const auto &cell : row) {
            if (cell.state == UptimeState::failing || cell.state == UptimeState::partlyFailing)
                return true;
        }
    }
    return false;
}

UptimeMatrix UptimeMatrix::from(
    const QList<UptimeCheck> &checks, const QList<QJsonObject> &passedPages, const QList<QJsonObject> &latencyPages)
{
    UptimeMatrix matrix;
    const auto passed = byKey(labelledSeries(passedPages));
    const auto latency = byKey(labelledSeries(latencyPages));

    QSet<QString> known;
    for (const auto &check : checks)
        known.insert(check.id());
    matrix.checks = checks;
    QList<UptimeCheck> unknown;
    QSet<QString> locations;
    for (auto row = passed.cbegin(); row != passed.cend(); ++row) {
        if (!known.contains(row.key())) {
            // Data of a check that is not configured here (deleted, or another project's in the
            // metrics scope): still shown, under its id.
            unknown.append({row.key(), row.key(), QString(), {}});
            known.insert(row.key());
        }
        for (auto column = row->cbegin(); column != row->cend(); ++column) {
            locations.insert(column.key());
            UptimeCell cell;
            const auto &points = column.value();
            if (!points.isEmpty()) {
                cell.latestPassed = points.constLast().value;
                cell.passedOverRange = mean(points);
                cell.state = stateOf(*cell.latestPassed);
            }
            const auto &times = latency.value(row.key()).value(column.key());
            if (!times.isEmpty()) {
                cell.latencyMs = times.constLast().value;
                cell.meanLatencyMs = mean(times);
            }
            matrix.m_cells[row.key()].insert(column.key(), cell);
        }
    }
    TextOrder::sortStably(matrix.checks, [](const UptimeCheck &check) { return check.displayName; });
    TextOrder::sortStably(unknown, [](const UptimeCheck &check) { return check.displayName; });
    matrix.checks += unknown;
    matrix.locations = QStringList(locations.cbegin(), locations.cend());
    TextOrder::sortStably(matrix.locations, [](const QString &location) { return location; });
    return matrix;
}

} // namespace nbr
