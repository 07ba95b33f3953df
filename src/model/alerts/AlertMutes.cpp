#include "alerts/AlertMutes.h"

#include "ModelLogging.h"
#include "net/Rfc3339.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nbr {

const QString AlertMutes::settingsKey = QStringLiteral("alertMutes");

AlertMutes::AlertMutes(std::shared_ptr<QSettings> settings, Clock clock, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_clock(std::move(clock))
{
    load();
}

void AlertMutes::load()
{
    if (!m_settings)
        return;
    const auto text = m_settings->value(settingsKey).toString();
    for (const auto &entry : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const auto object = entry.toObject();
        Mute mute{object.value(QLatin1String("policy")).toString(), object.value(QLatin1String("project")).toString(),
            std::nullopt};
        if (mute.policy.isEmpty())
            continue;
        const auto until = object.value(QLatin1String("until"));
        if (until.isString()) {
            mute.until = Rfc3339::parse(until.toString());
            // An unreadable end is no end the user chose: the mute is not kept.
            if (!mute.until)
                continue;
        }
        m_mutes.append(mute);
    }
}

void AlertMutes::save()
{
    if (!m_settings)
        return;
    QJsonArray list;
    for (const auto &mute : std::as_const(m_mutes)) {
        QJsonObject object{{QStringLiteral("policy"), mute.policy}, {QStringLiteral("project"), mute.project}};
        if (mute.until)
            object.insert(QStringLiteral("until"), Rfc3339::formatSeconds(*mute.until));
        list.append(object);
    }
    m_settings->setValue(settingsKey, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        qCWarning(lcModel) << "the muted alert policies could not be saved in" << m_settings->fileName();
}

bool AlertMutes::inForce(const Mute &mute) const
{
    return !mute.until || m_clock.now() < *mute.until;
}

void AlertMutes::mute(const QString &policy, const QString &project, Length length)
{
    Mute mute{policy, project, std::nullopt};
    if (length == Length::hour)
        mute.until = m_clock.now().addSecs(3600);
    else if (length == Length::hours8)
        mute.until = m_clock.now().addSecs(8 * 3600);
    m_mutes.removeIf([&](const Mute &old) { return old.policy == policy; });
    m_mutes.append(mute);
    save();
    Q_EMIT changed();
}

void AlertMutes::unmute(const QString &policy)
{
    if (m_mutes.removeIf([&](const Mute &mute) { return mute.policy == policy; }) == 0)
        return;
    save();
    Q_EMIT changed();
}

std::optional<AlertMutes::Mute> AlertMutes::muteOf(const QString &policy) const
{
    for (const auto &mute : m_mutes) {
        if (mute.policy == policy && inForce(mute))
            return mute;
    }
    return std::nullopt;
}

bool AlertMutes::isMuted(const QString &policy) const
{
    return muteOf(policy).has_value();
}

QList<AlertMutes::Mute> AlertMutes::mutes() const
{
    QList<Mute> result;
    for (const auto &mute : m_mutes) {
        if (inForce(mute))
            result.append(mute);
    }
    return result;
}

void AlertMutes::endResolved(const QString &project, const QSet<QString> &policiesWithOpenAlerts)
{
    const auto ended = m_mutes.removeIf([&](const Mute &mute) {
        return !mute.until && mute.project == project && !policiesWithOpenAlerts.contains(mute.policy);
    });
    if (ended == 0)
        return;
    save();
    Q_EMIT changed();
}

void AlertMutes::expire()
{
    if (m_mutes.removeIf([&](const Mute &mute) { return !inForce(mute); }) == 0)
        return;
    save();
    Q_EMIT changed();
}

} // namespace nbr
