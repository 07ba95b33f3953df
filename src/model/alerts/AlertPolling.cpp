#include "alerts/AlertPolling.h"

#include "ModelLogging.h"
#include "alerts/AlertsModel.h"

#include <QHostAddress>

namespace nbr::AlertPolling {

namespace {
const QString variable = QStringLiteral("NBR_ALERT_POLL_MS");
constexpr qint64 shortest = 100;

bool isThisMachine(const QUrl &url)
{
    const auto host = url.host();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}
} // namespace

std::chrono::milliseconds interval(const GoogleEndpoints &endpoints, const QProcessEnvironment &environment)
{
    const std::chrono::milliseconds standard = AlertsModel::pollInterval;
    const QString text = environment.value(variable);
    if (text.isEmpty())
        return standard;
    if (!isThisMachine(endpoints.monitoring)) {
        qCWarning(lcModel).noquote() << variable
                                     << "is only for a stand-in Google on this machine; alerts are read every minute";
        return standard;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < shortest || value > standard.count()) {
        qCWarning(lcModel).noquote() << QStringLiteral("%1 wants milliseconds from %2 to %3 (got \"%4\"); alerts are "
                                                       "read every minute")
                                            .arg(variable)
                                            .arg(shortest)
                                            .arg(standard.count())
                                            .arg(text);
        return standard;
    }
    qCInfo(lcModel).noquote() << QStringLiteral("alerts are read every %1 ms (%2)").arg(value).arg(variable);
    return std::chrono::milliseconds(value);
}

} // namespace nbr::AlertPolling
