#include "AppHome.h"

#include "net/Rfc3339.h"
#include "storage/WorkspaceStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>

namespace nbr::test {

AppHome::AppHome()
{
    for (const char *folder : {"home", "data", "config", "cache", "runtime"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
    QFile::setPermissions(
        path(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment AppHome::environment(QProcessEnvironment base, const QUrl &google) const
{
    base.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    base.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    base.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    base.insert(QStringLiteral("NBR_MONITORING_URL"), google.toString());
    base.insert(QStringLiteral("NBR_OAUTH_TOKEN_URL"), google.toString() + QStringLiteral("/token"));
    base.insert(QStringLiteral("NBR_OAUTH_AUTH_URL"), google.toString() + QStringLiteral("/o/oauth2/v2/auth"));
    return base;
}

void AppHome::leaveSavedState(const QString &clientID, const QString &account) const
{
    QSettings settings(path(QStringLiteral("config/Nimbrel/Nimbrel.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("oauthClientID"), clientID);
    settings.setValue(QStringLiteral("accounts"), QStringList{account});
    settings.sync();
    Workspace workspace;
    workspace.projects.append(ProjectEntry(QStringLiteral("shop-prod"), account));
    WorkspaceStore::save(workspace, path(QStringLiteral("data/Nimbrel/workspace.json")));
}

SessionCache AppHome::keepSession(const QString &account) const
{
    SessionCache kept;
    kept.projects.insert(QStringLiteral("shop-prod"),
        {account, {Resource(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"))}});
    kept.selection = QStringLiteral("shop-prod/cloudRun/checkout");
    kept.save(path(QStringLiteral("cache/Nimbrel/session.json")));
    return kept;
}

FakeResponse AppHome::shopProd(const RecordedRequest &request)
{
    if (!request.path.startsWith("/v3/projects/shop-prod/timeSeries"))
        return FakeResponse::googleError(404, QStringLiteral("Requested entity was not found."));
    if (request.isProbe()) {
        if (!request.queryValue("filter").contains(u"run.googleapis.com"))
            return FakeResponse::json({});
        const QJsonObject labels{{QStringLiteral("service_name"), QStringLiteral("checkout")}};
        const QJsonObject series{{QStringLiteral("resource"), QJsonObject{{QStringLiteral("labels"), labels}}}};
        return FakeResponse::json({{QStringLiteral("timeSeries"), QJsonArray{series}}});
    }
    const auto at = Rfc3339::formatSeconds(QDateTime::currentDateTimeUtc().addSecs(-300));
    const QJsonObject point{{QStringLiteral("interval"), QJsonObject{{QStringLiteral("endTime"), at}}},
        {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), 12.5}}}};
    return FakeResponse::json(
        {{QStringLiteral("timeSeries"), QJsonArray{QJsonObject{{QStringLiteral("points"), QJsonArray{point}}}}}});
}

} // namespace nbr::test
