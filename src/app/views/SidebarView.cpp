#include "views/SidebarView.h"

#include "state/AppModel.h"
#include "views/Icons.h"
#include "views/NoteLabel.h"
#include "views/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("sidebarFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Find a resource"));
    m_filter->setAccessibleName(QStringLiteral("Find a resource"));
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(8, 8, 8, 4);
    filterRow->addWidget(m_filter);
    column->addLayout(filterRow);
    connect(m_filter, &QLineEdit::textChanged, this, &SidebarView::setFilter);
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
    connect(m_tree, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem *item) {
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

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // In the filter: Escape clears it, Down moves into the list, Return opens the first match.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape && !m_filter->text().isEmpty()) {
            m_filter->clear();
            return true;
        }
        auto *first = firstShownResource();
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) && first) {
            if (key == Qt::Key_Down) {
                m_tree->setFocus(Qt::ShortcutFocusReason);
                m_tree->setCurrentItem(first);
            } else {
                m_model->setSelection(first->data(0, ResourceIDRole).toString());
            }
            return true;
        }
    }
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize)
        fitNoteRows();
    return QWidget::eventFilter(watched, event);
}

void SidebarView::showSelection()
{
    m_rebuilding = true;
    m_tree->clearSelection();
    const auto selection = m_model->selection();
    if (auto *row = selection ? m_resourceRows.value(*selection) : nullptr) {
        // A selection made elsewhere (the demo's first service) opens its group to show it.
        if (auto *group = row->parent(); group && !group->isExpanded()) {
            m_expandedGroups.insert(group->data(0, ResourceIDRole).toString());
            group->setExpanded(true);
        }
        row->setSelected(true);
        m_tree->scrollToItem(row);
    }
    m_rebuilding = false;
}

} // namespace nbr
