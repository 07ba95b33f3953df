#pragma once

#include "alerts/Alert.h"

#include <QColor>

class QWidget;

// The colours an alert is drawn in, by its severity: the same hue in the list, on the charts and
// in the tray, in light and dark.
namespace nbr::SeverityStyle {

// Red, orange, yellow; grey without a severity.
QColor color(Severity severity);
// The hue pulled towards the widget's text colour, so it reads on the widget's background
// (yellow on white would not).
QColor textColor(Severity severity, const QWidget *widget);

} // namespace nbr::SeverityStyle
