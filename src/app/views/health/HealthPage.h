#pragma once

#include "views/window/DetailPage.h"

#include <QPointer>

class QLabel;
class QModelIndex;
class QScrollArea;
class QVBoxLayout;

namespace nbr {

class AppModel;
class HealthChartPanel;
class HealthTable;
class SloTable;
class Spinner;
class UptimeTable;

// A project's service health: its service-level objectives (goal, compliance, the error budget
// left as a bar, burn rates over 1 h and 6 h, state; least budget first) and its uptime checks by
// checker region (latest state and share passed over the range). Selecting a row (or a cell)
// opens its charts below it, as cards over the window's range. A project Google refused shows one
// quiet note; one without objectives or checks says so.
//
// It only draws what the app's ServiceHealthModel read, and starts that model's reading when it is
// first shown (the window does too).
class HealthPage : public DetailPage
{
    Q_OBJECT
public:
    // The page of the context's project.
    HealthPage(const PageContext &context, QWidget *parent = nullptr);
    HealthPage(AppModel *model, QString project, const TimeDisplay &display = {}, QWidget *parent = nullptr);

    const QString &project() const { return m_project; }
    // The locale and zone its times are written in.
    void setTimeDisplay(const TimeDisplay &display) override;
    // The project's first read has ended and none is on its way, and every chart card on screen
    // has loaded: a picture taken now shows it all.
    bool isSettled() const override;

    QScrollArea *scrollArea() const { return m_scroll; }

    HealthTable *sloTable() const { return m_sloTable; }
    HealthTable *uptimeMatrix() const { return m_uptimeMatrix; }
    SloTable *sloRows() const { return m_sloRows; }
    UptimeTable *uptimeRows() const { return m_uptimeRows; }
    HealthChartPanel *charts() const { return m_charts; }

    // Opens the charts of an objective (by its full name), or of a check from one location or
    // from all of them (no location). Unknown ones close the charts.
    void openObjective(const QString &objectiveName);
    void openCheck(const QString &checkID, const QString &location = {});
    void closeCharts();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void openSloRow(const QModelIndex &index);
    void openUptimeCell(const QModelIndex &index);
    // Puts the charts right below the section whose row opened them.
    void placeCharts(QWidget *below);
    void markCardsOnScreen();
    void showCardsSoon();

    QPointer<AppModel> m_model;
    const QString m_project;
    TimeDisplay m_display;

    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QLabel *m_subtitle;
    QWidget *m_reading;
    Spinner *m_spinner;
    QLabel *m_note;
    QLabel *m_sloError = nullptr;
    QLabel *m_uptimeError = nullptr;
    QLabel *m_empty;
    QWidget *m_sloSection;
    QWidget *m_uptimeSection;
    SloTable *m_sloRows;
    UptimeTable *m_uptimeRows;
    HealthTable *m_sloTable;
    HealthTable *m_uptimeMatrix;
    HealthChartPanel *m_charts;
};

} // namespace nbr
