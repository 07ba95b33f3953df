#include "ModelFixture.h"
#include "alerts/AlertsModel.h"
#include "health/ServiceHealthModel.h"
#include "overview/OverviewModel.h"
#include "state/OnCallModels.h"

#include <QTest>

using namespace nbr;
using namespace nbr::test;

// Alerts, the overview and service health follow the projects and the time range without anyone
// telling them, and read nothing until started.
class TestOnCallModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void followProjectsAndTime()
    {
        auto model = f->makeModel();
        auto *onCall = model->onCall();
        QVERIFY(onCall->alerts()->projects().isEmpty());
        model->projects()->addDemoProject();
        const QStringList demo{DemoSource::projectID};
        QCOMPARE(onCall->alerts()->projects(), demo);
        QCOMPARE(onCall->overview()->projects(), demo);
        QCOMPARE(onCall->health()->projects(), demo);
        QVERIFY(!onCall->alerts()->isReading());

        model->time()->setPreset(WindowPreset::day1);
        QCOMPARE(onCall->overview()->window(), std::optional<TimeWindow>(model->time()->window()));
        QCOMPARE(onCall->health()->window(), model->time()->window());
        const TimeWindow zoomed{f->now.addSecs(-5400), f->now.addSecs(-1800)};
        model->time()->setRange(zoomed);
        QCOMPARE(onCall->overview()->window(), std::optional<TimeWindow>(zoomed));
        QCOMPARE(onCall->health()->window(), zoomed);

        // Started, the alerts are read and matched to what discovery found.
        QTRY_VERIFY(model->projects()->discovering().isEmpty());
        onCall->start();
        QTRY_VERIFY(onCall->alerts()->hasRead(DemoSource::projectID));
        QVERIFY(onCall->alerts()->resourcesWithOpenAlerts().contains(
            QStringLiteral("demo-shop-prod/cloudRun/checkout-api")));

        model->projects()->removeProject(DemoSource::projectID);
        QVERIFY(onCall->alerts()->projects().isEmpty());
        QVERIFY(onCall->health()->projects().isEmpty());
        QVERIFY(onCall->overview()->projects().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOnCallModels)
#include "tst_oncallmodels.moc"
