#pragma once

#include <QToolButton>

namespace nbr {

class AppModel;

// The time-range chooser: the clock symbol and the current preset's title; its menu lists every
// preset. Choosing one (even the current one) moves the model's clock.
class TimeControl : public QToolButton
{
    Q_OBJECT
public:
    explicit TimeControl(AppModel *model, QWidget *parent = nullptr);
};

} // namespace nbr
