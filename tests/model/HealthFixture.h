#pragma once

#include "FakeServiceHealth.h"
#include "ModelFixture.h"
#include "sources/GoogleMonitoringSource.h"

namespace nbr::test {

// An app model whose Google projects are read from the fake Google's service-monitoring and
// uptime endpoints with a fixed token: "shop-prod" with three objectives (one burning fast, one
// without numbers) and two checks (one failing from Iowa, one limited to Europe and missing
// from Belgium), "locked-prod" refused, "quiet-prod" with nothing.
class HealthFixture : public ModelFixture
{
public:
    using Numbers = FakeServiceHealth::Numbers;

    HealthFixture()
    {
        health.addService("shop-prod",
            {"checkout", "Checkout",
                {{"availability", "Requests succeed", 0.999, "2592000s", {}, Numbers{0.9994, 0.4, 16.0, 7.5}},
                    {"latency", "Fast enough", 0.95, "604800s", {}, Numbers{0.97, 0.6, 0.5, 0.7}}}});
        health.addService("shop-prod",
            {"web", "Storefront",
                {{"pages", "Pages load", 0.995, {}, "MONTH", Numbers{0.999, 0.8, 0.2, 0.3}},
                    {"fresh", "Brand new", 0.99, "86400s", {}, Numbers{}}}});
        health.addCheck("shop-prod", {"home-1", "Home page", "shop.example.com", "/", {}});
        health.addCheck("shop-prod", {"eu-2", "EU API", "eu.example.com", "/healthz", {"EUROPE"}});
        health.setCell("shop-prod", "home-1", "usa-iowa", {1, 0.0, 80});
        health.setCell("shop-prod", "home-1", "eur-belgium", {1, {}, 140});
        health.setCell("shop-prod", "home-1", "apac-singapore", {0.5, {}, 210});
        health.refuse("locked-prod", refusal);
        google.setHandler(health.handler());
        folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com","readBilling":"app"},)"
            R"({"projectID":"locked-prod","account":"ops@example.com","readBilling":"app"},)"
            R"({"projectID":"quiet-prod","account":"ops@example.com","readBilling":"app"}]})");
    }

    // The fake endpoints go before the server does: whatever still arrives is answered without them.
    ~HealthFixture()
    {
        google.setHandler([](const RecordedRequest &) {
            return FakeServiceHealth::error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Gone."));
        });
    }

    AppModel::Environment healthEnvironment()
    {
        auto env = environment();
        env.sourceFor = [this](const ProjectEntry &entry) -> std::shared_ptr<MetricsSource> {
            // The demo stays the demo.
            if (entry.projectID == DemoSource::projectID)
                return nullptr;
            auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.test"); };
            return std::make_shared<GoogleMonitoringSource>(
                token, std::nullopt, &network, google.url(), [this] { return now; });
        };
        return env;
    }

    std::unique_ptr<AppModel> makeHealthModel() { return std::make_unique<AppModel>(healthEnvironment()); }

    // The time-series requests sent, in order.
    QList<RecordedRequest> seriesRequests() const
    {
        QList<RecordedRequest> found;
        for (const auto &request : google.requests()) {
            if (request.path.endsWith("/timeSeries"))
                found.append(request);
        }
        return found;
    }

    FakeServiceHealth health;
    const QString refusal = QStringLiteral("Permission monitoring.services.list denied (or it may not exist).");
};

} // namespace nbr::test
