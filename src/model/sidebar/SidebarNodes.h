#pragma once

#include "sidebar/SidebarSection.h"

#include <QVariant>

#include <memory>
#include <vector>

namespace nbr {

// The rows of the sidebar's tree as they stand, each node with what its rows show. An index's
// internal pointer is the node of its parent row (none for a project row), so the nodes that rows
// point at live exactly as long as those rows.
struct SidebarNode {
    enum class Type { project, group };
    explicit SidebarNode(Type nodeType)
        : type(nodeType)
    {
    }
    Type type;
};

struct SidebarProjectNode;

// A kind of resource within a project: its row, and a row for each of its resources.
struct SidebarGroupNode : SidebarNode {
    SidebarGroupNode(SidebarProjectNode *owner, ResourceKind resourceKind)
        : SidebarNode(Type::group)
        , project(owner)
        , kind(resourceKind)
    {
    }
    SidebarProjectNode *project;
    ResourceKind kind;
    std::size_t position = 0; // among the project's groups
    QList<Resource> resources; // discovery order

    // Among its project's rows, which list the notes first.
    int row() const;
    QVariant data(int role) const;
    static QVariant resourceData(const Resource &resource, int role);
};

// A project: its header row, then a row for each note and each kind, and its service health last
// while it has any.
struct SidebarProjectNode : SidebarNode {
    SidebarProjectNode()
        : SidebarNode(Type::project)
    {
    }
    SidebarSection section;
    int row = 0; // among the projects
    QList<SidebarSection::Note> notes;
    std::vector<std::unique_ptr<SidebarGroupNode>> groups;
    bool health = false;

    int childCount() const { return int(notes.size() + qsizetype(groups.size())) + (health ? 1 : 0); }
    // The "Service health" row's place among the project's rows, when it has one.
    int healthRow() const { return int(notes.size() + qsizetype(groups.size())); }

    QVariant data(int role) const;
    QVariant noteData(int note, int role) const;
};

} // namespace nbr
