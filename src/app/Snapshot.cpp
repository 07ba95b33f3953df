#include "Snapshot.h"
#include "loading/PanelLoad.h"

#include "MainWindow.h"
#include "state/AppModel.h"
#include "views/ContentView.h"
#include "views/PanelCard.h"
#include "views/ResourceView.h"
#include "views/SidebarView.h"

#include <QElapsedTimer>
#include <QEventLoop>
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
    QEventLoop loop;
    bool settled = false;
    bool checkQueued = false;
    // Every change that can settle the window asks for one check on the next turn of the event
    // loop, once pending layouts and the cards' own queued steps have run.
    const auto check = [&] {
        if (checkQueued || settled)
            return;
        checkQueued = true;
        QTimer::singleShot(0, &loop, [&] {
            checkQueued = false;
            if (!settled && isSettled(window, model)) {
                settled = true;
                loop.quit();
            }
        });
    };
    QObject::connect(&model, &AppModel::discoveringChanged, &loop, check);
    const auto watchCards = [&](ResourceView *view) {
        for (auto *card : view->cards())
            QObject::connect(card->load(), &PanelLoad::changed, &loop, check);
        check();
    };
    QObject::connect(window.content(), &ContentView::resourceViewShown, &loop, watchCards);
    if (auto *view = window.content()->resourceView())
        watchCards(view);
    QTimer::singleShot(limitMSecs, &loop, &QEventLoop::quit);
    check();
    loop.exec();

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
    if (!model.discovering().isEmpty())
        return false;
    // With every discovery over, any other detail (welcome, pick a resource, and a resource that
    // is not found, which will not appear any more) is final; a resource waits for its cards.
    const auto *content = window.content();
    const auto *view = content->resourceView();
    if (content->detail() != ContentView::Detail::resource || !view)
        return true;
    // The cards in the picture are the ones loading; it is settled once each has its outcome.
    int shown = 0;
    for (const auto *card : view->cards()) {
        if (!card->load()->isActive())
            continue;
        ++shown;
        if (!card->load()->isSettled())
            return false;
    }
    return shown > 0;
}

QStringList problems(const MainWindow &window, const AppModel &model, const std::optional<QString> &selection)
{
    QStringList found;
    if (selection && !model.resource(*selection)) {
        const QString project = selection->section(u'/', 0, 0, QString::SectionSkipEmpty);
        QString line = QStringLiteral("no resource ") + *selection;
        if (model.discoveryErrors().contains(project))
            line += QStringLiteral(": ") + model.discoveryErrors().value(project);
        else if (!model.workspace().projects.isEmpty() && !model.resources().contains(project))
            line += QStringLiteral(" (the project ") + project + QStringLiteral(" is not in the workspace)");
        found.append(line);
    }
    if (const auto *view = window.content()->resourceView();
        view && window.content()->detail() == ContentView::Detail::resource) {
        // Cards outside the picture are not on it, loaded or not.
        for (const auto *card : view->cards()) {
            if (!card->load()->isActive())
                continue;
            if (card->load()->loadsStarted() == 0 || card->load()->isLoading())
                found.append(card->panel().title + QStringLiteral(": still loading"));
            else if (card->load()->error())
                found.append(card->panel().title + QStringLiteral(": ") + *card->load()->error());
        }
    }
    return found;
}

} // namespace nbr::Snapshot
