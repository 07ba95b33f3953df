#include "sidebar/SidebarSection.h"

#include <array>

namespace nbr {

const QString SidebarSection::billingNote
    = QStringLiteral("Google bills these reads to Nimbrel: it refused to bill this project.");
const QString SidebarSection::billingTooltip = QStringLiteral(
    "To have this project pay for its own reads, the signed-in account needs the Service Usage Consumer role on it "
    "(Owners and Editors have it). Then choose Look for resources again.");
const QString SidebarSection::emptyNote = QStringLiteral("No live resources found");

QList<SidebarSection::Note> SidebarSection::notes() const
{
    QList<Note> notes;
    if (fallenBack)
        notes.append({NoteKind::billing, billingNote, 3});
    if (error)
        notes.append({NoteKind::error, *error, 4});
    else if (resources.isEmpty() && !discovering)
        notes.append({NoteKind::empty, emptyNote, 1});
    return notes;
}

QList<SidebarSection::Group> SidebarSection::groups() const
{
    constexpr auto kinds = allCases<ResourceKind>();
    std::array<QList<Resource>, kinds.size()> byKind;
    for (const auto &resource : resources)
        byKind[std::size_t(resource.kind)].append(resource);
    QList<Group> groups;
    for (const auto kind : kinds) {
        if (!byKind[std::size_t(kind)].isEmpty())
            groups.append({kind, std::move(byKind[std::size_t(kind)])});
    }
    return groups;
}

} // namespace nbr
