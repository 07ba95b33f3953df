/*
 * Builds the page of open alerts and keeps its parts in step with the alerts model. An AlertTable
 * feeds the list, and the summary, the notes and the details are each written anew from the
 * current state when a signal arrives, so no slot depends on what an earlier one left behind.
 * updateSummary() ends in updateDetails(), which is why signals connected to the summary refresh
 * the details as well. The list's current index is what ties the list to the details: showAlert()
 * and the key handling set it, and updateDetails() and currentAlert() read it.
 */
#include "views/alerts/AlertsPage.h"

#include "alerts/AlertMutes.h"
#include "alerts/AlertTable.h"
#include "alerts/AlertZoom.h"
#include "alerts/AlertsModel.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "views/alerts/AlertDetails.h"
#include "views/alerts/AlertListDelegate.h"
#include "views/style/Theme.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace nbr {

AlertsPage::AlertsPage(const PageContext &context, QWidget *parent)
    : AlertsPage(context.model, context.display, parent)
{
}

AlertsPage::AlertsPage(AppModel *model, const TimeDisplay &display, QWidget *parent)
    : DetailPage(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("alertsPage"));
    setAccessibleName(QStringLiteral("Alerts"));
    auto *alerts = model->onCall()->alerts();
    m_table = new AlertTable(alerts, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Alerts"), this);
    title->setObjectName(QStringLiteral("alertsTitle"));
    title->setFont(Theme::title2(this));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("alertsSummary"));
    Theme::setTextRole(m_summary, Theme::TextRole::secondary);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(title);
    names->addWidget(m_summary);
    column->addLayout(names);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("alertFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter by severity, policy, resource, project or condition"));
    m_filter->setAccessibleName(QStringLiteral("Filter alerts"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setMaximumWidth(460);
    // The field's key presses now pass through eventFilter() before the field handles them.
    m_filter->installEventFilter(this);
    column->addWidget(m_filter);

    // The projects whose alerts this account cannot read, or whose last read failed: quiet, once
    // each, and never in the way of the list.
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("alertNotes"));
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setWordWrap(true);
    m_notes->setFont(Theme::caption(this));
    Theme::setTextRole(m_notes, Theme::TextRole::secondary);
    column->addWidget(m_notes);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("alertSplit"));
    split->setChildrenCollapsible(false);
    // The list and the text for an empty list share one place; updateSummary() chooses which of
    // them shows.
    m_listOrEmpty = new QStackedWidget(split);
    m_list = new QTreeView(m_listOrEmpty);
    m_list->setObjectName(QStringLiteral("alertList"));
    m_list->setAccessibleName(QStringLiteral("Open alerts"));
    m_list->setModel(m_table);
    m_list->setItemDelegate(new AlertListDelegate(m_list));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With this policy the view emits customContextMenuRequested, which showMenu() answers,
    // instead of handling the menu itself.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *header = m_list->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    for (int section :
        {AlertTable::SeverityColumn, AlertTable::ResourceColumn, AlertTable::ProjectColumn, AlertTable::OpenForColumn})
        header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    // The policy column starts at 280 pixels and can be dragged, while the columns above follow
    // their contents and the last section takes the width left over.
    header->setSectionResizeMode(AlertTable::PolicyColumn, QHeaderView::Interactive);
    header->resizeSection(AlertTable::PolicyColumn, 280);
    m_empty = new QLabel(m_listOrEmpty);
    m_empty->setObjectName(QStringLiteral("alertsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    Theme::setTextRole(m_empty, Theme::TextRole::secondary);
    m_listOrEmpty->addWidget(m_list);
    m_listOrEmpty->addWidget(m_empty);

    auto *detailsScroll = new QScrollArea(split);
    detailsScroll->setObjectName(QStringLiteral("alertDetailsScroll"));
    // The details are resized along with the scroll area, so their text can use its width and only
    // vertical scrolling is offered.
    detailsScroll->setWidgetResizable(true);
    detailsScroll->setFrameShape(QFrame::NoFrame);
    detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_details = new AlertDetails(model->onCall()->mutes(), [model](const QUrl &url) { model->openURL(url); });
    m_details->setContentsMargins(0, 8, 0, 0);
    detailsScroll->setWidget(m_details);
    split->addWidget(m_listOrEmpty);
    split->addWidget(detailsScroll);
    // Alerts are few at a time; what the current one's policy says needs the room.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 340});
    // The stretch of 1 gives the splitter the height that the title, filter and notes leave over.
    column->addWidget(split, 1);

    // This connection has to stay ahead of the next one. Qt calls slots in the order they were
    // connected, so the table has taken the new filter by the time updateSummary() reads its row
    // count.
    connect(m_filter, &QLineEdit::textChanged, m_table, &AlertTable::setFilter);
    connect(m_filter, &QLineEdit::textChanged, this, &AlertsPage::updateSummary);
    connect(m_list, &QTreeView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openAlert(m_model, m_table->rowAt(index.row()));
    });
    connect(m_details, &AlertDetails::openRequested, this, [this](const AlertRow &row) { openAlert(m_model, row); });
    connect(m_list, &QTreeView::customContextMenuRequested, this, &AlertsPage::showMenu);
    // The selection model exists for the model set above, so this must come after setModel().
    // Setting another model later would give the view a new selection model and leave this
    // connection on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &AlertsPage::updateDetails);
    connect(m_table, &QAbstractItemModel::rowsInserted, this, &AlertsPage::updateSummary);
    connect(m_table, &QAbstractItemModel::rowsRemoved, this, &AlertsPage::updateSummary);
    connect(m_table, &QAbstractItemModel::modelReset, this, &AlertsPage::updateSummary);
    // Changed cells do not alter how many rows there are, so only the details are written again.
    connect(m_table, &QAbstractItemModel::dataChanged, this, &AlertsPage::updateDetails);
    connect(alerts, &AlertsModel::alertsChanged, this, &AlertsPage::updateSummary);
    connect(alerts, &AlertsModel::projectRead, this, &AlertsPage::updateSummary);
    connect(alerts, &AlertsModel::projectRead, this, &DetailPage::settledChanged);
    connect(alerts, &AlertsModel::notesChanged, this, &AlertsPage::updateNotes);
    connect(alerts, &AlertsModel::errorsChanged, this, &AlertsPage::updateNotes);
    // "Open for" moves on with the clock's slide.
    connect(model->time(), &TimeRangeModel::nowChanged, m_table, &AlertTable::refresh);

    // Signals sent before this page existed did not reach it, so its texts are filled in once by
    // hand. The time display goes in first, so that the details are first written with the right
    // locale and zone.
    setTimeDisplay(display);
    updateNotes();
    updateSummary();
}

// A project counts as answered when it has been read, or has a note or an error, so one that
// cannot be read does not hold the page unsettled. With no projects all_of() is true, and the page
// is settled as soon as no read is running.
bool AlertsPage::isSettled() const
{
    const auto *alerts = m_model->onCall()->alerts();
    if (alerts->isReading())
        return false;
    const auto projects = alerts->projects();
    return std::all_of(projects.cbegin(), projects.cend(), [alerts](const QString &project) {
        return alerts->hasRead(project) || alerts->notes().contains(project) || alerts->errors().contains(project);
    });
}

void AlertsPage::setTimeDisplay(const TimeDisplay &display)
{
    m_table->setTimeDisplay(display);
    m_details->setTimeDisplay(display);
}

QString AlertsPage::currentAlert() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.data(AlertTable::AlertNameRole).toString() : QString();
}

// The lookup runs with the filter in place first, so a filter that already lets the alert through
// is kept. When the alert is not found, the filter is cleared and stays cleared, even if the
// second lookup fails too.
bool AlertsPage::showAlert(const QString &alertName)
{
    QModelIndex index = m_table->indexOf(alertName);
    if (!index.isValid() && !m_filter->text().isEmpty()) {
        m_filter->clear();
        // clear() emits textChanged, and the connected setFilter() has run before clear() returns,
        // so this lookup works on the unfiltered table.
        index = m_table->indexOf(alertName);
    }
    if (!index.isValid())
        return false;
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
    m_list->setFocus();
    return true;
}

// When AlertZoom gives no range, the charts keep the one they have and only the selection changes.
// It is static so that an alert can be opened without a page, as AlertsDesktop does for closed
// ones.
void AlertsPage::openAlert(AppModel *model, const AlertRow &row)
{
    // The range first: the resource's cards then load the alert's span at once.
    if (const auto range = AlertZoom::window(row, model->onCall()->alerts()->now()))
        model->time()->setRange(*range);
    model->projects()->setSelection(row.target.selectionID());
}

// The counts come from the alerts model and the "shown" part from the filtered table. With three
// open alerts, two in one project and one in another, and a filter that one of them matches, the
// line reads "3 open alerts in 2 projects · 1 shown". The set is what counts a project once
// however many alerts it has.
void AlertsPage::updateSummary()
{
    const auto *alerts = m_model->onCall()->alerts();
    const int open = alerts->openCount();
    QSet<QString> projects;
    for (const auto &row : alerts->openAlerts())
        projects.insert(row.target.project);
    // Until every project has answered once (or said why it cannot), no alerts is no news.
    const bool waiting
        = std::any_of(alerts->projects().cbegin(), alerts->projects().cend(), [alerts](const QString &p) {
              return !alerts->hasRead(p) && !alerts->notes().contains(p) && !alerts->errors().contains(p);
          });
    QString summary;
    if (open > 0)
        summary = QString::number(open) + (open == 1 ? QStringLiteral(" open alert") : QStringLiteral(" open alerts"))
            + QStringLiteral(" in ") + QString::number(projects.size())
            + (projects.size() == 1 ? QStringLiteral(" project") : QStringLiteral(" projects"));
    else
        summary = waiting ? QStringLiteral("Reading alerts\u2026") : QStringLiteral("No open alerts");
    if (!m_filter->text().isEmpty() && open > 0)
        summary += QStringLiteral(" \u00B7 ") + QString::number(m_table->rowCount()) + QStringLiteral(" shown");
    m_summary->setText(summary);

    const bool empty = m_table->rowCount() == 0;
    // With alerts open, an empty table is put down to the filter, and the text quotes it. The text
    // is also set while the list is showing, where it is not seen.
    if (open > 0)
        m_empty->setText(QStringLiteral("No open alert matches \u201C") + m_filter->text() + QStringLiteral("\u201D."));
    else
        m_empty->setText(waiting ? summary : QStringLiteral("Nothing is firing in your projects."));
    m_listOrEmpty->setCurrentWidget(empty ? static_cast<QWidget *>(m_empty) : m_list);
    // The current row may have gone or changed along with the rows, so the details are brought up
    // to date last.
    updateDetails();
}

// Lines follow the order of the model's projects, and a project with both a note and an error gets
// two. Without any line the label is hidden, so it takes no room in the column.
void AlertsPage::updateNotes()
{
    const auto *alerts = m_model->onCall()->alerts();
    QStringList lines;
    for (const auto &project : alerts->projects()) {
        if (const auto note = alerts->notes().value(project); !note.isEmpty())
            lines.append(project + QStringLiteral(": ") + note);
        if (const auto error = alerts->errors().value(project); !error.isEmpty())
            lines.append(project + QStringLiteral(": the open alerts could not be read: ") + error);
    }
    m_notes->setText(lines.join(u'\n'));
    m_notes->setVisible(!lines.isEmpty());
}

// Without a current row an empty optional is passed on, so the details do not keep showing an
// alert that has left the list.
void AlertsPage::updateDetails()
{
    const QModelIndex current = m_list->currentIndex();
    std::optional<AlertRow> row;
    if (current.isValid())
        row = m_table->rowAt(current.row());
    m_details->setAlert(row, m_model->onCall()->alerts()->now());
}

void AlertsPage::showMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    // A click below the last row hits no index and opens no menu.
    if (!index.isValid())
        return;
    // A copy, which the actions copy again: exec() runs an event loop, so the table may change
    // while the menu is open and the index could then stand for another alert or none.
    const AlertRow row = m_table->rowAt(index.row());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("alertMenu"));
    connect(menu.addAction(QStringLiteral("Show Charts")), &QAction::triggered, this,
        [this, row] { openAlert(m_model, row); });
    connect(menu.addAction(QStringLiteral("Open in Console")), &QAction::triggered, this,
        [this, row] { m_model->openURL(consoleURL(row.alert)); });
    menu.addSeparator();
    AlertDetails::addMuteActions(&menu, m_model->onCall()->mutes(), row);
    // The position is relative to the viewport, below the header, so mapping it from the view
    // itself would open the menu too high.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

// Returning true keeps the key from the field. Other keys go on to the base class, and so do Down
// with no rows to enter and Escape with an empty filter.
bool AlertsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the filter goes into the list it narrows; Escape empties the filter.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && m_table->rowCount() > 0) {
            // A row that is already current stays current; the first row is taken only when there
            // is none.
            if (!m_list->currentIndex().isValid())
                m_list->setCurrentIndex(m_table->index(0, 0));
            m_list->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Escape && !m_filter->text().isEmpty()) {
            m_filter->clear();
            return true;
        }
    }
    return DetailPage::eventFilter(watched, event);
}

} // namespace nbr
