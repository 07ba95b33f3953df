#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace nbr::test {

// Writes what a widget shows to $NBR_LOOK_DIR/<name>.png when that variable is set, so a person can
// look at a view that no snapshot of the main window shows (a dialog, a menu's owner). Checks
// nothing; without the variable it does nothing.
inline void lookAt(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("NBR_LOOK_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QImage image(widget->size() * widget->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(widget->devicePixelRatioF());
    image.fill(Qt::transparent);
    widget->render(&image);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace nbr::test
