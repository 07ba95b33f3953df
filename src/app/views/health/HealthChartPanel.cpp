/*
 * Shows a titled group of chart cards under one key and keeps them until another key opens or the
 * panel is closed. Opening builds a load and a card for each chart, links their crosshairs and
 * lays them out in as many columns as the width allows. Closing drops them and clears the key, so
 * the same key can open again. A click on the close button only emits a signal; the owner must
 * call close() itself.
 */
#include "views/health/HealthChartPanel.h"

#include "state/AppModel.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"
#include "views/style/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace nbr {

HealthChartPanel::HealthChartPanel(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("healthCharts"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("chartsTitle"));
    m_title->setFont(Theme::title3(this));
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("chartsSubtitle"));
    Theme::setTextRole(m_subtitle, Theme::TextRole::secondary);
    names->addWidget(m_title);
    names->addWidget(m_subtitle);
    header->addLayout(names, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("closeCharts"));
    m_close->setText(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close the charts"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &HealthChartPanel::closeRequested);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);
    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("cardGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(ResourceView::gridSpacing);
    column->addWidget(m_grid);
    hide();
}

bool HealthChartPanel::open(
    const QString &key, const QString &title, const QString &subtitle, const QList<PanelLoad::Chart> &charts)
{
    // The key is compared before anything is torn down, so a page that refreshes can call this
    // again and keep the cards. The old cards then go before the new key is stored, because
    // close() clears m_key.
    if (key == m_key)
        return false;
    close();
    if (!m_model)
        return false;
    m_key = key;
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    setAccessibleName(title + QStringLiteral(" charts"));
    for (const auto &chart : charts) {
        auto *load = new PanelLoad(m_model->time(), m_model->projects(), chart, this);
        auto *card = new PanelCard(m_model, load, m_grid);
        card->setTimeDisplay(m_display);
        connect(load, &PanelLoad::changed, this, &HealthChartPanel::loadsChanged);
        m_loads.append(load);
        m_cards.append(card);
    }
    // One crosshair for the row's charts, as for a resource's.
    for (auto *source : std::as_const(m_cards)) {
        // The chart under the pointer is among the cards told, so the crosshair moves, or is taken
        // away on an empty date, in the whole group at once.
        connect(source->chart(), &MetricChart::hoverDateChanged, this, [this](std::optional<QDateTime> date) {
            for (auto *card : std::as_const(m_cards))
                card->chart()->setHoverDate(date);
        });
    }
    // No layout has zero columns, so this forces layoutCards() to place the new cards even when
    // the column count equals the last one.
    m_columns = 0;
    layoutCards();
    show();
    return true;
}

void HealthChartPanel::close()
{
    // Deletion waits for the event loop, so the cards leave the layout and are hidden now;
    // otherwise they would still show beside their successors.
    for (auto *card : std::as_const(m_cards)) {
        m_gridLayout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    // Deleting a load cancels what it still reads.
    for (auto *load : std::as_const(m_loads))
        load->deleteLater();
    m_cards.clear();
    m_loads.clear();
    m_key.clear();
    hide();
}

void HealthChartPanel::setTimeDisplay(const TimeDisplay &display)
{
    // Kept for cards made later as well: open() hands it to them.
    m_display = display;
    for (auto *card : std::as_const(m_cards))
        card->setTimeDisplay(display);
}

void HealthChartPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards();
}

void HealthChartPanel::layoutCards()
{
    const int width = std::max(1, m_grid->width());
    // n columns need n minimum widths and n - 1 gaps, so one gap is added to the width before
    // dividing. With a minimum of 300 and a gap of 10, a width of 610 gives 620 / 310 = 2 columns.
    // There are no more columns than cards, and the inner max keeps the upper bound at 1 when
    // there are none.
    const int columns = std::clamp(
        (width + ResourceView::gridSpacing) / (ResourceView::minimumColumnWidth + ResourceView::gridSpacing), 1,
        std::max(1, int(m_cards.size())));
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (auto *card : std::as_const(m_cards))
        m_gridLayout->removeWidget(card);
    for (int i = 0; i < m_cards.size(); ++i)
        m_gridLayout->addWidget(m_cards[i], i / columns, i % columns);
    // An unused column must be set back to 0: after going from two columns to one, column 1 would
    // otherwise still claim half the width.
    for (int c = 0; c < 3; ++c)
        m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace nbr
