/*
 * Builds the service-health page of one project and keeps it in step with the shared health model.
 * The model's change signal leads to refresh(), which refills both tables, the notes and the
 * errors, then reopens whatever charts were open. A choice in either table goes through its
 * selection model to openObjective() or openCheck(), which clear the other table, move the one
 * chart panel under the right section and fill it. Cards are told whether they are on screen after
 * scrolling, showing, hiding and resizing. Much of that is deferred by a zero timer, since
 * positions are only right after the layout has run.
 */
#include "views/health/HealthPage.h"

#include "health/HealthCardCharts.h"
#include "health/HealthTexts.h"
#include "health/ServiceHealthModel.h"
#include "health/SloTable.h"
#include "health/UptimeTable.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "time/TimeTexts.h"
#include "views/dashboard/PanelCard.h"
#include "views/health/HealthChartPanel.h"
#include "views/health/HealthDelegates.h"
#include "views/health/HealthTable.h"
#include "views/style/Icons.h"
#include "views/style/Spinner.h"
#include "views/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace nbr {

namespace {

QLabel *headline(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::headline(parent));
    return label;
}

// A section: its title, a line saying how to read it, and its table.
QWidget *section(const QString &name, const QString &title, const QString &caption, HealthTable *table, QLabel *&error,
    QWidget *parent)
{
    // The error label is handed back through the reference, so the page can fill it later. Table
    // and label both become children of the box, so hiding the section hides them too.
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(headline(title, box));
    column->addWidget(Theme::secondaryLabel(caption, box, true));
    // Why the part could not be read, under its own title; what was read before stays below.
    error = new QLabel(box);
    // Derived from the section's name: "sloSection" gives "sloSectionError".
    error->setObjectName(name + QStringLiteral("Error"));
    error->setWordWrap(true);
    error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Theme::setTextRole(error, Theme::TextRole::destructive);
    error->hide();
    column->addWidget(error);
    column->addSpacing(4);
    table->setParent(box);
    column->addWidget(table);
    return box;
}

void showError(QLabel *label, const std::optional<QString> &error, const QString &what)
{
    // The text is only replaced when there is an error; without one the label is hidden and its
    // old text does not matter.
    label->setVisible(error.has_value());
    if (error)
        label->setText(what + QStringLiteral(" could not be read: ") + *error);
}

} // namespace

HealthPage::HealthPage(const PageContext &context, QWidget *parent)
    : HealthPage(context.model, context.destination.project(), context.display, parent)
{
}

HealthPage::HealthPage(AppModel *model, QString project, const TimeDisplay &display, QWidget *parent)
    : DetailPage(parent)
    , m_model(model)
    , m_project(std::move(project))
    , m_display(display)
    , m_sloRows(new SloTable(this))
    , m_uptimeRows(new UptimeTable(this))
{
    setObjectName(QStringLiteral("healthPage"));
    // The argument has been moved from by now, so the member is what must be read.
    setAccessibleName(QStringLiteral("Service health of ") + m_project);
    setWindowTitle(QStringLiteral("Service health"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("healthScroll"));
    // The content follows the viewport's width, which is how a wider or narrower window reaches
    // the chart panel and changes its number of columns.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Not a tab stop of its own: the tables and the charts are, and the page scrolls to them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page->addWidget(m_scroll);

    auto *content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(18);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("healthIcon"));
    const int iconSize = QFontMetrics(Theme::title(this)).height();
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("heart.text.square"), Theme::systemBlue(), iconSize, devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new QLabel(QStringLiteral("Service health"), content);
    name->setObjectName(QStringLiteral("healthTitle"));
    name->setFont(Theme::title2(this));
    m_subtitle = new QLabel(content);
    m_subtitle->setObjectName(QStringLiteral("healthSubtitle"));
    Theme::setTextRole(m_subtitle, Theme::TextRole::secondary);
    names->addWidget(name);
    names->addWidget(m_subtitle);
    header->addLayout(names);
    header->addStretch(1);
    m_column->addLayout(header);

    m_reading = new QWidget(content);
    m_reading->setObjectName(QStringLiteral("healthReading"));
    auto *readingRow = new QHBoxLayout(m_reading);
    readingRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(16, m_reading);
    m_spinner->setAccessibleName(QStringLiteral("Loading"));
    readingRow->addWidget(m_spinner);
    readingRow->addWidget(
        Theme::secondaryLabel(QStringLiteral("Reading the project's objectives and uptime checks…"), m_reading));
    readingRow->addStretch(1);
    m_column->addWidget(m_reading);

    // A refusal is the project's to keep: said once, quietly, and not as an error.
    m_note = Theme::secondaryLabel(QString(), content, true);
    m_note->setObjectName(QStringLiteral("healthNote"));
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_column->addWidget(m_note);
    m_empty = Theme::secondaryLabel(
        QStringLiteral("No service-level objectives or uptime checks are set up in this project."), content);
    m_empty->setObjectName(QStringLiteral("healthEmpty"));
    m_column->addWidget(m_empty);

    m_sloTable = new HealthTable(content);
    m_sloTable->setObjectName(QStringLiteral("sloTable"));
    m_sloTable->setAccessibleName(QStringLiteral("Service-level objectives"));
    // The view does not take ownership of its delegate, so the table is made its parent.
    m_sloTable->setItemDelegate(new SloDelegate(m_sloTable));
    m_sloTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sloTable->setModel(m_sloRows);
    m_sloSection = section(QStringLiteral("sloSection"), QStringLiteral("Service-level objectives"),
        QStringLiteral("Least error budget left first. Select a row to chart it."), m_sloTable, m_sloError, content);
    m_column->addWidget(m_sloSection);

    m_uptimeMatrix = new HealthTable(content);
    m_uptimeMatrix->setObjectName(QStringLiteral("uptimeMatrix"));
    m_uptimeMatrix->setAccessibleName(QStringLiteral("Uptime checks by region"));
    m_uptimeMatrix->setItemDelegate(new UptimeDelegate(m_uptimeMatrix));
    // Single cells are selected here, not rows, because a cell stands for one check from one
    // region, while an objective is its whole row.
    m_uptimeMatrix->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_uptimeMatrix->setModel(m_uptimeRows);
    m_uptimeSection = section(QStringLiteral("uptimeSection"), QStringLiteral("Uptime checks"),
        QStringLiteral("The latest state and the share of checks passed over the range, by checker region. Select a "
                       "check or a cell to chart it."),
        m_uptimeMatrix, m_uptimeError, content);
    m_column->addWidget(m_uptimeSection);

    m_charts = new HealthChartPanel(model, content);
    m_charts->setTimeDisplay(m_display);
    m_column->addWidget(m_charts);
    m_column->addStretch(1);
    m_scroll->setWidget(content);

    // Setting a model gives a view a new selection model, so these connections must come after
    // setModel(). currentChanged covers the mouse, the keyboard and selections made by the page.
    // The click that follows a mouse press takes the same path again, and finds its key already
    // open.
    connect(m_sloTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) { openSloRow(current); });
    connect(m_sloTable, &QAbstractItemView::clicked, this, &HealthPage::openSloRow);
    connect(m_uptimeMatrix->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) { openUptimeCell(current); });
    connect(m_uptimeMatrix, &QAbstractItemView::clicked, this, &HealthPage::openUptimeCell);
    // The page closes the charts, not the panel, because the selection that opened them has to go
    // as well.
    connect(m_charts, &HealthChartPanel::closeRequested, this, &HealthPage::closeCharts);
    connect(m_charts, &HealthChartPanel::loadsChanged, this, &DetailPage::settledChanged);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &HealthPage::markCardsOnScreen);
    connect(model->onCall()->health(), &ServiceHealthModel::changed, this, [this](const QString &changed) {
        if (changed == m_project)
            refresh();
    });
    // The model may already hold this project's data, in which case no change signal would come to
    // fill the page.
    refresh();
}

void HealthPage::setTimeDisplay(const TimeDisplay &display)
{
    m_display = display;
    m_charts->setTimeDisplay(display);
    refresh();
}

bool HealthPage::isSettled() const
{
    if (!m_model)
        return true;
    const auto *model = m_model->onCall()->health();
    // A project being read again counts as unsettled, even if an earlier reading gave results.
    // After that only visible cards with an active load can hold the page back.
    if (!model->isSettled(m_project) || model->isReading(m_project))
        return false;
    for (const auto *card : m_charts->cards()) {
        if (card->isVisible() && card->load()->isActive() && !card->load()->isSettled())
            return false;
    }
    return true;
}

void HealthPage::refresh()
{
    if (!m_model)
        return;
    const auto *model = m_model->onCall()->health();
    const auto health = model->health(m_project);
    const bool settled = model->isSettled(m_project);

    QString subtitle = m_project;
    // Gives the project alone before any reading, "my-project · reading…" during one, and
    // "my-project · read" with the time after it.
    if (model->isReading(m_project))
        subtitle += QStringLiteral(" \u00B7 reading…");
    else if (health.readAt)
        subtitle += QStringLiteral(" \u00B7 read ")
            + TimeTexts::instantInZone(*health.readAt, m_display.locale, m_display.zone());
    m_subtitle->setText(subtitle);
    m_reading->setVisible(!settled);

    // One quiet line per part Google refused, or one for both when it said the same.
    QStringList notes;
    // Both must be present and equal to be merged, and the merged line carries no prefix. If just
    // the objectives were refused, the line starts with "Objectives: ".
    if (health.sloRefusal && health.sloRefusal == health.uptimeRefusal) {
        notes.append(*health.sloRefusal);
    } else {
        if (health.sloRefusal)
            notes.append(QStringLiteral("Objectives: ") + *health.sloRefusal);
        if (health.uptimeRefusal)
            notes.append(QStringLiteral("Uptime checks: ") + *health.uptimeRefusal);
    }
    m_note->setText(notes.join(u'\n'));
    m_note->setVisible(!notes.isEmpty());

    m_sloRows->setRows(health.objectives);
    m_uptimeRows->setMatrix(health.uptime);
    const bool hasObjectives = !health.objectives.isEmpty();
    const bool hasChecks = !health.uptime.isEmpty();
    // A section with an error but no rows still shows, so that its error can be seen; only the
    // table inside it is hidden.
    m_sloSection->setVisible(hasObjectives || health.sloError);
    m_uptimeSection->setVisible(hasChecks || health.uptimeError);
    m_sloTable->setVisible(hasObjectives);
    m_uptimeMatrix->setVisible(hasChecks);
    showError(m_sloError, health.sloError, QStringLiteral("The objectives"));
    showError(m_uptimeError, health.uptimeError, QStringLiteral("The uptime checks"));
    // Claims that nothing is set up only when the reading has settled and neither a refusal nor an
    // error could be the reason for the empty tables.
    m_empty->setVisible(settled && health.isEmpty() && notes.isEmpty() && !health.sloError && !health.uptimeError);

    // What was open stays open (and selected) while it is still there.
    const QString open = m_charts->openKey();
    // Takes apart the keys made in openObjective() and openCheck(), so the prefixes must match
    // there. "uptime:abc@" gives check "abc" and an empty location, meaning the whole check;
    // "uptime:abc@usa" gives "abc" and "usa". This relies on neither part containing "@". The
    // panel sees its own key again and keeps its cards, so a refresh does not scroll the page.
    if (open.startsWith(u"slo:"))
        openObjective(open.mid(4));
    else if (open.startsWith(u"uptime:"))
        openCheck(open.mid(7).section(u'@', 0, 0), open.section(u'@', -1));
    Q_EMIT settledChanged();
}

void HealthPage::openSloRow(const QModelIndex &index)
{
    // Clearing a selection model also reports a change, to an invalid index. Without this check,
    // openCheck() clearing this table would end up closing the charts it is about to open.
    if (!index.isValid())
        return;
    // The name is read from the first column, so a click anywhere in the row finds the same
    // objective.
    openObjective(index.siblingAtColumn(0).data(SloTable::NameRole).toString());
}

void HealthPage::openUptimeCell(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    openCheck(index.data(UptimeTable::CheckIDRole).toString(), index.data(UptimeTable::LocationRole).toString());
}

void HealthPage::openObjective(const QString &objectiveName)
{
    // The objective may be gone after a refresh; its charts then close and the selection is
    // cleared.
    const int row = m_sloRows->rowOf(objectiveName);
    if (row < 0) {
        closeCharts();
        return;
    }
    // Selecting the row opens it (and a row selected from the keyboard opens the same way).
    if (m_sloTable->currentIndex().row() != row) {
        // This comes back here through currentChanged and openSloRow(), now with the row current,
        // and that inner call opens the charts. Carrying on after it would do the work twice.
        m_sloTable->selectionModel()->setCurrentIndex(
            m_sloRows->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    const auto &objective = m_sloRows->rows()[row];
    // Only one table shows a selection at a time, the one the charts belong to.
    m_uptimeMatrix->selectionModel()->clear();
    m_sloTable->selectionModel()->select(
        m_sloRows->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moved before opening, so the panel appears in its final place.
    placeCharts(m_sloSection);
    const bool opened = m_charts->open(QStringLiteral("slo:") + objectiveName, objective.objective.displayName,
        objective.service.displayName + QStringLiteral(" \u00B7 goal ") + HealthTexts::goal(objective.objective.goal)
            + QStringLiteral(", ") + objective.objective.periodText(),
        HealthCardCharts::forObjective(m_project, objective));
    if (opened)
        showCardsSoon();
}

void HealthPage::openCheck(const QString &checkID, const QString &location)
{
    const auto index = m_uptimeRows->indexOf(checkID, location);
    if (!index.isValid()) {
        closeCharts();
        return;
    }
    // The whole index is compared, not just the row, since another region of the same check is a
    // different set of charts. As with objectives, the change of the current cell calls back in
    // and does the opening.
    if (m_uptimeMatrix->currentIndex() != index) {
        m_uptimeMatrix->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        return;
    }
    const auto &matrix = m_uptimeRows->matrix();
    const auto &check = matrix.checks[index.row()];
    m_sloTable->selectionModel()->clear();
    m_uptimeMatrix->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    // A check charts the locations it runs from (or answered from), each as a line of its own.
    QStringList locations;
    // An empty location stands for the check as a whole. Of three locations where the second is
    // notChecked, the first and third are charted.
    if (location.isEmpty()) {
        for (const auto &where : matrix.locations) {
            if (matrix.cell(checkID, where).state != UptimeState::notChecked)
                locations.append(where);
        }
    } else {
        locations.append(location);
    }
    QStringList regions;
    for (const auto &where : std::as_const(locations))
        regions.append(regionTitle(where));
    const QString subtitle = (check.resource.isEmpty() ? QString() : check.resource + QStringLiteral(" \u00B7 "))
        + QStringLiteral("from ") + regions.join(QStringLiteral(", "));
    placeCharts(m_uptimeSection);
    const bool opened
        = m_charts->open(QStringLiteral("uptime:") + checkID + u'@' + location, check.displayName, subtitle,
            location.isEmpty() ? HealthCardCharts::forCheck(m_project, check, locations)
                               : HealthCardCharts::forUptime(m_project, check, location));
    if (opened)
        showCardsSoon();
}

void HealthPage::closeCharts()
{
    // Clearing the current index along with the selection matters: choosing the same row
    // afterwards counts as a change and opens it again.
    m_charts->close();
    m_sloTable->selectionModel()->clear();
    m_uptimeMatrix->selectionModel()->clear();
}

void HealthPage::placeCharts(QWidget *below)
{
    const int at = m_column->indexOf(below);
    if (m_column->indexOf(m_charts) == at + 1)
        return;
    m_column->removeWidget(m_charts);
    // The index is looked up again because taking the panel out can shift it. With objectives at
    // 4, charts at 5 and uptime at 6, removal moves uptime to 5 and the panel goes in at 6; the
    // old index plus one would be 7, below the closing stretch.
    m_column->insertWidget(m_column->indexOf(below) + 1, m_charts);
}

void HealthPage::markCardsOnScreen()
{
    auto *viewport = m_scroll->viewport();
    const QRect visible = viewport->rect();
    // Cards scrolled out of view stop following the clock, as on a resource's page.
    for (auto *card : m_charts->cards()) {
        // In viewport coordinates, so a card scrolled off the top has a negative y. In a viewport
        // 600 high, a card 200 high at -250 is out, while at -150 its lower part still counts as
        // on screen.
        const QRect area(card->mapTo(viewport, QPoint(0, 0)), card->size());
        card->setOnScreen(isVisible() && card->isVisible() && area.intersects(visible));
    }
}

void HealthPage::showCardsSoon()
{
    // Where the cards are is known once the layout has run: then the page scrolls them into view
    // and they load.
    QTimer::singleShot(0, this, [this] {
        if (m_charts->isVisible()) {
            // As much of the charts as fits, scrolling no further than that: the row that
            // opened them stays in view when there is room for both.
            const int top = m_charts->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
            // Aims at the lowest line that should be seen. For charts at 900 in a viewport 600
            // high, a height of 300 gives 1199, their bottom edge; a height of 800 is cut to 600
            // and gives 1499, which brings their top to about the top of the viewport.
            m_scroll->ensureVisible(0, top + std::min(m_charts->height(), m_scroll->viewport()->height()) - 1, 0, 0);
        }
        // Called even after scrolling, because the scroll bar reports nothing when the charts were
        // already in view.
        markCardsOnScreen();
    });
}

void HealthPage::showEvent(QShowEvent *event)
{
    DetailPage::showEvent(event);
    // Nothing is read before someone looks; the first look starts the reading (once).
    if (m_model)
        m_model->onCall()->health()->start();
    QTimer::singleShot(0, this, &HealthPage::markCardsOnScreen);
}

void HealthPage::hideEvent(QHideEvent *event)
{
    // No positions are tested here: a hidden page has no card on screen. showEvent() marks them
    // afresh.
    for (auto *card : m_charts->cards())
        card->setOnScreen(false);
    DetailPage::hideEvent(event);
}

void HealthPage::resizeEvent(QResizeEvent *event)
{
    DetailPage::resizeEvent(event);
    // A taller window can uncover cards without the scroll bar's value changing, so they are
    // marked again once the layout has settled.
    QTimer::singleShot(0, this, &HealthPage::markCardsOnScreen);
}

} // namespace nbr
