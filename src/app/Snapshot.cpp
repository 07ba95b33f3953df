#include "Snapshot.h"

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

} // namespace nbr::Snapshot
