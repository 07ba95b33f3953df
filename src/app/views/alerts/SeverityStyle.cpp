#include "views/alerts/SeverityStyle.h"

#include "views/style/Theme.h"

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

QColor textColor(Severity severity, const QWidget *widget)
{
    return Theme::over(Theme::primaryText(widget), 0.35, color(severity));
}

} // namespace nbr::SeverityStyle
