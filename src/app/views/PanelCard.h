#pragma once

#include "Cancellation.h"
#include "QueryModel.h"
#include "Resource.h"
#include "Series.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QStackedLayout;

namespace nbr {

class AppModel;
class MetricChart;
class Spinner;

// One chart card: loads its panel's series for the model's current window, shows the latest
// value (or the value under the pointer) and draws the chart. Loads once per load key; a load
// whose key was superseded (or whose card went away) is cancelled and never applied.
class PanelCard : public QFrame
{
    Q_OBJECT
public:
    PanelCard(AppModel *model, Resource resource, PanelTemplate panel, QWidget *parent = nullptr);
    ~PanelCard() override;

    // The card loads only once it is on screen; ResourceView tells it.
    void setOnScreen(bool onScreen);

    const PanelTemplate &panel() const { return m_panel; }
    QString loadKey() const;
    std::optional<double> shownValue() const;
    bool isLoading() const { return m_loading; }
    const QList<Series> &series() const { return m_series; }
    const std::optional<QString> &error() const { return m_error; }
    int loadsStarted() const { return m_loadsStarted; }
    MetricChart *chart() const { return m_chart; }
    // What a screen reader says of the card: the value shown and each series' latest, lowest and
    // highest point; "Loading", the error or the no-data note when there is nothing to show.
    QString accessibleSummary() const { return m_summary; }

Q_SIGNALS:
    // A load ended (applied or failed); the snapshot mode waits for these.
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reloadIfKeyChanged();
    QCoro::Task<void> load(CancelToken cancel);
    void refresh();
    bool hasPoints() const;
    // A series' value at the hovered instant (within the window's step), or its latest.
    std::optional<double> valueOf(const Series &series) const;
    // Rewritten when the data changes; announced only when the card's state changes (loading,
    // data, no data, error), not on every reload of the sliding window.
    void updateSummary();

    QPointer<AppModel> m_model;
    const Resource m_resource;
    const PanelTemplate m_panel;
    QList<Series> m_series;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QDateTime> m_hoverDate;
    bool m_onScreen = false;
    QString m_loadedKey;
    CancelToken m_running;
    int m_loadsStarted = 0;
    QString m_summary;
    bool m_valueMuted = false;
    int m_summaryState = -1;

    QLabel *m_title;
    QLabel *m_value;
    QLabel *m_time;
    QStackedLayout *m_area;
    MetricChart *m_chart;
    QLabel *m_message;
    Spinner *m_spinner;
};

} // namespace nbr
