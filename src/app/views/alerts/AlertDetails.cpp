#include "views/alerts/AlertDetails.h"

#include "alerts/AlertMutes.h"
#include "alerts/AlertTable.h"
#include "time/TimeTexts.h"
#include "views/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nbr {

namespace {
QLabel *plainLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Google's texts and the policy's own words are shown as they stand, never as markup: rich
    // text could fetch images or hide what a link really points at.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}
} // namespace

bool AlertDetails::opens(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}

void AlertDetails::addMuteActions(QMenu *menu, AlertMutes *mutes, const AlertRow &row)
{
    const QString policy = row.alert.policy.name;
    const QString project = row.alert.project;
    if (mutes->isMuted(policy)) {
        auto *unmute = menu->addAction(QStringLiteral("Unmute"));
        unmute->setObjectName(QStringLiteral("unmute"));
        QObject::connect(unmute, &QAction::triggered, mutes, [mutes, policy] { mutes->unmute(policy); });
        return;
    }
    for (const auto &[length, text, name] : {std::tuple{AlertMutes::Length::hour, "Mute for 1 Hour", "mute.hour"},
             std::tuple{AlertMutes::Length::hours8, "Mute for 8 Hours", "mute.hours8"},
             std::tuple{AlertMutes::Length::untilResolved, "Mute Until Resolved", "mute.untilResolved"}}) {
        auto *action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, mutes,
            [mutes, policy, project, length = length] { mutes->mute(policy, project, length); });
    }
}

AlertDetails::AlertDetails(AlertMutes *mutes, URLOpener openURL, QWidget *parent)
    : QWidget(parent)
    , m_mutes(mutes)
    , m_openURL(std::move(openURL))
{
    setObjectName(QStringLiteral("alertDetails"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_nothing = Theme::secondaryLabel(QStringLiteral("Choose an alert to see what its policy says."), this);
    m_nothing->setObjectName(QStringLiteral("noAlertChosen"));
    outer->addWidget(m_nothing);

    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_policy = plainLabel(m_content, QStringLiteral("alertPolicy"));
    m_policy->setFont(Theme::headline(this));
    m_place = plainLabel(m_content, QStringLiteral("alertPlace"));
    Theme::setTextRole(m_place, Theme::TextRole::secondary);
    m_condition = plainLabel(m_content, QStringLiteral("alertCondition"));
    Theme::setTextRole(m_condition, Theme::TextRole::secondary);
    column->addWidget(m_policy);
    column->addWidget(m_place);
    column->addWidget(m_condition);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_showCharts = new QPushButton(QStringLiteral("Show Charts"), m_content);
    m_showCharts->setObjectName(QStringLiteral("showChartsButton"));
    connect(m_showCharts, &QPushButton::clicked, this, [this] {
        if (m_row)
            Q_EMIT openRequested(*m_row);
    });
    m_console = new QPushButton(QStringLiteral("Open in Console"), m_content);
    m_console->setObjectName(QStringLiteral("consoleButton"));
    connect(m_console, &QPushButton::clicked, this, [this] {
        if (m_row && m_openURL)
            m_openURL(consoleURL(m_row->alert));
    });
    m_mute = new QToolButton(m_content);
    m_mute->setObjectName(QStringLiteral("muteButton"));
    m_mute->setText(QStringLiteral("Mute"));
    m_mute->setToolTip(QStringLiteral("Its alerts still list, dimmed, but notify no more"));
    m_mute->setPopupMode(QToolButton::InstantPopup);
    m_muteMenu = new QMenu(m_mute);
    m_muteMenu->setObjectName(QStringLiteral("muteMenu"));
    m_mute->setMenu(m_muteMenu);
    m_muted = plainLabel(m_content, QStringLiteral("mutedNote"));
    m_muted->setWordWrap(false);
    Theme::setTextRole(m_muted, Theme::TextRole::secondary);
    m_unmute = new QPushButton(QStringLiteral("Unmute"), m_content);
    m_unmute->setObjectName(QStringLiteral("unmuteButton"));
    connect(m_unmute, &QPushButton::clicked, this, [this] {
        if (m_row)
            m_mutes->unmute(m_row->alert.policy.name);
    });
    for (QWidget *widget : {static_cast<QWidget *>(m_showCharts), static_cast<QWidget *>(m_console),
             static_cast<QWidget *>(m_mute), static_cast<QWidget *>(m_muted), static_cast<QWidget *>(m_unmute)})
        actions->addWidget(widget);
    actions->addStretch(1);
    column->addLayout(actions);

    auto *heading = new QLabel(QStringLiteral("Documentation"), m_content);
    heading->setFont(Theme::headline(this));
    column->addSpacing(6);
    column->addWidget(heading);
    m_subject = plainLabel(m_content, QStringLiteral("documentationSubject"));
    QFont bold = font();
    bold.setBold(true);
    m_subject->setFont(bold);
    m_documentation = plainLabel(m_content, QStringLiteral("documentation"));
    m_documentation->setAccessibleName(QStringLiteral("Documentation"));
    m_documentation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_subject);
    column->addWidget(m_documentation);
    m_links = new QWidget(m_content);
    m_links->setObjectName(QStringLiteral("documentationLinks"));
    m_linkRows = new QVBoxLayout(m_links);
    m_linkRows->setContentsMargins(0, 0, 0, 0);
    m_linkRows->setSpacing(4);
    column->addWidget(m_links);
    column->addStretch(1);
    outer->addWidget(m_content);

    connect(m_mutes, &AlertMutes::changed, this, &AlertDetails::rebuild);
    rebuild();
}

void AlertDetails::setAlert(const std::optional<AlertRow> &row, const QDateTime &now)
{
    const bool sameLinks = row && m_row && row->documentation == m_row->documentation;
    m_row = row;
    m_now = now;
    rebuild();
    if (!sameLinks)
        rebuildLinks();
}

void AlertDetails::setTimeDisplay(const TimeDisplay &display)
{
    m_display = display;
    rebuild();
}

void AlertDetails::rebuild()
{
    m_nothing->setVisible(!m_row);
    m_content->setVisible(m_row.has_value());
    if (!m_row)
        return;
    const AlertRow &row = *m_row;
    m_policy->setText(row.policyName);
    QStringList place{displayName(row.severity), row.resourceName + QStringLiteral(" in ") + row.target.project};
    if (row.alert.openTime) {
        const QString since = TimeTexts::instantInZone(*row.alert.openTime, m_display.locale, m_display.zone());
        if (row.alert.isOpen())
            place.append(
                QStringLiteral("open since ") + since + QStringLiteral(" (") + AlertTable::openFor(row, m_now) + u')');
        else
            place.append(QStringLiteral("opened ") + since);
    }
    m_place->setText(place.join(QStringLiteral(" \u00B7 ")));
    m_condition->setText(row.condition.isEmpty() ? QString() : QStringLiteral("Condition: ") + row.condition);
    m_condition->setVisible(!row.condition.isEmpty());
    m_console->setEnabled(!row.alert.name.isEmpty());

    const auto mute = m_mutes->muteOf(row.alert.policy.name);
    m_mute->setVisible(!mute);
    m_unmute->setVisible(mute.has_value());
    m_muted->setVisible(mute.has_value());
    if (mute) {
        m_muted->setText(mute->until ? QStringLiteral("Muted until ")
                    + TimeTexts::instantInZone(*mute->until, m_display.locale, m_display.zone())
                                     : QStringLiteral("Muted until resolved"));
    }
    // A mute chosen in this menu is what rebuilds it: the action is let go once it has finished.
    for (auto *old : m_muteMenu->actions()) {
        m_muteMenu->removeAction(old);
        old->deleteLater();
    }
    addMuteActions(m_muteMenu, m_mutes, row);
    m_mute->setAccessibleName(QStringLiteral("Mute ") + row.policyName);

    const auto &doc = row.documentation;
    m_subject->setText(doc ? doc->subject : QString());
    m_subject->setVisible(doc && !doc->subject.isEmpty());
    const bool hasText = doc && !doc->content.trimmed().isEmpty();
    m_documentation->setText(hasText ? doc->content : QStringLiteral("The policy has no documentation."));
    Theme::setTextRole(m_documentation, hasText ? Theme::TextRole::primary : Theme::TextRole::secondary);
}

void AlertDetails::rebuildLinks()
{
    while (auto *item = m_linkRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto links = m_row && m_row->documentation ? m_row->documentation->links : QList<PolicyDocumentation::Link>{};
    m_links->setVisible(!links.isEmpty());
    int number = 0;
    for (const auto &link : links) {
        auto *row = new QWidget(m_links);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const QString name = link.displayName.isEmpty() ? link.url.toDisplayString() : link.displayName;
        auto *button = new QPushButton(name, row);
        button->setObjectName(QStringLiteral("link.") + QString::number(number++));
        button->setToolTip(link.url.toDisplayString());
        button->setAccessibleDescription(link.url.toDisplayString());
        const bool allowed = opens(link.url);
        button->setEnabled(allowed);
        if (allowed) {
            connect(button, &QPushButton::clicked, this, [this, url = link.url] {
                if (m_openURL)
                    m_openURL(url);
            });
        }
        // Where it leads, written out: the name alone could say anything.
        auto *address = plainLabel(row, QStringLiteral("linkAddress"));
        address->setWordWrap(false);
        address->setText(allowed ? link.url.toDisplayString()
                                 : link.url.toDisplayString() + QStringLiteral(" (only web links open from here)"));
        Theme::setTextRole(address, Theme::TextRole::secondary);
        // A long address is cut at the pane's edge rather than widening it.
        address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(button);
        line->addWidget(address, 1);
        m_linkRows->addWidget(row);
    }
}

} // namespace nbr
