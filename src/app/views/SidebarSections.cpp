#include "views/SidebarView.h"

#include "state/AppModel.h"
#include "views/Icons.h"
#include "views/NoteLabel.h"
#include "views/Spinner.h"
#include "views/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>

// The sidebar's sections, each rebuilt only when what it shows changed, and the filter over them.
namespace nbr {

SidebarView::SectionState SidebarView::stateOf(const ProjectEntry &entry) const
{
    const auto &id = entry.projectID;
    SectionState state;
    state.demo = entry.isDemo();
    state.fallenBack = entry.isFallenBack(m_model->currentTime());
    state.discovering = m_model->discovering().contains(id);
    state.discovered = m_model->resources().contains(id);
    if (const auto error = m_model->discoveryErrors().constFind(id); error != m_model->discoveryErrors().cend())
        state.error = *error;
    state.resources = m_model->resources().value(id);
    return state;
}

QList<SidebarView::Note> SidebarView::notesOf(const SectionState &state)
{
    QList<Note> notes;
    if (state.fallenBack)
        notes.append({BillingNoteRow, billingNote, 3, billingTooltip});
    if (state.error)
        notes.append({ErrorNoteRow, *state.error, 4, {}});
    else if (state.resources.isEmpty() && !state.discovering)
        notes.append({EmptyNoteRow, QStringLiteral("No live resources found"), 1, {}});
    return notes;
}

QString SidebarView::accessibleTitle(const QString &id, const SectionState &state)
{
    return QStringLiteral("Project ") + id + (state.demo ? QStringLiteral(", demo data") : QString())
        + (state.discovering ? QStringLiteral(", looking for resources") : QString());
}

void SidebarView::rebuild()
{
    const auto &projects = m_model->workspace().projects;
    QSet<QString> listed;
    for (const auto &entry : projects)
        listed.insert(entry.projectID);
    bool changed = false;
    for (const auto &id : m_sections.keys()) {
        if (!listed.contains(id)) {
            removeSection(id);
            changed = true;
        }
    }
    const int scrolled = m_tree->verticalScrollBar()->value();
    for (int index = 0; index < projects.size(); ++index) {
        const auto &id = projects[index].projectID;
        SectionState state = stateOf(projects[index]);
        const auto existing = m_sections.constFind(id);
        if (existing != m_sections.cend() && m_tree->indexOfTopLevelItem(existing->item) == index) {
            if (existing->state == state)
                continue;
            // A discovery starting or ending over the same rows changes only the header.
            auto sameRows = existing->state;
            sameRows.discovering = state.discovering;
            if (sameRows == state && notesOf(existing->state) == notesOf(state)) {
                m_tree->setItemWidget(existing->item, 0, makeHeader(id, state));
                existing->item->setData(0, Qt::AccessibleTextRole, accessibleTitle(id, state));
                m_sections[id].state = state;
                changed = true;
                continue;
            }
        }
        removeSection(id);
        m_sections.insert(id, Section{buildSection(id, state, index), state});
        changed = true;
    }
    if (!changed)
        return;
    showSelection();
    m_tree->verticalScrollBar()->setValue(scrolled);
}

void SidebarView::removeSection(const QString &projectID)
{
    const auto section = m_sections.take(projectID);
    if (!section.item)
        return;
    for (QTreeWidgetItemIterator it(section.item); *it && (*it == section.item || (*it)->parent()); ++it) {
        if ((*it)->data(0, RowKindRole).toInt() == ResourceRow)
            m_resourceRows.remove((*it)->data(0, ResourceIDRole).toString());
        m_noteRows.removeOne(*it);
    }
    m_rebuilding = true;
    delete section.item;
    m_rebuilding = false;
}

QTreeWidgetItem *SidebarView::buildSection(const QString &id, const SectionState &state, int index)
{
    auto *section = new QTreeWidgetItem;
    section->setFlags(Qt::ItemIsEnabled);
    section->setData(0, RowKindRole, ProjectRow);
    section->setData(0, ProjectIDRole, id);
    section->setData(0, Qt::AccessibleTextRole, accessibleTitle(id, state));

    const QList<Note> notes = notesOf(state);
    QList<QTreeWidgetItem *> noteItems;
    for (const auto &note : notes) {
        auto *item = new QTreeWidgetItem(section);
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(0, RowKindRole, note.kind);
        item->setData(0, Qt::AccessibleTextRole, QString(QStringLiteral("Note: ") + note.text));
        noteItems.append(item);
    }

    QList<QTreeWidgetItem *> groups;
    for (const auto kind : allCases<ResourceKind>()) {
        QTreeWidgetItem *group = nullptr;
        int count = 0;
        for (const auto &resource : state.resources) {
            if (resource.kind != kind)
                continue;
            if (!group) {
                group = new QTreeWidgetItem(section, QStringList{pluralName(kind)});
                group->setFlags(Qt::ItemIsEnabled);
                group->setIcon(0, groupIcon(kind));
                group->setData(0, RowKindRole, GroupRow);
                group->setData(0, ResourceIDRole, QString(id + u'/' + rawValue(kind)));
                groups.append(group);
            }
            ++count;
            auto *item = new QTreeWidgetItem(group, QStringList{resource.name});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(0, RowKindRole, ResourceRow);
            item->setData(0, ResourceIDRole, resource.id());
            item->setToolTip(0, resource.name);
            if (const auto detail = resource.detail())
                item->setData(0, DetailRole, *detail);
            item->setData(0, Qt::AccessibleTextRole,
                QString(displayName(kind) + u' ' + resource.name + QStringLiteral(" in ") + id));
            m_resourceRows.insert(resource.id(), item);
        }
        if (group) {
            group->setData(0, Qt::AccessibleTextRole,
                QString(pluralName(kind) + QStringLiteral(", ") + QString::number(count)
                    + (count == 1 ? QStringLiteral(" resource") : QStringLiteral(" resources"))));
        }
    }

    // One insertion for the whole section; widgets and expansion need it in the list.
    m_rebuilding = true;
    m_tree->insertTopLevelItem(index, section);
    m_tree->setItemWidget(section, 0, makeHeader(id, state));
    for (qsizetype i = 0; i < notes.size(); ++i) {
        auto *label = new NoteLabel(notes[i].text, notes[i].maxLines, m_tree);
        label->setObjectName(QStringLiteral("note"));
        if (!notes[i].tooltip.isEmpty())
            label->setToolTip(notes[i].tooltip);
        m_tree->setItemWidget(noteItems[i], 0, label);
        m_noteRows.append(noteItems[i]);
        fitNoteRow(noteItems[i]);
    }
    section->setExpanded(true);
    for (auto *group : std::as_const(groups)) // groups start collapsed
        group->setExpanded(m_expandedGroups.contains(group->data(0, ResourceIDRole).toString()));
    if (!m_filterText.isEmpty())
        filterSection(section);
    m_rebuilding = false;
    return section;
}

QWidget *SidebarView::makeHeader(const QString &id, const SectionState &state)
{
    auto *header = new QWidget(m_tree);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 6, 2);
    auto *name = new QLabel(id, header);
    name->setObjectName(QStringLiteral("projectName"));
    name->setFont(Theme::headline(this));
    row->addWidget(name);
    if (state.demo) {
        auto *demo = new QLabel(QStringLiteral("demo"), header);
        demo->setObjectName(QStringLiteral("demoMark"));
        demo->setFont(Theme::caption(this));
        Theme::setTextColor(demo, Theme::tertiaryText(this));
        row->addWidget(demo);
    }
    row->addStretch(1);
    if (state.discovering) {
        auto *spinner = new Spinner(12, header);
        spinner->setObjectName(QStringLiteral("discoverySpinner"));
        spinner->setAccessibleName(QStringLiteral("Looking for resources"));
        row->addWidget(spinner);
    }
    return header;
}

const QIcon &SidebarView::groupIcon(ResourceKind kind)
{
    auto icon = m_groupIcons.find(int(kind));
    if (icon == m_groupIcons.end())
        icon = m_groupIcons.insert(int(kind), Icons::symbol(systemImage(kind), Theme::systemBlue()));
    return *icon;
}

void SidebarView::changeEvent(QEvent *event)
{
    // Icons are drawn for a palette and a scale; a new one draws them again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_groupIcons.clear();
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            if ((*it)->data(0, RowKindRole).toInt() == GroupRow) {
                const auto kind
                    = fromRawValue<ResourceKind>((*it)->data(0, ResourceIDRole).toString().section(u'/', 1));
                if (kind)
                    (*it)->setIcon(0, groupIcon(*kind));
            }
        }
    }
    QWidget::changeEvent(event);
}

void SidebarView::fitNoteRows()
{
    bool changed = false;
    for (auto *item : std::as_const(m_noteRows))
        changed = fitNoteRow(item) || changed;
    if (changed)
        m_tree->doItemsLayout();
}

bool SidebarView::fitNoteRow(QTreeWidgetItem *item)
{
    // A note's row is as tall as its text at the width it really has: the viewport's width less
    // the row's indentation (item rectangles follow a resize later).
    auto *note = qobject_cast<NoteLabel *>(m_tree->itemWidget(item, 0));
    if (!note)
        return false;
    int depth = 0;
    for (auto *parent = item->parent(); parent; parent = parent->parent())
        ++depth;
    const int width = m_tree->viewport()->width() - depth * m_tree->indentation();
    const QSize hint(0, note->heightForWidth(std::max(60, width)) + 4);
    if (item->sizeHint(0) == hint)
        return false;
    item->setSizeHint(0, hint);
    return true;
}

void SidebarView::focusFilter()
{
    m_filter->setFocus(Qt::ShortcutFocusReason);
    m_filter->selectAll();
}

void SidebarView::setFilter(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_filterText)
        return;
    m_filterText = trimmed;
    if (m_filter->text().trimmed() != trimmed)
        m_filter->setText(text);
    applyFilter();
}

void SidebarView::applyFilter()
{
    m_rebuilding = true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        filterSection(m_tree->topLevelItem(i));
    m_rebuilding = false;
    if (m_filterText.isEmpty())
        showSelection();
}

void SidebarView::filterSection(QTreeWidgetItem *section)
{
    const bool filtering = !m_filterText.isEmpty();
    for (int g = 0; g < section->childCount(); ++g) {
        auto *group = section->child(g);
        if (group->data(0, RowKindRole).toInt() != GroupRow)
            continue;
        int shown = 0;
        for (int r = 0; r < group->childCount(); ++r) {
            auto *row = group->child(r);
            // The name, or the detail (a database's engine).
            const bool match = !filtering || row->text(0).contains(m_filterText, Qt::CaseInsensitive)
                || row->data(0, DetailRole).toString().contains(m_filterText, Qt::CaseInsensitive);
            if (row->isHidden() == match)
                row->setHidden(!match);
            shown += match;
        }
        const bool groupShown = !filtering || shown > 0;
        if (group->isHidden() == groupShown)
            group->setHidden(!groupShown);
        // Matches are shown opened; without a filter each group is as the user left it.
        const bool expanded
            = filtering ? shown > 0 : m_expandedGroups.contains(group->data(0, ResourceIDRole).toString());
        if (group->isExpanded() != expanded)
            group->setExpanded(expanded);
    }
}

QTreeWidgetItem *SidebarView::firstShownResource() const
{
    for (QTreeWidgetItemIterator it(m_tree, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        if ((*it)->data(0, RowKindRole).toInt() == ResourceRow && !(*it)->parent()->isHidden())
            return *it;
    }
    return nullptr;
}

} // namespace nbr
