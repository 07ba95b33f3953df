#include "Snapshot.h"

#include "MainWindow.h"
#include "alerts/AlertsModel.h"
#include "loading/EventWait.h"
#include "loading/ResourceLoads.h"
#include "state/AppModel.h"
#include "state/OnCallModels.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"
#include "views/sidebar/SidebarView.h"
#include "views/window/ContentView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <cstdio>

namespace nbr::Snapshot {

int run(AppModel &model, const Options &options)
{
    // Laid out and painted like the real window, but never given a place on screen: the picture
    // is drawn straight into one image, with no window buffer beside it.
    MainWindow window(&model);
    window.setTimeDisplay(TimeDisplay::fromSettings(QSettings()));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    // Nothing is painted until the picture is taken: no window buffer is ever made.
    window.setUpdatesEnabled(false);
    window.resize(options.size);
    window.show();

    QElapsedTimer elapsed;
    elapsed.start();
    EventWait wait(ResourceLoads::settleLimit);
    wait.watch(model.projects(), &ProjectsModel::discoveringChanged);
    // The alerts shade the charts, fill the alert list and mark the sidebar: read once, waited for.
    model.onCall()->alerts()->poll();
    wait.watch(model.onCall()->alerts(), &AlertsModel::projectRead);
    const auto watchCards = [&wait](ResourceView *view) { wait.watch(view->loads(), &ResourceLoads::changed); };
    QObject::connect(window.content(), &ContentView::resourceViewShown, window.content(), watchCards);
    if (auto *view = window.content()->resourceView())
        watchCards(view);
    const bool settled = wait.until([&] { return isSettled(window, model); });

    window.setUpdatesEnabled(true);
    const bool written = write(&window, options.path);
    QStringList found = problems(window, model, options.select);
    if (!settled && found.isEmpty())
        found.append(QStringLiteral("gave up waiting for the dashboard to load"));
    for (const auto &problem : std::as_const(found))
        std::fprintf(stderr, "nimbrel: %s\n", qPrintable(problem));
    if (written)
        std::printf("snapshot: %s after %lld ms\n", qPrintable(options.path), elapsed.elapsed());
    return written && found.isEmpty() ? 0 : 1;
}

bool write(QWidget *widget, const QString &path)
{
    // The picture shows the sidebar from its top, with the selected row in view, whatever the
    // style's scrolling did while the window filled.
    if (auto *window = qobject_cast<MainWindow *>(widget)) {
        auto *tree = window->content()->sidebar()->tree();
        tree->scrollToTop();
        if (const auto selected = tree->selectionModel()->selectedRows(); !selected.isEmpty())
            tree->scrollTo(selected.constFirst(), QAbstractItemView::EnsureVisible);
    }
    // Drawn straight into the one image that is written (a grab would make a pixmap, then
    // convert it to an image to save it).
    const qreal scale = widget->devicePixelRatioF();
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget->render(&image);
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "nimbrel: could not write the snapshot to %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool isSettled(const MainWindow &window, const AppModel &model)
{
    if (!model.projects()->discovering().isEmpty() || model.onCall()->alerts()->isReading())
        return false;
    // With every discovery over, any other detail (welcome, pick a resource, and a resource that
    // is not found, which will not appear any more) is final; a resource waits for the cards in
    // the picture, which are the ones loading.
    const auto *content = window.content();
    const auto *view = content->resourceView();
    if (content->detail() != ContentView::Detail::resource || !view)
        return true;
    return view->loads()->isSettled();
}

QStringList problems(const MainWindow &window, const AppModel &model, const std::optional<QString> &selection)
{
    QStringList found;
    if (selection && !model.projects()->resource(*selection))
        found.append(model.projects()->whyNotFound(*selection));
    // Cards outside the picture are not on it, loaded or not.
    if (const auto *view = window.content()->resourceView();
        view && window.content()->detail() == ContentView::Detail::resource)
        found += view->loads()->problems();
    return found;
}

} // namespace nbr::Snapshot
