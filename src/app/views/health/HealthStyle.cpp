#include "views/health/HealthStyle.h"

#include "views/style/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <algorithm>

namespace nbr::HealthStyle {

namespace {
constexpr int barWidth = 84;
constexpr int barHeight = 8;
constexpr int gap = 8;
constexpr int dot = 8;
constexpr int padding = 8;

bool isDark(const QWidget *widget)
{
    return widget && widget->palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor textColor(const QStyleOptionViewItem &option)
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    return option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
}
} // namespace

QColor good(const QWidget *widget)
{
    // The light green is too pale on white; the dark one too deep on black.
    return isDark(widget) ? QColor(48, 209, 88) : QColor(40, 167, 69);
}

QColor warning()
{
    return Theme::systemOrange();
}

QColor bad()
{
    return Theme::destructive();
}

QColor unknown()
{
    return Theme::neutralGrey();
}

QColor color(const QWidget *widget, SloState state)
{
    switch (state) {
    case SloState::ok:
        return good(widget);
    case SloState::burningFast:
        return warning();
    case SloState::exhausted:
        return bad();
    case SloState::noData:
        return unknown();
    }
    return unknown();
}

QColor color(const QWidget *widget, UptimeState state)
{
    switch (state) {
    case UptimeState::passing:
        return good(widget);
    case UptimeState::partlyFailing:
        return warning();
    case UptimeState::failing:
        return bad();
    case UptimeState::noData:
    case UptimeState::notChecked:
        return unknown();
    }
    return unknown();
}

void paintState(
    QPainter *painter, const QStyleOptionViewItem &option, const QColor &color, const QString &text, bool filled)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(option.font);
    const QRect area = option.rect.adjusted(padding / 2, 4, -padding / 2, -4);
    const int fullWidth = metrics.horizontalAdvance(text) + 1;
    const int textWidth = std::max(0, std::min(fullWidth, area.width() - 2 * padding - dot - gap));
    const int pillHeight = std::min(area.height(), metrics.height() + 6);
    const QRectF pill(
        area.left(), area.center().y() - pillHeight / 2.0 + 0.5, padding * 2 + dot + gap + textWidth, pillHeight);
    const QColor base = option.palette.color(QPalette::Base);
    if (filled) {
        QPainterPath shape;
        shape.addRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
        painter->fillPath(shape, Theme::over(color, 0.16, base));
    }
    const QRectF mark(pill.left() + padding, pill.center().y() - dot / 2.0, dot, dot);
    if (filled) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
    } else {
        painter->setPen(QPen(color, 1.5));
        painter->setBrush(Qt::NoBrush);
    }
    painter->drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    // A pill is its own background, selected or not: its words are in the text colour.
    painter->setPen(filled ? option.palette.color(QPalette::Text) : textColor(option));
    const QRect textRect(int(mark.right()) + gap, int(pill.top()), textWidth, int(pill.height()));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
        textWidth < fullWidth ? metrics.elidedText(text, Qt::ElideRight, textWidth) : text);
    painter->restore();
}

void paintBudget(QPainter *painter, const QStyleOptionViewItem &option, const QColor &color,
    const std::optional<double> &fraction, const QString &text)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect area = option.rect.adjusted(padding, 0, -padding, 0);
    const QRectF track(area.left(), area.center().y() - barHeight / 2.0 + 0.5, barWidth, barHeight);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, barHeight / 2.0, barHeight / 2.0);
    const QColor base = option.palette.color(QPalette::Base);
    painter->fillPath(trackShape, Theme::over(option.palette.color(QPalette::Text), 0.12, base));
    if (fraction && *fraction > 0) {
        const double filled = std::clamp(*fraction, 0.0, 1.0) * barWidth;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(track.left(), track.top(), std::max(filled, double(barHeight)), barHeight),
            barHeight / 2.0, barHeight / 2.0);
        painter->fillPath(fill, color);
    }
    painter->setPen(textColor(option));
    const QRect textRect(int(track.right()) + gap, area.top(), area.right() - int(track.right()) - gap, area.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

int budgetWidth(const QStyleOptionViewItem &option)
{
    return padding * 2 + barWidth + gap + QFontMetrics(option.font).horizontalAdvance(QStringLiteral("-100%"));
}

} // namespace nbr::HealthStyle
