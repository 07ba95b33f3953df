#include "views/sidebar/SidebarView.h"

#include "alerts/AlertsModel.h"
#include "health/ServiceHealthModel.h"
#include "sidebar/SidebarFilter.h"
#include "sidebar/SidebarModel.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "views/sidebar/SidebarDelegate.h"
#include "views/sidebar/SidebarTree.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace nbr {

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

int kindOf(const QModelIndex &index)
{
    return index.data(SidebarModel::RowKindRole).toInt();
}

bool isSelectable(const QModelIndex &index)
{
    return index.isValid() && (index.flags() & Qt::ItemIsSelectable);
}

// The turning arc's pace: a step of 8 degrees about sixty times a second.
constexpr int busyStep = 8;
constexpr std::chrono::milliseconds busyInterval{16};
} // namespace

SidebarView::SidebarView(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_rows(new SidebarModel(model->projects(), model->time(), this))
    , m_shown(new SidebarFilter(m_rows, this))
{
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(220);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_filterField = new QLineEdit(this);
    m_filterField->setObjectName(QStringLiteral("sidebarFilter"));
    m_filterField->setPlaceholderText(QStringLiteral("Find a resource"));
    m_filterField->setAccessibleName(QStringLiteral("Find a resource"));
    m_filterField->setClearButtonEnabled(true);
    m_filterField->installEventFilter(this);
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(8, 8, 8, 4);
    filterRow->addWidget(m_filterField);
    column->addLayout(filterRow);
    connect(m_filterField, &QLineEdit::textChanged, this, &SidebarView::setFilter);

    m_tree = new SidebarTree(this);
    m_tree->setObjectName(QStringLiteral("sidebarList"));
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setIndentation(14);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setTextElideMode(Qt::ElideRight);
    // Notes are taller than other rows; the delegate's other rows all have one height.
    m_tree->setUniformRowHeights(false);
    m_tree->setAccessibleName(QStringLiteral("Projects and resources"));
    m_delegate = new SidebarDelegate(m_tree);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setModel(m_shown);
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

    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SidebarView::selectionChosen);
    // Moving onto a kind or a note selects nothing: the keyboard passes on (a kind opens or
    // closes with the arrow keys as usual) and the selected row keeps its highlight, so the
    // sidebar always shows what the detail shows.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // The view clears the selection right after moving the current row: restore it after that.
        if (!m_syncing && current.isValid() && !isSelectable(current))
            QMetaObject::invokeMethod(
                this, [this] { showSelection(false); }, Qt::QueuedConnection);
    });
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!m_syncing && kindOf(index) == SidebarModel::GroupRow)
            m_openGroups.insert(index.data(SidebarModel::KeyRole).toString());
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_syncing && kindOf(index) == SidebarModel::GroupRow)
            m_openGroups.remove(index.data(SidebarModel::KeyRole).toString());
    });
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (kindOf(index) == SidebarModel::GroupRow)
            m_tree->setExpanded(index, !m_tree->isExpanded(index));
    });
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &SidebarView::showContextMenu);

    connect(m_shown, &QAbstractItemModel::rowsInserted, this, &SidebarView::openInserted);
    connect(m_rows, &SidebarModel::selectionChanged, this, [this] { showSelection(true); });
    m_busyTimer.setInterval(busyInterval);
    connect(&m_busyTimer, &QTimer::timeout, this, &SidebarView::turnBusyMarks);
    connect(m_rows, &SidebarModel::busyChanged, this, [this] {
        if (m_rows->isBusy())
            m_busyTimer.start();
        else
            m_busyTimer.stop();
    });
    if (m_rows->isBusy())
        m_busyTimer.start();
    followOnCall(model->onCall());
    if (m_shown->rowCount() > 0)
        openInserted({}, 0, m_shown->rowCount() - 1);
    showSelection(true);
}

QTreeView *SidebarView::tree() const
{
    return m_tree;
}

void SidebarView::followOnCall(OnCallModels *onCall)
{
    // The marks and the alerts' count come from the on-call models, as sets of IDs.
    auto *alerts = onCall->alerts();
    const auto showAlerts = [rows = m_rows, alerts] {
        rows->setOpenAlerts(alerts->openCount(), alerts->projectsWithOpenAlerts(), alerts->resourcesWithOpenAlerts());
    };
    connect(alerts, &AlertsModel::alertsChanged, this, showAlerts);
    showAlerts();
    auto *health = onCall->health();
    const auto showHealth = [rows = m_rows, health] {
        QSet<QString> withHealth;
        QSet<QString> needingAttention;
        for (const auto &project : health->projects()) {
            if (!health->health(project).isEmpty())
                withHealth.insert(project);
            if (health->needsAttention(project))
                needingAttention.insert(project);
        }
        rows->setHealth(withHealth, needingAttention);
    };
    connect(health, &ServiceHealthModel::changed, this, showHealth);
    showHealth();
}

void SidebarView::selectionChosen()
{
    if (m_syncing)
        return;
    const auto selected = m_tree->selectionModel()->selectedRows();
    if (selected.size() == 1 && isSelectable(selected.constFirst()))
        m_rows->select(m_shown->mapToSource(selected.constFirst()));
}

void SidebarView::showSelection(bool scroll)
{
    const auto shown = m_shown->mapFromSource(m_rows->selectedIndex());
    auto *selection = m_tree->selectionModel();
    if (shown.isValid() && selection->isSelected(shown) && selection->selectedRows().size() == 1 && !scroll)
        return;
    m_syncing = true;
    if (shown.isValid()) {
        // A selection made elsewhere (the demo's first service, a kept session) opens its kind.
        const auto parent = shown.parent();
        if (parent.isValid() && !m_tree->isExpanded(parent)) {
            if (kindOf(parent) == SidebarModel::GroupRow)
                m_openGroups.insert(parent.data(SidebarModel::KeyRole).toString());
            if (parent.parent().isValid())
                m_tree->expand(parent.parent());
            m_tree->expand(parent);
        }
        selection->select(shown, QItemSelectionModel::ClearAndSelect);
        if (scroll)
            m_tree->scrollTo(shown);
    } else {
        selection->clearSelection();
    }
    m_syncing = false;
}

void SidebarView::openInserted(const QModelIndex &parent, int first, int last)
{
    m_syncing = true;
    for (int row = first; row <= last; ++row) {
        const auto index = m_shown->index(row, 0, parent);
        switch (kindOf(index)) {
        case SidebarModel::ProjectRow:
            m_tree->expand(index);
            for (int child = 0; child < m_shown->rowCount(index); ++child)
                openGroup(m_shown->index(child, 0, index));
            break;
        case SidebarModel::GroupRow:
            openGroup(index);
            break;
        default:
            break;
        }
    }
    m_syncing = false;
    // The selected resource may just have come (its project's discovery arrived, the filter let
    // it through again).
    if (!m_tree->selectionModel()->hasSelection())
        showSelection(false);
}

bool SidebarView::opensGroup(const QModelIndex &group) const
{
    // Groups start closed; a filter shows its matches opened, without one each is as the user
    // left it.
    return m_shown->isFiltering() || m_openGroups.contains(group.data(SidebarModel::KeyRole).toString());
}

void SidebarView::openGroup(const QModelIndex &group)
{
    if (kindOf(group) == SidebarModel::GroupRow && m_tree->isExpanded(group) != opensGroup(group))
        m_tree->setExpanded(group, !m_tree->isExpanded(group));
}

void SidebarView::openGroupsForFilter()
{
    QList<QModelIndex> changing;
    for (int project = 0; project < m_shown->rowCount(); ++project) {
        const auto projectRow = m_shown->index(project, 0);
        for (int child = 0; child < m_shown->rowCount(projectRow); ++child) {
            const auto group = m_shown->index(child, 0, projectRow);
            if (kindOf(group) == SidebarModel::GroupRow && m_tree->isExpanded(group) != opensGroup(group))
                changing.append(group);
        }
    }
    if (changing.isEmpty())
        return;
    // One layout for all of them, not one each.
    m_tree->relayoutLater();
    m_syncing = true;
    for (const auto &group : std::as_const(changing))
        m_tree->setExpanded(group, !m_tree->isExpanded(group));
    m_syncing = false;
}

void SidebarView::turnBusyMarks()
{
    if (!m_tree->isVisible())
        return;
    m_busyAngle = (m_busyAngle + busyStep) % 360;
    m_delegate->setBusyAngle(m_busyAngle);
    // Only the marks in view are drawn again, and nothing else.
    auto *viewport = m_tree->viewport();
    for (auto row = m_tree->indexAt(QPoint(0, 0)); row.isValid(); row = m_tree->indexBelow(row)) {
        const QRect rect = m_tree->visualRect(row);
        if (rect.top() > viewport->height())
            break;
        if (kindOf(row) == SidebarModel::ProjectRow && row.data(SidebarModel::DiscoveringRole).toBool())
            viewport->update(m_delegate->headerLayout(rect, row).busy);
    }
}

void SidebarView::showContextMenu(const QPoint &at)
{
    const auto index = m_tree->indexAt(at);
    QMenu *menu = nullptr;
    if (kindOf(index) == SidebarModel::ErrorNoteRow && index.isValid()) {
        menu = new QMenu(this);
        connect(menu->addAction(QStringLiteral("Copy error")), &QAction::triggered, this,
            [text = index.data().toString()] { QGuiApplication::clipboard()->setText(text); });
    } else if (index.isValid() && kindOf(index) == SidebarModel::ProjectRow) {
        menu = projectMenu(index.data(SidebarModel::ProjectIDRole).toString(), this);
    }
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_tree->viewport()->mapToGlobal(at));
}

QMenu *SidebarView::projectMenu(const QString &projectID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("projectMenu"));
    connect(menu->addAction(QStringLiteral("Look for resources again")), &QAction::triggered, m_model,
        [model = m_model, projectID] { model->projects()->rediscover(projectID); });
    const auto project = m_rows->indexOfProject(projectID);
    if (project.isValid() && !project.data(SidebarModel::DemoRole).toBool()) {
        const auto current = fromRawValue<ReadBilling>(project.data(SidebarModel::BillingRole).toString());
        auto *billing = menu->addMenu(QStringLiteral("Who pays for Google reads"));
        for (const auto choice : allCases<ReadBilling>()) {
            auto *action = billing->addAction(billingTitle(choice));
            action->setObjectName(rawValue(choice));
            if (choice == current) {
                action->setIcon(Icons::symbol(QStringLiteral("checkmark"), Theme::primaryText(this)));
                action->setProperty("current", true);
            }
            connect(action, &QAction::triggered, m_model,
                [model = m_model, choice, projectID] { model->projects()->setReadBilling(choice, projectID); });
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
    Theme::setTextRole(label, Theme::TextRole::destructive);
    label->setAccessibleName(remove->text());
    remove->setDefaultWidget(label);
    menu->addAction(remove);
    connect(remove, &QAction::triggered, m_model,
        [model = m_model, projectID] { model->projects()->removeProject(projectID); });
    return menu;
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // In the filter: Escape clears it, Down moves into the list, Return opens the first match.
    if (watched == m_filterField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape && !m_filterField->text().isEmpty()) {
            m_filterField->clear();
            return true;
        }
        const auto first = m_shown->firstResource();
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) && first.isValid()) {
            if (key == Qt::Key_Down) {
                m_tree->setFocus(Qt::ShortcutFocusReason);
                m_tree->setCurrentIndex(first);
            } else {
                m_rows->select(m_shown->mapToSource(first));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarView::changeEvent(QEvent *event)
{
    // Sizes and icons are made for a font, a palette and a scale; a new one makes them again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::FontChange) {
        m_delegate->clearCaches();
        m_tree->relayoutLater();
    }
    QWidget::changeEvent(event);
}

void SidebarView::focusFilter()
{
    m_filterField->setFocus(Qt::ShortcutFocusReason);
    m_filterField->selectAll();
}

void SidebarView::setFilter(const QString &text)
{
    if (!m_shown->setText(text))
        return;
    if (m_filterField->text().trimmed() != m_shown->text())
        m_filterField->setText(text);
    openGroupsForFilter();
    if (!m_shown->isFiltering())
        showSelection(true);
}

} // namespace nbr
