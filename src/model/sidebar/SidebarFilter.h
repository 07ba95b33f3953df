#pragma once

#include <QSortFilterProxyModel>

namespace nbr {

class SidebarModel;

// The sidebar's rows narrowed to the resources whose name or detail contains a text, ignoring
// case, and the kinds that hold them; a project's "Service health" shows when its name contains
// the text. The pages of every project, the projects and their notes always stay; without a text
// everything shows.
class SidebarFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SidebarFilter(SidebarModel *rows, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    // Filters by the text without the spaces around it; whether that changed what filters.
    bool setText(const QString &text);
    bool isFiltering() const { return !m_text.isEmpty(); }
    // The first resource row shown, in the order of the list.
    QModelIndex firstResource() const;

    static bool matches(const QString &name, const QString &detail, const QString &text);

    bool hasChildren(const QModelIndex &parent = {}) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    SidebarModel *m_rows;
    QString m_text;
};

} // namespace nbr
