#include "overview/OverviewTable.h"

#include "overview/Headline.h"
#include "overview/OverviewRowData.h"
#include "values/TextOrder.h"

#include <algorithm>

namespace nbr {

OverviewTable::OverviewTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

OverviewTable::~OverviewTable() = default;

int OverviewTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OverviewTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

Qt::ItemFlags OverviewTable::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Only resources can be selected: a group row is a heading.
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return rowAt(index.row()).isGroup() ? flags : flags | Qt::ItemIsSelectable;
}

QVariant OverviewTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    return OverviewRowData::header(*this, section, orientation, role);
}

QVariant OverviewTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const OverviewRow &row = rowAt(index.row());
    switch (role) {
    case RowTypeRole:
        return int(row.type);
    case ProjectIDRole:
        return row.project;
    case ResourceKindRole:
        return rawValue(row.kind);
    case KeyRole:
        return row.key();
    case GroupOrderRole:
        return groupOrder(row);
    default:
        break;
    }
    return row.isGroup() ? OverviewRowData::group(*this, row, index.column(), role)
                         : OverviewRowData::resource(*this, row, index.column(), role);
}

int OverviewTable::groupOrder(const OverviewRow &row) const
{
    constexpr int kinds = int(allCases<ResourceKind>().size());
    return m_projectIndex.value(row.project, -1) * kinds + int(row.kind);
}

void OverviewTable::setProjects(const QStringList &projects)
{
    if (projects == m_projects)
        return;
    const bool severalBefore = m_projects.size() > 1;
    m_projects = projects;
    m_projectIndex.clear();
    for (int i = 0; i < projects.size(); ++i)
        m_projectIndex.insert(projects[i], i);
    const QSet<QString> kept(projects.cbegin(), projects.cend());
    for (auto it = m_answers.begin(); it != m_answers.end();) {
        if (kept.contains(it.key().section(u'/', 0, 0)))
            ++it;
        else
            it = m_answers.erase(it);
    }
    removeRowsWhere([&](const OverviewRow &row) { return !kept.contains(row.project); });
    // Where groups stand, and whether their headings name the project, may have changed: every
    // column, so a proxy sorted by any of them places the rows again.
    if (!m_rows.empty() && (severalBefore || m_projects.size() > 1))
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columns - 1));
}

void OverviewTable::setResources(const QString &project, const QList<Resource> &resources)
{
    if (!m_projects.contains(project))
        return;
    QHash<QString, const Resource *> wanted;
    QSet<QString> kinds;
    for (const auto &resource : resources) {
        if (resource.project != project || wanted.contains(resource.id()))
            continue; // two resources of one name are one row, as they are one ID
        wanted.insert(resource.id(), &resource);
        kinds.insert(OverviewRow::groupKey(project, resource.kind));
    }
    removeRowsWhere([&](const OverviewRow &row) {
        return row.project == project && !(row.isGroup() ? kinds.contains(row.key()) : wanted.contains(row.key()));
    });
    // A kind that comes back later must not show what it answered before it went.
    for (auto it = m_answers.begin(); it != m_answers.end();) {
        if (it.key().section(u'/', 0, 0) == project && !kinds.contains(it.key()))
            it = m_answers.erase(it);
        else
            ++it;
    }

    // Kept resources whose facts changed (a database's engine) are updated where they stand.
    QList<int> changed;
    for (const auto &resource : resources) {
        const auto at = m_rowOf.constFind(resource.id());
        if (at == m_rowOf.cend() || m_rows[std::size_t(*at)].resource == resource)
            continue;
        auto &row = m_rows[std::size_t(*at)];
        row.resource = resource;
        row.sortName = TextOrder::normalised(resource.name);
        fill(row);
        changed.append(*at);
    }

    std::vector<OverviewRow> added;
    QSet<QString> addedKeys;
    for (const auto &resource : resources) {
        const QString group = OverviewRow::groupKey(project, resource.kind);
        if (!m_rowOf.contains(group) && !addedKeys.contains(group)) {
            OverviewRow heading;
            heading.type = OverviewRow::Type::group;
            heading.project = project;
            heading.kind = resource.kind;
            added.push_back(heading);
            addedKeys.insert(group);
        }
        if (m_rowOf.contains(resource.id()) || addedKeys.contains(resource.id())
            || wanted.value(resource.id()) != &resource)
            continue;
        OverviewRow row;
        row.project = project;
        row.kind = resource.kind;
        row.resource = resource;
        row.sortName = TextOrder::normalised(resource.name);
        row.alert = m_alerts.contains(resource.id());
        fill(row);
        added.push_back(std::move(row));
        addedKeys.insert(resource.id());
    }
    appendRows(std::move(added));
    for (const auto &group : std::as_const(kinds)) {
        recountGroup(group);
        changed.append(m_rowOf.value(group));
    }
    changedRows(changed);
}

void OverviewTable::setLoading(const QString &project, ResourceKind kind, bool loading)
{
    const auto at = m_rowOf.constFind(OverviewRow::groupKey(project, kind));
    if (at == m_rowOf.cend() || m_rows[std::size_t(*at)].loading == loading)
        return;
    m_rows[std::size_t(*at)].loading = loading;
    changedRows({*at});
}

void OverviewTable::applyAnswer(const QString &project, KindAnswer answer)
{
    const QString group = OverviewRow::groupKey(project, answer.kind);
    if (!m_projects.contains(project))
        return;
    const auto dayBeforeError = answer.dayBeforeError;
    m_answers.insert(group, std::move(answer));
    QList<int> changed = m_groupRows.value(group);
    for (int row : std::as_const(changed))
        fill(m_rows[std::size_t(row)]);
    if (const auto at = m_rowOf.constFind(group); at != m_rowOf.cend()) {
        auto &heading = m_rows[std::size_t(*at)];
        heading.loading = false;
        heading.answered = true;
        heading.error.reset();
        heading.dayBeforeError = dayBeforeError;
        changed.append(*at);
    }
    recountGroup(group);
    changedRows(changed);
}

void OverviewTable::applyError(const QString &project, ResourceKind kind, const QString &error)
{
    const QString group = OverviewRow::groupKey(project, kind);
    // Values of an earlier window would pass for current ones: the kind shows none until it answers.
    m_answers.remove(group);
    QList<int> changed = m_groupRows.value(group);
    for (int row : std::as_const(changed))
        fill(m_rows[std::size_t(row)]);
    if (const auto at = m_rowOf.constFind(group); at != m_rowOf.cend()) {
        auto &heading = m_rows[std::size_t(*at)];
        heading.loading = false;
        heading.answered = true;
        heading.error = error;
        heading.dayBeforeError.reset();
        changed.append(*at);
    }
    recountGroup(group);
    changedRows(changed);
}

void OverviewTable::setOpenAlerts(const QSet<QString> &resourceIDs)
{
    if (resourceIDs == m_alerts)
        return;
    m_alerts = resourceIDs;
    QList<int> changed;
    QSet<QString> groups;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        auto &row = m_rows[std::size_t(i)];
        if (row.isGroup() || row.alert == m_alerts.contains(row.resource.id()))
            continue;
        row.alert = !row.alert;
        judge(row);
        changed.append(i);
        groups.insert(OverviewRow::groupKey(row.project, row.kind));
    }
    for (const auto &group : std::as_const(groups)) {
        recountGroup(group);
        changed.append(m_rowOf.value(group));
    }
    std::sort(changed.begin(), changed.end());
    changedRows(changed);
}

void OverviewTable::setThresholdPercent(double percent)
{
    if (percent == m_threshold)
        return;
    m_threshold = percent;
    for (auto &row : m_rows) {
        if (!row.isGroup())
            judge(row);
    }
    for (auto it = m_groupRows.cbegin(); it != m_groupRows.cend(); ++it)
        recountGroup(it.key());
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columns - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, ChangeColumn, StatusColumn);
}

QList<const OverviewRow *> OverviewTable::rowsInOrder() const
{
    QList<const OverviewRow *> ordered;
    ordered.reserve(qsizetype(m_rows.size()));
    for (const auto &row : m_rows)
        ordered.append(&row);
    // Stable: resources keep the order discovery gave them within their group.
    std::stable_sort(ordered.begin(), ordered.end(), [this](const OverviewRow *a, const OverviewRow *b) {
        const int groupA = groupOrder(*a);
        const int groupB = groupOrder(*b);
        if (groupA != groupB)
            return groupA < groupB;
        return a->isGroup() && !b->isGroup();
    });
    return ordered;
}

QModelIndex OverviewTable::indexOfResource(const QString &resourceID) const
{
    const auto at = m_rowOf.constFind(resourceID);
    return at == m_rowOf.cend() || rowAt(*at).isGroup() ? QModelIndex() : index(*at, 0);
}

QModelIndex OverviewTable::indexOfGroup(const QString &project, ResourceKind kind) const
{
    const auto at = m_rowOf.constFind(OverviewRow::groupKey(project, kind));
    return at == m_rowOf.cend() ? QModelIndex() : index(*at, 0);
}

QList<int> OverviewTable::rowsOfGroup(const QString &project, ResourceKind kind) const
{
    return m_groupRows.value(OverviewRow::groupKey(project, kind));
}

void OverviewTable::removeRowsWhere(const std::function<bool(const OverviewRow &)> &gone)
{
    bool removed = false;
    // From the end, one run of neighbouring rows at a time, so the rows before stay valid.
    int last = int(m_rows.size()) - 1;
    while (last >= 0) {
        if (!gone(m_rows[std::size_t(last)])) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && gone(m_rows[std::size_t(first - 1)]))
            --first;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        removed = true;
        last = first - 1;
    }
    if (removed)
        reindex();
}

void OverviewTable::appendRows(std::vector<OverviewRow> rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (auto &row : rows)
        m_rows.push_back(std::move(row));
    endInsertRows();
    for (int i = first; i < int(m_rows.size()); ++i) {
        const auto &row = m_rows[std::size_t(i)];
        m_rowOf.insert(row.key(), i);
        if (!row.isGroup())
            m_groupRows[OverviewRow::groupKey(row.project, row.kind)].append(i);
    }
}

void OverviewTable::reindex()
{
    m_rowOf.clear();
    m_groupRows.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const auto &row = m_rows[std::size_t(i)];
        m_rowOf.insert(row.key(), i);
        if (!row.isGroup())
            m_groupRows[OverviewRow::groupKey(row.project, row.kind)].append(i);
    }
}

void OverviewTable::fill(OverviewRow &row) const
{
    row.cells.clear();
    const auto answer = m_answers.constFind(OverviewRow::groupKey(row.project, row.kind));
    if (answer != m_answers.cend()) {
        const auto &headlines = Headlines::of(row.kind);
        for (int h = 0; h < headlines.size(); ++h) {
            const HeadlineValue value = KindReading::valueOf(*answer, h, row.resource.matchValue);
            OverviewCell cell;
            cell.now = value.now;
            cell.dayBefore = value.dayBefore;
            cell.change
                = Unusual::changePercent(value.now ? std::optional(value.now->value) : std::nullopt, value.dayBefore);
            cell.sparkline.reserve(value.line.points.size());
            for (const auto &point : value.line.points)
                cell.sparkline.append(QPointF(double(point.date.toMSecsSinceEpoch()) / 1000.0, point.value));
            row.cells.append(std::move(cell));
        }
    }
    judge(row);
}

void OverviewTable::judge(OverviewRow &row) const
{
    const auto &headlines = Headlines::of(row.kind);
    row.verdict = {};
    for (int h = 0; h < row.cells.size() && h < headlines.size(); ++h) {
        auto &cell = row.cells[h];
        cell.verdict = Unusual::judge(cell.now ? std::optional(cell.now->value) : std::nullopt, cell.dayBefore,
            headlines[h].unit, false, m_threshold);
        row.verdict = Unusual::worse(row.verdict, cell.verdict);
    }
    if (row.alert) {
        const OverviewCell *first = row.cell(0);
        row.verdict = Unusual::judge(first && first->now ? std::optional(first->now->value) : std::nullopt,
            first ? first->dayBefore : std::nullopt, headlines.constFirst().unit, true, m_threshold);
    }
}

void OverviewTable::recountGroup(const QString &groupKey)
{
    const auto at = m_rowOf.constFind(groupKey);
    if (at == m_rowOf.cend())
        return;
    int unusual = 0;
    for (int row : m_groupRows.value(groupKey))
        unusual += m_rows[std::size_t(row)].verdict.isUnusual() ? 1 : 0;
    m_rows[std::size_t(*at)].unusual = unusual;
}

void OverviewTable::changedRows(const QList<int> &rows)
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // One signal per run of neighbouring rows: a group's rows usually sit together.
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        Q_EMIT dataChanged(index(sorted[i], 0), index(sorted[j], columns - 1));
        i = j + 1;
    }
}

} // namespace nbr
