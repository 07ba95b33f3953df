#include "views/TimeControl.h"

#include "state/AppModel.h"
#include "views/Icons.h"
#include "views/Theme.h"

#include <QMenu>

namespace nbr {

TimeControl::TimeControl(AppModel *model, QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("timeControl"));
    setIcon(Icons::symbol(QStringLiteral("clock"), Theme::primaryText(this)));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *menu = new QMenu(this);
    for (const auto preset : allCases<WindowPreset>()) {
        auto *action = menu->addAction(title(preset));
        action->setObjectName(rawValue(preset));
        connect(action, &QAction::triggered, model, [model, preset] { model->setPreset(preset); });
    }
    setMenu(menu);
    setFocusPolicy(Qt::StrongFocus);
    const auto showPreset = [this, model] {
        setText(title(model->preset()));
        setAccessibleName(QStringLiteral("Time range: ") + title(model->preset()));
    };
    connect(model, &AppModel::presetChanged, this, showPreset);
    showPreset();
}

} // namespace nbr
