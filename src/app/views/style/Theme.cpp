#include "views/style/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nbr::Theme {

namespace {
QColor mixed(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
        float(a.blueF() * (1 - t) + b.blueF() * t));
}

QFont scaled(const QWidget *widget, double factor, QFont::Weight weight)
{
    QFont font = widget->font();
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    font.setPointSizeF(base * factor);
    font.setWeight(weight);
    return font;
}
} // namespace

QColor primaryText(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor over(const QColor &color, double opacity, const QColor &background)
{
    return mixed(background, color, opacity);
}

QColor secondaryText(const QWidget *widget)
{
    return color(widget, TextRole::secondary);
}

QColor tertiaryText(const QWidget *widget)
{
    return color(widget, TextRole::tertiary);
}

QColor separator(const QWidget *widget)
{
    const auto &palette = widget->palette();
    return mixed(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.85);
}

QColor controlBackground(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

QColor systemBlue()
{
    return QColor(0, 122, 255);
}
QColor systemOrange()
{
    return QColor(255, 149, 0);
}
QColor systemPurple()
{
    return QColor(175, 82, 222);
}
QColor systemTeal()
{
    return QColor(48, 176, 199);
}
QColor systemPink()
{
    return QColor(255, 45, 85);
}
QColor neutralGrey()
{
    return QColor::fromRgbF(0.55f, 0.55f, 0.55f);
}
QColor destructive()
{
    return QColor(255, 59, 48);
}

namespace {
QColor color(const QPalette &palette, TextRole role)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    switch (role) {
    case TextRole::primary:
        return text;
    case TextRole::secondary:
        return mixed(text, window, 0.42);
    case TextRole::tertiary:
        return mixed(text, window, 0.62);
    case TextRole::destructive:
        return destructive();
    }
    return text;
}
} // namespace

QColor color(const QWidget *widget, TextRole role)
{
    return color(widget->palette(), role);
}

namespace {
const char *const textRoleProperty = "nbrTextRole";

void paintTextIn(QWidget *widget, const QColor &color)
{
    // A label paints with its foreground role, which is Text inside an item view's viewport and
    // WindowText elsewhere: set both, so the colour is the one painted wherever the label sits.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Widgets with a text role take their colour again when the application's palette changes.
// Their own palette holds the colour explicitly, so it would not follow by itself.
class FollowsPalette : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched->isWidgetType()) {
            const auto role = watched->property(textRoleProperty);
            if (role.isValid()) {
                // What the app's palette says now, not what the widget's old one held.
                paintTextIn(static_cast<QWidget *>(watched), color(QApplication::palette(), TextRole(role.toInt())));
            }
        }
        return false;
    }
};
} // namespace

void setTextRole(QWidget *widget, TextRole role)
{
    static FollowsPalette *follower = [] {
        auto *filter = new FollowsPalette(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(follower);
    widget->setProperty(textRoleProperty, int(role));
    // The colour comes from the parent's palette: the widget's own may hold an older one.
    paintTextIn(widget, color(widget->parentWidget() ? widget->parentWidget() : widget, role));
}

QLabel *secondaryLabel(const QString &text, QWidget *parent, bool caption)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (caption)
        label->setFont(Theme::caption(parent));
    setTextRole(label, TextRole::secondary);
    return label;
}

QFont title(const QWidget *widget)
{
    return scaled(widget, 2.0, QFont::Normal);
}
QFont title2(const QWidget *widget)
{
    return scaled(widget, 1.55, QFont::DemiBold);
}
QFont title3(const QWidget *widget)
{
    return scaled(widget, 1.4, QFont::DemiBold);
}
QFont headline(const QWidget *widget)
{
    return scaled(widget, 1.0, QFont::DemiBold);
}
QFont caption(const QWidget *widget)
{
    return scaled(widget, 0.88, QFont::Normal);
}

double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &color) {
        const auto linear
            = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace nbr::Theme
