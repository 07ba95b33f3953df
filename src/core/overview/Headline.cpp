#include "overview/Headline.h"

#include "templates/Templates.h"
#include "values/Resource.h"

#include <array>

namespace nbr::Headlines {

namespace {

Headline fromCatalogue(ResourceKind kind, const char *panelID)
{
    // Any resource of the kind finds the panel: the one read here is the same for every engine.
    const Resource sample(kind, QString(), QString());
    const auto panel = Templates::panel(QString::fromLatin1(panelID), sample);
    Q_ASSERT(panel && !panel->series.isEmpty());
    const SeriesQuery &series = panel->series.constFirst();
    // Grouping needs the label a resource is matched by; every headline's query has one.
    Q_ASSERT(series.query.match.kind == ResourceMatch::Case::resourceLabel);
    return {kind, panel->id, panel->unit, series, series.query.match.label};
}

std::array<QList<Headline>, 6> makeTable()
{
    using K = ResourceKind;
    std::array<QList<Headline>, 6> table;
    const auto set = [&](K kind, std::initializer_list<const char *> panels) {
        for (const char *panel : panels)
            table[static_cast<std::size_t>(kind)].append(fromCatalogue(kind, panel));
    };
    set(K::cloudRun, {"run.requests", "run.errors5xx"});
    set(K::cloudSQL, {"sql.cpu"});
    set(K::loadBalancer, {"lb.requests"});
    set(K::instanceGroup, {"ig.size"});
    set(K::bucket, {"gcs.requests"});
    set(K::api, {"api.calls"});
    return table;
}

} // namespace

const QList<Headline> &of(ResourceKind kind)
{
    static const auto table = makeTable();
    return table[static_cast<std::size_t>(kind)];
}

} // namespace nbr::Headlines
