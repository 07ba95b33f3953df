#include "overview/OverviewTexts.h"

#include <cmath>

namespace nbr {

QString OverviewRow::key() const
{
    return type == Type::group ? groupKey(project, kind) : resource.id();
}

QString OverviewRow::groupKey(const QString &project, ResourceKind kind)
{
    return project + u'/' + rawValue(kind);
}

namespace OverviewTexts {

namespace {
const QString missing = QStringLiteral("—");
}

QString value(MetricUnit unit, std::optional<double> value)
{
    return value && std::isfinite(*value) ? format(unit, *value) : missing;
}

QString change(const OverviewCell &cell)
{
    if (!cell.change) {
        const bool fromNothing = cell.now && cell.dayBefore && *cell.dayBefore == 0 && cell.now->value > 0;
        return fromNothing ? QStringLiteral("from 0") : missing;
    }
    const double percent = *cell.change;
    return QString::asprintf(std::abs(percent) < 10 ? "%+.1f%%" : "%+.0f%%", percent);
}

QString cellSummary(const QString &title, MetricUnit unit, const OverviewCell &cell)
{
    QString text = title + QStringLiteral(": ")
        + (cell.now ? value(unit, cell.now->value) + QStringLiteral(" now") : QStringLiteral("no value now"));
    text += cell.dayBefore
        ? QStringLiteral(", ") + value(unit, cell.dayBefore) + QStringLiteral(" at this time the day before")
        : QStringLiteral(", no value the day before");
    const QString changeText = change(cell);
    if (changeText != missing)
        text += QStringLiteral(" (") + changeText + u')';
    return text + u'.';
}

QString groupTitle(const OverviewRow &group, bool withProject)
{
    return withProject ? group.project + QStringLiteral(" · ") + pluralName(group.kind) : pluralName(group.kind);
}

QString groupStatus(const OverviewRow &group)
{
    if (group.error)
        return *group.error;
    if (group.dayBeforeError)
        return QStringLiteral("The day before: ") + *group.dayBeforeError;
    if (group.unusual > 0)
        return QString::number(group.unusual) + QStringLiteral(" unusual");
    return {};
}

} // namespace OverviewTexts
} // namespace nbr
