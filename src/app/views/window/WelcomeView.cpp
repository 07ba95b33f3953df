#include "views/window/WelcomeView.h"

#include "state/ProjectsModel.h"
#include "views/style/Icons.h"
#include "views/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nbr {

WelcomeView::WelcomeView(ProjectsModel *projects, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcome"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(18);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(
        Icons::pixmap(QStringLiteral("waveform.path.ecg.rectangle"), Theme::systemBlue(), 52, devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Add a Google Cloud project"), this);
    title->setFont(Theme::title2(this));
    title->setAlignment(Qt::AlignCenter);
    auto *text
        = new QLabel(QStringLiteral("Type a project ID and Nimbrel finds its databases, services, load balancers, "
                                    "instance groups, buckets and the Google APIs it calls."),
            this);
    text->setObjectName(QStringLiteral("welcomeText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFixedWidth(440);
    text->setMinimumHeight(text->heightForWidth(440));
    Theme::setTextRole(text, Theme::TextRole::secondary);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Add project…"), this);
    add->setObjectName(QStringLiteral("welcomeAddProjectButton"));
    add->setDefault(true); // the prominent action: filled with the accent colour
    const QColor accent = Theme::systemBlue();
    add->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                       "padding: 4px 16px; } QPushButton:hover { background: %2; } "
                       "QPushButton:pressed { background: %3; } QPushButton:focus { border: 2px solid "
                       "%4; }")
            .arg(accent.name(), accent.lighter(110).name(), accent.darker(115).name(), accent.darker(160).name()));
    auto *demo = new QPushButton(QStringLiteral("Try the demo project"), this);
    demo->setObjectName(QStringLiteral("tryDemoButton"));
    for (auto *button : {add, demo})
        button->setMinimumHeight(32);
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(demo);
    buttons->addStretch(1);
    connect(add, &QPushButton::clicked, this, &WelcomeView::addProjectRequested);
    connect(demo, &QPushButton::clicked, projects, &ProjectsModel::addDemoProject);
    // The demo is offered only while it is not added.
    const auto offerDemo = [demo, projects] { demo->setVisible(!projects->hasDemoProject()); };
    connect(projects, &ProjectsModel::workspaceChanged, demo, offerDemo);
    offerDemo();

    column->addWidget(symbol);
    column->addWidget(title);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    outer->addLayout(column);
    outer->addStretch(1);
}

} // namespace nbr
