#include "ModelFixture.h"
#include "loading/PanelLoad.h"
#include "templates/Templates.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

// A card's load without any card: when it loads, what it keeps, and what it never applies.
class TestPanelLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;
    static constexpr std::chrono::milliseconds fetchDelay{20};

    // The demo project, discovered, with its checkout service selected.
    std::unique_ptr<AppModel> demoModel()
    {
        auto env = f->environment();
        env.demoDelays.fetch = fetchDelay;
        auto model = std::make_unique<AppModel>(env);
        model->addDemoProject();
        if (!QTest::qWaitFor([&] { return model->discovering().isEmpty(); }, 5000))
            return nullptr;
        return model;
    }

    static std::unique_ptr<PanelLoad> requests(AppModel *model)
    {
        const auto checkout = *model->resource(*model->selection());
        return std::make_unique<PanelLoad>(model, checkout, *Templates::panel(u"run.requests", checkout));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<ModelFixture>(); }
    void cleanup() { f.reset(); }

    void loadsOnlyWhileActive()
    {
        auto model = demoModel();
        QVERIFY(model);
        auto load = requests(model.get());
        QVERIFY(load->isLoading()); // nothing to show yet
        QCOMPARE(load->loadsStarted(), 0);
        model->setNow(model->now().addSecs(60));
        QCOMPARE(load->loadsStarted(), 0);
        QSignalSpy finished(load.get(), &PanelLoad::finished);
        load->setActive(true);
        QCOMPARE(load->loadsStarted(), 1);
        QVERIFY(finished.wait());
        QVERIFY(load->isSettled());
        QVERIFY(load->hasPoints());
        QCOMPARE(load->error(), std::nullopt);
        // Shown again with the same key: nothing new to load.
        load->setActive(false);
        load->setActive(true);
        QCOMPARE(load->loadsStarted(), 1);
    }

    void reloadsOncePerTick()
    {
        auto model = demoModel();
        QVERIFY(model);
        auto load = requests(model.get());
        load->setActive(true);
        QTRY_VERIFY(load->isSettled());

        // The key moves in 30-second steps of the clock.
        const auto bucketStart = QDateTime::fromSecsSinceEpoch(model->now().toSecsSinceEpoch() / 30 * 30, Qt::UTC);
        model->setNow(bucketStart.addSecs(29));
        model->setNow(bucketStart);
        QCOMPARE(load->loadsStarted(), 1);
        const auto keyBefore = load->key();
        model->setNow(bucketStart.addSecs(30));
        QVERIFY(load->key() != keyBefore);
        QCOMPARE(load->loadsStarted(), 2);
        // A reload keeps what was shown until its result arrives.
        QVERIFY(load->isLoading());
        QVERIFY(!load->series().isEmpty());

        // A superseded load is never applied: two key changes in a row, one result.
        QSignalSpy finished(load.get(), &PanelLoad::finished);
        model->setNow(bucketStart.addSecs(60));
        QVERIFY(finished.wait());
        QTest::qWait(3 * fetchDelay.count()); // the cancelled load's answer time has passed
        QCOMPARE(finished.size(), 1);
        QCOMPARE(load->key().section(u'|', 3), QString::number(bucketStart.addSecs(60).toSecsSinceEpoch() / 30));

        // A preset chosen as the clock crosses a 30-second step is one change of what is shown:
        // one fetch, of the new range.
        const int loadsBefore = load->loadsStarted();
        f->now = bucketStart.addSecs(95);
        model->setPreset(WindowPreset::day1);
        QCOMPARE(load->loadsStarted(), loadsBefore + 1);
        QTRY_VERIFY(load->isSettled());
        QCOMPARE(load->key().section(u'|', 2, 2), QString::number(f->now.addSecs(-86400).toSecsSinceEpoch() / 30));
    }

    // An error replaces the series; the next good answer replaces the error.
    void errorsAndRecovery()
    {
        f->storeSignedIn(QStringLiteral("ops@example.com"), QStringLiteral("1//r"));
        bool refuse = true;
        f->google.setHandler([&](const RecordedRequest &request) {
            if (request.path == "/token")
                return FakeResponse::json({{"access_token", "ya29.t"}});
            if (refuse)
                return FakeResponse::googleError(403, QStringLiteral("Permission denied"));
            const QJsonObject point{{"interval", QJsonObject{{"endTime", "2026-03-02T09:50:00Z"}}},
                {"value", QJsonObject{{"doubleValue", 4.5}}}};
            return FakeResponse::json({{"timeSeries", QJsonArray{QJsonObject{{"points", QJsonArray{point}}}}}});
        });
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com","readBilling":"app"}]})");
        auto model = f->makeModel();
        const Resource service(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
        PanelLoad load(model.get(), service, *Templates::panel(u"run.requests", service));
        QSignalSpy changed(&load, &PanelLoad::changed);
        load.setActive(true);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.error(), QStringLiteral("Google answered 403: Permission denied"));
        QVERIFY(load.series().isEmpty());
        QCOMPARE(changed.size(), 2); // loading, then the outcome

        refuse = false;
        model->setPreset(WindowPreset::day1);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.error(), std::nullopt);
        QCOMPARE(load.series().size(), 1);
        QCOMPARE(load.series().constFirst().latest()->value, 4.5);
    }

    // A load whose owner goes away while it runs ends quietly.
    void ownerGoneWhileLoading()
    {
        auto model = demoModel();
        QVERIFY(model);
        auto load = requests(model.get());
        load->setActive(true);
        QVERIFY(load->isLoading());
        load.reset();
        QTest::qWait(3 * fetchDelay.count());
        model.reset();
    }
};

QTEST_GUILESS_MAIN(TestPanelLoad)
#include "tst_panelload.moc"
