#pragma once

#include "time/TimeDisplay.h"
#include "views/window/DetailPage.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QSpinBox;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace nbr {

class AppModel;
class OverviewDelegate;
class OverviewFilter;
class OverviewHealthLines;
class OverviewModel;
class Spinner;

// Every resource of one project, or of all of them, at a glance: a table of each resource's
// headline now, its line over the time range, the same number the day before, the change, the
// kind's second headline and whether it looks unusual; grouped by kind or most unusual first,
// sorted by any column, narrowed by the sidebar's filter text. Activating a row opens the
// resource. The overview reads only while a page shows it, so the page tells the model when it
// is on screen; the rows fill in as kinds answer and change in place when the range slides, so
// the scrolling and the selection stay.
//
// Above the resources, a line per project with service-level objectives or uptime checks says
// how many budgets burn fast and which checks fail, and opens that project's service health; it
// shows what the health model read on its own schedule and asks for nothing more.
//
// The page has its own view of the rows (filter and order), so two windows can each narrow and
// sort as they like.
class OverviewPage : public DetailPage
{
    Q_OBJECT
public:
    OverviewPage(AppModel *model, const TimeDisplay &display, QWidget *parent = nullptr);
    ~OverviewPage() override;

    // The project shown; none: every project of the workspace ("All projects").
    void setProject(std::optional<QString> project);
    const std::optional<QString> &project() const { return m_project; }
    // The locale and zone the range is written in.
    void setTimeDisplay(const TimeDisplay &display) override;
    // The sidebar's filter text: the rows narrow as the sidebar's do.
    void setFilterText(const QString &text) override;
    // Shown, it has settled once no kind is on its way and, once the service health is being
    // read, each project shown has been read once.
    bool isSettled() const override;
    // Grouped by kind (as it opens), or every resource together with the most unusual first.
    void setGrouped(bool grouped);

    QTableView *table() const { return m_table; }
    OverviewFilter *rows() const { return m_rows; }
    OverviewDelegate *delegate() const { return m_delegate; }
    // The service-health lines of the projects shown, above the resources.
    OverviewHealthLines *health() const { return m_health; }
    // Sections shown below the table (a project's service health), added by whoever builds them.
    QVBoxLayout *sections() const { return m_sections; }
    // What the line above the table says: how many resources, how many unusual, what failed.
    QString summary() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setShowing(bool showing);
    void updateHeading();
    void updateWindow();
    void updateThreshold();
    // The summary and the empty state, once per turn of the event loop however many rows changed.
    void scheduleSummary();
    void updateSummary();
    // The table as tall as its rows, so the sections below follow them.
    void fitTable();
    // The line's column from the width there is.
    void fitColumns();
    void openRow(const QModelIndex &index);
    QStringList projectsShown() const;

    AppModel *m_model;
    // The app's model may go first when everything is torn down.
    QPointer<OverviewModel> m_overview;
    OverviewFilter *m_rows;
    TimeDisplay m_display;
    std::optional<QString> m_project;
    QLabel *m_title;
    QLabel *m_range;
    Spinner *m_spinner;
    QComboBox *m_order;
    QSpinBox *m_threshold;
    QToolButton *m_explain;
    QLabel *m_summary;
    QLabel *m_empty;
    QTableView *m_table;
    OverviewDelegate *m_delegate;
    OverviewHealthLines *m_health;
    QVBoxLayout *m_sections;
    QTimer m_summaryTimer;
    bool m_showing = false;
};

} // namespace nbr
