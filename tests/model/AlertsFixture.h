#pragma once

#include "FakeAlerting.h"
#include "FakeGoogle.h"
#include "alerts/AlertsModel.h"
#include "sources/BillingFallbackSource.h"
#include "sources/GoogleMonitoringSource.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace nbr::test {

// A fake Google with Cloud Monitoring's alerting lists, a clock the test moves, and sources for
// any project built as the app builds them for an account (billed to the project, falling back
// when Google refuses that).
class AlertsFixture
{
public:
    FakeGoogle google;
    FakeAlerting alerting;
    QNetworkAccessManager network;
    QDateTime now{QDate(2026, 3, 2), QTime(10, 0), Qt::UTC};
    // How often a read fell back to the unbilled source (the charts' billing state would move).
    int fallbacks = 0;

    AlertsFixture()
    {
        google.setHandler([this](const RecordedRequest &request) { return alerting.answerOr404(request); });
    }

    Clock clock()
    {
        return [this] { return now; };
    }

    AlertsModel::SourceFor sourceFor()
    {
        return [this](const QString &project) -> std::shared_ptr<MetricsSource> {
            auto token = []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.test"); };
            auto billed = std::make_shared<GoogleMonitoringSource>(token, project, &network, google.url(), clock());
            auto plain = std::make_shared<GoogleMonitoringSource>(token, std::nullopt, &network, google.url(), clock());
            return std::make_shared<BillingFallbackSource>(billed, plain, [this]() -> QCoro::Task<void> {
                ++fallbacks;
                co_return;
            });
        };
    }

    std::unique_ptr<AlertsModel> makeModel() { return std::make_unique<AlertsModel>(clock(), sourceFor()); }

    // One step of the schedule a minute later, waited for.
    static bool settle(AlertsModel &model)
    {
        return QTest::qWaitFor([&] { return !model.isReading(); }, 10000);
    }
    bool minuteLater(AlertsModel &model)
    {
        now = now.addSecs(60);
        model.poll();
        return settle(model);
    }

    static QJsonObject run(const QString &service)
    {
        return FakeAlerting::resource(QStringLiteral("cloud_run_revision"),
            {{QStringLiteral("service_name"), service}, {QStringLiteral("location"), QStringLiteral("europe-west1")}});
    }
    static const inline QString latency = QStringLiteral("run.googleapis.com/request_latencies");
};

} // namespace nbr::test
