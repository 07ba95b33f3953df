#include "views/SidebarView.h"

#include "state/AppModel.h"
#include "views/Icons.h"
#include "views/NoteLabel.h"
#include "views/Spinner.h"
#include "views/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace nbr {

const QString SidebarView::billingNote
    = QStringLiteral("Google bills these reads to Nimbrel: it refused to bill this project.");
const QString SidebarView::billingTooltip = QStringLiteral(
    "To have this project pay for its own reads, the signed-in account needs the Service Usage Consumer role on it "
    "(Owners and Editors have it). Then choose Look for resources again.");

namespace {
QString billingTitle(ReadBilling billing)
{
    switch (billing) {
    case ReadBilling::automatic:
        return QStringLiteral("This project, or the app if Google refuses");
    case ReadBilling::project:
        return QStringLiteral("This project only");
    case ReadBilling::app:
        return QStringLiteral("Nimbrel");
    }
    return {};
}

} // namespace

SidebarView::SidebarView(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(220);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("sidebarList"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setIndentation(14);
    m_tree->setWordWrap(true);
    m_tree->setAccessibleName(QStringLiteral("Projects and resources"));
    column->addWidget(m_tree, 1);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 10, 10, 10);
    auto *add = new QToolButton(bar);
    add->setObjectName(QStringLiteral("addProjectButton"));
    add->setText(QStringLiteral("Add project"));
    add->setAccessibleName(QStringLiteral("Add project"));
    add->setFocusPolicy(Qt::StrongFocus);
    add->setIcon(Icons::symbol(QStringLiteral("plus"), Theme::primaryText(this)));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    barLayout->addWidget(add);
    barLayout->addStretch(1);
    column->addWidget(bar);
    connect(add, &QToolButton::clicked, this, &SidebarView::addProjectRequested);

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_rebuilding)
            return;
        const auto selected = m_tree->selectedItems();
        if (!selected.isEmpty() && selected.constFirst()->data(0, RowKindRole).toInt() == ResourceRow)
            m_model->setSelection(selected.constFirst()->data(0, ResourceIDRole).toString());
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (!m_rebuilding && item->data(0, RowKindRole).toInt() == GroupRow)
            m_expandedGroups.insert(item->data(0, ResourceIDRole).toString());
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (!m_rebuilding && item->data(0, RowKindRole).toInt() == GroupRow)
            m_expandedGroups.remove(item->data(0, ResourceIDRole).toString());
    });
    // Only resource rows are ever current: moving onto a group or a note hands the keyboard on
    // (a group opens or closes with the arrow keys as usual) and the selected resource keeps its
    // highlight, so the sidebar always shows what the detail shows.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        // The view clears the selection right after moving the current row: restore it after that.
        if (!m_rebuilding && current && current->data(0, RowKindRole).toInt() != ResourceRow)
            QMetaObject::invokeMethod(this, &SidebarView::showSelection, Qt::QueuedConnection);
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item->data(0, RowKindRole).toInt() == GroupRow)
            item->setExpanded(!item->isExpanded());
    });
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        auto *item = m_tree->itemAt(at);
        if (item && item->data(0, RowKindRole).toInt() == ErrorNoteRow) {
            auto *menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            const QString text = qobject_cast<NoteLabel *>(m_tree->itemWidget(item, 0))->fullText();
            connect(menu->addAction(QStringLiteral("Copy error")), &QAction::triggered, this,
                [text] { QGuiApplication::clipboard()->setText(text); });
            menu->popup(m_tree->viewport()->mapToGlobal(at));
            return;
        }
        if (!item || item->data(0, RowKindRole).toInt() != ProjectRow)
            return;
        auto *menu = projectMenu(item->data(0, ProjectIDRole).toString(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_tree->viewport()->mapToGlobal(at));
    });

    for (auto signal : {&AppModel::workspaceChanged, &AppModel::resourcesChanged, &AppModel::discoveringChanged,
             &AppModel::discoveryErrorsChanged, &AppModel::nowChanged})
        connect(model, signal, this, &SidebarView::rebuild);
    connect(model, &AppModel::selectionChanged, this, &SidebarView::showSelection);
    rebuild();
}

QMenu *SidebarView::projectMenu(const QString &projectID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("projectMenu"));
    connect(menu->addAction(QStringLiteral("Look for resources again")), &QAction::triggered, m_model,
        [model = m_model, projectID] { model->rediscover(projectID); });
    const auto &projects = m_model->workspace().projects;
    const auto entry = std::find_if(
        projects.cbegin(), projects.cend(), [&](const ProjectEntry &e) { return e.projectID == projectID; });
    if (entry != projects.cend() && !entry->isDemo()) {
        auto *billing = menu->addMenu(QStringLiteral("Who pays for Google reads"));
        for (const auto choice : allCases<ReadBilling>()) {
            auto *action = billing->addAction(billingTitle(choice));
            action->setObjectName(rawValue(choice));
            if (choice == entry->billing()) {
                action->setIcon(Icons::symbol(QStringLiteral("checkmark"), Theme::primaryText(this)));
                action->setProperty("current", true);
            }
            connect(action, &QAction::triggered, m_model,
                [model = m_model, choice, projectID] { model->setReadBilling(choice, projectID); });
        }
    }
    menu->addSeparator();
    // Removing is the one destructive command: drawn in the destructive colour. The label lets
    // clicks and Return through to the menu, which triggers the action as for any other item.
    auto *remove = new QWidgetAction(menu);
    remove->setText(QStringLiteral("Remove project"));
    remove->setObjectName(QStringLiteral("remove"));
    auto *label = new QLabel(remove->text(), menu);
    label->setObjectName(QStringLiteral("removeLabel"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setContentsMargins(menu->style()->pixelMetric(QStyle::PM_MenuHMargin) + 28, 4, 24, 4);
    Theme::setTextColor(label, Theme::destructive());
    label->setAccessibleName(remove->text());
    remove->setDefaultWidget(label);
    menu->addAction(remove);
    connect(remove, &QAction::triggered, m_model, [model = m_model, projectID] { model->removeProject(projectID); });
    return menu;
}

QString SidebarView::contentSignature() const
{
    const auto now = m_model->currentTime();
    QStringList parts;
    for (const auto &entry : m_model->workspace().projects) {
        const auto &id = entry.projectID;
        parts << id << QString::number(int(entry.billing())) << QString::number(entry.isDemo())
              << QString::number(entry.isFallenBack(now)) << QString::number(m_model->discovering().contains(id))
              << m_model->discoveryErrors().value(id) << QString::number(m_model->resources().contains(id));
        for (const auto &resource : m_model->resources().value(id))
            parts << resource.id();
    }
    return parts.join(u'\n');
}

void SidebarView::rebuild()
{
    const QString signature = contentSignature();
    if (signature == m_signature && m_tree->topLevelItemCount() > 0)
        return;
    m_signature = signature;
    const int scrolled = m_tree->verticalScrollBar()->value();
    m_rebuilding = true;
    m_tree->clear();
    const auto now = m_model->currentTime();
    for (const auto &entry : m_model->workspace().projects) {
        const QString id = entry.projectID;
        auto *section = new QTreeWidgetItem(m_tree);
        section->setFlags(Qt::ItemIsEnabled);
        section->setData(0, RowKindRole, ProjectRow);
        section->setData(0, ProjectIDRole, id);
        section->setData(0, Qt::AccessibleTextRole,
            QString(QStringLiteral("Project ") + id + (entry.isDemo() ? QStringLiteral(", demo data") : QString())
                + (m_model->discovering().contains(id) ? QStringLiteral(", looking for resources") : QString())));
        auto *header = new QWidget(m_tree);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 4, 6, 2);
        auto *name = new QLabel(id, header);
        name->setObjectName(QStringLiteral("projectName"));
        name->setFont(Theme::headline(this));
        row->addWidget(name);
        if (entry.isDemo()) {
            auto *demo = new QLabel(QStringLiteral("demo"), header);
            demo->setObjectName(QStringLiteral("demoMark"));
            demo->setFont(Theme::caption(this));
            Theme::setTextColor(demo, Theme::tertiaryText(this));
            row->addWidget(demo);
        }
        row->addStretch(1);
        if (m_model->discovering().contains(id)) {
            auto *spinner = new Spinner(12, header);
            spinner->setObjectName(QStringLiteral("discoverySpinner"));
            spinner->setAccessibleName(QStringLiteral("Looking for resources"));
            row->addWidget(spinner);
        }
        m_tree->setItemWidget(section, 0, header);

        const auto addNote = [&](RowKind kind, const QString &text, int maxLines, const QString &tooltip = {}) {
            auto *item = new QTreeWidgetItem(section);
            item->setFlags(Qt::ItemIsEnabled);
            item->setData(0, RowKindRole, kind);
            item->setData(0, Qt::AccessibleTextRole, QString(QStringLiteral("Note: ") + text));
            auto *label = new NoteLabel(text, maxLines, m_tree);
            label->setObjectName(QStringLiteral("note"));
            if (!tooltip.isEmpty())
                label->setToolTip(tooltip);
            m_tree->setItemWidget(item, 0, label);
        };
        if (entry.isFallenBack(now))
            addNote(BillingNoteRow, billingNote, 3, billingTooltip);
        const auto resources = m_model->resources().value(id);
        if (m_model->discoveryErrors().contains(id))
            addNote(ErrorNoteRow, m_model->discoveryErrors().value(id), 4);
        else if (resources.isEmpty() && !m_model->discovering().contains(id))
            addNote(EmptyNoteRow, QStringLiteral("No live resources found"), 1);

        for (const auto kind : allCases<ResourceKind>()) {
            QList<Resource> ofKind;
            for (const auto &resource : resources) {
                if (resource.kind == kind)
                    ofKind.append(resource);
            }
            if (ofKind.isEmpty())
                continue;
            auto *group = new QTreeWidgetItem(section, QStringList{pluralName(kind)});
            group->setFlags(Qt::ItemIsEnabled);
            group->setIcon(0, Icons::symbol(systemImage(kind), Theme::systemBlue()));
            group->setData(0, RowKindRole, GroupRow);
            group->setData(0, Qt::AccessibleTextRole,
                QString(pluralName(kind) + QStringLiteral(", ") + QString::number(ofKind.size())
                    + (ofKind.size() == 1 ? QStringLiteral(" resource") : QStringLiteral(" resources"))));
            const QString groupKey = id + u'/' + rawValue(kind);
            group->setData(0, ResourceIDRole, groupKey);
            for (const auto &resource : ofKind) {
                auto *item = new QTreeWidgetItem(group, QStringList{resource.name});
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setData(0, RowKindRole, ResourceRow);
                item->setData(0, ResourceIDRole, resource.id());
                item->setToolTip(0, resource.name);
                item->setData(0, Qt::AccessibleTextRole,
                    QString(displayName(kind) + u' ' + resource.name + QStringLiteral(" in ") + id));
            }
            group->setExpanded(m_expandedGroups.contains(groupKey)); // groups start collapsed
        }
        section->setExpanded(true);
    }
    m_rebuilding = false;
    fitNoteRows();
    showSelection();
    m_tree->verticalScrollBar()->setValue(scrolled);
}

void SidebarView::fitNoteRows()
{
    // A note's row is as tall as its text at the width it really has.
    bool changed = false;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        auto *note = qobject_cast<NoteLabel *>(m_tree->itemWidget(*it, 0));
        if (!note)
            continue;
        // The viewport's width less the row's indentation (item rectangles follow a resize later).
        int depth = 0;
        for (auto *parent = (*it)->parent(); parent; parent = parent->parent())
            ++depth;
        const int width = m_tree->viewport()->width() - depth * m_tree->indentation();
        const QSize hint(0, note->heightForWidth(std::max(60, width)) + 4);
        if ((*it)->sizeHint(0) != hint) {
            (*it)->setSizeHint(0, hint);
            changed = true;
        }
    }
    if (changed)
        m_tree->doItemsLayout();
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize)
        fitNoteRows();
    return QWidget::eventFilter(watched, event);
}

void SidebarView::showSelection()
{
    m_rebuilding = true;
    m_tree->clearSelection();
    const auto selection = m_model->selection();
    if (selection) {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            if ((*it)->data(0, RowKindRole).toInt() == ResourceRow && (*it)->data(0, ResourceIDRole) == *selection) {
                // A selection made elsewhere (the demo's first service) opens its group to show it.
                if (auto *group = (*it)->parent(); group && !group->isExpanded()) {
                    m_expandedGroups.insert(group->data(0, ResourceIDRole).toString());
                    group->setExpanded(true);
                }
                (*it)->setSelected(true);
                m_tree->scrollToItem(*it);
            }
        }
    }
    m_rebuilding = false;
}

} // namespace nbr
