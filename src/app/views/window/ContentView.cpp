#include "views/window/ContentView.h"

#include "state/AppModel.h"
#include "views/dashboard/ResourceView.h"
#include "views/sidebar/SidebarView.h"
#include "views/style/Theme.h"
#include "views/window/ContentUnavailableView.h"
#include "views/window/WelcomeView.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nbr {

namespace {
QString symbolOf(const Destination &destination)
{
    switch (destination.kind()) {
    case Destination::Kind::alerts:
        return QStringLiteral("bell");
    case Destination::Kind::health:
        return QStringLiteral("heart.text.square");
    default:
        return QStringLiteral("square.grid.2x2");
    }
}
} // namespace

ContentView::ContentView(AppModel *model, QWidget *parent)
    : ContentView(model, DetailPages::standard(), parent)
{
}

ContentView::ContentView(AppModel *model, DetailPages pages, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_pages(std::move(pages))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("split"));
    split->setChildrenCollapsible(false);
    m_sidebar = new SidebarView(model, split);
    m_detailStack = new QStackedWidget(split);
    m_detailStack->setObjectName(QStringLiteral("detail"));
    auto *welcome = new WelcomeView(model->projects(), m_detailStack);
    connect(welcome, &WelcomeView::addProjectRequested, this, &ContentView::addProjectRequested);
    m_welcome = welcome;
    m_pickResource = new ContentUnavailableView(QStringLiteral("sidebar.left"), QStringLiteral("Pick a resource"),
        QStringLiteral("Choose a service, database or bucket in the sidebar to see its charts."), m_detailStack);
    m_pickResource->setObjectName(QStringLiteral("pickResource"));
    m_notFound = new ContentUnavailableView(QStringLiteral("questionmark.folder"), QStringLiteral("Not found"),
        QStringLiteral("This resource is not in the project any more, or the project is still loading."),
        m_detailStack);
    m_notFound->setObjectName(QStringLiteral("notFound"));
    m_projectNotFound = new ContentUnavailableView(QStringLiteral("questionmark.folder"), QStringLiteral("Not found"),
        QStringLiteral("This project is not in your workspace. Add it, or choose another one in the sidebar."),
        m_detailStack);
    m_projectNotFound->setObjectName(QStringLiteral("projectNotFound"));
    m_detailStack->addWidget(m_welcome);
    m_detailStack->addWidget(m_pickResource);
    m_detailStack->addWidget(m_notFound);
    m_detailStack->addWidget(m_projectNotFound);
    split->addWidget(m_sidebar);
    split->addWidget(m_detailStack);
    split->setStretchFactor(1, 1);
    split->setSizes({250, 1030});
    layout->addWidget(split);

    connect(m_sidebar, &SidebarView::addProjectRequested, this, &ContentView::addProjectRequested);
    for (auto signal :
        {&ProjectsModel::workspaceChanged, &ProjectsModel::selectionChanged, &ProjectsModel::resourcesChanged})
        connect(model->projects(), signal, this, &ContentView::updateDetail);
    connect(model->projects(), &ProjectsModel::workspaceWarningChanged, this, &ContentView::showWorkspaceWarning);
    updateDetail();
    showWorkspaceWarning();
}

ContentView::Detail ContentView::detailFor(
    const std::optional<Destination> &destination, const std::optional<Resource> &resource) const
{
    const auto *projects = m_model->projects();
    if (projects->workspace().projects.isEmpty())
        return Detail::welcome;
    if (!projects->selection())
        return Detail::pickResource;
    if (!destination)
        return Detail::notFound;
    switch (destination->kind()) {
    case Destination::Kind::resource:
        return resource ? Detail::resource : Detail::notFound;
    case Destination::Kind::project:
    case Destination::Kind::health: {
        const auto &entries = projects->workspace().projects;
        const bool added = std::any_of(entries.cbegin(), entries.cend(),
            [&](const ProjectEntry &entry) { return entry.projectID == destination->project(); });
        if (!added)
            return Detail::notFound;
        return destination->is(Destination::Kind::project) ? Detail::overview : Detail::health;
    }
    case Destination::Kind::allProjects:
        return Detail::allProjects;
    case Destination::Kind::alerts:
        return Detail::alerts;
    }
    return Detail::notFound;
}

void ContentView::updateDetail()
{
    const auto selection = m_model->projects()->selection();
    const auto destination = selection ? Destination::parse(*selection) : std::nullopt;
    const auto resource = destination && destination->is(Destination::Kind::resource)
        ? m_model->projects()->resource(*selection)
        : std::nullopt;
    m_detail = detailFor(destination, resource);

    // A resource view belongs to one resource and a page to one destination: another selection
    // builds a fresh one.
    if (m_resourceView && (m_detail != Detail::resource || m_resourceView->resource().id() != resource->id()))
        dropResourceView();
    const bool showsPage = m_detail == Detail::overview || m_detail == Detail::allProjects || m_detail == Detail::health
        || m_detail == Detail::alerts;
    if (m_pageWidget && (!showsPage || m_pageDestination != destination))
        dropPage();

    switch (m_detail) {
    case Detail::welcome:
        m_detailStack->setCurrentWidget(m_welcome);
        break;
    case Detail::pickResource:
        m_detailStack->setCurrentWidget(m_pickResource);
        break;
    case Detail::notFound:
        m_detailStack->setCurrentWidget(
            destination && !destination->is(Destination::Kind::resource) ? m_projectNotFound : m_notFound);
        break;
    case Detail::resource:
        showResource(*resource);
        break;
    case Detail::overview:
    case Detail::allProjects:
    case Detail::health:
    case Detail::alerts:
        showPage(*destination);
        break;
    }
    const bool named = m_detail != Detail::welcome && m_detail != Detail::pickResource && m_detail != Detail::notFound;
    if (auto *top = window(); top && top != this)
        top->setWindowTitle(Destination::windowTitle(named ? destination : std::nullopt));
}

void ContentView::showResource(const Resource &resource)
{
    if (!m_resourceView) {
        m_resourceView = new ResourceView(m_model, resource, m_detailStack);
        m_resourceView->setTimeDisplay(m_display);
        m_detailStack->addWidget(m_resourceView);
        Q_EMIT resourceViewShown(m_resourceView);
    }
    m_detailStack->setCurrentWidget(m_resourceView);
}

void ContentView::showPage(const Destination &destination)
{
    if (!m_pageWidget) {
        m_pageDestination = destination;
        if (const auto &make = m_pages.forDestination(destination)) {
            m_page = make({m_model, destination, m_display}, m_detailStack);
            m_pageWidget = m_page.data();
        } else {
            // Until the page is built, say so plainly rather than show an empty pane.
            m_pageWidget = new ContentUnavailableView(symbolOf(destination), destination.title(),
                QStringLiteral("This page is not part of this build yet."), m_detailStack);
            m_pageWidget->setObjectName(QStringLiteral("pageUnavailable"));
        }
        m_detailStack->addWidget(m_pageWidget);
        if (m_page)
            Q_EMIT pageShown(m_page);
    }
    m_detailStack->setCurrentWidget(m_pageWidget);
}

void ContentView::dropResourceView()
{
    m_detailStack->removeWidget(m_resourceView);
    m_resourceView->deleteLater();
    m_resourceView = nullptr;
}

void ContentView::dropPage()
{
    m_detailStack->removeWidget(m_pageWidget);
    // Hidden at once: a page stops its work (the overview's reads) when it is hidden.
    m_pageWidget->hide();
    m_pageWidget->deleteLater();
    m_pageWidget = nullptr;
    m_page = nullptr;
    m_pageDestination.reset();
}

void ContentView::setTimeDisplay(const TimeDisplay &display)
{
    m_display = display;
    if (m_resourceView)
        m_resourceView->setTimeDisplay(display);
    if (m_page)
        m_page->setTimeDisplay(display);
}

void ContentView::showWorkspaceWarning()
{
    const auto warning = m_model->projects()->workspaceWarning();
    if (!warning) {
        if (m_alert && m_alert->isVisible())
            m_alert->close();
        return;
    }
    if (m_alert)
        return;
    m_alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Your workspace could not be read"),
        QStringLiteral("Your workspace could not be read"), QMessageBox::Ok, this);
    m_alert->setObjectName(QStringLiteral("workspaceAlert"));
    m_alert->setInformativeText(*warning);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->setWindowModality(Qt::WindowModal);
    // Any way of dismissing it clears the warning.
    connect(m_alert, &QDialog::finished, m_model,
        [model = m_model] { model->projects()->setWorkspaceWarning(std::nullopt); });
    m_alert->open();
}

} // namespace nbr
