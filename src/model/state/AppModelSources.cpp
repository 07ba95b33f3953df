#include "state/AppModel.h"

#include "sources/BillingFallbackSource.h"
#include "sources/GoogleMonitoringSource.h"

namespace nbr {

std::shared_ptr<MetricsSource> AppModel::source(const QString &projectID)
{
    const auto index = indexOfProject(projectID);
    if (index >= 0 && m_env.sourceFor) {
        if (auto own = m_env.sourceFor(m_workspace.projects[index]))
            return own;
    }
    if (index < 0 || !m_workspace.projects[index].account)
        return m_demo;
    const auto &entry = m_workspace.projects[index];

    // Captured as they are now: a later change of the client reaches only sources built later.
    // While the keychain has not answered yet, the provider waits for the stored client instead.
    GoogleMonitoringSource::TokenProvider token;
    if (!isClientPending()) {
        token = [auth = m_auth, account = *entry.account, client = m_client] {
            return auth->accessToken(account, client);
        };
    } else {
        ensureClientLoaded();
        token = [model = QPointer<AppModel>(this), auth = m_auth, account = *entry.account] {
            return accessTokenWithStoredClient(model, auth, account);
        };
    }
    const auto plain = std::make_shared<GoogleMonitoringSource>(
        token, std::nullopt, m_env.network, m_env.endpoints.monitoring, m_env.clock);
    switch (entry.billing()) {
    case ReadBilling::app:
        return plain;
    case ReadBilling::project:
        return std::make_shared<GoogleMonitoringSource>(
            token, projectID, m_env.network, m_env.endpoints.monitoring, m_env.clock);
    case ReadBilling::automatic:
        break;
    }
    if (!entry.billsItself(m_env.clock.now()))
        return plain;
    auto billed = std::make_shared<GoogleMonitoringSource>(
        token, projectID, m_env.network, m_env.endpoints.monitoring, m_env.clock);
    return std::make_shared<BillingFallbackSource>(
        billed, plain, [model = QPointer<AppModel>(this), projectID] { return reportFallback(model, projectID); });
}

QCoro::Task<QString> AppModel::accessTokenWithStoredClient(
    QPointer<AppModel> model, std::shared_ptr<GoogleAuth> auth, QString account)
{
    const OAuthClient client = co_await loadedClient(model);
    co_return co_await auth->accessToken(account, client);
}

QCoro::Task<void> AppModel::reportFallback(QPointer<AppModel> model, QString projectID)
{
    // Sources run their tasks on the main thread, so the model is touched there.
    if (model)
        model->markBillingFallback(projectID);
    co_return;
}

void AppModel::markBillingFallback(const QString &projectID)
{
    const auto index = indexOfProject(projectID);
    if (index < 0)
        return;
    const auto &entry = m_workspace.projects[index];
    const auto now = m_env.clock.now();
    // The day runs from the first refusal: later ones while fallen back change nothing.
    if (entry.billing() != ReadBilling::automatic || entry.isFallenBack(now))
        return;
    changeWorkspace([&](Workspace &workspace) { workspace.projects[index].billingFellBackAt = now; });
}

} // namespace nbr
