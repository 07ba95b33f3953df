#pragma once

#include "values/Resource.h"

#include <QPixmap>
#include <QWidget>

namespace nbr {

// The resource's name and its subtitle beside the kind's icon. The icon is painted, not a widget
// of its own: it only decorates, and screen readers meet the two texts alone.
class ResourceHeader : public QWidget
{
    Q_OBJECT
public:
    ResourceHeader(const Resource &resource, const QString &subtitle, QWidget *parent = nullptr);

    // Where the icon is painted.
    QRect iconArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_iconSize;
    QPixmap m_icon;
};

} // namespace nbr
