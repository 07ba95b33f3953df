#include "templates/Templates.h"

namespace nbr::Templates {

namespace {

// Compact builders: the catalogue below reads as the tables it was written from.
// Every catalogue query has a reducer and no grouping; no demo profile has groups.
MetricQuery query(const char *metricType, const char *resourceType, ResourceMatch match, const char *filter,
    Aligner aligner, Reducer reducer, double scale = 1, bool emptyMeansZero = false)
{
    MetricQuery q;
    q.metricType = QString::fromLatin1(metricType);
    q.resourceType = QString::fromLatin1(resourceType);
    q.match = std::move(match);
    if (filter)
        q.extraFilter = QString::fromLatin1(filter);
    q.aligner = aligner;
    q.reducer = reducer;
    q.scale = scale;
    q.emptyMeansZero = emptyMeansZero;
    return q;
}

DemoProfile demo(double base, double swing, double noise, double incident, bool integer = false,
    std::optional<double> cap = std::nullopt)
{
    return {base, swing, noise, incident, integer, cap, std::nullopt};
}

SeriesQuery series(const char *name, MetricQuery q, DemoProfile profile)
{
    return {QString::fromLatin1(name), std::move(q), std::move(profile)};
}

PanelTemplate panelOf(
    const char *id, const char *title, MetricUnit unit, QList<SeriesQuery> series, const char *noDataNote = nullptr)
{
    PanelTemplate p{QString::fromLatin1(id), QString::fromLatin1(title), unit, std::move(series), std::nullopt};
    if (noDataNote)
        p.noDataNote = QString::fromLatin1(noDataNote);
    return p;
}

constexpr bool zeros = true;
constexpr bool whole = true;
constexpr const char *none = nullptr;
using enum Aligner;
using U = MetricUnit;

namespace R {
using enum Reducer;
}

QList<PanelTemplate> makeCloudRun()
{
    const auto run = [](const char *metric, const char *filter, Aligner aligner, Reducer reducer, double scale = 1,
                         bool emptyMeansZero = false) {
        return query(metric, "cloud_run_revision", ResourceMatch::resourceLabel(QStringLiteral("service_name")), filter,
            aligner, reducer, scale, emptyMeansZero);
    };
    return {
        panelOf("run.requests", "Requests", U::perSecond,
            {series(
                "Requests", run("run.googleapis.com/request_count", none, rate, R::sum), demo(42, 0.6, 0.08, 1.1))}),
        panelOf("run.errors5xx", "Server errors (5xx)", U::perSecond,
            {series("5xx",
                run("run.googleapis.com/request_count", R"(metric.labels.response_code_class = "5xx")", rate, R::sum, 1,
                    zeros),
                demo(0.04, 0.3, 0.5, 8))}),
        panelOf("run.latency", "Latency", U::milliseconds,
            {series("p95", run("run.googleapis.com/request_latencies", none, delta, R::p95), demo(310, 0.2, 0.1, 3.8)),
                series("p50", run("run.googleapis.com/request_latencies", none, delta, R::p50),
                    demo(95, 0.15, 0.06, 2.2))}),
        panelOf("run.instances", "Instances", U::count,
            {series("Instances", run("run.googleapis.com/container/instance_count", none, max, R::sum),
                demo(6, 0.6, 0.15, 1.6, whole))}),
        panelOf("run.cpu", "CPU", U::percent,
            {series("p95", run("run.googleapis.com/container/cpu/utilizations", none, delta, R::p95, 100),
                demo(38, 0.4, 0.1, 1.9, false, 100))}),
        panelOf("run.memory", "Memory", U::percent,
            {series("p95", run("run.googleapis.com/container/memory/utilizations", none, delta, R::p95, 100),
                demo(52, 0.08, 0.03, 1, false, 100))}),
    };
}

MetricQuery sql(const char *metric, const char *filter, Aligner aligner, Reducer reducer, double scale = 1)
{
    return query(metric, "cloudsql_database", ResourceMatch::resourceLabel(QStringLiteral("database_id")), filter,
        aligner, reducer, scale);
}

constexpr const char *notAdminDatabase = R"(metric.labels.database != "cloudsqladmin")";

QList<PanelTemplate> makePostgres()
{
    return {
        panelOf("pg.transactions", "Transactions", U::perSecond,
            {series("Transactions",
                sql("cloudsql.googleapis.com/database/postgresql/transaction_count", notAdminDatabase, rate, R::sum),
                demo(380, 0.55, 0.08, 1.15))}),
        panelOf("pg.connections", "Connections", U::count,
            {series("Connections",
                sql("cloudsql.googleapis.com/database/postgresql/num_backends", notAdminDatabase, mean, R::sum),
                demo(48, 0.4, 0.06, 1.9, whole))}),
    };
}

QList<PanelTemplate> makeMySQL()
{
    return {
        panelOf("my.queries", "Queries", U::perSecond,
            {series("Queries", sql("cloudsql.googleapis.com/database/mysql/queries", none, rate, R::sum),
                demo(240, 0.55, 0.08, 1.1))}),
        panelOf("my.connections", "Connections", U::count,
            {series("Connections", sql("cloudsql.googleapis.com/database/network/connections", none, mean, R::sum),
                demo(31, 0.4, 0.06, 1, whole))}),
    };
}

QList<PanelTemplate> makeSQLCommon()
{
    return {
        panelOf("sql.cpu", "CPU", U::percent,
            {series("CPU", sql("cloudsql.googleapis.com/database/cpu/utilization", none, mean, R::max, 100),
                demo(28, 0.45, 0.08, 1.35))}),
        panelOf("sql.memory", "Memory", U::percent,
            {series("Memory", sql("cloudsql.googleapis.com/database/memory/utilization", none, mean, R::max, 100),
                demo(61, 0.05, 0.02, 1, false, 100))}),
        panelOf("sql.disk", "Disk used", U::percent,
            {series("Disk", sql("cloudsql.googleapis.com/database/disk/utilization", none, mean, R::max, 100),
                demo(47, 0, 0.005, 1, false, 100))}),
    };
}

QList<PanelTemplate> makeLoadBalancer()
{
    const auto lb
        = [](const char *metric, const char *filter, Aligner aligner, Reducer reducer, bool emptyMeansZero = false) {
              return query(metric, "https_lb_rule", ResourceMatch::resourceLabel(QStringLiteral("url_map_name")),
                  filter, aligner, reducer, 1, emptyMeansZero);
          };
    return {
        panelOf("lb.requests", "Requests", U::perSecond,
            {series("Requests", lb("loadbalancing.googleapis.com/https/request_count", none, rate, R::sum),
                demo(120, 0.6, 0.08, 1.05))}),
        // This metric's response-code class is a number, not a quoted text.
        panelOf("lb.errors5xx", "Server errors (5xx)", U::perSecond,
            {series("5xx",
                lb("loadbalancing.googleapis.com/https/request_count", "metric.labels.response_code_class = 500", rate,
                    R::sum, zeros),
                demo(0.08, 0.3, 0.5, 4))}),
        panelOf("lb.latency", "Latency (p95)", U::milliseconds,
            {series("p95", lb("loadbalancing.googleapis.com/https/total_latencies", none, delta, R::p95),
                demo(360, 0.2, 0.1, 3.2))}),
    };
}

QList<PanelTemplate> makeInstanceGroup()
{
    return {
        panelOf("ig.size", "Group size", U::count,
            {series("VMs",
                query("compute.googleapis.com/instance_group/size", "instance_group",
                    ResourceMatch::resourceLabel(QStringLiteral("instance_group_name")), none, mean, R::sum),
                demo(4, 0.5, 0.05, 1, whole))}),
        // The group's VMs are the instances named after it: "<group>-xxxx".
        panelOf("ig.cpu", "CPU", U::percent,
            {series("Average",
                query("compute.googleapis.com/instance/cpu/utilization", "gce_instance",
                    ResourceMatch::instanceNamePrefix(), none, mean, R::mean, 100),
                demo(41, 0.4, 0.05, 1, false, 100))}),
    };
}

QList<PanelTemplate> makeBucket()
{
    const auto gcs = [](const char *metric, Aligner aligner) {
        return query(
            metric, "gcs_bucket", ResourceMatch::resourceLabel(QStringLiteral("bucket_name")), none, aligner, R::sum);
    };
    return {
        panelOf("gcs.requests", "Requests", U::perSecond,
            {series("Requests", gcs("storage.googleapis.com/api/request_count", rate), demo(9, 0.6, 0.1, 1))}),
        panelOf("gcs.egress", "Data sent", U::bytesPerSecond,
            {series(
                "Sent", gcs("storage.googleapis.com/network/sent_bytes_count", rate), demo(1'100'000, 0.6, 0.08, 1))}),
        panelOf("gcs.size", "Stored size", U::bytes,
            {series(
                "Size", gcs("storage.googleapis.com/storage/v2/total_bytes", mean), demo(48'000'000'000, 0, 0.001, 1))},
            "Google measures bucket size once a day, so a new bucket shows here within a day."),
    };
}

QList<PanelTemplate> makeAPI()
{
    const auto consumed = [](const char *metric, const char *filter, Aligner aligner, Reducer reducer, double scale = 1,
                              bool emptyMeansZero = false) {
        return query(metric, "consumed_api", ResourceMatch::resourceLabel(QStringLiteral("service")), filter, aligner,
            reducer, scale, emptyMeansZero);
    };
    return {
        panelOf("api.calls", "Calls", U::perSecond,
            {series("Calls", consumed("serviceruntime.googleapis.com/api/request_count", none, rate, R::sum),
                demo(15, 0.5, 0.08, 1))}),
        panelOf("api.errors", "Errors", U::perSecond,
            {series("4xx",
                 consumed("serviceruntime.googleapis.com/api/request_count",
                     R"(metric.labels.response_code_class = "4xx")", rate, R::sum, 1, zeros),
                 demo(0.1, 0.3, 0.5, 1)),
                series("5xx",
                    consumed("serviceruntime.googleapis.com/api/request_count",
                        R"(metric.labels.response_code_class = "5xx")", rate, R::sum, 1, zeros),
                    demo(0.01, 0.3, 1, 1))}),
        // Google reports this latency in seconds.
        panelOf("api.latency", "Latency (p95)", U::milliseconds,
            {series("p95", consumed("serviceruntime.googleapis.com/api/request_latencies", none, delta, R::p95, 1000),
                demo(140, 0.15, 0.1, 1))}),
    };
}

const QList<PanelTemplate> &postgresPanels()
{
    static const QList<PanelTemplate> list = makePostgres() + makeSQLCommon();
    return list;
}

const QList<PanelTemplate> &mysqlPanels()
{
    static const QList<PanelTemplate> list = makeMySQL() + makeSQLCommon();
    return list;
}

} // namespace

// Function-local statics: built once, thread-safely, on first use.
const QList<PanelTemplate> &cloudRun()
{
    static const auto list = makeCloudRun();
    return list;
}

const QList<PanelTemplate> &loadBalancer()
{
    static const auto list = makeLoadBalancer();
    return list;
}

const QList<PanelTemplate> &instanceGroup()
{
    static const auto list = makeInstanceGroup();
    return list;
}

const QList<PanelTemplate> &bucket()
{
    static const auto list = makeBucket();
    return list;
}

const QList<PanelTemplate> &api()
{
    static const auto list = makeAPI();
    return list;
}

const QList<PanelTemplate> &panels(const Resource &resource)
{
    switch (resource.kind) {
    case ResourceKind::cloudRun:
        return cloudRun();
    case ResourceKind::cloudSQL:
        return resource.labels.value(QStringLiteral("engine")) == u"mysql" ? mysqlPanels() : postgresPanels();
    case ResourceKind::loadBalancer:
        return loadBalancer();
    case ResourceKind::instanceGroup:
        return instanceGroup();
    case ResourceKind::bucket:
        return bucket();
    case ResourceKind::api:
        return api();
    }
    return cloudRun();
}

std::optional<PanelTemplate> panel(QStringView id, const Resource &resource)
{
    for (const auto &candidate : panels(resource)) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

} // namespace nbr::Templates
