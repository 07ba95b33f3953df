#include "views/alerts/SeverityStyle.h"

#include "views/style/Theme.h"

#include <algorithm>
#include <cmath>

namespace nbr::SeverityStyle {

QColor color(Severity severity)
{
    switch (severity) {
    case Severity::critical:
        return Theme::destructive();
    case Severity::error:
        return Theme::systemOrange();
    case Severity::warning:
        return QColor(255, 204, 0);
    case Severity::unspecified:
        break;
    }
    return Theme::neutralGrey();
}

QColor textColor(Severity severity, const QWidget *widget, const QColor &background)
{
    const QColor text = Theme::primaryText(widget);
    // As much of the hue as still reads: a name on a pale yellow band in yellow text would not.
    constexpr double minimum = 4.5;
    for (int percent = 35; percent < 100; percent += 5) {
        const QColor tinted = Theme::over(text, percent / 100.0, color(severity));
        if (Theme::contrast(tinted, background) >= minimum)
            return tinted;
    }
    return text;
}

} // namespace nbr::SeverityStyle
