#include "sidebar/SidebarFilter.h"

#include "sidebar/SidebarModel.h"

namespace nbr {

SidebarFilter::SidebarFilter(SidebarModel *rows, QObject *parent)
    : TextFilterProxy(parent)
    , m_rows(rows)
{
    // A kind shows when any of its resources does; see filterAcceptsRow.
    setRecursiveFilteringEnabled(true);
    setSourceModel(rows);
}

bool SidebarFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!isFiltering())
        return true;
    // Asked of every row on every keystroke: straight from the rows, not through item data.
    const auto row = m_rows->index(sourceRow, 0, sourceParent);
    if (const Resource *resource = m_rows->resourceAt(row))
        return matches(resource->name, resource->detail().value_or(QString()));
    // Projects, their notes and the pages of every project stay; a kind shows only for a resource
    // that matches, a project's service health as a resource would, by its name.
    switch (m_rows->rowKind(row)) {
    case SidebarModel::GroupRow:
        return false;
    case SidebarModel::HealthRow:
        return matches(SidebarModel::healthTitle);
    default:
        return true;
    }
}

bool SidebarFilter::hasChildren(const QModelIndex &parent) const
{
    // A kind that shows has a resource that shows: saying so without filtering its resources
    // spares a view the filtering of every closed kind it lays out.
    if (parent.isValid() && m_rows->rowKind(mapToSource(parent)) == SidebarModel::GroupRow)
        return true;
    return QSortFilterProxyModel::hasChildren(parent);
}

QModelIndex SidebarFilter::firstResource() const
{
    for (int project = 0; project < rowCount(); ++project) {
        const auto projectRow = index(project, 0);
        for (int child = 0; child < rowCount(projectRow); ++child) {
            const auto first = index(0, 0, index(child, 0, projectRow));
            if (first.data(SidebarModel::RowKindRole).toInt() == SidebarModel::ResourceRow)
                return first;
        }
    }
    return {};
}

} // namespace nbr
