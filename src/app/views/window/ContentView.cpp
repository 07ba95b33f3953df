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

ContentView::ContentView(AppModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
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
    m_detailStack->addWidget(m_welcome);
    m_detailStack->addWidget(m_pickResource);
    m_detailStack->addWidget(m_notFound);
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

void ContentView::updateDetail()
{
    const auto selection = m_model->projects()->selection();
    const auto resource = selection ? m_model->projects()->resource(*selection) : std::nullopt;
    if (m_model->projects()->workspace().projects.isEmpty())
        m_detail = Detail::welcome;
    else if (!selection)
        m_detail = Detail::pickResource;
    else if (resource)
        m_detail = Detail::resource;
    else
        m_detail = Detail::notFound;

    // A resource view belongs to one resource: another selection builds a fresh one.
    if (m_resourceView && (m_detail != Detail::resource || m_resourceView->resource().id() != resource->id())) {
        m_detailStack->removeWidget(m_resourceView);
        m_resourceView->deleteLater();
        m_resourceView = nullptr;
    }
    switch (m_detail) {
    case Detail::welcome:
        m_detailStack->setCurrentWidget(m_welcome);
        break;
    case Detail::pickResource:
        m_detailStack->setCurrentWidget(m_pickResource);
        break;
    case Detail::notFound:
        m_detailStack->setCurrentWidget(m_notFound);
        break;
    case Detail::resource:
        if (!m_resourceView) {
            m_resourceView = new ResourceView(m_model, *resource, m_detailStack);
            m_resourceView->setTimeDisplay(m_display);
            m_detailStack->addWidget(m_resourceView);
            Q_EMIT resourceViewShown(m_resourceView);
        }
        m_detailStack->setCurrentWidget(m_resourceView);
        break;
    }
    if (auto *top = window(); top && top != this)
        top->setWindowTitle(m_detail == Detail::resource ? resource->name : QStringLiteral("Nimbrel"));
}

void ContentView::setTimeDisplay(const TimeDisplay &display)
{
    m_display = display;
    if (m_resourceView)
        m_resourceView->setTimeDisplay(display);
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
