#include "views/overview/OverviewPage.h"

#include "health/ServiceHealthModel.h"
#include "overview/OverviewFilter.h"
#include "overview/OverviewHealthTable.h"
#include "overview/OverviewModel.h"
#include "overview/OverviewTable.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "time/TimeTexts.h"
#include "values/ResourceKind.h"
#include "views/overview/OverviewDelegate.h"
#include "views/overview/OverviewHealthLines.h"
#include "views/style/Spinner.h"
#include "views/style/Theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace nbr {

namespace {
// How many pages show the overview now: it reads while any does (two windows may).
const char *const viewersProperty = "nbrOverviewViewers";

enum Order { byKind, mostUnusualFirst };
} // namespace

OverviewPage::OverviewPage(AppModel *model, const TimeDisplay &display, QWidget *parent)
    : DetailPage(parent)
    , m_model(model)
    , m_overview(model->onCall()->overview())
    , m_rows(new OverviewFilter(m_overview->table(), this))
    , m_display(display)
{
    setObjectName(QStringLiteral("overviewPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("overviewTitle"));
    m_title->setFont(Theme::title2(this));
    m_range = new QLabel(this);
    m_range->setObjectName(QStringLiteral("overviewRange"));
    Theme::setTextRole(m_range, Theme::TextRole::secondary);
    names->addWidget(m_title);
    names->addWidget(m_range);
    heading->addLayout(names, 1);
    m_spinner = new Spinner(14, this);
    m_spinner->setObjectName(QStringLiteral("overviewLoading"));
    m_spinner->setAccessibleName(QStringLiteral("Loading"));
    heading->addWidget(m_spinner, 0, Qt::AlignTop);
    column->addLayout(heading);

    // The projects' service health first: a budget burning fast matters before any resource does.
    m_health = new OverviewHealthLines(model->onCall()->health(), this);
    column->addWidget(m_health);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("overviewOrder"));
    m_order->setAccessibleName(QStringLiteral("Order"));
    m_order->addItem(QStringLiteral("By kind"));
    m_order->addItem(QStringLiteral("Most unusual first"));
    m_order->setToolTip(QStringLiteral("Each kind under its heading, or every resource together with the most "
                                       "unusual first. A column's title sorts by that column."));
    controls->addWidget(m_order);
    controls->addSpacing(12);
    auto *thresholdLabel = new QLabel(QStringLiteral("Unusual beyond"), this);
    controls->addWidget(thresholdLabel);
    m_threshold = new QSpinBox(this);
    m_threshold->setObjectName(QStringLiteral("overviewThreshold"));
    m_threshold->setAccessibleName(QStringLiteral("Unusual beyond, in percent of the day before"));
    m_threshold->setRange(5, 1000);
    m_threshold->setSingleStep(5);
    m_threshold->setPrefix(QStringLiteral("±"));
    m_threshold->setSuffix(QStringLiteral(" %"));
    // Typing applies once the number is complete, not at every digit (each one judges every row).
    m_threshold->setKeyboardTracking(false);
    thresholdLabel->setBuddy(m_threshold);
    controls->addWidget(m_threshold);
    auto *explain = m_explain = new QToolButton(this);
    explain->setObjectName(QStringLiteral("overviewExplanation"));
    explain->setText(QStringLiteral("?"));
    explain->setAccessibleName(QStringLiteral("How unusual is worked out"));
    // The same words as the tooltip, for the keyboard too.
    connect(explain, &QToolButton::clicked, this, [this, explain] {
        QToolTip::showText(explain->mapToGlobal(QPoint(0, explain->height())), m_overview->explanation(), explain);
    });
    controls->addWidget(explain);
    controls->addStretch(1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("overviewSummary"));
    Theme::setTextRole(m_summary, Theme::TextRole::secondary);
    controls->addWidget(m_summary);
    column->addLayout(controls);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("overviewTable"));
    m_delegate = new OverviewDelegate(m_table, m_overview->table());
    m_table->setModel(m_rows);
    m_table->setItemDelegate(m_delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    // Every row as high as the font makes it: thousands of rows are laid out without measuring.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_delegate->rowHeight());
    auto *header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(OverviewTable::NameColumn, QHeaderView::Stretch);
    header->setMinimumSectionSize(48);
    const QFontMetrics metrics = fontMetrics();
    const auto widthOf
        = [&metrics](const char *sample) { return metrics.horizontalAdvance(QString::fromLatin1(sample)) + 28; };
    m_table->setColumnWidth(OverviewTable::NowColumn, widthOf("000.0 ms/s"));
    m_table->setColumnWidth(OverviewTable::DayBeforeColumn, widthOf("000.0 ms/s"));
    m_table->setColumnWidth(OverviewTable::ChangeColumn, widthOf("+0000%"));
    m_table->setColumnWidth(OverviewTable::SecondColumn, widthOf("000.0 ms/s"));
    m_table->setColumnWidth(OverviewTable::StatusColumn, widthOf("Unusual rise") + 20);
    header->setSortIndicator(OverviewTable::NameColumn, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->installEventFilter(this);
    // As tall as its rows when they fit, so what comes below follows them; the page's height
    // when they do not.
    column->addWidget(m_table, 1000);

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("overviewEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    Theme::setTextRole(m_empty, Theme::TextRole::secondary);
    m_empty->hide();
    column->addWidget(m_empty, 1);

    m_sections = new QVBoxLayout;
    m_sections->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_sections);
    column->addStretch(1);

    m_summaryTimer.setSingleShot(true);
    m_summaryTimer.setInterval(0);
    connect(&m_summaryTimer, &QTimer::timeout, this, &OverviewPage::updateSummary);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &OverviewPage::scheduleSummary);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &OverviewPage::scheduleSummary);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &OverviewPage::scheduleSummary);
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &OverviewPage::scheduleSummary);
    connect(m_overview->table(), &QAbstractItemModel::dataChanged, this, &OverviewPage::scheduleSummary);
    connect(m_model->projects(), &ProjectsModel::discoveringChanged, this, &OverviewPage::scheduleSummary);
    connect(m_model->projects(), &ProjectsModel::discoveryErrorsChanged, this, &OverviewPage::scheduleSummary);
    connect(m_overview, &OverviewModel::loadingChanged, this, [this] {
        m_spinner->setVisible(m_overview->isLoading());
        scheduleSummary();
        Q_EMIT settledChanged();
    });
    connect(m_overview, &OverviewModel::thresholdChanged, this, &OverviewPage::updateThreshold);
    connect(m_threshold, &QSpinBox::valueChanged, this,
        [this](int percent) { m_overview->setThresholdPercent(double(percent)); });
    connect(m_order, &QComboBox::currentIndexChanged, this, [this](int order) { setGrouped(order == byKind); });
    connect(m_table, &QAbstractItemView::activated, this, &OverviewPage::openRow);
    connect(m_health, &OverviewHealthLines::openRequested, this,
        [this](const QString &selection) { m_model->projects()->setSelection(selection); });
    // A picture waits for the health of the projects shown to be read once.
    connect(m_health->lines(), &OverviewHealthTable::changed, this, &DetailPage::settledChanged);
    // The window the overview reads moves with the time range: the lines' axis and the words follow.
    auto *time = m_model->time();
    for (auto signal : {&TimeRangeModel::nowChanged, &TimeRangeModel::presetChanged, &TimeRangeModel::rangeChanged})
        connect(time, signal, this, &OverviewPage::updateWindow);

    m_spinner->setVisible(m_overview->isLoading());
    m_delegate->setShowsProject(!m_project);
    updateHeading();
    updateWindow();
    updateThreshold();
    updateSummary();
}

OverviewPage::~OverviewPage()
{
    setShowing(false);
}

void OverviewPage::setProject(std::optional<QString> project)
{
    if (project == m_project)
        return;
    m_project = std::move(project);
    m_rows->setProject(m_project);
    m_health->lines()->setProject(m_project);
    m_delegate->setShowsProject(!m_project);
    m_table->scrollToTop();
    updateHeading();
    updateSummary();
}

void OverviewPage::setTimeDisplay(const TimeDisplay &display)
{
    m_display = display;
    updateWindow();
}

void OverviewPage::setFilterText(const QString &text)
{
    m_health->lines()->setText(text);
    if (m_rows->setText(text))
        updateSummary();
}

void OverviewPage::setGrouped(bool grouped)
{
    const QSignalBlocker quiet(m_order);
    m_order->setCurrentIndex(grouped ? byKind : mostUnusualFirst);
    m_rows->setGrouped(grouped);
    // The header's indicator drives the sort, so it always says how the rows are ordered.
    if (grouped)
        m_table->horizontalHeader()->setSortIndicator(OverviewTable::NameColumn, Qt::AscendingOrder);
    else
        m_table->horizontalHeader()->setSortIndicator(OverviewTable::StatusColumn, Qt::DescendingOrder);
}

bool OverviewPage::isSettled() const
{
    const bool kindsRead = !m_overview || !m_overview->isActive() || !m_overview->isLoading();
    return kindsRead && m_health->lines()->isSettled();
}

QStringList OverviewPage::projectsShown() const
{
    if (m_project)
        return {*m_project};
    return m_overview->table()->projects();
}

QString OverviewPage::summary() const
{
    return m_summary->text();
}

void OverviewPage::updateHeading()
{
    const QString name = m_project ? *m_project : QStringLiteral("All projects");
    m_title->setText(name);
    setWindowTitle(name);
    m_table->setAccessibleName(QStringLiteral("Overview of ") + name);
}

void OverviewPage::updateWindow()
{
    const auto &window = m_overview->window();
    if (!window) {
        m_range->clear();
        return;
    }
    m_delegate->setSpan(
        {double(window->start.toMSecsSinceEpoch()) / 1000.0, double(window->end.toMSecsSinceEpoch()) / 1000.0});
    const auto *time = m_model->time();
    const QString range = TimeTexts::range(*window, m_display.locale, m_display.zone());
    m_range->setText((time->range() ? range : title(time->preset()) + QStringLiteral(", ") + range)
        + QStringLiteral(", against the same time the day before"));
    m_table->viewport()->update();
}

void OverviewPage::updateThreshold()
{
    const QSignalBlocker quiet(m_threshold);
    m_threshold->setValue(int(std::lround(m_overview->thresholdPercent())));
    const QString explanation = m_overview->explanation();
    m_threshold->setToolTip(explanation);
    m_threshold->setAccessibleDescription(explanation);
    m_summary->setToolTip(explanation);
    m_explain->setToolTip(explanation);
}

void OverviewPage::scheduleSummary()
{
    if (!m_summaryTimer.isActive())
        m_summaryTimer.start();
}

void OverviewPage::updateSummary()
{
    m_summaryTimer.stop();
    const auto *table = m_overview->table();
    int resources = 0;
    int unusual = 0;
    int failed = 0;
    // From the kinds' headings: a handful of look-ups, however many resources there are.
    for (const auto &project : projectsShown()) {
        for (const auto kind : allCases<ResourceKind>()) {
            const auto group = table->indexOfGroup(project, kind);
            if (!group.isValid())
                continue;
            const auto &heading = table->rowAt(group.row());
            resources += int(table->rowsOfGroup(project, kind).size());
            unusual += heading.unusual;
            failed += heading.error ? 1 : 0;
        }
    }
    QStringList parts;
    if (resources > 0)
        parts.append(
            QString::number(resources) + (resources == 1 ? QStringLiteral(" resource") : QStringLiteral(" resources")));
    if (unusual > 0)
        parts.append(QString::number(unusual) + QStringLiteral(" unusual"));
    if (failed > 0)
        parts.append(QString::number(failed)
            + (failed == 1 ? QStringLiteral(" kind could not be read") : QStringLiteral(" kinds could not be read")));
    m_summary->setText(parts.join(QStringLiteral(" · ")));

    // What stands in for an empty table.
    QString empty;
    if (m_rows->rowCount() == 0) {
        const auto *projects = m_model->projects();
        const QStringList shown = projectsShown();
        const bool looking = std::any_of(shown.cbegin(), shown.cend(),
            [projects](const QString &id) { return projects->discovering().contains(id); });
        if (resources > 0)
            empty = QStringLiteral("No resource matches “") + m_rows->text() + QStringLiteral("”.");
        else if (looking)
            empty = QStringLiteral("Looking for resources…");
        else if (m_project && projects->discoveryErrors().contains(*m_project))
            empty = projects->discoveryErrors().value(*m_project);
        else
            empty = m_project ? QStringLiteral("No resources were found in this project.")
                              : QStringLiteral("No resources were found in any project.");
    }
    m_empty->setText(empty);
    m_empty->setVisible(!empty.isEmpty());
    m_table->setVisible(empty.isEmpty());
    fitTable();
}

bool OverviewPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::Resize)
        fitColumns();
    return DetailPage::eventFilter(watched, event);
}

void OverviewPage::fitColumns()
{
    // The lines take half of what the numbers leave, within bounds: narrower they say nothing,
    // wider they only flatten; the names take the rest.
    int numbers = 0;
    for (const int column : {OverviewTable::NowColumn, OverviewTable::DayBeforeColumn, OverviewTable::ChangeColumn,
             OverviewTable::SecondColumn, OverviewTable::StatusColumn})
        numbers += m_table->columnWidth(column);
    const int left = m_table->viewport()->width() - numbers;
    m_table->setColumnWidth(OverviewTable::TrendColumn, std::clamp(left / 2, 120, 320));
}

void OverviewPage::fitTable()
{
    const auto *header = m_table->horizontalHeader();
    const auto *across = m_table->horizontalScrollBar();
    const qint64 rows = qint64(m_rows->rowCount()) * m_table->verticalHeader()->defaultSectionSize();
    const qint64 height = rows + header->sizeHint().height() + 2 * m_table->frameWidth()
        + (across->isVisible() ? across->sizeHint().height() : 0);
    m_table->setMaximumHeight(int(std::min<qint64>(height, QWIDGETSIZE_MAX)));
}

void OverviewPage::openRow(const QModelIndex &index)
{
    const QString resource = index.data(OverviewTable::ResourceIDRole).toString();
    if (!resource.isEmpty())
        m_model->projects()->setSelection(resource);
}

void OverviewPage::setShowing(bool showing)
{
    if (showing == m_showing || !m_overview)
        return;
    m_showing = showing;
    const int viewers = std::max(0, m_overview->property(viewersProperty).toInt() + (showing ? 1 : -1));
    m_overview->setProperty(viewersProperty, viewers);
    m_overview->setActive(viewers > 0);
    Q_EMIT settledChanged();
}

void OverviewPage::showEvent(QShowEvent *event)
{
    DetailPage::showEvent(event);
    setShowing(true);
}

void OverviewPage::hideEvent(QHideEvent *event)
{
    setShowing(false);
    DetailPage::hideEvent(event);
}

void OverviewPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange) {
        m_delegate->clearCaches();
        m_table->verticalHeader()->setDefaultSectionSize(m_delegate->rowHeight());
        fitTable();
    }
    DetailPage::changeEvent(event);
}

} // namespace nbr
