#pragma once

#include "alerts/AlertRow.h"
#include "time/TimeDisplay.h"
#include "views/window/DetailPage.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeView;

namespace nbr {

class AlertDetails;
class AlertTable;
class AppModel;

// The list of what is firing in every project: the open alerts newest first (severity, policy,
// resource, project, how long open, condition), narrowed by a filter, muted ones dimmed, with the
// projects whose alerts cannot be read named under the filter. The current alert's policy, actions
// and documentation show below the list. Choosing an alert (Return, a double click or "Show
// Charts") selects its resource, or its project when no discovered resource matches, and zooms
// every chart to the alert's span.
class AlertsPage : public DetailPage
{
    Q_OBJECT
public:
    explicit AlertsPage(const PageContext &context, QWidget *parent = nullptr);
    AlertsPage(AppModel *model, const TimeDisplay &display, QWidget *parent = nullptr);

    void setTimeDisplay(const TimeDisplay &display) override;
    // Settled once every project's alerts have been read (or refused) and none is on its way.
    bool isSettled() const override;
    // Makes the open alert the list's current row, clearing a filter that hides it; false when it
    // is not open (any more).
    bool showAlert(const QString &alertName);
    // The alert's resource (or project) with every chart zoomed to the alert's span.
    static void openAlert(AppModel *model, const AlertRow &row);

    AlertTable *table() const { return m_table; }
    QTreeView *list() const { return m_list; }
    QLineEdit *filterField() const { return m_filter; }
    AlertDetails *details() const { return m_details; }
    // The current row's alert name; empty without one.
    QString currentAlert() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateSummary();
    void updateNotes();
    void updateDetails();
    void showMenu(const QPoint &position);

    AppModel *m_model;
    AlertTable *m_table;
    QLabel *m_summary;
    QLineEdit *m_filter;
    QLabel *m_notes;
    QStackedWidget *m_listOrEmpty;
    QTreeView *m_list;
    QLabel *m_empty;
    AlertDetails *m_details;
};

} // namespace nbr
