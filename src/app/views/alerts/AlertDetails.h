#pragma once

#include "alerts/AlertRow.h"
#include "time/TimeDisplay.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nbr {

class AlertMutes;

// What the alert list shows of its current alert: the policy, where and since when, the actions
// (show its charts, open it in the console, mute its policy or unmute it) and what the policy's
// documentation tells the people it alerts. The documentation is plain text as the policy holds
// it: nothing in it is run or fetched, and its links open in the browser only when clicked, and
// only web links.
class AlertDetails : public QWidget
{
    Q_OBJECT
public:
    using URLOpener = std::function<void(const QUrl &)>;

    AlertDetails(AlertMutes *mutes, URLOpener openURL, QWidget *parent = nullptr);

    // The alert to show, or none; `now` says how long it has been open.
    void setAlert(const std::optional<AlertRow> &row, const QDateTime &now);
    const std::optional<AlertRow> &alert() const { return m_row; }
    void setTimeDisplay(const TimeDisplay &display);

    // The mute choices for the alert's policy (or unmute, when muted): the buttons' and the list's
    // context menu's.
    static void addMuteActions(QMenu *menu, AlertMutes *mutes, const AlertRow &row);
    // Only web pages open from a policy's documentation.
    static bool opens(const QUrl &url);

Q_SIGNALS:
    // "Show Charts": the alert's resource with every chart on its span.
    void openRequested(const nbr::AlertRow &row);

private:
    void rebuild();
    void rebuildLinks();

    AlertMutes *m_mutes;
    URLOpener m_openURL;
    TimeDisplay m_display;
    std::optional<AlertRow> m_row;
    QDateTime m_now;

    QLabel *m_policy;
    QLabel *m_place;
    QLabel *m_condition;
    QPushButton *m_showCharts;
    QPushButton *m_console;
    QToolButton *m_mute;
    QMenu *m_muteMenu;
    QLabel *m_muted;
    QPushButton *m_unmute;
    QLabel *m_subject;
    QLabel *m_documentation;
    QWidget *m_links;
    QVBoxLayout *m_linkRows;
    QLabel *m_nothing;
    QWidget *m_content;
};

} // namespace nbr
