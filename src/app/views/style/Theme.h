#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace nbr::Theme {

// The named colours of the app, from the widget's palette where the desktop has a say (so dark
// palettes work) and fixed hues where the colour is a brand of its own.
QColor secondaryText(const QWidget *widget);
QColor tertiaryText(const QWidget *widget);
QColor primaryText(const QWidget *widget);
QColor separator(const QWidget *widget);
QColor controlBackground(const QWidget *widget);
QColor systemBlue();
QColor systemOrange();
QColor systemPurple();
QColor systemTeal();
QColor systemPink();
QColor neutralGrey();
QColor destructive();

// The opaque colour that `color` at `opacity` gives over `background`: the same pixels as a
// translucent stroke, without the blending (which Qt's raster engine does line by line).
QColor over(const QColor &color, double opacity, const QColor &background);
// The contrast ratio of two colours as WCAG defines it, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b);

// The colour a text is drawn in, by what it is.
enum class TextRole { primary, secondary, tertiary, destructive };
QColor color(const QWidget *widget, TextRole role);

// A wrapping label in the secondary text colour (caption-sized when asked): notes and footers.
QLabel *secondaryLabel(const QString &text, QWidget *parent, bool caption = false);
// Draws the widget's text in the role's colour, now and after every change of the application's
// palette (light to dark and back).
void setTextRole(QWidget *widget, TextRole role);

// Text styles by role, relative to the application font.
QFont title(const QWidget *widget); // a resource kind's icon size
QFont title2(const QWidget *widget); // the resource name
QFont title3(const QWidget *widget); // a card's value
QFont headline(const QWidget *widget); // a card's title
QFont caption(const QWidget *widget); // notes

} // namespace nbr::Theme
