#pragma once

#include "alerts/Alert.h"

#include <QColor>

class QWidget;

// The colours an alert is drawn in, by its severity: the same hue in the list, on the charts and
// in the tray, in light and dark.
namespace nbr::SeverityStyle {

// Red, orange, yellow; grey without a severity.
QColor color(Severity severity);
// The hue pulled towards the widget's text colour only as far as it must to read on `background`
// as small text should (a contrast of at least 4.5:1; yellow on white would not).
QColor textColor(Severity severity, const QWidget *widget, const QColor &background);

} // namespace nbr::SeverityStyle
