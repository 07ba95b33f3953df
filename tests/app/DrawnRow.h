#pragma once

#include "views/sidebar/SidebarDelegate.h"
#include "views/sidebar/SidebarView.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace nbr::test {

// What the sidebar's list draws of a row, at the width it has in the list, in a state.
inline QImage drawnRow(const SidebarView &sidebar, const QModelIndex &index, QStyle::State state = {})
{
    auto *tree = sidebar.tree();
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.state |= QStyle::State_Active | state;
    const QRect shown = tree->visualRect(index);
    option.rect = QRect(QPoint(0, 0), QSize(shown.width() > 0 ? shown.width() : 240, 1));
    option.rect.setHeight(sidebar.delegate()->sizeHint(option, index).height());
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(tree->palette().color(QPalette::Base));
    QPainter painter(&image);
    sidebar.delegate()->paint(&painter, option, index);
    return image;
}

} // namespace nbr::test
