#pragma once

#include "alerts/AlertSpans.h"
#include "cards/CardPresenter.h"
#include "templates/QueryModel.h"
#include "time/TimeDisplay.h"
#include "values/Resource.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace nbr {

class AppModel;
class MetricChart;
class PanelLoad;
class Spinner;

// One chart card: paints what its presenter makes of its PanelLoad, the model's window and the
// hovered instant (the value, the caption, the chart or its message, the spinner), asking once
// for every change of any of them.
class PanelCard : public QFrame
{
    Q_OBJECT
public:
    // Shows `load`, which outlives the card (the resource's loads own it).
    PanelCard(AppModel *model, PanelLoad *load, QWidget *parent = nullptr);

    // The card loads only once it is on screen; ResourceView tells it.
    void setOnScreen(bool onScreen);
    // The locale and zone its times are written in.
    void setTimeDisplay(const TimeDisplay &display);

    const PanelTemplate &panel() const { return m_panel; }
    PanelLoad *load() const { return m_load; }
    MetricChart *chart() const { return m_chart; }
    // What is shown now.
    const CardPresentation &presentation() const { return m_shown; }
    // What the chart draws: the series, then the compared past ones.
    QList<Series> drawnSeries() const { return m_shown.series + m_shown.past; }
    std::optional<double> shownValue() const { return m_shown.value; }
    QString accessibleSummary() const { return m_shown.summary; }
    QToolButton *menuButton() const { return m_menuButton; }
    // Shown alone over the resource's page (ResourceView decides and tells it).
    bool isAlone() const { return m_alone; }
    void setAlone(bool alone) { m_alone = alone; }
    // The menu of the card's actions, as the ⋯ button, a right-click and Shift+F10 open it.
    void showMenu(const QPoint &at);
    // The card's height for a chart area of `chartHeight`: the grid's floor.
    int heightFor(int chartHeight) const;
    static constexpr int minimumChartHeight = 150;

Q_SIGNALS:
    // Double-click, Return on the chart or the menu's entry: alone, or back among the others.
    void aloneToggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // The resource's alerts over the window, for the chart's shading and the read-out.
    void updateAlerts();
    void paintPresentation(const CardPresentation &shown);
    // The ⋯ button shows while the pointer is over the card or the keyboard is in it.
    void showMenuButton();

    QPointer<AppModel> m_model;
    const PanelTemplate m_panel;
    CardPresenter m_presenter;
    PanelLoad *m_load;
    // Taken once per change of the load, so the chart recognises the same series on every redraw.
    CardLoadState m_loadState;
    std::optional<QDateTime> m_hoverDate;
    QList<AlertSpan> m_alertSpans;
    CardPresentation m_shown;
    bool m_headlineMuted = false;
    bool m_alone = false;
    bool m_hovered = false;
    // No state announced yet: the first presentation is.
    std::optional<CardPresentation::State> m_announcedState;

    QLabel *m_title;
    QLabel *m_value;
    QLabel *m_time;
    QToolButton *m_menuButton;
    QStackedLayout *m_area;
    MetricChart *m_chart;
    QLabel *m_message;
    Spinner *m_spinner;
};

} // namespace nbr
