#include "overview/OverviewTexts.h"

#include "overview/Headline.h"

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
    if (!cell.change)
        return cell.risesFromNothing() ? QStringLiteral("from 0") : missing;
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

QString spokenRow(const OverviewRow &row)
{
    QStringList parts{row.resource.name};
    if (const auto detail = row.resource.detail())
        parts.append(*detail);
    const auto &headlines = Headlines::of(row.kind);
    for (int h = 0; h < headlines.size(); ++h) {
        if (h < row.cells.size())
            parts.append(cellSummary(headlines[h].title(), headlines[h].unit, row.cells[h]));
        else
            parts.append(headlines[h].title() + QStringLiteral(": no value yet."));
    }
    if (row.verdict.isUnusual())
        parts.append(Unusual::statusText(row.verdict.reason));
    return parts.join(QStringLiteral(", "));
}

QString spokenGroup(const OverviewRow &group, int resources, bool withProject)
{
    QString text = groupTitle(group, withProject) + QStringLiteral(", ") + QString::number(resources)
        + (resources == 1 ? QStringLiteral(" resource") : QStringLiteral(" resources"));
    if (group.loading)
        text += QStringLiteral(", loading");
    const QString status = groupStatus(group);
    if (!status.isEmpty())
        text += QStringLiteral(", ") + status;
    return text;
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
