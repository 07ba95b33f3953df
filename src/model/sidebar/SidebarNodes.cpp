#include "sidebar/SidebarNodes.h"

#include "sidebar/SidebarModel.h"

#include <array>

namespace nbr {

int SidebarGroupNode::row() const
{
    return int(project->notes.size() + qsizetype(position));
}

QVariant SidebarProjectNode::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case SidebarModel::KeyRole:
        return section.projectID;
    case Qt::AccessibleTextRole:
        return QString(QStringLiteral("Project ") + section.projectID
            + (section.demo ? QStringLiteral(", demo data") : QString())
            + (section.discovering ? QStringLiteral(", looking for resources") : QString()));
    case SidebarModel::DemoRole:
        return section.demo;
    case SidebarModel::DiscoveringRole:
        return section.discovering;
    case SidebarModel::FallenBackRole:
        return section.fallenBack;
    case SidebarModel::BillingRole:
        return rawValue(section.billing);
    default:
        return {};
    }
}

QVariant SidebarProjectNode::noteData(int note, int role) const
{
    const auto &shown = notes[note];
    switch (role) {
    case Qt::DisplayRole:
        return shown.text;
    case Qt::ToolTipRole:
        return shown.kind == SidebarSection::NoteKind::billing ? SidebarSection::billingTooltip : shown.text;
    case Qt::AccessibleTextRole:
        return QString(QStringLiteral("Note: ") + shown.text);
    case SidebarModel::MaxLinesRole:
        return shown.maxLines;
    case SidebarModel::KeyRole: {
        static const std::array<QString, 3> names{
            QStringLiteral("/note:billing"), QStringLiteral("/note:error"), QStringLiteral("/note:empty")};
        return QString(section.projectID + names[std::size_t(shown.kind)]);
    }
    default:
        return {};
    }
}

QVariant SidebarGroupNode::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return pluralName(kind);
    case Qt::AccessibleTextRole: {
        const auto count = resources.size();
        return QString(pluralName(kind) + QStringLiteral(", ") + QString::number(count)
            + (count == 1 ? QStringLiteral(" resource") : QStringLiteral(" resources")));
    }
    case SidebarModel::ResourceKindRole:
        return rawValue(kind);
    case SidebarModel::KeyRole:
        return QString(project->section.projectID + u'/' + rawValue(kind));
    default:
        return {};
    }
}

QVariant SidebarGroupNode::resourceData(const Resource &resource, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return resource.name;
    case Qt::AccessibleTextRole:
        return QString(displayName(resource.kind) + u' ' + resource.name + QStringLiteral(" in ") + resource.project);
    case SidebarModel::ResourceIDRole:
    case SidebarModel::KeyRole:
        return resource.id();
    case SidebarModel::ResourceKindRole:
        return rawValue(resource.kind);
    case SidebarModel::DetailRole:
        if (const auto detail = resource.detail())
            return *detail;
        return {};
    default:
        return {};
    }
}

} // namespace nbr
