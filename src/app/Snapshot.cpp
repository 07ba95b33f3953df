#include "Snapshot.h"

#include "MainWindow.h"
#include "alerts/AlertsModel.h"
#include "loading/EventWait.h"
#include "loading/PanelLoad.h"
#include "loading/ResourceLoads.h"
#include "state/AppModel.h"
#include "state/Destination.h"
#include "state/OnCallModels.h"
#include "views/dashboard/PanelCard.h"
#include "views/dashboard/ResourceView.h"
#include "views/sidebar/SidebarView.h"
#include "views/window/ContentView.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSaveFile>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace nbr::Snapshot {

Result run(AppModel &model, const Options &options)
{
    // Laid out and painted like the real window, but never given a place on screen: the picture
    // is drawn straight into one image, with no window buffer beside it.
    // Its time labels follow the run's zone (--tz, else the machine's), never the window's setting.
    MainWindow window(&model);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    // Nothing is painted until the picture is taken: no window buffer is ever made.
    window.setUpdatesEnabled(false);
    window.resize(options.size);
    window.show();

    QElapsedTimer elapsed;
    elapsed.start();
    EventWait wait(options.limit);
    wait.watch(model.projects(), &ProjectsModel::discoveringChanged);
    // The alerts shade the charts, fill the alert list and mark the sidebar: the shown window has
    // started reading them, and the picture waits for that read.
    wait.watch(model.onCall()->alerts(), &AlertsModel::projectRead);
    bool cardShown = !options.card;
    const auto watchCards = [&](ResourceView *view) {
        if (options.card)
            cardShown = view->showAlone(*options.card);
        wait.watch(view->loads(), &ResourceLoads::changed);
    };
    QObject::connect(window.content(), &ContentView::resourceViewShown, window.content(), watchCards);
    if (auto *view = window.content()->resourceView())
        watchCards(view);
    const auto watchPage = [&wait](DetailPage *page) { wait.watch(page, &DetailPage::settledChanged); };
    QObject::connect(window.content(), &ContentView::pageShown, window.content(), watchPage);
    if (auto *page = window.content()->page())
        watchPage(page);
    const bool settled = wait.until([&] { return isSettled(window, model); });

    window.setUpdatesEnabled(true);
    Result result;
    result.writeError = write(&window, options.path);
    result.milliseconds = elapsed.elapsed();
    RunOutcome found = outcome(window, model, options.select, &result.problems);
    if (!cardShown && model.projects()->resource(options.select.value_or(QString()))) {
        result.problems.append(QStringLiteral("no panel ") + *options.card + QStringLiteral(" on ") + *options.select);
        // What was asked for is not in the picture at all: not found, whatever else was read.
        found = RunOutcome();
        found.failed(false);
    }
    if (!settled && result.problems.isEmpty()) {
        result.problems.append(QStringLiteral("gave up waiting for the dashboard to load"));
        found.failed(true);
    }
    result.exitCode = result.writeError ? int(ExitStatus::unwritten) : found.exitCode();
    return result;
}

std::optional<QString> write(QWidget *widget, const QString &path)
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
    if (image.isNull())
        return QStringLiteral("the window could not be drawn");
    // A report's reader never sees half a picture: it is written beside the file, then renamed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!image.save(&file, "PNG")) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("the PNG could not be encoded");
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

bool isSettled(const MainWindow &window, const AppModel &model)
{
    if (model.onCall()->alerts()->isReading())
        return false;
    const auto *content = window.content();
    // A page lists what discovery finds: it has settled once that is over and it has read it.
    if (const auto *page = content->page())
        return model.projects()->discovering().isEmpty() && page->isSettled();
    const auto *view = content->resourceView();
    // The resource is shown: its cards are what the picture waits for, not the discoveries.
    if (content->detail() == ContentView::Detail::resource && view)
        return view->loads()->isSettled();
    // With every discovery over, any other detail (welcome, pick a resource, and a resource that
    // is not found, which will not appear any more) is final.
    return model.projects()->discovering().isEmpty();
}

RunOutcome outcome(
    const MainWindow &window, const AppModel &model, const std::optional<QString> &selection, QStringList *problems)
{
    RunOutcome found;
    const auto &projects = *model.projects();
    // A page of a project needs the project; a resource needs to be found.
    if (selection && !projects.isShowable(*selection)) {
        const auto destination = Destination::parse(*selection);
        const bool page = destination && !destination->is(Destination::Kind::resource);
        problems->append(page
                ? QString(QStringLiteral("no project ") + destination->project() + QStringLiteral(" in the workspace"))
                : projects.whyNotFound(*selection));
        const QString project = selection->section(u'/', 0, 0);
        found.failed(
            !page && (projects.discovering().contains(project) || projects.isDiscoveryErrorTransient(project)));
        return found;
    }
    // Cards outside the picture are not on it, loaded or not.
    const auto *view = window.content()->resourceView();
    if (!view || window.content()->detail() != ContentView::Detail::resource) {
        found.read();
        return found;
    }
    const auto gaps = view->loads()->gaps();
    for (const auto *load : view->loads()->loads()) {
        if (!load->isActive())
            continue;
        const auto gap = std::find_if(gaps.cbegin(), gaps.cend(), [load](const auto &one) { return one.load == load; });
        if (gap == gaps.cend())
            found.read();
        else if (gap->pastOnly)
            found.partlyRead(gap->transient);
        else
            found.failed(gap->transient);
    }
    for (const auto &gap : gaps)
        problems->append(gap.line());
    return found;
}

} // namespace nbr::Snapshot
