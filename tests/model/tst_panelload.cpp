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
        model->projects()->addDemoProject();
        if (!QTest::qWaitFor([&] { return model->projects()->discovering().isEmpty(); }, 5000))
            return nullptr;
        return model;
    }

    static std::unique_ptr<PanelLoad> requests(AppModel *model)
    {
        const auto checkout = *model->projects()->resource(*model->projects()->selection());
        return std::make_unique<PanelLoad>(
            model->time(), model->projects(), checkout, *Templates::panel(u"run.requests", checkout));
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
        model->time()->setNow(model->time()->now().addSecs(60));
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
        const auto bucketStart
            = QDateTime::fromSecsSinceEpoch(model->time()->now().toSecsSinceEpoch() / 30 * 30, Qt::UTC);
        model->time()->setNow(bucketStart.addSecs(29));
        model->time()->setNow(bucketStart);
        QCOMPARE(load->loadsStarted(), 1);
        const auto keyBefore = load->key();
        model->time()->setNow(bucketStart.addSecs(30));
        QVERIFY(load->key() != keyBefore);
        QCOMPARE(load->loadsStarted(), 2);
        // A reload keeps what was shown until its result arrives.
        QVERIFY(load->isLoading());
        QVERIFY(!load->series().isEmpty());

        // A superseded load is never applied: two key changes in a row, one result.
        QSignalSpy finished(load.get(), &PanelLoad::finished);
        QSignalSpy ended(load.get(), &PanelLoad::ended);
        const int endedBefore = load->loadsStarted() - 1;
        model->time()->setNow(bucketStart.addSecs(60));
        QVERIFY(finished.wait());
        // Every load started so far is over: nothing more can arrive.
        QTRY_COMPARE(endedBefore + ended.size(), load->loadsStarted());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(load->key().section(u'|', 3, 3), QString::number(bucketStart.addSecs(60).toSecsSinceEpoch() / 30));

        // A preset chosen as the clock crosses a 30-second step is one change of what is shown:
        // one fetch, of the new range.
        const int loadsBefore = load->loadsStarted();
        f->now = bucketStart.addSecs(95);
        model->time()->setPreset(WindowPreset::day1);
        QCOMPARE(load->loadsStarted(), loadsBefore + 1);
        QTRY_VERIFY(load->isSettled());
        QCOMPARE(load->key().section(u'|', 2, 2), QString::number(f->now.addSecs(-86400).toSecsSinceEpoch() / 30));
    }

    // An answer slower than the slide is still drawn: the slide leaves the read on its way and
    // the slide after the answer asks for the new window. Anything that changes what is asked
    // (the preset, a zoomed range, the comparison) cancels it at once.
    void slideKeepsTheAnswerOnItsWay_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the window slides") << "slide" << true;
        QTest::newRow("a preset is chosen") << "preset" << false;
        QTest::newRow("a range is zoomed into") << "range" << false;
        QTest::newRow("a comparison is turned on") << "comparison" << false;
    }

    void slideKeepsTheAnswerOnItsWay()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        f->storeSignedIn(QStringLiteral("ops@example.com"), QStringLiteral("1//r"));
        f->google.setHandler([](const RecordedRequest &request) {
            const auto end = QDateTime::fromString(request.queryValue("interval.endTime"), Qt::ISODate);
            const QJsonObject point{{"interval", QJsonObject{{"endTime", end.addSecs(-60).toString(Qt::ISODate)}}},
                {"value", QJsonObject{{"doubleValue", 2.0}}}};
            return FakeResponse::json({{"timeSeries", QJsonArray{QJsonObject{{"points", QJsonArray{point}}}}}})
                .after(std::chrono::milliseconds(400));
        });
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com","readBilling":"app"}]})");
        auto model = f->makeModel();
        const Resource service(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
        PanelLoad load(model->time(), model->projects(), service, *Templates::panel(u"run.requests", service));
        const auto reads = [&] {
            return std::count_if(f->google.requests().cbegin(), f->google.requests().cend(),
                [](const RecordedRequest &request) { return request.path.startsWith("/v3/"); });
        };
        QSignalSpy finished(&load, &PanelLoad::finished);
        QSignalSpy ended(&load, &PanelLoad::ended);
        load.setActive(true);
        QTRY_COMPARE(reads(), 1); // on its way
        const TimeWindow asked = model->time()->window();

        f->now = f->now.addSecs(30);
        if (change == u"slide")
            model->tick();
        else if (change == u"preset")
            model->time()->setPreset(WindowPreset::day1);
        else if (change == u"range")
            model->time()->setRange(TimeWindow{asked.start, asked.start.addSecs(3600)});
        else
            model->time()->setComparison(Comparison::dayBefore, false);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(load.error(), std::nullopt);
        QVERIFY(load.hasPoints());
        if (kept) {
            QCOMPARE(load.loadsStarted(), 1);
            QCOMPARE(load.lastFetch()->window, asked);
            QCOMPARE(reads(), 1);
            // The next slide fetches the window as it is now.
            f->now = f->now.addSecs(30);
            model->tick();
            QCOMPARE(load.loadsStarted(), 2);
            QVERIFY(finished.wait(5000));
        } else {
            QCOMPARE(load.loadsStarted(), 2);
        }
        // What is shown belongs to the window as it is now, never to one asked before it.
        QCOMPARE(load.lastFetch()->window, model->time()->window());
        QCOMPARE(load.lastFetch()->comparison, model->time()->comparison());
        // Every load started is over, the superseded one included: nothing more can arrive.
        QTRY_COMPARE(ended.size(), load.loadsStarted());
        QCOMPARE(load.lastFetch()->window, model->time()->window());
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
        PanelLoad load(model->time(), model->projects(), service, *Templates::panel(u"run.requests", service));
        QSignalSpy changed(&load, &PanelLoad::changed);
        load.setActive(true);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.error(), QStringLiteral("Google answered 403: Permission denied"));
        QVERIFY(load.series().isEmpty());
        QCOMPARE(changed.size(), 2); // loading, then the outcome

        refuse = false;
        model->time()->setPreset(WindowPreset::day1);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.error(), std::nullopt);
        QCOMPARE(load.series().size(), 1);
        QCOMPARE(load.series().constFirst().latest()->value, 4.5);
    }

    // Compared with the week before, a load reads exactly the window a week back as well and
    // shows its series at this week's instants, named as past.
    void comparisonReadsTheShiftedWindow()
    {
        f->storeSignedIn(QStringLiteral("ops@example.com"), QStringLiteral("1//r"));
        f->google.setHandler([](const RecordedRequest &request) {
            if (request.path == "/token")
                return FakeResponse::json({{"access_token", "ya29.t"}});
            // One point five minutes before the end of whatever window is asked for.
            const auto end = QDateTime::fromString(request.queryValue("interval.endTime"), Qt::ISODate);
            const QJsonObject point{{"interval", QJsonObject{{"endTime", end.addSecs(-300).toString(Qt::ISODate)}}},
                {"value",
                    QJsonObject{
                        {"doubleValue", end < QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC) ? 1.5 : 9.0}}}};
            return FakeResponse::json({{"timeSeries", QJsonArray{QJsonObject{{"points", QJsonArray{point}}}}}});
        });
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com","readBilling":"app"}]})");
        auto model = f->makeModel();
        model->time()->setComparison(Comparison::weekBefore);
        const Resource service(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
        PanelLoad load(model->time(), model->projects(), service, *Templates::panel(u"run.requests", service));
        load.setActive(true);
        QTRY_VERIFY(load.isSettled());
        QCOMPARE(load.error(), std::nullopt);

        const auto window = model->time()->window();
        QList<RecordedRequest> reads;
        for (const auto &request : f->google.requests())
            if (request.path != "/token")
                reads.append(request);
        QCOMPARE(reads.size(), 2);
        QCOMPARE(reads[0].queryValue("interval.endTime"), window.end.toString(Qt::ISODate));
        QCOMPARE(reads[1].queryValue("interval.startTime"), window.start.addDays(-7).toString(Qt::ISODate));
        QCOMPARE(reads[1].queryValue("interval.endTime"), window.end.addDays(-7).toString(Qt::ISODate));
        QCOMPARE(
            reads[1].queryValue("aggregation.alignmentPeriod"), reads[0].queryValue("aggregation.alignmentPeriod"));

        QCOMPARE(load.series().size(), 1);
        QCOMPARE(load.past().size(), 1);
        QCOMPARE(load.past()[0].name, QStringLiteral("Requests · a week ago"));
        const auto drawnAt = QDateTime::fromSecsSinceEpoch(window.end.addSecs(-300).toSecsSinceEpoch(), Qt::UTC);
        QCOMPARE(load.past()[0].points.constFirst().date, drawnAt);
        QCOMPARE(load.past()[0].points.constFirst().value, 1.5);
        QCOMPARE(load.series()[0].points.constFirst().value, 9.0);

        // Turned off, the past goes with the next load.
        model->time()->setComparison(Comparison::none);
        QTRY_VERIFY(load.isSettled());
        QVERIFY(load.past().isEmpty());
    }

    // A zoomed range is every load's window; it does not slide, and a preset leaves it.
    void zoomedRangeStopsTheSlide()
    {
        auto model = demoModel();
        QVERIFY(model);
        auto load = requests(model.get());
        load->setActive(true);
        QTRY_VERIFY(load->isSettled());
        const TimeWindow range{f->now.addSecs(-3600), f->now.addSecs(-2700)};
        model->time()->setRange(range);
        QCOMPARE(model->time()->window(), range);
        QTRY_VERIFY(load->isSettled());
        QCOMPARE(load->lastFetch()->window, range);
        QVERIFY(load->lastFetch()->generated);
        const int loads = load->loadsStarted();
        f->now = f->now.addSecs(120);
        model->tick();
        QCOMPARE(load->loadsStarted(), loads); // fixed: nothing to reload
        QCOMPARE(model->time()->window(), range);

        model->time()->setPreset(WindowPreset::hour1);
        QCOMPARE(model->time()->range(), std::nullopt);
        QCOMPARE(load->loadsStarted(), loads + 1);
        QTRY_VERIFY(load->isSettled());
        QCOMPARE(load->lastFetch()->window, model->time()->window());
        QCOMPARE(load->lastFetch()->window.end, f->now);
    }

    void comparisonIsKept()
    {
        {
            auto model = f->makeModel();
            QCOMPARE(model->time()->comparison(), Comparison::none);
            model->time()->toggleComparison(); // nothing chosen yet: the week before
            QCOMPARE(model->time()->comparison(), Comparison::weekBefore);
            model->time()->setComparison(Comparison::dayBefore);
            model->time()->toggleComparison();
            QCOMPARE(model->time()->comparison(), Comparison::none);
        }
        auto again = f->makeModel();
        QCOMPARE(again->time()->comparison(), Comparison::none);
        again->time()->toggleComparison(); // back to the one last chosen
        QCOMPARE(again->time()->comparison(), Comparison::dayBefore);
        auto third = f->makeModel();
        QCOMPARE(third->time()->comparison(), Comparison::dayBefore);
    }

    // The model going away while a read is on its way: the answer still arrives, and is applied
    // without touching the model.
    void modelGoneWhileLoading()
    {
        f->storeSignedIn(QStringLiteral("ops@example.com"), QStringLiteral("1//r"));
        bool answered = false;
        f->google.setHandler([&](const RecordedRequest &request) {
            if (request.path == "/token")
                return FakeResponse::json({{"access_token", "ya29.t"}});
            answered = true;
            return FakeResponse::json({}).after(std::chrono::milliseconds(30));
        });
        f->folder.write(QStringLiteral("Nimbrel/workspace.json"),
            R"({"projects":[{"projectID":"shop-prod","account":"ops@example.com","readBilling":"app"}]})");
        auto model = f->makeModel();
        const Resource service(ResourceKind::cloudRun, QStringLiteral("shop-prod"), QStringLiteral("checkout"));
        PanelLoad load(model->time(), model->projects(), service, *Templates::panel(u"run.requests", service));
        load.setActive(true);
        QTRY_VERIFY(answered);
        model.reset();
        QTRY_VERIFY(load.isSettled());
        QVERIFY(load.lastFetch());
        QCOMPARE(load.error(), std::nullopt);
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
