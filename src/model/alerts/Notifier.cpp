#include "alerts/Notifier.h"

#include "BuildConfig.h"
#include "ModelLogging.h"
#include "alerts/AlertMutes.h"
#include "alerts/AlertsModel.h"
#include "net/Rfc3339.h"
#include "values/Error.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>

namespace nbr {

const QString Notifier::resolvedSettingKey = QStringLiteral("alertNotifyResolved");
const QString Notifier::quietSettingKey = QStringLiteral("alertQuietUntil");

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// The freedesktop notification urgency levels.
constexpr uchar normalUrgency = 1;
constexpr uchar criticalUrgency = 2;

QString place(const AlertRow &row)
{
    return row.resourceName + QStringLiteral(" in ") + row.target.project;
}

// Notification servers may read the body as markup; Google's texts are shown as they stand.
QString plain(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

Notifier::Notifier(AlertsModel *alerts, AlertMutes *mutes, Options options, QObject *parent)
    : QObject(parent)
    , m_alerts(alerts)
    , m_mutes(mutes)
    , m_options(std::move(options))
    , m_bus(m_options.bus ? *m_options.bus : QDBusConnection::sessionBus())
{
    if (!m_options.cacheFolder.isEmpty()) {
        m_path = SeenAlerts::path(m_options.cacheFolder);
        m_seen = SeenAlerts::load(m_path);
    }
    if (m_bus.isConnected()) {
        // Naming the service makes Qt accept these signals only from the name's owner: another
        // program on the bus cannot press our buttons.
        m_bus.connect(
            service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
    }
    connect(alerts, &AlertsModel::alertsChanged, this, &Notifier::update);
    update();
}

bool Notifier::tellsResolved() const
{
    return !m_options.settings || m_options.settings->value(resolvedSettingKey, true).toBool();
}

void Notifier::setTellsResolved(bool tell)
{
    if (m_options.settings)
        m_options.settings->setValue(resolvedSettingKey, tell);
}

std::optional<QDateTime> Notifier::quietUntil() const
{
    if (!m_options.settings)
        return m_quietUntil;
    return Rfc3339::parse(m_options.settings->value(quietSettingKey).toString());
}

void Notifier::setQuietUntil(const std::optional<QDateTime> &until)
{
    m_quietUntil = until;
    if (!m_options.settings)
        return;
    if (until)
        m_options.settings->setValue(quietSettingKey, Rfc3339::formatSeconds(*until));
    else
        m_options.settings->remove(quietSettingKey);
}

bool Notifier::isQuiet() const
{
    const auto until = quietUntil();
    return until && m_options.clock.now() < *until;
}

void Notifier::update()
{
    if (!m_alerts)
        return;
    const QDateTime now = m_options.clock.now();
    const bool quiet = isQuiet();
    bool changed = false;

    // Copies: whoever hears an announcement may change the model while this goes on.
    const QList<AlertRow> openRows = m_alerts->openAlerts();
    const QList<AlertRow> closedRows = m_alerts->closedAlerts();
    QList<const AlertRow *> opened;
    QSet<QString> open;
    for (const auto &row : openRows) {
        open.insert(row.alert.name);
        if (m_seen.alerts.contains(row.alert.name))
            continue;
        // A muted policy's alert is never told, nor is its end: it counts as told. So is one that
        // opens while all is quiet.
        const bool muted = quiet || m_alerts->isMuted(row);
        m_seen.alerts.insert(row.alert.name, {now, muted});
        changed = true;
        if (!muted)
            opened.append(&row);
    }
    // The most severe first; the rows come newest first, which stays within a severity.
    std::stable_sort(
        opened.begin(), opened.end(), [](const AlertRow *a, const AlertRow *b) { return a->severity < b->severity; });
    const qsizetype separate = opened.size() > separateLimit ? separateLimit - 1 : opened.size();
    for (qsizetype i = 0; i < separate; ++i) {
        const AlertRow &row = *opened[i];
        const QString severity
            = row.severity == Severity::unspecified ? QString() : displayName(row.severity) + QStringLiteral(" · ");
        notify(row.policyName, severity + place(row), row.severity == Severity::critical,
            {row.alert.name, consoleURL(row.alert)}, true);
    }
    if (opened.size() > separate) {
        const auto more = opened.size() - separate;
        QStringList policies;
        for (qsizetype i = separate; i < opened.size() && policies.size() < 4; ++i)
            policies.append(opened[i]->policyName);
        notify(QString::number(more)
                + (separate ? QStringLiteral(" more alerts are open") : QStringLiteral(" alerts are open")),
            policies.join(QStringLiteral(", ")) + (more > policies.size() ? QStringLiteral(", …") : QString()), false,
            {}, false);
    }

    for (const auto &row : closedRows) {
        const auto it = m_seen.alerts.find(row.alert.name);
        if (it == m_seen.alerts.end() || it->resolvedTold)
            continue;
        it->resolvedTold = true;
        changed = true;
        if (quiet || !tellsResolved() || (m_alerts && m_alerts->isMuted(row)))
            continue;
        QString body = place(row);
        if (row.alert.openTime && row.alert.closeTime)
            body += QStringLiteral(", open ") + AlertRows::duration(row.alert.openTime->secsTo(*row.alert.closeTime));
        notify(
            QStringLiteral("Resolved: ") + row.policyName, body, false, {row.alert.name, consoleURL(row.alert)}, true);
    }

    changed = m_seen.prune(now, open) || changed;
    if (changed)
        save();
}

void Notifier::notify(const QString &summary, const QString &body, bool urgent, const Shown &shown, bool withConsole)
{
    Q_EMIT announced(summary + QStringLiteral(": ") + body);
    if (!m_bus.isConnected()) {
        unavailable(QStringLiteral("there is no session bus (") + m_bus.lastError().message() + u')');
        return;
    }
    // Pairs of key and label. "default" is what a click on the bubble invokes; without a label no
    // server draws it as a second button beside "Show".
    QStringList actions{QStringLiteral("default"), QString(), QStringLiteral("show"), QStringLiteral("Show")};
    if (withConsole && shown.console.isValid())
        actions << QStringLiteral("console") << QStringLiteral("Open in console");
    const QString appID = QString::fromLatin1(BuildConfig::appID);
    const QVariantMap hints{{QStringLiteral("desktop-entry"), appID},
        {QStringLiteral("urgency"), QVariant::fromValue(urgent ? criticalUrgency : normalUrgency)}};
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << QStringLiteral("Nimbrel") << uint(0) << appID << summary << plain(body) << actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, shown](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            unavailable(reply.error().name() + QStringLiteral(": ") + reply.error().message());
            return;
        }
        // The service answers again: should it go, that is worth a line once more.
        m_unavailableLogged = false;
        m_shown.insert(reply.value(), shown);
    });
}

void Notifier::unavailable(const QString &why)
{
    if (m_unavailableLogged)
        return;
    m_unavailableLogged = true;
    qCWarning(lcModel).noquote() << "desktop notifications are not shown: no notification service answers on the "
                                    "session bus;"
                                 << why;
}

void Notifier::onActionInvoked(uint id, const QString &action)
{
    // Only our own notifications: the service tells every client of every action.
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend())
        return;
    if (action == QLatin1String("default") || action == QLatin1String("show"))
        Q_EMIT showRequested(it->alertName);
    else if (action == QLatin1String("console") && it->console.isValid() && m_options.openURL)
        m_options.openURL(it->console);
}

void Notifier::onClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    m_shown.remove(id);
}

void Notifier::save()
{
    if (m_path.isEmpty())
        return;
    try {
        m_seen.save(m_path);
        m_saveFailureLogged = false;
    } catch (const Error &error) {
        // Costs at most a notification told again after a restart; said once.
        if (!m_saveFailureLogged)
            qCWarning(lcModel).noquote() << "the alerts already told could not be kept:" << error.description();
        m_saveFailureLogged = true;
    }
}

} // namespace nbr
