/*
 * Decides which overview rows a view sees and in what order. Filtering and sorting both read the
 * rows straight from the OverviewTable, beside the usual model indexes, so source row numbers must
 * be that table's own. The project, the grouping and the inherited text narrow the rows, while the
 * grouping also changes the comparison.
 */
#include "overview/OverviewFilter.h"

#include "overview/OverviewTable.h"
#include "values/TextOrder.h"

namespace nbr {

OverviewFilter::OverviewFilter(OverviewTable *rows, QObject *parent)
    : TextFilterProxy(parent)
    , m_rows(rows)
{
    setSortRole(OverviewTable::SortRole);
    setDynamicSortFilter(true);
    setSourceModel(rows);
    // Until a column is chosen, by name within each kind.
    sort(OverviewTable::NameColumn, Qt::AscendingOrder);
}

void OverviewFilter::setProject(std::optional<QString> project)
{
    if (project == m_project)
        return;
    m_project = std::move(project);
    invalidateRowsFilter();
}

// Grouping is used by both filterAcceptsRow and lessThan, so both are redone here; setProject
// changes only which rows pass and redoes just the filter.
void OverviewFilter::setGrouped(bool grouped)
{
    if (grouped == m_grouped)
        return;
    m_grouped = grouped;
    invalidate();
}

void OverviewFilter::sortMostUnusualFirst()
{
    sort(OverviewTable::StatusColumn, Qt::DescendingOrder);
}

// Meant for resource rows. A resource without a detail is matched by its name, with an empty text
// for the detail.
bool OverviewFilter::resourceShows(int sourceRow) const
{
    if (!isFiltering())
        return true;
    const auto &resource = m_rows->rowAt(sourceRow).resource;
    return matches(resource.name, resource.detail().value_or(QString()));
}

bool OverviewFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    const OverviewRow &row = m_rows->rowAt(sourceRow);
    // Comes before the heading tests, so headings of other projects go too, even those with an
    // error.
    if (m_project && row.project != *m_project)
        return false;
    if (!row.isGroup())
        return resourceShows(sourceRow);
    // The filter text is not consulted here: a failed kind's heading stays while ungrouped,
    // whatever was typed.
    if (!m_grouped)
        return row.error.has_value();
    // A heading has no text match of its own. A kind with no resource rows gives an empty list,
    // for which any_of is false, so its heading hides.
    const auto resources = m_rows->rowsOfGroup(row.project, row.kind);
    return std::any_of(resources.cbegin(), resources.cend(), [this](int resource) { return resourceShows(resource); });
}

bool OverviewFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Qt sorts descending by asking lessThan(right, left): whatever must keep its place in both
    // directions (the kinds' order, headings first, missing values last) answers mirrored then.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    const OverviewRow &a = m_rows->rowAt(left.row());
    const OverviewRow &b = m_rows->rowAt(right.row());
    // Descending, Qt tests heading H before resource R by asking lessThan(R, H). The heading rule
    // then calls fixed(false), which gives true, and H still comes first.
    const auto fixed = [ascending](bool aFirst) { return ascending ? aFirst : !aFirst; };

    if (m_grouped || a.isGroup() || b.isGroup()) {
        const int groupA = m_rows->groupOrder(a);
        const int groupB = m_rows->groupOrder(b);
        // Ungrouped, a heading goes ahead of every resource. Grouped, it only leads its own group,
        // and other pairs fall through to the group order.
        if (a.isGroup() != b.isGroup() && (!m_grouped || groupA == groupB))
            return fixed(a.isGroup());
        if (groupA != groupB)
            return fixed(groupA < groupB);
        if (a.isGroup())
            return false;
    }

    // Qt reports -1 while no column is sorted; the name column stands in.
    const int column = sortColumn() < 0 ? int(OverviewTable::NameColumn) : sortColumn();
    const QVariant valueA = m_rows->index(left.row(), column).data(OverviewTable::SortRole);
    const QVariant valueB = m_rows->index(right.row(), column).data(OverviewTable::SortRole);
    if (valueA.isValid() != valueB.isValid())
        return fixed(valueA.isValid());
    // After the test above both values are valid or both are missing, so checking one is enough.
    if (column == OverviewTable::NameColumn || !valueA.isValid()) {
        const int byName = TextOrder::compareNormalised(a.sortName, b.sortName);
        if (column == OverviewTable::NameColumn && byName != 0)
            return byName < 0;
        // Equal names (or no values): discovery order, whichever way the column sorts.
        if (byName != 0)
            return fixed(byName < 0);
        return fixed(left.row() < right.row());
    }
    // Columns other than the name are compared as numbers, so their sort values must convert to
    // double.
    const double numberA = valueA.toDouble();
    const double numberB = valueB.toDouble();
    if (numberA != numberB)
        return numberA < numberB;
    // Ties by name, in the same order whichever way the column sorts.
    const int byName = TextOrder::compareNormalised(a.sortName, b.sortName);
    return byName != 0 ? fixed(byName < 0) : fixed(left.row() < right.row());
}

} // namespace nbr
