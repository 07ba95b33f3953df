#pragma once

#include "filter/TextFilterProxy.h"

namespace nbr {

class SidebarModel;

// The sidebar's rows narrowed to the resources whose name or detail contains a text, ignoring
// case, and the kinds that hold them; a project's "Service health" shows when its name contains
// the text. The pages of every project, the projects and their notes always stay; without a text
// everything shows.
class SidebarFilter : public TextFilterProxy
{
    Q_OBJECT
public:
    explicit SidebarFilter(SidebarModel *rows, QObject *parent = nullptr);

    // The first resource row shown, in the order of the list.
    QModelIndex firstResource() const;

    bool hasChildren(const QModelIndex &parent = {}) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    SidebarModel *m_rows;
};

} // namespace nbr
