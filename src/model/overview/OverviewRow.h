#pragma once

#include "overview/Unusual.h"
#include "values/DataPoint.h"
#include "values/Resource.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace nbr {

// One headline of one resource as the overview shows it.
struct OverviewCell {
    std::optional<DataPoint> now;
    std::optional<double> dayBefore;
    std::optional<double> change;
    // The line over the window: x in seconds since 1970, y the value.
    QList<QPointF> sparkline;
    Unusual::Verdict verdict;

    // Nothing the day before, something now: a rise no percentage can say.
    bool risesFromNothing() const { return !change && now && dayBefore && *dayBefore == 0 && now->value > 0; }
};

// A row of the overview: a kind of a project (its group), or one of its resources.
struct OverviewRow {
    enum class Type { group, resource };

    Type type = Type::resource;
    QString project;
    ResourceKind kind = ResourceKind::cloudRun;
    // Resource rows.
    Resource resource;
    // The name in the app's text order, worked out once for every sort.
    QString sortName;
    // One per headline of the kind once it answered; none before (or after it failed).
    QList<OverviewCell> cells;
    bool alert = false;
    // The worse of its cells' verdicts, or its open alert.
    Unusual::Verdict verdict;

    // Group rows: the kind's state in the project.
    bool loading = false;
    bool answered = false;
    std::optional<QString> error;
    std::optional<QString> dayBeforeError;
    int unusual = 0;

    bool isGroup() const { return type == Type::group; }
    // The cell of a headline, when its kind has answered.
    const OverviewCell *cell(int headline) const
    {
        return headline >= 0 && headline < cells.size() ? &cells[headline] : nullptr;
    }
    // "project/kind" for a group, the resource's ID for a resource.
    QString key() const;
    static QString groupKey(const QString &project, ResourceKind kind);
};

} // namespace nbr
