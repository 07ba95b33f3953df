#pragma once

#include "models/Resource.h"
#include "models/Series.h"
#include "templates/QueryModel.h"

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

// One chart card: shows what its PanelLoad holds (the latest value, or the value under the
// pointer, and the chart), a spinner while it loads and the error or no-data note otherwise.
class PanelCard : public QFrame
{
    Q_OBJECT
public:
    PanelCard(AppModel *model, Resource resource, PanelTemplate panel, QWidget *parent = nullptr);

    // The card loads only once it is on screen; ResourceView tells it.
    void setOnScreen(bool onScreen);

    const PanelTemplate &panel() const { return m_panel; }
    PanelLoad *load() const { return m_load; }
    // What the chart draws: the series, then the compared past ones.
    const QList<Series> &drawnSeries() const { return m_drawn; }
    // "5 min steps": the alignment of the data shown, so no one wonders why another tool's
    // numbers differ.
    static QString stepCaption(int alignmentSeconds);
    std::optional<double> shownValue() const;
    MetricChart *chart() const { return m_chart; }
    // What a screen reader says of the card: the value shown and each series' latest, lowest and
    // highest point; "Loading", the error or the no-data note when there is nothing to show.
    QString accessibleSummary() const { return m_summary; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();
    // A series' value at the hovered instant (within the window's step), or its latest.
    std::optional<double> valueOf(const Series &series) const;
    // Rewritten when the data changes; announced only when the card's state changes (loading,
    // data, no data, error), not on every reload of the sliding window.
    void updateSummary();

    QPointer<AppModel> m_model;
    const PanelTemplate m_panel;
    PanelLoad *m_load;
    QList<Series> m_drawn;
    std::optional<QDateTime> m_hoverDate;
    QString m_summary;
    bool m_valueMuted = false;
    int m_summaryState = -1;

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
