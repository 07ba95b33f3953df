#pragma once

#include "values/MetricUnit.h"
#include "values/RawValue.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nbr {

// How Cloud Monitoring aligns each time series to the alignment period; the raw value is the
// API constant sent as the per-series aligner.
enum class Aligner { rate, mean, max, min, delta, sum, p95 };

template <> struct RawValues<Aligner> {
    static constexpr std::array<const char *, 7> texts{
        "ALIGN_RATE", "ALIGN_MEAN", "ALIGN_MAX", "ALIGN_MIN", "ALIGN_DELTA", "ALIGN_SUM", "ALIGN_PERCENTILE_95"};
};

// How Cloud Monitoring combines the aligned series; the raw value is the cross-series reducer.
enum class Reducer { sum, mean, max, p50, p95, p99 };

template <> struct RawValues<Reducer> {
    static constexpr std::array<const char *, 6> texts{"REDUCE_SUM", "REDUCE_MEAN", "REDUCE_MAX",
        "REDUCE_PERCENTILE_50", "REDUCE_PERCENTILE_95", "REDUCE_PERCENTILE_99"};
};

// How a query is narrowed to one resource, given the resource's match value.
struct ResourceMatch {
    enum class Case {
        // The monitored resource's label of this name equals the match value.
        resourceLabel,
        // The series' instance name begins with the match value and a hyphen (an instance group's VMs).
        instanceNamePrefix,
    };

    Case kind = Case::resourceLabel;
    QString label; // empty for instanceNamePrefix

    static ResourceMatch resourceLabel(QString label) { return {Case::resourceLabel, std::move(label)}; }
    static ResourceMatch instanceNamePrefix() { return {Case::instanceNamePrefix, {}}; }

    // {"resourceLabel": {"_0": label}} or {"instanceNamePrefix": {}}
    QJsonObject toJson() const;
    static ResourceMatch fromJson(const QJsonValue &json);

    friend bool operator==(const ResourceMatch &, const ResourceMatch &) = default;
};

// One Cloud Monitoring time-series query.
struct MetricQuery {
    QString metricType;
    QString resourceType;
    ResourceMatch match;
    // A further clause joined to the others with AND.
    std::optional<QString> extraFilter;
    Aligner aligner = Aligner::mean;
    // Absent: the series come back uncombined.
    std::optional<Reducer> reducer;
    // Label path by which the reducer keeps one series per label value; sent only with a reducer.
    std::optional<QString> groupBy;
    // Every value read is multiplied by it (100 for utilisation in percent, 1000 for s → ms).
    double scale = 1;
    // No series at all reads as a line of zeros, and holes in a sparse series are filled with zeros.
    bool emptyMeansZero = false;

    QJsonObject toJson() const;
    static MetricQuery fromJson(const QJsonValue &json);

    friend bool operator==(const MetricQuery &, const MetricQuery &) = default;
};

// The parameters from which the demo source invents a plausible line for a series.
struct DemoProfile {
    // Typical level, in the panel's unit.
    double base = 0;
    // Depth of the daily cycle (0 flat; 0.6: 40 % of the level at 04:00, 160 % at 16:00).
    double swing = 0;
    // Strength of the random wobble.
    double noise = 0;
    // Factor at the height of a demo incident (1: unaffected).
    double incident = 1;
    // Round to whole numbers (instances, connections).
    bool integer = false;
    std::optional<double> cap;
    // One line per name, each a smaller share of the level.
    std::optional<QList<QString>> groups;

    QJsonObject toJson() const;
    static DemoProfile fromJson(const QJsonValue &json);

    friend bool operator==(const DemoProfile &, const DemoProfile &) = default;
};

// One named series of a panel: the real query and the demo profile of the same line.
struct SeriesQuery {
    QString name;
    MetricQuery query;
    DemoProfile demo;

    QJsonObject toJson() const;
    static SeriesQuery fromJson(const QJsonValue &json);

    friend bool operator==(const SeriesQuery &, const SeriesQuery &) = default;
};

// One chart card of a resource.
struct PanelTemplate {
    // Stable within its resource kind, e.g. "run.requests".
    QString id;
    QString title;
    MetricUnit unit = MetricUnit::count;
    // In legend order.
    QList<SeriesQuery> series;
    // Shown when the panel has no data.
    std::optional<QString> noDataNote;

    QJsonObject toJson() const;
    static PanelTemplate fromJson(const QJsonValue &json);

    friend bool operator==(const PanelTemplate &, const PanelTemplate &) = default;
};

size_t qHash(const ResourceMatch &match, size_t seed = 0);
size_t qHash(const MetricQuery &query, size_t seed = 0);
size_t qHash(const DemoProfile &profile, size_t seed = 0);
size_t qHash(const SeriesQuery &series, size_t seed = 0);
size_t qHash(const PanelTemplate &panel, size_t seed = 0);

} // namespace nbr
