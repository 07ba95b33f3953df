#pragma once

#include "health/SloNumbers.h"
#include "health/UptimeMatrix.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace nbr::HealthStyle {

// The colours of service health: green for good, orange for burning fast or partly failing, red
// for spent or failing, grey for nothing known. Never shown alone: every colour sits beside the
// state's words.
QColor good(const QWidget *widget);
QColor warning();
QColor bad();
QColor unknown();

QColor color(const QWidget *widget, SloState state);
QColor color(const QWidget *widget, UptimeState state);

// A state drawn in a cell: a rounded tint of the colour behind a dot of it and the text in the
// view's text colour (readable in light and dark). Without `filled` the dot is a ring: nothing to
// report rather than something wrong.
void paintState(QPainter *painter, const QStyleOptionViewItem &option, const QColor &color, const QString &text,
    bool filled = true);
// The error budget left as a bar (the fraction of its track filled, none below zero) followed by
// the number.
void paintBudget(QPainter *painter, const QStyleOptionViewItem &option, const QColor &color,
    const std::optional<double> &fraction, const QString &text);

// How wide a budget cell wants to be: the bar, a gap and the widest number.
int budgetWidth(const QStyleOptionViewItem &option);

} // namespace nbr::HealthStyle
