#pragma once

#include "state/Destination.h"
#include "time/TimeDisplay.h"

#include <QWidget>

namespace nbr {

class AppModel;

// What a page of the detail pane is made with.
struct PageContext {
    AppModel *model = nullptr;
    // Which page: "@alerts", "@all", a project's overview or its service health. A page shows one
    // destination for its whole life: selecting another one makes a new page.
    Destination destination;
    // The locale and zone of the times shown, as the window has them now (see setTimeDisplay).
    TimeDisplay display;
};

// A page of the detail pane other than a resource's charts: the alerts, an overview, a project's
// service health. The pane makes one when its destination is selected (through DetailPages),
// shows it in place of the charts, and deletes it when another destination is selected; the
// page reads the models it needs and draws, like any view.
class DetailPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~DetailPage() override;

    // The window's locale or zone changed (the settings): times shown are written anew.
    virtual void setTimeDisplay(const TimeDisplay &display) { Q_UNUSED(display); }
    // Whether what the page shows has arrived, so a picture taken now shows it; a page that
    // loads says so, and emits settledChanged() when it may have changed.
    virtual bool isSettled() const { return true; }

Q_SIGNALS:
    void settledChanged();
};

} // namespace nbr
