#pragma once

#include <QWidget>

namespace nbr {

class ProjectsModel;

// The detail pane of an empty workspace: one sentence about the app, "Add project…" and
// "Try the demo project".
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeView(ProjectsModel *projects, QWidget *parent = nullptr);

Q_SIGNALS:
    void addProjectRequested();
};

} // namespace nbr
