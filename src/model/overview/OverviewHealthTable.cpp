/*
 * Turns health summaries into table lines and keeps them current with few, precise model signals.
 * A change in the health model refreshes the stored summary of that project; a change of project,
 * filter text or order only changes which summaries are wanted. Either way sync compares the
 * wanted lines with the present ones and removes, reorders, updates and inserts as needed. The
 * changed signal follows sync, so listeners find the lines already in place.
 */
#include "overview/OverviewHealthTable.h"

#include "filter/TextFilterProxy.h"
#include "health/ServiceHealthModel.h"
#include "sidebar/SidebarModel.h"
#include "state/Destination.h"

#include <QSet>

#include <algorithm>

namespace nbr {

namespace {

// A mark that signals trouble wins over all else, so a failed later read does not turn it into an
// error tone. Without one, counted parts are plain; with nothing counted, a refusal stays quiet
// even if an error is set too.
OverviewHealthTable::Tone toneOf(HealthSummary::Mark mark, bool counted, bool failed, bool refused)
{
    using Tone = OverviewHealthTable::Tone;
    switch (mark) {
    case HealthSummary::Mark::burningFast:
    case HealthSummary::Mark::exhausted:
    case HealthSummary::Mark::partlyFailing:
    case HealthSummary::Mark::failing:
        return Tone::attention;
    default:
        break;
    }
    if (counted)
        return Tone::plain;
    // Nothing counted: the words are the refusal, the failure, or that there is nothing set up.
    if (failed && !refused)
        return Tone::error;
    return Tone::quiet;
}

} // namespace

// Without a health model the table stays empty and connects to nothing.
OverviewHealthTable::OverviewHealthTable(const ServiceHealthModel *health, QObject *parent)
    : QAbstractTableModel(parent)
    , m_health(health)
{
    if (!health)
        return;
    connect(health, &ServiceHealthModel::changed, this, &OverviewHealthTable::projectChanged);
    // Lines follow the workspace's order as soon as it changes, not at the next read.
    connect(health, &ServiceHealthModel::projectsChanged, this, [this] {
        // The summaries are left as they are here: a project just added has none yet and gets its
        // line once its own change is reported.
        sync();
        Q_EMIT changed();
    });
    // Takes in what was read before this table existed, since no signal will repeat it. Unsettled
    // projects are stored as unread, which keeps them hidden.
    for (const auto &project : health->projects())
        m_summaries.insert(project, HealthSummary::of(health->health(project), health->isSettled(project)));
    sync();
}

int OverviewHealthTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OverviewHealthTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

Qt::ItemFlags OverviewHealthTable::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The project and its destination are the same in every column, so a view can ask any cell of a
// line for them; the other roles depend on the column.
QVariant OverviewHealthTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Line &line = m_rows[std::size_t(index.row())];
    switch (role) {
    case ProjectIDRole:
        return line.project;
    case SelectionRole:
        return Destination::health(line.project).text();
    default:
        return cell(line, index.column(), role);
    }
}

QVariant OverviewHealthTable::cell(const Line &line, int column, int role) const
{
    const HealthSummary &summary = line.summary;
    switch (column) {
    case NameColumn:
        switch (role) {
        case Qt::DisplayRole:
            // The project is named only when no single project is chosen, which is why setProject
            // has to refresh this column.
            return HealthSummaryTexts::title(line.project, !m_project);
        case Qt::ToolTipRole:
            return QString(QStringLiteral("Opens the service health of ") + line.project + u'.');
        case Qt::AccessibleTextRole:
            return HealthSummaryTexts::spoken(line.project, summary);
        case ToneRole:
            return int(Tone::plain);
        default:
            return {};
        }
    case ObjectivesColumn:
        switch (role) {
        case Qt::DisplayRole:
            return HealthSummaryTexts::objectives(summary);
        case Qt::ToolTipRole:
            return HealthSummaryTexts::objectivesTip(summary);
        case MarkRole:
            return int(summary.objectivesMark());
        case ToneRole:
            return int(toneOf(summary.objectivesMark(), summary.objectives > 0, summary.sloError.has_value(),
                summary.sloNote.has_value()));
        default:
            return {};
        }
    case ChecksColumn:
        switch (role) {
        case Qt::DisplayRole:
            return HealthSummaryTexts::checks(summary);
        case Qt::ToolTipRole:
            return HealthSummaryTexts::checksTip(summary);
        case MarkRole:
            return int(summary.checksMark());
        case ToneRole:
            return int(toneOf(summary.checksMark(), summary.checks > 0, summary.uptimeError.has_value(),
                summary.uptimeNote.has_value()));
        default:
            return {};
        }
    default:
        return {};
    }
}

void OverviewHealthTable::setProject(std::optional<QString> project)
{
    if (project == m_project)
        return;
    m_project = std::move(project);
    // Must follow the assignment, as projectsShown reads m_project.
    sync();
    // Whether a line names its project changed with it.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, NameColumn), index(int(m_rows.size()) - 1, NameColumn));
    Q_EMIT changed();
}

// Text that differs only in outer spaces counts as the same and leaves the lines alone.
bool OverviewHealthTable::setText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return false;
    m_text = trimmed;
    sync();
    Q_EMIT changed();
    return true;
}

int OverviewHealthTable::rowOf(const QString &project) const
{
    const auto found = std::find_if(
        m_rows.cbegin(), m_rows.cend(), [&project](const Line &line) { return line.project == project; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

bool OverviewHealthTable::isSettled() const
{
    if (!m_health || !m_health->isStarted())
        return true;
    // A chosen project that is not in the workspace gives an empty list, for which all_of is true:
    // nothing is awaited.
    const QStringList shown = projectsShown();
    return std::all_of(
        shown.cbegin(), shown.cend(), [health = m_health.data()](const QString &p) { return health->isSettled(p); });
}

// A project that has left the workspace loses its summary, so an old reading cannot reappear if
// the project returns.
void OverviewHealthTable::projectChanged(const QString &project)
{
    if (!m_health)
        return;
    if (m_health->projects().contains(project))
        m_summaries.insert(project, HealthSummary::of(m_health->health(project), m_health->isSettled(project)));
    else
        m_summaries.remove(project);
    sync();
    Q_EMIT changed();
}

QStringList OverviewHealthTable::projectsShown() const
{
    if (!m_health)
        return {};
    const QStringList &all = m_health->projects();
    if (!m_project)
        return all;
    return all.contains(*m_project) ? QStringList{*m_project} : QStringList{};
}

// The order of the steps matters. Once unwanted lines are gone and the rest are sorted, the
// present lines are a subsequence of the wanted ones, and a single forward pass can update or
// insert at each position.
void OverviewHealthTable::sync()
{
    std::vector<Line> wanted;
    // The text is matched against the page's title, not the projects' names, so it shows or hides
    // all lines together.
    if (m_text.isEmpty() || TextFilterProxy::matches(SidebarModel::healthTitle, {}, m_text)) {
        for (const auto &project : projectsShown()) {
            const auto summary = m_summaries.constFind(project);
            if (summary != m_summaries.cend() && summary->isShown())
                wanted.push_back({project, *summary});
        }
    }
    // Each wanted project's position, used first to tell which lines stay and then as the sort
    // key.
    QHash<QString, int> place;
    for (int i = 0; i < int(wanted.size()); ++i)
        place.insert(wanted[std::size_t(i)].project, i);

    // Lines no longer wanted go, one run of neighbours at a time from the end.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        // With lines A, B, C, D and only A and D wanted: D stays, C starts a run that reaches back
        // to B, rows 1 to 2 go in one removal, and the walk resumes at A. Going from the end keeps
        // the lower row numbers valid.
        if (place.contains(m_rows[std::size_t(last)].project)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !place.contains(m_rows[std::size_t(first - 1)].project))
            --first;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }

    // The workspace's order, should the projects have moved since the lines came.
    const auto before
        = [&place](const Line &a, const Line &b) { return place.value(a.project) < place.value(b.project); };
    // Layout signals are sent only when the order is really wrong, so an ordinary read does not
    // disturb the views.
    if (!std::is_sorted(m_rows.cbegin(), m_rows.cend(), before)) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Persistent indexes still hold the old row numbers after the sort. This list turns such a
        // number back into a project, whose new row rowOf then finds; that is how a selection
        // follows its line.
        QStringList oldOrder;
        for (const auto &line : m_rows)
            oldOrder.append(line.project);
        std::stable_sort(m_rows.begin(), m_rows.end(), before);
        const auto from = persistentIndexList();
        QModelIndexList to;
        for (const auto &old : from)
            to.append(old.isValid() ? index(rowOf(oldOrder[old.row()]), old.column()) : QModelIndex());
        changePersistentIndexList(from, to);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Now the lines are some of the wanted ones, in order: the rest are put where they belong.
    for (int i = 0; i < int(wanted.size()); ++i) {
        auto &line = wanted[std::size_t(i)];
        // With B and D present and A, B, C, D wanted: A is inserted at 0, B matches at 1, C is
        // inserted at 2 and D matches at 3.
        if (i < int(m_rows.size()) && m_rows[std::size_t(i)].project == line.project) {
            // An equal summary sends no signal, so a read that found nothing new causes no
            // repaint.
            if (!(m_rows[std::size_t(i)].summary == line.summary)) {
                m_rows[std::size_t(i)].summary = std::move(line.summary);
                Q_EMIT dataChanged(index(i, 0), index(i, columns - 1));
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(m_rows.begin() + i, std::move(line));
        endInsertRows();
    }
}

} // namespace nbr
