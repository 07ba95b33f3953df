#pragma once

#include "AppHome.h"
#include "FakeAlerting.h"
#include "ModelFixture.h"
#include "alerts/AlertsModel.h"
#include "state/OnCallModels.h"

#include <QTest>

namespace nbr::test {

// The app's models over a real project, shop-prod (one Cloud Run service, checkout, discovered),
// whose alerts and policies the fake Google lists from `alerting`; or over the demo project.
// Alerts are read when the test says so, as the clock's poll would.
class AlertsAppFixture
{
public:
    static inline const QString account = QStringLiteral("ops@example.com");
    static inline const QString checkout = QStringLiteral("shop-prod/cloudRun/checkout");
    static inline const QString latency = QStringLiteral("run.googleapis.com/request_latencies");

    ModelFixture f;
    FakeAlerting alerting;
    std::unique_ptr<AppModel> model;

    AlertsAppFixture() { f.now = QDateTime::currentDateTimeUtc(); }

    // `projects`: the workspace's projects, each read by the account; the fake answers
    // discovery for shop-prod only.
    AppModel *shop(const QStringList &projects = {QStringLiteral("shop-prod")})
    {
        f.storeSignedIn(account, QStringLiteral("1//r"));
        f.google.setHandler([this](const RecordedRequest &request) {
            if (request.path == "/token")
                return FakeResponse::json({{QStringLiteral("access_token"), QStringLiteral("ya29.t")}});
            if (auto answer = alerting.answer(request))
                return *answer;
            return AppHome::shopProd(request);
        });
        QStringList entries;
        for (const auto &project : projects)
            entries.append(
                QStringLiteral(R"({"projectID":"%1","account":"%2","readBilling":"app"})").arg(project, account));
        f.folder.write(QStringLiteral("Nimbrel/workspace.json"),
            (QStringLiteral(R"({"projects":[)") + entries.join(u',') + QStringLiteral("]}")).toUtf8());
        model = f.makeModel();
        model->start();
        if (!QTest::qWaitFor([this] { return model->projects()->discovering().isEmpty(); }, 10000))
            return nullptr;
        return model.get();
    }

    AppModel *demo()
    {
        model = f.makeModel();
        model->projects()->addDemoProject();
        if (!QTest::qWaitFor([this] { return model->projects()->discovering().isEmpty(); }, 10000))
            return nullptr;
        return model.get();
    }

    AlertsModel *alerts() const { return model->onCall()->alerts(); }

    // One read of every project's alerts, waited for.
    bool read()
    {
        alerts()->poll();
        return QTest::qWaitFor([this] { return !alerts()->isReading(); }, 10000);
    }

    // An alert on shop-prod's checkout service, opened `ago` seconds before now.
    QString openOnCheckout(const QString &id, qint64 ago, const QString &policyID, const QString &policyName,
        const QString &severity = QStringLiteral("CRITICAL"), const QString &service = QStringLiteral("checkout"))
    {
        return alerting.open(QStringLiteral("shop-prod"), id,
            FakeAlerting::resource(QStringLiteral("cloud_run_revision"),
                {{QStringLiteral("service_name"), service},
                    {QStringLiteral("location"), QStringLiteral("europe-west1")}}),
            latency, f.now.addSecs(-ago), policyID, policyName, severity);
    }
};

} // namespace nbr::test
