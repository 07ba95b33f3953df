#include "sidebar/SidebarModel.h"

#include "sidebar/SidebarNodes.h"
#include "state/Destination.h"
#include "state/ProjectsModel.h"
#include "state/TimeRangeModel.h"

namespace nbr {

const QString SidebarModel::alertsTitle = QStringLiteral("Alerts");
const QString SidebarModel::allProjectsTitle = QStringLiteral("All projects");
const QString SidebarModel::healthTitle = QStringLiteral("Service health");

namespace {
const QString openAlertText = QStringLiteral("open alert");
const QString attentionText = QStringLiteral("budget burning fast or a failing check");

// What is in one set and not in the other.
QSet<QString> changedBetween(const QSet<QString> &before, const QSet<QString> &after)
{
    return (before - after) | (after - before);
}
} // namespace

SidebarModel::SidebarModel(ProjectsModel *projects, TimeRangeModel *time, QObject *parent)
    : QAbstractItemModel(parent)
    , m_projects(projects)
    , m_time(time)
{
    // None of these says which project changed: each brings every project up to date, which
    // costs a comparison of shared lists for the projects that did not change.
    for (auto signal : {&ProjectsModel::workspaceChanged, &ProjectsModel::resourcesChanged,
             &ProjectsModel::discoveringChanged, &ProjectsModel::discoveryErrorsChanged})
        connect(projects, signal, this, &SidebarModel::refresh);
    // A billing note ends a day after the fallback: the clock's turn may take it away.
    connect(time, &TimeRangeModel::nowChanged, this, &SidebarModel::refresh);
    connect(projects, &ProjectsModel::selectionChanged, this, [this] {
        m_selected = QModelIndex();
        Q_EMIT selectionChanged();
    });
    refresh();
}

SidebarModel::~SidebarModel() = default;

QList<ProjectEntry> SidebarModel::projectEntries() const
{
    return m_projects->workspace().projects;
}

QDateTime SidebarModel::currentTime() const
{
    return m_time->now();
}

SidebarSection SidebarModel::sectionOf(const ProjectEntry &entry, const QDateTime &now) const
{
    SidebarSection section;
    section.projectID = entry.projectID;
    section.demo = entry.isDemo();
    section.billing = entry.billing();
    section.fallenBack = entry.isFallenBack(now);
    section.discovering = m_projects->discovering().contains(entry.projectID);
    if (const auto error = m_projects->discoveryErrors().constFind(entry.projectID);
        error != m_projects->discoveryErrors().cend())
        section.error = *error;
    section.resources = m_projects->resources().value(entry.projectID);
    return section;
}

std::optional<QString> SidebarModel::selectedID() const
{
    return m_projects->selection();
}

QModelIndex SidebarModel::selectedIndex() const
{
    if (m_selected.isValid())
        return m_selected;
    const auto selection = selectedID();
    const auto destination = selection ? Destination::parse(*selection) : std::nullopt;
    if (!destination)
        return {};
    switch (destination->kind()) {
    case Destination::Kind::resource:
        m_selected = indexOfResource(*selection);
        break;
    case Destination::Kind::project:
        m_selected = indexOfProject(destination->project());
        break;
    case Destination::Kind::health:
        m_selected = indexOfHealth(destination->project());
        break;
    case Destination::Kind::alerts:
        m_selected = indexOfEntry(AlertsRow);
        break;
    case Destination::Kind::allProjects:
        m_selected = indexOfEntry(AllProjectsRow);
        break;
    }
    return m_selected;
}

void SidebarModel::select(const QModelIndex &index)
{
    if (index.isValid() && index.model() == this && (flags(index) & Qt::ItemIsSelectable))
        m_projects->setSelection(index.data(SelectionRole).toString());
}

void SidebarModel::setOpenAlerts(int count, const QSet<QString> &projects, const QSet<QString> &resources)
{
    if (count != m_openAlerts) {
        m_openAlerts = count;
        const auto entry = indexOfEntry(AlertsRow);
        Q_EMIT dataChanged(entry, entry);
    }
    const auto projectsChanged = changedBetween(m_projectsWithOpenAlerts, projects);
    const auto resourcesChanged = changedBetween(m_resourcesWithOpenAlerts, resources);
    m_projectsWithOpenAlerts = projects;
    m_resourcesWithOpenAlerts = resources;
    headersChanged(projectsChanged);
    for (const auto &id : resourcesChanged) {
        if (const auto row = indexOfResource(id); row.isValid())
            Q_EMIT dataChanged(row, row);
    }
}

void SidebarModel::setHealth(const QSet<QString> &withHealth, const QSet<QString> &needingAttention)
{
    m_projectsWithHealth = withHealth;
    for (const auto &project : m_rows)
        setHealthRow(*project, withHealth.contains(project->section.projectID));
    const auto changed = changedBetween(m_projectsNeedingAttention, needingAttention);
    m_projectsNeedingAttention = needingAttention;
    headersChanged(changed);
}

void SidebarModel::setHealthRow(SidebarProjectNode &project, bool shown)
{
    if (project.health == shown)
        return;
    const auto parent = indexOf(project);
    const int row = project.healthRow();
    if (shown) {
        beginInsertRows(parent, row, row);
        project.health = true;
        endInsertRows();
    } else {
        beginRemoveRows(parent, row, row);
        project.health = false;
        endRemoveRows();
    }
}

void SidebarModel::headersChanged(const QSet<QString> &projectIDs)
{
    // In the list's order, so a view repaints from the top down.
    for (const auto &project : m_rows) {
        if (projectIDs.contains(project->section.projectID)) {
            const auto header = indexOf(*project);
            Q_EMIT dataChanged(header, header);
        }
    }
}

void SidebarModel::refresh()
{
    const auto entries = projectEntries();
    const QDateTime now = currentTime();
    const bool sameProjects = std::equal(entries.cbegin(), entries.cend(), m_rows.cbegin(), m_rows.cend(),
        [](const ProjectEntry &entry, const auto &node) { return entry.projectID == node->section.projectID; });
    if (!sameProjects) {
        QSet<QString> listed;
        for (const auto &entry : entries)
            listed.insert(entry.projectID);
        for (auto row = m_rows.size(); row-- > 0;) {
            if (!listed.contains(m_rows[row]->section.projectID))
                removeProject(int(row));
        }
    }
    for (int row = 0; row < entries.size(); ++row) {
        auto section = sectionOf(entries[row], now);
        const auto at = m_rows.begin() + row;
        const auto found = std::find_if(
            at, m_rows.end(), [&](const auto &node) { return node->section.projectID == section.projectID; });
        if (found == m_rows.end()) {
            insertProject(row, std::move(section));
            continue;
        }
        if (found != at) {
            const int from = int(found - m_rows.begin());
            beginMoveRows({}, entryCount + from, entryCount + from, {}, entryCount + row);
            std::rotate(at, found, found + 1);
            renumberProjects(std::size_t(row));
            endMoveRows();
        }
        updateProject(*m_rows[std::size_t(row)], std::move(section));
    }
}

void SidebarModel::insertProject(int row, SidebarSection section)
{
    auto project = std::make_unique<SidebarProjectNode>();
    project->notes = section.notes();
    project->health = m_projectsWithHealth.contains(section.projectID);
    for (auto &group : section.groups()) {
        auto node = std::make_unique<SidebarGroupNode>(project.get(), group.kind);
        node->position = project->groups.size();
        node->resources = std::move(group.resources);
        project->groups.push_back(std::move(node));
    }
    const bool discovering = section.discovering;
    project->section = std::move(section);
    beginInsertRows({}, entryCount + row, entryCount + row);
    m_rows.insert(m_rows.begin() + row, std::move(project));
    renumberProjects(std::size_t(row));
    endInsertRows();
    setDiscovering(false, discovering);
}

void SidebarModel::removeProject(int row)
{
    const bool discovering = m_rows[std::size_t(row)]->section.discovering;
    beginRemoveRows({}, entryCount + row, entryCount + row);
    m_rows.erase(m_rows.begin() + row);
    renumberProjects(std::size_t(row));
    endRemoveRows();
    setDiscovering(discovering, false);
}

void SidebarModel::updateProject(SidebarProjectNode &project, SidebarSection section)
{
    if (project.section == section)
        return;
    const SidebarSection before = std::exchange(project.section, std::move(section));
    const auto &after = project.section;
    if (before.demo != after.demo || before.discovering != after.discovering || before.fallenBack != after.fallenBack
        || before.billing != after.billing) {
        const auto header = indexOf(project);
        Q_EMIT dataChanged(header, header);
    }
    setDiscovering(before.discovering, after.discovering);
    updateNotes(project, after.notes());
    if (before.resources != after.resources)
        updateGroups(project, after.groups());
}

void SidebarModel::updateNotes(SidebarProjectNode &project, const QList<SidebarSection::Note> &notes)
{
    // Both lists are in note-kind order: a merge of the two says which rows go, come or change.
    const auto parent = indexOf(project);
    qsizetype row = 0;
    qsizetype next = 0;
    while (row < project.notes.size() || next < notes.size()) {
        if (next == notes.size() || (row < project.notes.size() && project.notes[row].kind < notes[next].kind)) {
            beginRemoveRows(parent, int(row), int(row));
            project.notes.removeAt(row);
            endRemoveRows();
            continue;
        }
        if (row == project.notes.size() || notes[next].kind < project.notes[row].kind) {
            beginInsertRows(parent, int(row), int(row));
            project.notes.insert(row, notes[next]);
            endInsertRows();
        } else if (project.notes[row] != notes[next]) {
            project.notes[row] = notes[next];
            const auto changed = index(int(row), 0, parent);
            Q_EMIT dataChanged(changed, changed);
        }
        ++row;
        ++next;
    }
}

void SidebarModel::updateGroups(SidebarProjectNode &project, QList<SidebarSection::Group> groups)
{
    // A merge by kind, as for the notes; runs of groups that come or go move in one step.
    const auto parent = indexOf(project);
    const int offset = int(project.notes.size());
    auto &nodes = project.groups;
    std::size_t at = 0;
    qsizetype next = 0;
    const auto comesBefore
        = [&](qsizetype candidate) { return at == nodes.size() || groups[candidate].kind < nodes[at]->kind; };
    const auto goesBefore = [&](std::size_t candidate) {
        return next == groups.size() || (candidate < nodes.size() && nodes[candidate]->kind < groups[next].kind);
    };
    while (at < nodes.size() || next < groups.size()) {
        if (goesBefore(at)) {
            auto end = at + 1;
            while (end < nodes.size() && goesBefore(end))
                ++end;
            beginRemoveRows(parent, offset + int(at), offset + int(end) - 1);
            nodes.erase(nodes.begin() + qsizetype(at), nodes.begin() + qsizetype(end));
            renumberGroups(project, at);
            endRemoveRows();
            continue;
        }
        if (comesBefore(next)) {
            auto end = next + 1;
            while (end < groups.size() && comesBefore(end))
                ++end;
            beginInsertRows(parent, offset + int(at), offset + int(at + std::size_t(end - next)) - 1);
            for (auto i = next; i < end; ++i) {
                auto node = std::make_unique<SidebarGroupNode>(&project, groups[i].kind);
                node->resources = std::move(groups[i].resources);
                nodes.insert(nodes.begin() + qsizetype(at + std::size_t(i - next)), std::move(node));
            }
            renumberGroups(project, at);
            endInsertRows();
            at += std::size_t(end - next);
            next = end;
            continue;
        }
        updateResources(*nodes[at], std::move(groups[next].resources));
        ++at;
        ++next;
    }
}

void SidebarModel::updateResources(SidebarGroupNode &group, QList<Resource> resources)
{
    const QList<Resource> before = group.resources;
    if (before == resources)
        return;
    // Rows keep their resource by name: what both lists share at their ends stays, the middle
    // of the old list goes and the middle of the new one comes. A discovery that finds one more
    // or one fewer resource moves no other row.
    const qsizetype common = std::min(before.size(), resources.size());
    qsizetype head = 0;
    while (head < common && before[head].name == resources[head].name)
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && before[before.size() - 1 - tail].name == resources[resources.size() - 1 - tail].name)
        ++tail;
    const auto parent = indexOf(group);
    const qsizetype removed = before.size() - head - tail;
    const qsizetype added = resources.size() - head - tail;
    if (removed > 0) {
        beginRemoveRows(parent, int(head), int(head + removed) - 1);
        group.resources.remove(head, removed);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows(parent, int(head), int(head + added) - 1);
        group.resources = resources;
        endInsertRows();
    }
    group.resources = resources;
    // The rows kept may show something new (a database's engine).
    for (qsizetype row = 0; row < resources.size(); ++row) {
        if (row == head)
            row += added;
        if (row >= resources.size())
            break;
        const qsizetype old = row < head ? row : row - added + removed;
        if (before[old] != resources[row]) {
            const auto changed = index(int(row), 0, parent);
            Q_EMIT dataChanged(changed, changed);
        }
    }
    if (removed != added)
        Q_EMIT dataChanged(parent, parent); // its count
}

void SidebarModel::renumberProjects(std::size_t from)
{
    for (auto row = from; row < m_rows.size(); ++row)
        m_rows[row]->row = int(row);
}

void SidebarModel::renumberGroups(SidebarProjectNode &project, std::size_t from)
{
    for (auto position = from; position < project.groups.size(); ++position)
        project.groups[position]->position = position;
}

void SidebarModel::setDiscovering(bool before, bool after)
{
    if (before == after)
        return;
    m_discovering += after ? 1 : -1;
    if (m_discovering == (after ? 1 : 0))
        Q_EMIT busyChanged();
}

SidebarModel::Row SidebarModel::rowAt(const QModelIndex &index) const
{
    auto *node = static_cast<SidebarNode *>(index.internalPointer());
    if (!node) {
        if (index.row() < entryCount)
            return {index.row() == 0 ? AlertsRow : AllProjectsRow};
        return {ProjectRow, m_rows[std::size_t(index.row() - entryCount)].get()};
    }
    if (node->type == SidebarNode::Type::group) {
        auto *group = static_cast<SidebarGroupNode *>(node);
        return {ResourceRow, group->project, group, index.row()};
    }
    auto *project = static_cast<SidebarProjectNode *>(node);
    if (index.row() == project->healthRow())
        return {HealthRow, project};
    if (index.row() >= project->notes.size())
        return {GroupRow, project, project->groups[std::size_t(index.row() - project->notes.size())].get()};
    switch (project->notes[index.row()].kind) {
    case SidebarSection::NoteKind::billing:
        return {BillingNoteRow, project, nullptr, index.row()};
    case SidebarSection::NoteKind::error:
        return {ErrorNoteRow, project, nullptr, index.row()};
    case SidebarSection::NoteKind::empty:
        break;
    }
    return {EmptyNoteRow, project, nullptr, index.row()};
}

QModelIndex SidebarModel::indexOf(const SidebarProjectNode &project) const
{
    return createIndex(entryCount + project.row, 0);
}

QModelIndex SidebarModel::indexOf(const SidebarGroupNode &group) const
{
    const SidebarNode *parent = group.project;
    return createIndex(group.row(), 0, parent);
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid())
        return row < rowCount() ? createIndex(row, 0) : QModelIndex();
    const Row at = rowAt(parent);
    const SidebarNode *node = at.kind == ProjectRow ? static_cast<const SidebarNode *>(at.project)
        : at.kind == GroupRow                       ? static_cast<const SidebarNode *>(at.group)
                                                    : nullptr;
    return node && row < rowCount(parent) ? createIndex(row, 0, node) : QModelIndex();
}

QModelIndex SidebarModel::parent(const QModelIndex &child) const
{
    const auto *node = static_cast<const SidebarNode *>(child.internalPointer());
    if (!node)
        return {};
    if (node->type == SidebarNode::Type::project)
        return indexOf(*static_cast<const SidebarProjectNode *>(node));
    return indexOf(*static_cast<const SidebarGroupNode *>(node));
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return entryCount + int(m_rows.size());
    if (parent.column() != 0)
        return 0;
    const Row at = rowAt(parent);
    if (at.kind == ProjectRow)
        return at.project->childCount();
    return at.kind == GroupRow ? int(at.group->resources.size()) : 0;
}

int SidebarModel::columnCount(const QModelIndex &) const
{
    return 1;
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (rowAt(index).kind) {
    case ResourceRow:
    case HealthRow:
    case AlertsRow:
    case AllProjectsRow:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    case ProjectRow:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case GroupRow:
        return Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Row at = rowAt(index);
    if (role == RowKindRole)
        return at.kind;
    if (!at.project)
        return entryData(at.kind, role);
    if (role == ProjectIDRole)
        return at.project->section.projectID;
    switch (at.kind) {
    case ProjectRow:
        return projectData(*at.project, role);
    case GroupRow:
        return at.group->data(role);
    case ResourceRow:
        return resourceData(at.group->resources[at.item], role);
    case HealthRow:
        return healthData(at.project->section.projectID, role);
    default:
        return at.project->noteData(at.item, role);
    }
}

QVariant SidebarModel::entryData(RowKind kind, int role) const
{
    const bool alerts = kind == AlertsRow;
    switch (role) {
    case Qt::DisplayRole:
        return alerts ? alertsTitle : allProjectsTitle;
    case KeyRole:
    case SelectionRole:
        return alerts ? Destination::alertsText : Destination::allProjectsText;
    case CountRole:
        return alerts ? QVariant(m_openAlerts) : QVariant();
    case Qt::AccessibleTextRole:
        if (!alerts)
            return QString(allProjectsTitle + QStringLiteral(", overview of every project"));
        return QString(alertsTitle + QStringLiteral(", ")
            + (m_openAlerts == 0 ? QStringLiteral("none") : QString::number(m_openAlerts)) + QStringLiteral(" open"));
    case Qt::ToolTipRole:
        if (!alerts)
            return QStringLiteral("Every resource of every project with its key numbers");
        return m_openAlerts == 0 ? QStringLiteral("No alert is open in any project")
            : m_openAlerts == 1
            ? QStringLiteral("1 alert is open across your projects")
            : QString(QString::number(m_openAlerts) + QStringLiteral(" alerts are open across your projects"));
    default:
        return {};
    }
}

QVariant SidebarModel::projectData(const SidebarProjectNode &project, int role) const
{
    const QString &id = project.section.projectID;
    switch (role) {
    case SelectionRole:
        return id;
    case OpenAlertRole:
        return m_projectsWithOpenAlerts.contains(id);
    case HealthAttentionRole:
        return m_projectsNeedingAttention.contains(id);
    case Qt::AccessibleTextRole: {
        QString text = project.data(role).toString();
        if (m_projectsWithOpenAlerts.contains(id))
            text += QStringLiteral(", ") + openAlertText;
        if (m_projectsNeedingAttention.contains(id))
            text += QStringLiteral(", ") + attentionText;
        return text;
    }
    case Qt::ToolTipRole: {
        QStringList marks;
        if (m_projectsWithOpenAlerts.contains(id))
            marks.append(QStringLiteral("An alert is open in this project"));
        if (m_projectsNeedingAttention.contains(id))
            marks.append(QStringLiteral("An error budget is burning fast or an uptime check is failing"));
        return marks.isEmpty() ? QVariant() : QVariant(marks.join(u'\n'));
    }
    default:
        return project.data(role);
    }
}

QVariant SidebarModel::resourceData(const Resource &resource, int role) const
{
    switch (role) {
    case SelectionRole:
        return resource.id();
    case OpenAlertRole:
        return m_resourcesWithOpenAlerts.contains(resource.id());
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        const auto text = SidebarGroupNode::resourceData(resource, role).toString();
        if (!m_resourcesWithOpenAlerts.contains(resource.id()))
            return text;
        return QString(text
            + (role == Qt::ToolTipRole ? QStringLiteral("\nAn alert is open on it")
                                       : QString(QStringLiteral(", ") + openAlertText)));
    }
    default:
        return SidebarGroupNode::resourceData(resource, role);
    }
}

QVariant SidebarModel::healthData(const QString &projectID, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return healthTitle;
    case KeyRole:
    case SelectionRole:
        return Destination::health(projectID).text();
    case Qt::AccessibleTextRole:
        return QString(healthTitle + QStringLiteral(" of ") + projectID);
    default:
        return {};
    }
}

const Resource *SidebarModel::resourceAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const Row at = rowAt(index);
    return at.kind == ResourceRow ? &at.group->resources[at.item] : nullptr;
}

QModelIndex SidebarModel::indexOfProject(const QString &projectID) const
{
    for (const auto &project : m_rows) {
        if (project->section.projectID == projectID)
            return indexOf(*project);
    }
    return {};
}

QModelIndex SidebarModel::indexOfHealth(const QString &projectID) const
{
    const auto project = indexOfProject(projectID);
    if (!project.isValid())
        return {};
    const auto &node = *m_rows[std::size_t(project.row() - entryCount)];
    return node.health ? index(node.healthRow(), 0, project) : QModelIndex();
}

QModelIndex SidebarModel::indexOfEntry(RowKind kind) const
{
    switch (kind) {
    case AlertsRow:
        return createIndex(0, 0);
    case AllProjectsRow:
        return createIndex(1, 0);
    default:
        return {};
    }
}

QModelIndex SidebarModel::indexOfResource(const QString &resourceID) const
{
    // Project ID, "/", the kind's raw value, "/", the name (which may hold further slashes).
    const auto kindStart = resourceID.indexOf(u'/');
    const auto nameStart = kindStart < 0 ? -1 : resourceID.indexOf(u'/', kindStart + 1);
    if (nameStart < 0)
        return {};
    const auto kind = fromRawValue<ResourceKind>(QStringView(resourceID).mid(kindStart + 1, nameStart - kindStart - 1));
    const auto project = indexOfProject(resourceID.left(kindStart));
    if (!kind || !project.isValid())
        return {};
    const QStringView name = QStringView(resourceID).mid(nameStart + 1);
    for (const auto &group : m_rows[std::size_t(project.row() - entryCount)]->groups) {
        if (group->kind != *kind)
            continue;
        for (qsizetype row = 0; row < group->resources.size(); ++row) {
            if (group->resources[row].name == name)
                return createIndex(int(row), 0, static_cast<const SidebarNode *>(group.get()));
        }
    }
    return {};
}

} // namespace nbr
