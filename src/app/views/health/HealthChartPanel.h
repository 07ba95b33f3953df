#pragma once

#include "loading/PanelLoad.h"
#include "time/TimeDisplay.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QToolButton;

namespace nbr {

class AppModel;
class PanelCard;

// The charts a row of the service-health page opened: a title naming the row, a button that
// closes them, and a card per chart, as on a resource's page (the window's range, compare, zoom
// by dragging, one crosshair, the card menu). It owns the cards' loads; the page says which
// cards are on screen, and only those load.
class HealthChartPanel : public QWidget
{
    Q_OBJECT
public:
    explicit HealthChartPanel(AppModel *model, QWidget *parent = nullptr);

    // Shows these charts under that title; the same key again leaves the cards as they are.
    // Whether new cards were made.
    bool open(const QString &key, const QString &title, const QString &subtitle, const QList<PanelLoad::Chart> &charts);
    void close();
    // The key of what is open; empty when closed.
    const QString &openKey() const { return m_key; }
    const QList<PanelCard *> &cards() const { return m_cards; }
    void setTimeDisplay(const TimeDisplay &display);

Q_SIGNALS:
    // The user closed the charts.
    void closeRequested();
    // One of the open charts started or ended a load.
    void loadsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();

    QPointer<AppModel> m_model;
    QString m_key;
    QLabel *m_title;
    QLabel *m_subtitle;
    QToolButton *m_close;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<PanelLoad *> m_loads;
    QList<PanelCard *> m_cards;
    TimeDisplay m_display;
    int m_columns = 0;
};

} // namespace nbr
