// What a card shows, worked out without any widget: its state, the value and caption of its title
// row, the legend, and what a screen reader hears, for every state of its load, every kind of
// window and with or without a hovered instant. Every text follows the window it is given at
// once, even while the chart still shows the data of the window before.
#include "ModelFixture.h"
#include "cards/CardPresenter.h"
#include "cards/CardTexts.h"
#include "loading/PanelLoad.h"
#include "templates/Templates.h"

#include <QSignalSpy>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

Q_DECLARE_METATYPE(nbr::CardLoadState)
Q_DECLARE_METATYPE(nbr::CardPresentation::State)
Q_DECLARE_METATYPE(nbr::PanelTemplate)
Q_DECLARE_METATYPE(nbr::TimeWindow)
Q_DECLARE_METATYPE(nbr::MetricUnit)
Q_DECLARE_METATYPE(QList<nbr::AlertSpan>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {
using State = CardPresentation::State;

// Monday noon; the day before is Sunday 1 March.
const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
const TimeWindow hour1{noon.addSecs(-3600), noon};
const TimeWindow days7{noon.addDays(-7), noon};
const TimeWindow days30{noon.addDays(-30), noon};
// Dragged across a 7-day chart: Sunday 08:00 to 09:39.
const TimeWindow zoom{
    QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC), QDateTime(QDate(2026, 3, 1), QTime(9, 39), Qt::UTC)};

const PanelTemplate requests{QStringLiteral("run.requests"), QStringLiteral("Requests"), MetricUnit::perSecond, {}, {}};

QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::UTC);
}

// A point every window step back from the window's end, the latest first in value: 2.5, 3.5, …
// 11.5, then 2.5 again.
Series stepped(const QString &name, const TimeWindow &window)
{
    const int step = window.alignmentSeconds();
    const int count = int(window.duration()) / step;
    Series series{name, {}};
    for (int k = count - 1; k >= 0; --k)
        series.points.append({window.end.addSecs(-qint64(k) * step), 2.5 + k % 10});
    return series;
}

CardLoadState loaded(const TimeWindow &window)
{
    CardLoadState state;
    state.loading = false;
    state.series = {stepped(QStringLiteral("Requests"), window)};
    state.fetchedWindow = window;
    return state;
}

// The data of `before` on screen while the load for another window is on its way.
CardLoadState reloading(const TimeWindow &before)
{
    CardLoadState state = loaded(before);
    state.loading = true;
    return state;
}

CardLoadState firstLoad()
{
    return {};
}

CardPresenter presenter(const PanelTemplate &panel = requests)
{
    return CardPresenter(panel, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone(QByteArrayLiteral("UTC")));
}

std::optional<QDateTime> hoverOf(const QDateTime &date)
{
    return date.isValid() ? std::optional(date) : std::nullopt;
}
} // namespace

class TestCardPresenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> f;

private Q_SLOTS:
    void cleanup() { f.reset(); }

    void present_data()
    {
        QTest::addColumn<CardLoadState>("load");
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<QDateTime>("hover");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("readout");
        QTest::addColumn<TimeWindow>("chartWindow");
        const QDateTime none;

        QTest::newRow("first load") << firstLoad() << hour1 << none << State::loading << ""
                                    << ""
                                    << "" << hour1;
        QTest::newRow("first load, hovered") << firstLoad() << hour1 << at(2, 11, 30) << State::loading << "11:30 AM"
                                             << ""
                                             << "3/2/26 11:30 AM UTC: no value at this time" << hour1;
        QTest::newRow("last hour") << loaded(hour1) << hour1 << none << State::data << "1 min steps"
                                   << "2.5/s"
                                   << "" << hour1;
        QTest::newRow("last hour, hovered near a point")
            << loaded(hour1) << hour1 << at(2, 11, 45, 10) << State::data << "11:45 AM"
            << "7.5/s"
            << "3/2/26 11:45 AM UTC: 7.5/s" << hour1;
        QTest::newRow("last hour, hovered far from any point")
            << loaded(hour1) << hour1 << at(2, 11, 30).addDays(-3) << State::data << "11:30 AM"
            << "No value here"
            << "2/27/26 11:30 AM UTC: no value at this time" << hour1;
        // Over days the caption gives the date too; the tolerance is the window's 6 h step.
        QTest::newRow("30 days, hovered")
            << loaded(days30) << days30 << QDateTime(QDate(2026, 2, 20), QTime(7, 0), Qt::UTC) << State::data
            << "2/20/26 7:00 AM"
            << "3.5/s"
            << "2/20/26 7:00 AM UTC: 3.5/s" << days30;
        QTest::newRow("7 days") << loaded(days7) << days7 << none << State::data << "2 h steps"
                                << "2.5/s"
                                << "" << days7;

        // Ctrl+1 from the last 30 days: the 30 days stay drawn until the hour arrives, but every
        // text is the hour's at once.
        QTest::newRow("30 days to the hour, reloading")
            << reloading(days30) << hour1 << none << State::data << "1 min steps"
            << "2.5/s"
            << "" << days30;
        QTest::newRow("30 days to the hour, reloading, hovered")
            << reloading(days30) << hour1 << at(2, 11, 30) << State::data << "11:30 AM"
            << "No value here"
            << "3/2/26 11:30 AM UTC: no value at this time" << days30;
        QTest::newRow("30 days to the hour, arrived") << loaded(hour1) << hour1 << none << State::data << "1 min steps"
                                                      << "2.5/s"
                                                      << "" << hour1;

        // Dragged to 1 h 39 min on a 7-day chart: the hovered time is a time of day, not a weekday.
        QTest::newRow("7 days zoomed, reloading") << reloading(days7) << zoom << none << State::data << "1 min steps"
                                                  << "2.5/s"
                                                  << "" << days7;
        QTest::newRow("7 days zoomed, reloading, hovered")
            << reloading(days7) << zoom << at(1, 8, 45, 20) << State::data << "8:45 AM"
            << "No value here"
            << "3/1/26 8:45 AM UTC: no value at this time" << days7;
        QTest::newRow("7 days zoomed, arrived, hovered")
            << loaded(zoom) << zoom << at(1, 8, 45, 20) << State::data << "8:45 AM"
            << "6.5/s"
            << "3/1/26 8:45 AM UTC: 6.5/s" << zoom;

        CardLoadState nothing;
        nothing.loading = false;
        nothing.series = {Series{QStringLiteral("Requests"), {}}};
        QTest::newRow("no data") << nothing << hour1 << none << State::empty << ""
                                 << ""
                                 << "" << hour1;
        CardLoadState reloadingNothing = nothing;
        reloadingNothing.loading = true;
        QTest::newRow("no data, reloading") << reloadingNothing << days7 << none << State::loading << ""
                                            << ""
                                            << "" << days7;

        CardLoadState failed;
        failed.loading = false;
        failed.error = QStringLiteral("Google answered 403: Permission denied");
        QTest::newRow("failed") << failed << hour1 << none << State::error << ""
                                << ""
                                << "" << hour1;
        CardLoadState failedReloading = failed;
        failedReloading.loading = true;
        QTest::newRow("failed, reloading") << failedReloading << days7 << none << State::error << ""
                                           << ""
                                           << "" << days7;

        // Only the first series gives the title row its value.
        CardLoadState firstEmpty = loaded(hour1);
        firstEmpty.series.prepend(Series{QStringLiteral("p95"), {}});
        QTest::newRow("first series empty, another not") << firstEmpty << hour1 << none << State::data << "1 min steps"
                                                         << ""
                                                         << "" << hour1;
    }

    void present()
    {
        QFETCH(CardLoadState, load);
        QFETCH(TimeWindow, window);
        QFETCH(QDateTime, hover);
        QFETCH(State, state);
        QFETCH(QString, caption);
        QFETCH(QString, headline);
        QFETCH(QString, readout);
        QFETCH(TimeWindow, chartWindow);
        const auto shown = presenter().present(load, window, hoverOf(hover));
        QCOMPARE(shown.state, state);
        QCOMPARE(shown.caption, caption);
        QCOMPARE(shown.headline, headline);
        QCOMPARE(shown.headlineMuted, headline == u"No value here");
        QCOMPARE(shown.value.has_value(), headline.endsWith(u"/s"));
        QCOMPARE(shown.readout, readout);
        QCOMPARE(shown.chartWindow, chartWindow);
        // The step is explained wherever it is named.
        QCOMPARE(shown.captionTip.isEmpty(), !caption.endsWith(u"steps"));
        if (caption.endsWith(u"steps"))
            QVERIFY(shown.captionTip.contains(caption.chopped(6) + u" of data"));
    }

    // The chart area and the screen reader's summary follow the state: the chart while loading or
    // with data, the spinner only until the first series arrive, the error or the note otherwise.
    void chartAreaAndSummary_data()
    {
        QTest::addColumn<CardLoadState>("load");
        QTest::addColumn<PanelTemplate>("panel");
        QTest::addColumn<bool>("showsChart");
        QTest::addColumn<bool>("showsSpinner");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("summary");

        QTest::newRow("first load") << firstLoad() << requests << true << true << ""
                                    << "Loading";
        QTest::newRow("data")
            << loaded(hour1) << requests << true << false << ""
            << "2.5/s. Requests: latest 2.5/s at 3/2/26 12:00 PM UTC, lowest 2.5/s at 3/2/26 11:10 AM UTC, "
               "highest 11.5/s at 3/2/26 11:01 AM UTC";
        QTest::newRow("reloading keeps the chart, no spinner")
            << reloading(days30) << requests << true << false << ""
            << "2.5/s. Requests: latest 2.5/s at 3/2/26 12:00 PM UTC, lowest 2.5/s at 2/3/26 12:00 AM UTC, "
               "highest 11.5/s at 1/31/26 6:00 PM UTC";
        CardLoadState nothing;
        nothing.loading = false;
        QTest::newRow("no data") << nothing << requests << false << false << "No data in this range"
                                 << "No data in this range";
        PanelTemplate withNote = requests;
        withNote.noDataNote = QStringLiteral("Google measures bucket size once a day.");
        QTest::newRow("no data, the panel's note")
            << nothing << withNote << false << false << "Google measures bucket size once a day."
            << "Google measures bucket size once a day.";
        CardLoadState failed;
        failed.loading = false;
        failed.error = QStringLiteral("Google answered 403: Permission denied");
        QTest::newRow("failed") << failed << requests << false << false << "Google answered 403: Permission denied"
                                << "Error: Google answered 403: Permission denied";
        failed.loading = true;
        QTest::newRow("failed, reloading: the error stays, with the spinner")
            << failed << requests << false << true << "Google answered 403: Permission denied"
            << "Error: Google answered 403: Permission denied";
    }

    void chartAreaAndSummary()
    {
        QFETCH(CardLoadState, load);
        QFETCH(PanelTemplate, panel);
        QFETCH(bool, showsChart);
        QFETCH(bool, showsSpinner);
        QFETCH(QString, message);
        QFETCH(QString, summary);
        const auto shown = presenter(panel).present(load, hour1, std::nullopt);
        QCOMPARE(shown.showsChart, showsChart);
        QCOMPARE(shown.showsSpinner, showsSpinner);
        QCOMPARE(shown.message, message);
        QCOMPARE(shown.summary, summary);
        // The summary speaks of the data, not of the pointer.
        QCOMPARE(presenter(panel).present(load, hour1, at(2, 11, 45)).summary, shown.summary);
        // What the chart draws is what was loaded, handed on as it is (the chart recognises it).
        QVERIFY(shown.series.constData() == load.series.constData() || load.series.isEmpty());
    }

    // One presenter for the card's whole life: its summary follows every new load, state and
    // window as a fresh presenter's would, while moving the pointer leaves it as it is.
    void summaryFollowsEachLoad()
    {
        const auto cards = presenter();
        const CardLoadState first = loaded(hour1);
        CardLoadState second = first;
        second.series.first().points.last().value = 99; // a new list of the same size
        CardLoadState failed;
        failed.loading = false;
        failed.error = QStringLiteral("Google answered 500: Internal error");
        const QList<std::pair<CardLoadState, TimeWindow>> sequence{
            {first, hour1}, {second, hour1}, {second, days7}, {failed, days7}, {first, hour1}};
        for (const auto &[load, window] : sequence) {
            const QString expected = presenter().present(load, window, std::nullopt).summary;
            QCOMPARE(cards.present(load, window, std::nullopt).summary, expected);
            QCOMPARE(cards.present(load, window, window.end.addSecs(-600)).summary, expected);
        }
        QVERIFY(presenter().present(second, hour1, std::nullopt).summary.startsWith(u"99/s."));
    }

    // With a comparison, each drawn series has its value in the legend (the past ones after the
    // current), the read-out adds the past's, and a past that could not be read is said.
    void comparedPast()
    {
        CardLoadState load = loaded(hour1);
        Series past = stepped(QStringLiteral("Requests · a week ago"), hour1);
        for (auto &point : past.points)
            point.value *= 10;
        load.past = {past};
        const auto latest = presenter().present(load, hour1, std::nullopt);
        QCOMPARE(latest.legendValues, (QStringList{"2.5/s", "25/s"}));
        QCOMPARE(latest.series, load.series);
        QCOMPARE(latest.past, load.past);

        const auto hovered = presenter().present(load, hour1, at(2, 11, 45, 10));
        QCOMPARE(hovered.legendValues, (QStringList{"7.5/s", "75/s"}));
        QCOMPARE(hovered.readout, QStringLiteral("3/2/26 11:45 AM UTC: 7.5/s; Requests · a week ago 75/s"));
        const auto far = presenter().present(load, hour1, at(2, 11, 45).addDays(-2));
        QCOMPARE(far.legendValues, (QStringList{"—", "—"}));
        QCOMPARE(far.readout, QStringLiteral("2/28/26 11:45 AM UTC: no value at this time"));

        load.pastError = QStringLiteral("Google answered 429: Quota exceeded");
        const auto withoutPast = presenter().present(load, hour1, std::nullopt);
        QCOMPARE(withoutPast.caption, QStringLiteral("1 min steps · the past could not be read"));
        QCOMPARE(withoutPast.captionTip, QStringLiteral("Google answered 429: Quota exceeded"));
    }

    // The title row, legend, read-out and summary write values without false precision, zero as
    // zero, and a dash for what is not a number.
    void valueTexts_data()
    {
        QTest::addColumn<MetricUnit>("unit");
        QTest::addColumn<double>("latest");
        QTest::addColumn<QString>("headline");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("bytes per second") << MetricUnit::bytesPerSecond << 500'000.0 << "500 kB/s";
        QTest::newRow("stored size") << MetricUnit::bytes << 40e9 << "40 GB";
        QTest::newRow("nothing sent") << MetricUnit::bytesPerSecond << 0.0 << "0 B/s";
        QTest::newRow("latency of a second") << MetricUnit::milliseconds << 999.9 << "1 s";
        QTest::newRow("negative zero") << MetricUnit::percent << -0.0 << "0%";
        QTest::newRow("tiny error rate") << MetricUnit::percent << 0.035 << "0.035%";
        QTest::newRow("not a number") << MetricUnit::count << std::nan("") << "—";
        QTest::newRow("infinite") << MetricUnit::milliseconds << inf << "—";
    }

    void valueTexts()
    {
        QFETCH(MetricUnit, unit);
        QFETCH(double, latest);
        QFETCH(QString, headline);
        PanelTemplate panel = requests;
        panel.unit = unit;
        CardLoadState load = loaded(hour1);
        load.series.first().points.last().value = latest;
        load.past = {load.series.constFirst()};
        load.past.first().name = QStringLiteral("Requests · a week ago");
        const auto shown = presenter(panel).present(load, hour1, std::nullopt);
        QCOMPARE(shown.headline, headline);
        QCOMPARE(shown.legendValues, (QStringList{headline, headline}));
        QVERIFY2(shown.summary.startsWith(headline + QStringLiteral(". Requests: latest ") + headline + u" at "),
            qPrintable(shown.summary));
        const auto hovered = presenter(panel).present(load, hour1, noon);
        QVERIFY2(hovered.readout.endsWith(u": " + headline + u"; Requests · a week ago " + headline),
            qPrintable(hovered.readout));
    }

    // Times in the locale's clock and the chosen zone, named where a screen reader hears them, no
    // more precise than the window's step.
    void timesInLocaleAndZone_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<QDateTime>("hover");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("readout");
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
        QTest::newRow("hour, en_GB, Berlin") << gb << berlin << hour1 << at(2, 11, 45) << "12:45"
                                             << "02/03/2026 12:45 CET: 7.5/s";
        QTest::newRow("hour, en_GB, UTC") << gb << QTimeZone::utc() << hour1 << at(2, 11, 45) << "11:45"
                                          << "02/03/2026 11:45 UTC: 7.5/s";
        QTest::newRow("30 days, en_GB, Berlin: no seconds")
            << gb << berlin << days30 << QDateTime(QDate(2026, 2, 20), QTime(7, 0), Qt::UTC) << "20/02/2026 08:00"
            << "20/02/2026 08:00 CET: 3.5/s";
        // Steps of a day: the date alone.
        const TimeWindow days120{noon.addDays(-120), noon};
        QTest::newRow("120 days, en_US: the date") << QLocale(QLocale::English, QLocale::UnitedStates)
                                                   << QTimeZone::utc() << days120 << noon.addDays(-1) << "3/1/26"
                                                   << "3/1/26 UTC: 3.5/s";
        // Over two days the axis and the caption give the weekday with the time.
        const TimeWindow days2{noon.addDays(-2), noon};
        QTest::newRow("2 days, en_GB") << gb << QTimeZone::utc() << days2 << at(1, 12, 0) << "Sun 12:00"
                                       << "01/03/2026 12:00 UTC: 10.5/s";
    }

    void timesInLocaleAndZone()
    {
        QFETCH(QLocale, locale);
        QFETCH(QTimeZone, zone);
        QFETCH(TimeWindow, window);
        QFETCH(QDateTime, hover);
        QFETCH(QString, caption);
        QFETCH(QString, readout);
        const CardPresenter cards(requests, locale, zone);
        const auto shown = cards.present(loaded(window), window, hover);
        QCOMPARE(shown.caption, caption);
        QCOMPARE(shown.readout, readout);
        QVERIFY(!cards.present(loaded(window), window, std::nullopt).summary.contains(u":00:00"));
    }

    void stepCaptions_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a minute") << 60 << "1 min steps";
        QTest::newRow("five minutes") << 300 << "5 min steps";
        QTest::newRow("an hour") << 3600 << "1 h steps";
        QTest::newRow("six hours") << 21600 << "6 h steps";
        QTest::newRow("a day") << 86400 << "1 day steps";
    }

    void stepCaptions()
    {
        QFETCH(int, seconds);
        QFETCH(QString, caption);
        QCOMPARE(CardTexts::stepCaption(seconds), caption);
    }

    // Through a real load of the demo: the moment the model's window changes, before any data of
    // the new window has arrived, the caption is the new window's while the chart keeps the old
    // window's data; once the data arrives the chart follows.
    void textsFollowTheModelAtOnce_data()
    {
        QTest::addColumn<bool>("zooms");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("30 days to the last hour") << false << "6 h steps"
                                                  << "1 min steps";
        QTest::newRow("7 days zoomed to 1 h 39 min") << true << "2 h steps"
                                                     << "1 min steps";
    }

    void textsFollowTheModelAtOnce()
    {
        QFETCH(bool, zooms);
        QFETCH(QString, before);
        QFETCH(QString, after);
        f = std::make_unique<ModelFixture>();
        auto env = f->environment();
        env.demoDelays.fetch = std::chrono::milliseconds(20);
        AppModel model(env);
        model.projects()->addDemoProject();
        QTRY_VERIFY(model.projects()->discovering().isEmpty());
        model.time()->setPreset(zooms ? WindowPreset::days7 : WindowPreset::days30);
        const auto checkout = *model.projects()->resource(*model.projects()->selection());
        const auto panel = *Templates::panel(u"run.requests", checkout);
        PanelLoad load(model.time(), model.projects(), checkout, panel);
        QSignalSpy finished(&load, &PanelLoad::finished);
        load.setActive(true);
        QVERIFY(finished.wait());
        const auto cards = presenter(panel);
        const TimeWindow old = model.time()->window();
        QCOMPARE(cards.present(CardLoadState::of(load), model.time()->window(), std::nullopt).caption, before);

        const QDateTime hover = old.end.addSecs(-3 * 3600 - 45 * 60);
        if (zooms)
            model.time()->setRange(TimeWindow{hover.addSecs(-45 * 60), hover.addSecs(54 * 60)});
        else
            model.time()->setPreset(WindowPreset::hour1);
        QVERIFY(load.isLoading());
        const auto switched = cards.present(CardLoadState::of(load), model.time()->window(), std::nullopt);
        QCOMPARE(switched.caption, after);
        QCOMPARE(switched.chartWindow, old);
        const auto hovered = cards.present(CardLoadState::of(load), model.time()->window(), hover);
        QCOMPARE(hovered.caption, QLocale(QLocale::English, QLocale::UnitedStates).toString(hover, u"h:mm AP"));

        QVERIFY(finished.wait());
        const auto arrived = cards.present(CardLoadState::of(load), model.time()->window(), std::nullopt);
        QCOMPARE(arrived.caption, after);
        QCOMPARE(arrived.chartWindow, model.time()->window());
        QCOMPARE(arrived.state, State::data);
    }

    // The alert at the hovered instant is named beside the time and in the read-out: of the
    // alerts holding the instant, the most severe, then the newest; none away from the chart.
    void alertAtTheHoveredInstant_data()
    {
        const AlertSpan open{QStringLiteral("projects/p/alerts/1"), QStringLiteral("Slow"), Severity::warning,
            noon.addSecs(-1800), noon, true, true};
        const AlertSpan closed{QStringLiteral("projects/p/alerts/2"), QStringLiteral("Errors"), Severity::critical,
            noon.addSecs(-1500), noon.addSecs(-900), false, false};
        QTest::addColumn<QList<AlertSpan>>("spans");
        QTest::addColumn<std::optional<QDateTime>>("hover");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("readoutEnd");
        QTest::newRow("in the open one") << QList{open, closed} << std::optional(noon.addSecs(-600))
                                         << "11:50 AM \u00B7 Slow"
                                         << "; alert Slow, open";
        QTest::newRow("in both: the more severe")
            << QList{open, closed} << std::optional(noon.addSecs(-1200)) << "11:40 AM \u00B7 Errors"
            << "; alert Errors, closed";
        QTest::newRow("before both") << QList{open, closed} << std::optional(noon.addSecs(-2400)) << "11:20 AM"
                                     << ": 2.5/s";
        QTest::newRow("no alerts") << QList<AlertSpan>{} << std::optional(noon.addSecs(-600)) << "11:50 AM"
                                   << ": 2.5/s";
        QTest::newRow("away from the chart") << QList{open, closed} << std::optional<QDateTime>() << "1 min steps"
                                             << "";
    }

    void alertAtTheHoveredInstant()
    {
        QFETCH(QList<AlertSpan>, spans);
        QFETCH(std::optional<QDateTime>, hover);
        QFETCH(QString, caption);
        QFETCH(QString, readoutEnd);
        const auto shown = presenter().present(loaded(hour1), hour1, hover, spans);
        QCOMPARE(shown.caption, caption);
        if (readoutEnd.isEmpty())
            QVERIFY(shown.readout.isEmpty());
        else
            QVERIFY2(shown.readout.endsWith(readoutEnd), qPrintable(shown.readout));
        QCOMPARE(shown.alert.isEmpty(), !readoutEnd.contains(QStringLiteral("alert")));
    }
};

QTEST_MAIN(TestCardPresenter)
#include "tst_cardpresenter.moc"
