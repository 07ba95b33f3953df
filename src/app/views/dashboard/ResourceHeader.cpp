#include "views/dashboard/ResourceHeader.h"

#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace nbr {

namespace {
constexpr int iconGap = 12;
}

ResourceHeader::ResourceHeader(const Resource &resource, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_iconSize(QFontMetrics(Theme::title(this)).height())
    , m_icon(Icons::pixmap(systemImage(resource.kind), Theme::systemBlue(), m_iconSize, devicePixelRatioF()))
{
    setObjectName(QStringLiteral("resourceHeader"));
    auto *names = new QVBoxLayout(this);
    names->setSpacing(2);
    names->setContentsMargins(m_iconSize + iconGap, 0, 0, 0);
    auto *name = new QLabel(resource.name, this);
    name->setObjectName(QStringLiteral("resourceName"));
    name->setFont(Theme::title2(this));
    auto *sub = new QLabel(subtitle, this);
    sub->setObjectName(QStringLiteral("resourceSubtitle"));
    Theme::setTextRole(sub, Theme::TextRole::secondary);
    names->addWidget(name);
    names->addWidget(sub);
}

QRect ResourceHeader::iconArea() const
{
    return QRect(0, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
}

void ResourceHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = iconArea();
    painter.drawPixmap(area, m_icon);
}

} // namespace nbr
