#pragma once

#include <QWidget>

namespace nbr {

// An empty state of the detail pane: a large symbol, a title and a description, centred.
class ContentUnavailableView : public QWidget
{
    Q_OBJECT
public:
    ContentUnavailableView(
        const QString &symbol, const QString &title, const QString &description, QWidget *parent = nullptr);
};

} // namespace nbr
