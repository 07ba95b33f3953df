#pragma once

#include "views/dashboard/ResourceView.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QSplitter;
class QStackedWidget;

namespace nbr {

class AppModel;
class SidebarView;

// The main window's content: the sidebar beside the detail pane, which shows the welcome screen
// (no projects), "Pick a resource" (no selection), the selected resource, or "Not found".
class ContentView : public QWidget
{
    Q_OBJECT
public:
    enum class Detail { welcome, pickResource, resource, notFound };

    explicit ContentView(AppModel *model, QWidget *parent = nullptr);

    Detail detail() const { return m_detail; }
    ResourceView *resourceView() const { return m_resourceView; }
    SidebarView *sidebar() const { return m_sidebar; }
    QMessageBox *workspaceAlert() const { return m_alert; }
    // The locale and zone of the times shown, for this resource view and every later one.
    void setTimeDisplay(const TimeDisplay &display);

Q_SIGNALS:
    // A new resource view is on screen (the window puts it in the keyboard's reading order).
    void resourceViewShown(nbr::ResourceView *view);
    // The user asked to add a project (sidebar bar or welcome screen).
    void addProjectRequested();

private:
    void updateDetail();
    void showWorkspaceWarning();

    AppModel *m_model;
    SidebarView *m_sidebar;
    QStackedWidget *m_detailStack;
    QWidget *m_welcome;
    QWidget *m_pickResource;
    QWidget *m_notFound;
    QPointer<ResourceView> m_resourceView;
    QPointer<QMessageBox> m_alert;
    Detail m_detail = Detail::welcome;
    TimeDisplay m_display;
};

} // namespace nbr
