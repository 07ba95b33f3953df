#include "overview/OverviewRowData.h"

#include "overview/Headline.h"
#include "overview/OverviewTable.h"
#include "overview/OverviewTexts.h"

#include <array>

namespace nbr::OverviewRowData {

namespace {

using enum OverviewTable::Column;
using enum OverviewTable::Role;

QString reasonText(Unusual::Reason reason)
{
    switch (reason) {
    case Unusual::Reason::none:
        return {};
    case Unusual::Reason::rise:
        return QStringLiteral("rise");
    case Unusual::Reason::fall:
        return QStringLiteral("fall");
    case Unusual::Reason::alert:
        return QStringLiteral("alert");
    }
    return {};
}

QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// The first headline's column when the kind has one there; the second column shows the second.
int headlineOf(int column)
{
    switch (column) {
    case OverviewTable::NowColumn:
    case OverviewTable::TrendColumn:
    case OverviewTable::DayBeforeColumn:
    case OverviewTable::ChangeColumn:
        return 0;
    case OverviewTable::SecondColumn:
        return 1;
    default:
        return -1;
    }
}

// Where a rise from nothing sorts among changes: above every percentage.
constexpr double fromNothing = 1e12;

} // namespace

QVariant header(const OverviewTable &table, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= OverviewTable::columns)
        return {};
    if (role == Qt::DisplayRole) {
        static const std::array<const char *, OverviewTable::columns> titles{
            "Resource", "Now", "Trend", "Day before", "Change", "5xx", "Status"};
        return QString::fromLatin1(titles[std::size_t(section)]);
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case NowColumn:
            return QStringLiteral("The latest value of each resource's headline, as its first chart shows it.");
        case DayBeforeColumn:
            return QStringLiteral("The same number at the same time the day before.");
        case SecondColumn:
            return QStringLiteral("Server errors (5xx), where the kind has them.");
        case ChangeColumn:
        case StatusColumn:
            return Unusual::explanation(table.thresholdPercent());
        default:
            return {};
        }
    }
    return {};
}

QVariant resource(const OverviewTable &table, const OverviewRow &row, int column, int role)
{
    const auto &headlines = Headlines::of(row.kind);
    const int headline = headlineOf(column);
    const bool hasHeadline = headline >= 0 && headline < headlines.size();
    const OverviewCell *cell = hasHeadline ? row.cell(headline) : nullptr;
    const MetricUnit unit = hasHeadline ? headlines[headline].unit : MetricUnit::count;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return row.resource.name;
        case NowColumn:
        case SecondColumn:
            if (!hasHeadline)
                return QString();
            return OverviewTexts::value(unit, cell && cell->now ? std::optional(cell->now->value) : std::nullopt);
        case DayBeforeColumn:
            return OverviewTexts::value(unit, cell ? cell->dayBefore : std::nullopt);
        case ChangeColumn:
            return cell ? OverviewTexts::change(*cell) : OverviewTexts::value(unit, std::nullopt);
        case StatusColumn:
            return Unusual::statusText(row.verdict.reason);
        default:
            return QString();
        }
    case Qt::ToolTipRole:
        if (column == StatusColumn) {
            QStringList lines;
            for (int h = 0; h < headlines.size(); ++h) {
                if (const auto *one = row.cell(h))
                    lines.append(OverviewTexts::cellSummary(headlines[h].title(), headlines[h].unit, *one));
            }
            if (row.alert)
                lines.append(QStringLiteral("An alert is open."));
            lines.append(Unusual::explanation(table.thresholdPercent()));
            return lines.join(u'\n');
        }
        if (hasHeadline && cell)
            return OverviewTexts::cellSummary(headlines[headline].title(), unit, *cell);
        if (column == NameColumn)
            return row.resource.detail() ? row.resource.name + QStringLiteral(" (") + *row.resource.detail() + u')'
                                         : row.resource.name;
        return {};
    case Qt::AccessibleTextRole:
        return column == NameColumn ? QVariant(OverviewTexts::spokenRow(row)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == NameColumn || column == TrendColumn || column == StatusColumn
            ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
            : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case ResourceIDRole:
        return row.resource.id();
    case DetailRole:
        return row.resource.detail() ? QVariant(*row.resource.detail()) : QVariant();
    case SortRole:
        switch (column) {
        case NameColumn:
            return row.sortName;
        case StatusColumn:
            return row.verdict.score;
        case TrendColumn:
        case ChangeColumn:
            if (cell && cell->risesFromNothing())
                return fromNothing;
            return cell ? optionalValue(cell->change) : QVariant();
        default:
            return resource(table, row, column, ValueRole);
        }
    case ValueRole:
        if (!cell)
            return {};
        switch (column) {
        case NowColumn:
        case TrendColumn:
        case SecondColumn:
            return cell->now ? QVariant(cell->now->value) : QVariant();
        case DayBeforeColumn:
            return optionalValue(cell->dayBefore);
        case ChangeColumn:
            return optionalValue(cell->change);
        default:
            return {};
        }
    case SparklineRole:
        if (cell && (column == TrendColumn || column == SecondColumn))
            return QVariant::fromValue(cell->sparkline);
        return {};
    case UnitRole:
        return hasHeadline ? QVariant(rawValue(unit)) : QVariant();
    case UnusualRole:
        return row.verdict.isUnusual();
    case ReasonRole:
        return reasonText(row.verdict.reason);
    case AlertRole:
        return row.alert;
    case ScoreRole:
        return row.verdict.score;
    default:
        return {};
    }
}

QVariant group(const OverviewTable &table, const OverviewRow &row, int column, int role)
{
    const auto &headlines = Headlines::of(row.kind);
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return OverviewTexts::groupTitle(row, table.projects().size() > 1);
        case NowColumn:
            return headlines.constFirst().title();
        case SecondColumn:
            return headlines.size() > 1 ? headlines[1].title() : QString();
        case StatusColumn:
            return OverviewTexts::groupStatus(row);
        default:
            return QString();
        }
    case Qt::ToolTipRole:
        if (column == StatusColumn)
            return row.error ? *row.error : Unusual::explanation(table.thresholdPercent());
        return {};
    case Qt::AccessibleTextRole:
        if (column != NameColumn)
            return {};
        return OverviewTexts::spokenGroup(
            row, int(table.rowsOfGroup(row.project, row.kind).size()), table.projects().size() > 1);
    case SortRole:
        return column == NameColumn ? QVariant(OverviewTexts::groupTitle(row, true)) : QVariant();
    case UnusualRole:
        return row.unusual > 0;
    case LoadingRole:
        return row.loading;
    case AnsweredRole:
        return row.answered;
    case ErrorRole:
        return row.error ? QVariant(*row.error) : QVariant();
    case DayBeforeErrorRole:
        return row.dayBeforeError ? QVariant(*row.dayBeforeError) : QVariant();
    default:
        return {};
    }
}

} // namespace nbr::OverviewRowData
