#include "Snapshot.h"

#include "AppModel.h"
#include "ContentView.h"
#include "MainWindow.h"
#include "PanelCard.h"
#include "ResourceView.h"

#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace nbr::Snapshot {

bool write(QWidget *widget, const QString &path)
{
    const QPixmap image = widget->grab();
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "nimbrel: could not write the snapshot to %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool isSettled(const MainWindow &window)
{
    const auto *content = window.content();
    const auto *view = content->resourceView();
    if (content->detail() == ContentView::Detail::resource && view) {
        int started = 0;
        for (const auto *card : view->cards()) {
            started += card->loadsStarted() > 0;
            if (card->loadsStarted() > 0 && card->isLoading())
                return false;
        }
        return started > 0;
    }
    return content->detail() != ContentView::Detail::notFound;
}

} // namespace nbr::Snapshot
