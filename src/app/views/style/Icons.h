#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace nbr::Icons {

// The symbol names the app uses ("shippingbox", "clock", …), drawn from our own bundled SVGs and
// tinted: the one place that maps a symbol name to artwork.
QIcon symbol(const QString &name, const QColor &tint);
QPixmap pixmap(const QString &name, const QColor &tint, int size, qreal devicePixelRatio = 1.0);

} // namespace nbr::Icons
