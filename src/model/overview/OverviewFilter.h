#pragma once

#include "filter/TextFilterProxy.h"

#include <optional>

namespace nbr {

class OverviewTable;

// The overview's rows as a view shows them: narrowed as the sidebar narrows (a resource whose
// name or detail contains the text, ignoring case; a kind's heading while any of its resources
// shows), optionally to one project, and sorted by any column.
//
// Grouped (the default), each kind's heading comes first and its resources follow, sorted
// within it; the kinds keep their order (projects in workspace order, then the kinds' order)
// whichever way a column sorts. Ungrouped, all resources sort together (most unusual first, for
// one), and only the headings of kinds that failed stay, first, so a failure is never hidden.
// A resource without a value in the sorted column comes last either way.
class OverviewFilter : public TextFilterProxy
{
    Q_OBJECT
public:
    explicit OverviewFilter(OverviewTable *rows, QObject *parent = nullptr);

    const std::optional<QString> &project() const { return m_project; }
    void setProject(std::optional<QString> project);
    bool isGrouped() const { return m_grouped; }
    void setGrouped(bool grouped);
    // The status column, descending: alerts, then the largest unusual changes.
    void sortMostUnusualFirst();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool resourceShows(int sourceRow) const;

    OverviewTable *m_rows;
    std::optional<QString> m_project;
    bool m_grouped = true;
};

} // namespace nbr
