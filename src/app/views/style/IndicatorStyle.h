#pragma once

#include <QProxyStyle>

namespace nbr {

// Fusion, with the edges of check boxes and radio buttons that can be seen. Fusion draws them a
// shade darker than the window: faint on a light window, and on a dark one all but gone, so an
// unchecked box or an unselected choice could not be made out.
class IndicatorStyle : public QProxyStyle
{
    Q_OBJECT
public:
    IndicatorStyle();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;

    // The edge drawn on a palette: the text blended into the window until it stands off both the
    // window and a field by 3:1, as controls must to be seen (disabled ones by less, on purpose).
    static QColor edge(const QPalette &palette, bool enabled);
};

} // namespace nbr
