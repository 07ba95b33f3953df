// The time every chart shows: presets and lengths of the user's own that slide with the clock, a
// slide that can be paused, fixed ranges, and steps back and forth by the window's length.
#include "ModelFixture.h"
#include "state/TimeRangeModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace nbr;

namespace {
const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

// One thing done to the model, as the table names it.
enum class Step { back, forward, passTwoMinutes, preset1h, last90Minutes, zoomQuarterHourAgo };
} // namespace
Q_DECLARE_METATYPE(QList<Step>)

class TestTimeRange : public QObject
{
    Q_OBJECT

    QDateTime m_clock;
    std::unique_ptr<TimeRangeModel> makeModel()
    {
        m_clock = start;
        return std::make_unique<TimeRangeModel>([this] { return m_clock; }, nullptr);
    }

private Q_SLOTS:
    // Paused, the clock's turns leave the window where it is; a refresh still moves it once, and
    // resuming brings it to the present at once.
    void pauseStopsTheSlide()
    {
        auto time = makeModel();
        QSignalSpy paused(time.get(), &TimeRangeModel::pausedChanged);
        m_clock = m_clock.addSecs(30);
        time->follow();
        QCOMPARE(time->now(), m_clock);

        time->setPaused(true);
        time->setPaused(true);
        QCOMPARE(paused.size(), 1);
        QVERIFY(time->isPaused());
        const QDateTime held = time->now();
        m_clock = m_clock.addSecs(30);
        time->follow();
        m_clock = m_clock.addSecs(30);
        time->follow();
        QCOMPARE(time->now(), held);
        QCOMPARE(time->window().end, held);

        time->slide(); // asked for
        QCOMPARE(time->now(), m_clock);
        QVERIFY(time->isPaused());
        m_clock = m_clock.addSecs(30);
        time->follow();
        QCOMPARE(time->now(), m_clock.addSecs(-30));

        time->setPaused(false);
        QCOMPARE(paused.size(), 2);
        QCOMPARE(time->now(), m_clock);
        m_clock = m_clock.addSecs(30);
        time->follow();
        QCOMPARE(time->now(), m_clock);
    }

    // The app's clock turns through the same pause.
    void appTickHonoursThePause()
    {
        test::ModelFixture f;
        auto model = f.makeModel();
        model->time()->setPaused(true);
        const QDateTime held = model->time()->now();
        f.now = f.now.addSecs(60);
        model->tick();
        QCOMPARE(model->time()->now(), held);
        model->time()->setPaused(false);
        QCOMPARE(model->time()->now(), f.now);
    }

    // "Last N": a length of the user's own that slides like a preset, leaves a fixed range, and is
    // left by a preset; never shorter than a minute.
    void lastSecondsSlides()
    {
        auto time = makeModel();
        time->setRange(TimeWindow{start.addSecs(-7200), start.addSecs(-3600)});
        QSignalSpy length(time.get(), &TimeRangeModel::presetChanged);
        QSignalSpy range(time.get(), &TimeRangeModel::rangeChanged);
        m_clock = m_clock.addSecs(10);
        time->setLastSeconds(5400);
        QCOMPARE(length.size(), 1);
        QCOMPARE(range.size(), 1);
        QCOMPARE(time->range(), std::nullopt);
        QCOMPARE(time->window(), (TimeWindow{m_clock.addSecs(-5400), m_clock}));
        QCOMPARE(time->slidingSeconds(), 5400);
        m_clock = m_clock.addSecs(30);
        time->follow();
        QCOMPARE(time->window(), (TimeWindow{m_clock.addSecs(-5400), m_clock}));

        time->setLastSeconds(5400); // the same length: nothing new to tell
        QCOMPARE(length.size(), 1);
        time->setLastSeconds(5);
        QCOMPARE(time->lastSeconds(), TimeRangeModel::shortestSeconds);
        time->setPreset(time->preset()); // the same preset leaves the user's length
        QCOMPARE(time->lastSeconds(), std::nullopt);
        QCOMPARE(length.size(), 3);
        QCOMPARE(time->window().duration(), seconds(time->preset()));
    }

    void stepping_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<qint64>("startAgo"); // seconds before the clock
        QTest::addColumn<qint64>("endAgo");
        QTest::addColumn<bool>("fixed");

        const qint64 h6 = 6 * 3600;
        QTest::newRow("back from the live 6 hours") << QList<Step>{Step::back} << 2 * h6 << h6 << true;
        QTest::newRow("back twice") << QList<Step>{Step::back, Step::back} << 3 * h6 << 2 * h6 << true;
        QTest::newRow("back, forward: live again")
            << QList<Step>{Step::back, Step::forward} << h6 << qint64(0) << false;
        QTest::newRow("back, a while, forward: live at the present")
            << QList<Step>{Step::back, Step::passTwoMinutes, Step::forward} << h6 << qint64(0) << false;
        QTest::newRow("back twice, forward once")
            << QList<Step>{Step::back, Step::back, Step::forward} << 2 * h6 << h6 << true;
        QTest::newRow("forward from live: nothing ahead") << QList<Step>{Step::forward} << h6 << qint64(0) << false;
        QTest::newRow("a zoomed quarter hour, back")
            << QList<Step>{Step::zoomQuarterHourAgo, Step::back} << qint64(3600) << qint64(2700) << true;
        QTest::newRow("a zoomed quarter hour, forward twice: ends now, still fixed")
            << QList<Step>{Step::zoomQuarterHourAgo, Step::forward, Step::forward} << qint64(900) << qint64(0) << true;
        QTest::newRow("last 90 minutes, back, forward")
            << QList<Step>{Step::last90Minutes, Step::back, Step::forward} << qint64(5400) << qint64(0) << false;
        QTest::newRow("a preset after a step leaves the range")
            << QList<Step>{Step::back, Step::preset1h} << qint64(3600) << qint64(0) << false;
    }

    // Steps move the window by its own length; a step that reaches the present follows the clock
    // again when the length is the sliding one's.
    void stepping()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(qint64, startAgo);
        QFETCH(qint64, endAgo);
        QFETCH(bool, fixed);
        auto time = makeModel();
        for (const Step step : steps) {
            switch (step) {
            case Step::back:
                time->stepBack();
                break;
            case Step::forward:
                time->stepForward();
                break;
            case Step::passTwoMinutes:
                m_clock = m_clock.addSecs(120);
                break;
            case Step::preset1h:
                time->setPreset(WindowPreset::hour1);
                break;
            case Step::last90Minutes:
                time->setLastSeconds(5400);
                break;
            case Step::zoomQuarterHourAgo:
                time->setRange(TimeWindow{m_clock.addSecs(-2700), m_clock.addSecs(-1800)});
                break;
            }
        }
        QCOMPARE(time->range().has_value(), fixed);
        QCOMPARE(time->canStepForward(), fixed);
        QCOMPARE(time->window(), (TimeWindow{m_clock.addSecs(-startAgo), m_clock.addSecs(-endAgo)}));
        if (!fixed)
            QCOMPARE(time->now(), m_clock);
    }
};

QTEST_GUILESS_MAIN(TestTimeRange)
#include "tst_timerange.moc"
