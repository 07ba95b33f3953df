#include "views/style/IndicatorStyle.h"

#include "views/style/Theme.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace nbr {

IndicatorStyle::IndicatorStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QColor IndicatorStyle::edge(const QPalette &palette, bool enabled)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor field = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Non-text parts need 3:1 to be seen; a disabled one is meant to recede, at about half that.
    const double wanted = enabled ? 3.0 : 1.6;
    for (int percent = 5; percent < 100; percent += 5) {
        const QColor mixed = Theme::over(text, percent / 100.0, window);
        if (Theme::contrast(mixed, window) >= wanted && Theme::contrast(mixed, field) >= wanted)
            return mixed;
    }
    return text;
}

void IndicatorStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
        return;
    // Keyboard focus already draws the edge in the highlight colour.
    if (option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange))
        return;
    const QColor colour = edge(option->palette, option->state.testFlag(State_Enabled));
    // The same outline Fusion draws, in a colour that can be seen.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 1));
    const QRect rect = option->rect;
    if (element == PE_IndicatorCheckBox) {
        painter->translate(0.5, 0.5);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        const QPointF centre = rect.center() + QPoint(1, 1);
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        painter->drawEllipse(centre, radius, radius);
    }
    painter->restore();
}

} // namespace nbr
