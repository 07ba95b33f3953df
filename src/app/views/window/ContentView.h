#pragma once

#include "state/Destination.h"
#include "views/dashboard/ResourceView.h"
#include "views/window/DetailPages.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QSplitter;
class QStackedWidget;

namespace nbr {

class AppModel;
class SidebarView;

// The main window's content: the sidebar beside the detail pane, which shows what is selected:
// the welcome screen (no projects), "Pick a resource" (no selection), the selected resource, a
// page (the alerts, an overview, a project's service health, each made by DetailPages), or "Not
// found". It titles the window after what it shows.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    enum class Detail { welcome, pickResource, resource, notFound, overview, allProjects, health, alerts };

    // With the app's own pages.
    explicit ContentView(AppModel *model, QWidget *parent = nullptr);
    ContentView(AppModel *model, DetailPages pages, QWidget *parent = nullptr);

    Detail detail() const { return m_detail; }
    ResourceView *resourceView() const { return m_resourceView; }
    // The page shown in place of the charts, if any (a page not made yet shows a placeholder and
    // has none).
    DetailPage *page() const { return m_page; }
    SidebarView *sidebar() const { return m_sidebar; }
    QMessageBox *workspaceAlert() const { return m_alert; }
    // The locale and zone of the times shown, for this resource view and every later one.
    void setTimeDisplay(const TimeDisplay &display);

Q_SIGNALS:
    // A new resource view is on screen (the window puts it in the keyboard's reading order).
    void resourceViewShown(nbr::ResourceView *view);
    // A new page is on screen.
    void pageShown(nbr::DetailPage *page);
    // The user asked to add a project (sidebar bar or welcome screen).
    void addProjectRequested();

private:
    void updateDetail();
    // Which detail the selection asks for, and what it is.
    Detail detailFor(const std::optional<Destination> &destination, const std::optional<Resource> &resource) const;
    void showResource(const Resource &resource);
    void showPage(const Destination &destination);
    void dropResourceView();
    void dropPage();
    void showWorkspaceWarning();

    AppModel *m_model;
    DetailPages m_pages;
    SidebarView *m_sidebar;
    QStackedWidget *m_detailStack;
    QWidget *m_welcome;
    QWidget *m_pickResource;
    QWidget *m_notFound;
    QWidget *m_projectNotFound;
    QPointer<ResourceView> m_resourceView;
    // The page or its placeholder, and the destination it shows.
    QPointer<DetailPage> m_page;
    QPointer<QWidget> m_pageWidget;
    std::optional<Destination> m_pageDestination;
    QPointer<QMessageBox> m_alert;
    Detail m_detail = Detail::welcome;
    TimeDisplay m_display;
};

} // namespace nbr
