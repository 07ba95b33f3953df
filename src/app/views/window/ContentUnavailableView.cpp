#include "views/window/ContentUnavailableView.h"

#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nbr {

ContentUnavailableView::ContentUnavailableView(
    const QString &symbol, const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(symbol, Theme::secondaryText(this), 48, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(Theme::title2(this));
    heading->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(description, this);
    text->setObjectName(QStringLiteral("description"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    Theme::setTextRole(text, Theme::TextRole::secondary);
    column->addWidget(icon);
    column->addSpacing(6);
    column->addWidget(heading);
    column->addWidget(text);
    column->addStretch(1);
}

} // namespace nbr
