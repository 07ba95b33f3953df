/*
 * Feeds hand-written JSON to the alert decoder and checks the alerts and policies that come out,
 * including what is left of incomplete or mistyped input. The later tests send alert requests to
 * the demo source and pass its answers through the same decoder, so the demo is held to the same
 * format. One of them also compares the decoded opening and closing times with the demo's chart
 * series. Qt Test runs a function with a _data partner once per row of that partner. The demo
 * tests use fixed launch times and a clock that stands still, so results don't depend on when they
 * run.
 */
#include "alerts/AlertDecoding.h"
#include "alerts/AlertRequests.h"
#include "sources/DemoLists.h"
#include "sources/DemoSource.h"
#include "sources/MonitoringError.h"
#include "templates/Templates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nbr;

namespace {
// Turns a fixture into a JSON object. A fixture that doesn't parse, or whose top level is an
// array, stops the whole run through qFatal, so a typo in a test isn't taken for a result of the
// decoder.
QJsonObject object(const QByteArray &json)
{
    // A parse error gives a null document, for which isObject() is false too, so the one check
    // below covers both cases.
    const auto document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        qFatal("bad fixture: %s", json.constData());
    return document.object();
}

// A UTC time on 1 May 2024, the day used in the JSON of the rows below: utc(12, 30) is
// 2024-05-01T12:30:00Z.
QDateTime utc(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second), Qt::UTC);
}

using OptionalTime = std::optional<QDateTime>;
} // namespace

// Qt Test stores column values as QVariant, so these types must be known to the meta-type system
// before addColumn and QFETCH use them. The macro specialises a Qt template and has to stand
// outside any namespace.
Q_DECLARE_METATYPE(OptionalTime)
Q_DECLARE_METATYPE(nbr::Alert::State)
Q_DECLARE_METATYPE(nbr::Severity)

class TestAlertDecoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row holds one alert as JSON and the fields expected from it. Absent or unusable members
    // are expected as an empty optional, an empty string, empty labels or the unspecified value,
    // and not as a failure to decode.
    void alert_data()
    {
        // The values streamed into a row must follow the order and types of these columns. A plain
        // string literal is stored as a QString, which is why the text columns can be given as "".
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Alert::State>("state");
        QTest::addColumn<OptionalTime>("openTime");
        QTest::addColumn<OptionalTime>("closeTime");
        QTest::addColumn<QString>("resourceType");
        QTest::addColumn<Labels>("resourceLabels");
        QTest::addColumn<QString>("policyName");
        QTest::addColumn<Severity>("severity");

        const Labels run{{"service_name", "checkout"}, {"location", "europe-west1"}};
        // The close time has nine decimals, but QDateTime holds milliseconds: .045123456 s is
        // expected as 45 ms.
        QTest::newRow("everything") << QByteArray(R"({"name": "projects/p/alerts/a", "state": "CLOSED",
                "openTime": "2024-05-01T12:00:00Z", "closeTime": "2024-05-01T12:30:00.045123456Z",
                "resource": {"type": "cloud_run_revision", "labels": {"service_name": "checkout", "location": "europe-west1"}},
                "metric": {"type": "run.googleapis.com/request_latencies", "labels": {"response_code_class": "5xx"}},
                "policy": {"name": "projects/p/alertPolicies/7", "displayName": "Slow", "severity": "ERROR"}})")
                                    << Alert::State::closed << OptionalTime(utc(12, 0))
                                    << OptionalTime(utc(12, 30).addMSecs(45)) << "cloud_run_revision" << run << "Slow"
                                    << Severity::error;
        // An open alert has no close time, and the missing openTime is an empty optional too, not
        // an invalid QDateTime inside a filled one.
        QTest::newRow("open, nothing else")
            << QByteArray(R"({"name": "projects/p/alerts/a", "state": "OPEN"})") << Alert::State::open << OptionalTime()
            << OptionalTime() << "" << Labels() << "" << Severity::unspecified;
        // The offset is applied: 17:30 at +05:30 is 12:00 UTC.
        QTest::newRow("time with an offset") << QByteArray(R"({"name": "n", "state": "OPEN",
                "openTime": "2024-05-01T17:30:00+05:30"})")
                                             << Alert::State::open << OptionalTime(utc(12, 0)) << OptionalTime() << ""
                                             << Labels() << "" << Severity::unspecified;
        // Without a zone the text doesn't name one moment, so it is dropped instead of being read
        // as local time or UTC. Text that is no date at all ends the same way.
        QTest::newRow("time without a zone")
            << QByteArray(R"({"name": "n", "state": "OPEN",
                "openTime": "2024-05-01T12:00:00", "closeTime": "yesterday"})")
            << Alert::State::open << OptionalTime() << OptionalTime() << "" << Labels() << "" << Severity::unspecified;
        // The number is 2024-05-01T12:00:00Z in Unix seconds, yet no time is expected: times are
        // accepted as text and not as numbers. The missing state becomes unspecified.
        QTest::newRow("time as a number")
            << QByteArray(R"({"name": "n", "openTime": 1714564800})") << Alert::State::unspecified << OptionalTime()
            << OptionalTime() << "" << Labels() << "" << Severity::unspecified;
        // Severity is matched with its case: "critical" is unknown here, while "CRITICAL" is
        // recognised in policy() below. An unknown word gives unspecified and doesn't cost the
        // alert.
        QTest::newRow("unknown state and severity") << QByteArray(R"({"name": "n", "state": "SNOOZED",
                "policy": {"severity": "critical"}})")
                                                    << Alert::State::unspecified << OptionalTime() << OptionalTime()
                                                    << "" << Labels() << "" << Severity::unspecified;
        // The number, the boolean and the null are dropped, not turned into text, and the string
        // label beside them survives.
        QTest::newRow("labels of other types left out")
            << QByteArray(R"({"name": "n",
                "resource": {"type": "gcs_bucket", "labels": {"bucket_name": "b", "size": 3, "public": false, "x": null}}})")
            << Alert::State::unspecified << OptionalTime() << OptionalTime() << "gcs_bucket"
            << Labels{{"bucket_name", "b"}} << "" << Severity::unspecified;
        // A number for the state, an array for the resource and a string for the policy each count
        // as absent. The alert itself is kept because its name is usable.
        QTest::newRow("members of the wrong type") << QByteArray(R"({"name": "n", "state": 1, "resource": [1],
                "policy": "Slow"})") << Alert::State::unspecified
                                                   << OptionalTime() << OptionalTime() << "" << Labels() << ""
                                                   << Severity::unspecified;
    }

    // Wraps the row's JSON in a page with a single alert, so the row goes through the page
    // decoding as well as the decoding of the alert.
    void alert()
    {
        // QFETCH looks a column up by the variable's name and checks its type, so both must match
        // the _data function.
        QFETCH(QByteArray, json);
        QFETCH(Alert::State, state);
        QFETCH(OptionalTime, openTime);
        QFETCH(OptionalTime, closeTime);
        QFETCH(QString, resourceType);
        QFETCH(Labels, resourceLabels);
        QFETCH(QString, policyName);
        QFETCH(Severity, severity);

        const auto alerts = AlertDecoding::alerts({object(R"({"alerts": [)" + json + "]}")}, QStringLiteral("p"));
        // A failed QCOMPARE returns from the test, so constFirst() below is not reached with an
        // empty list.
        QCOMPARE(alerts.size(), 1);
        const Alert &alert = alerts.constFirst();
        // Rows named just "n" hold no project in their name, so the value can come only from the
        // argument.
        QCOMPARE(alert.project, QStringLiteral("p"));
        QCOMPARE(alert.state, state);
        QCOMPARE(alert.openTime, openTime);
        QCOMPARE(alert.closeTime, closeTime);
        QCOMPARE(alert.resource.type, resourceType);
        QCOMPARE(alert.resource.labels, resourceLabels);
        QCOMPARE(alert.policy.displayName, policyName);
        QCOMPARE(alert.policy.severity, severity);
    }

    // Covers what the table above leaves unchecked: the metric, the labels extracted from a log
    // entry, the ID and the console link. It calls alert() directly with one object, without a
    // page around it.
    void metricAndLogLabels()
    {
        const auto alert = AlertDecoding::alert(object(R"({"name": "projects/123/alerts/0.abc",
            "metric": {"type": "logging.googleapis.com/user/errors", "labels": {"severity": "ERROR"}},
            "log": {"extractedLabels": {"user": "ann"}}})"),
            QStringLiteral("shop"));
        QCOMPARE(alert.metric.type, QStringLiteral("logging.googleapis.com/user/errors"));
        // The extra parentheses keep the preprocessor from splitting the macro's argument at the
        // comma inside the braces. The metric's labels and the log's labels stay in separate
        // fields and are not merged.
        QCOMPARE(alert.metric.labels, (Labels{{"severity", "ERROR"}}));
        QCOMPARE(alert.logLabels, (Labels{{"user", "ann"}}));
        // The ID is the last part of the resource name: projects/123/alerts/0.abc gives 0.abc.
        QCOMPARE(alert.id(), QStringLiteral("0.abc"));
        // The console is asked for the project of the workspace, whatever number the name holds.
        QCOMPARE(consoleURL(alert).toString(),
            QStringLiteral("https://console.cloud.google.com/monitoring/alerting/incidents/0.abc?project=shop"));
    }

    void pages()
    {
        // Entries without a name cannot be told apart: they are left out, the rest is kept, and a
        // page without alerts (Google leaves the member out) or with something else there is skipped.
        const auto alerts
            = AlertDecoding::alerts({object(R"({"alerts": [{"name": "a"}, {"state": "OPEN"}, 7, {"name": ""}]})"),
                                        object(R"({"totalSize": 0})"), object(R"({"alerts": {"name": "x"}})"),
                                        object(R"({"alerts": [{"name": "b"}], "nextPageToken": ""})")},
                QStringLiteral("p"));
        // Of the four entries on the first page one is left, because an empty name counts as no
        // name and 7 is no object. With b from the last page that makes two, in the order of the
        // pages.
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts[0].name, QStringLiteral("a"));
        QCOMPARE(alerts[1].name, QStringLiteral("b"));
    }

    // Decodes one page with a full policy, one without a name and one with almost nothing, to
    // check both the values read and the defaults.
    void policy()
    {
        const auto policies = AlertDecoding::policies({object(
            // A plain literal: moc misreads an escaped quote or a "//" inside a raw one.
            "{\"alertPolicies\": [\n"
            "            {\"name\": \"projects/p/alertPolicies/1\", \"displayName\": \"Latency\", \"severity\": "
            "\"CRITICAL\", \"enabled\": false,\n"
            "             \"documentation\": {\"content\": \"Call **Ann**.\", \"mimeType\": \"text/markdown\", "
            "\"subject\": \"Slow\",\n"
            "               \"links\": [{\"displayName\": \"Runbook\", \"url\": \"https://runbooks.example.com/1\"},\n"
            "                         {\"displayName\": \"Sneaky\", \"url\": \"javascript:alert(1)\"},\n"
            "                         {\"displayName\": \"Local\", \"url\": \"file:///etc/passwd\"},\n"
            "                         {\"displayName\": \"No host\", \"url\": \"https:\"}]},\n"
            "             \"conditions\": [\n"
            "               {\"name\": \"c1\", \"displayName\": \"p95 above 1 s\", \"conditionThreshold\": "
            "{\"filter\": \"metric.type = \\\"a/b\\\"\"}},\n"
            "               {\"name\": \"c2\", \"displayName\": \"No data\", \"conditionAbsent\": {\"filter\": "
            "\"metric.type = \\\"c/d\\\"\"}},\n"
            "               {\"name\": \"c3\", \"displayName\": \"MQL\", \"conditionMonitoringQueryLanguage\": "
            "{\"query\": \"fetch x\"}},\n"
            "               {\"name\": \"c4\", \"displayName\": \"Logs\", \"conditionMatchedLog\": {\"filter\": "
            "\"severity>=ERROR\"}},\n"
            "               \"not a condition\"]},\n"
            "            {\"displayName\": \"no name\"},\n"
            "            {\"name\": \"projects/p/alertPolicies/2\", \"documentation\": {\"content\": \"\"}}]}")});
        // The entry with just a displayName is dropped: as with alerts, a policy needs a name.
        QCOMPARE(policies.size(), 2);
        const AlertPolicy &first = policies[0];
        QCOMPARE(first.displayName, QStringLiteral("Latency"));
        QCOMPARE(first.severity, Severity::critical);
        QVERIFY(!first.enabled);
        QVERIFY(first.documentation);
        QCOMPARE(first.documentation->content, QStringLiteral("Call **Ann**."));
        QCOMPARE(first.documentation->subject, QStringLiteral("Slow"));
        // Only web links reach the user.
        QCOMPARE(first.documentation->links.size(), 1);
        // Three of the four links are dropped: javascript: and file: for their scheme, and
        // "https:" because it has no host although its scheme is right.
        QCOMPARE(first.documentation->links[0].url, QUrl(QStringLiteral("https://runbooks.example.com/1")));
        // The string among the conditions is skipped and the four objects keep their order.
        QCOMPARE(first.conditions.size(), 4);
        // Each kind of condition keeps its expression under a different member, and all four end
        // up in the same filter field. For the query language condition that is the text of
        // "query" and not of a "filter".
        QCOMPARE(first.conditions[0].filter, QStringLiteral("metric.type = \"a/b\""));
        QCOMPARE(first.conditions[1].filter, QStringLiteral("metric.type = \"c/d\""));
        QCOMPARE(first.conditions[2].filter, QStringLiteral("fetch x"));
        QCOMPARE(first.conditions[3].filter, QStringLiteral("severity>=ERROR"));
        const AlertPolicy &second = policies[1];
        // A policy that doesn't mention "enabled" counts as enabled; an explicit false, as in the
        // first policy, is needed to turn it off.
        QVERIFY(second.enabled);
        QCOMPARE(second.severity, Severity::unspecified);
        // Documentation with nothing in it is no documentation.
        QVERIFY(!second.documentation);
    }

    // Gives the expected number of open and closed alerts at two moments after the same launch.
    // The total stays two: the latency alert moves from open to closed, and last night's database
    // alert is closed in both rows.
    void demoAlertsReadLikeGoogle_data()
    {
        QTest::addColumn<int>("minutesAfterLaunch");
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("closed");
        // The incident began 35 minutes before launch and lasts 90; the latency alert is open while
        // p95 is above 800 ms, from a few minutes into it until a few before its end.
        QTest::newRow("at launch") << 0 << 1 << 1;
        // With a launch at 10:00 the incident runs from 9:25 to 10:55. This row reads at 10:57, so
        // the latency alert has closed.
        QTest::newRow("once the incident is over") << 57 << 0 << 2;
    }

    // Sends the three alert requests to the demo and decodes its answers, then checks counts,
    // order, the known nightly alert, stable names, and that the policies named by the alerts
    // exist.
    void demoAlertsReadLikeGoogle()
    {
        QFETCH(int, minutesAfterLaunch);
        QFETCH(int, open);
        QFETCH(int, closed);
        const QDateTime launch(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
        const QDateTime now = launch.addSecs(minutesAfterLaunch * 60);
        // The clock given to the source returns the same moment that is passed to
        // DemoLists::answer below, so both agree on what has already happened.
        auto demo = std::make_shared<DemoSource>(
            launch, QTimeZone(QByteArrayLiteral("UTC")), [now] { return now; },
            DemoSource::Delays{std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        const QString project = DemoSource::projectID;

        const auto openAlerts
            = AlertDecoding::alerts(DemoLists::answer(*demo, project, AlertRequests::openAlerts(), now), project);
        QCOMPARE(openAlerts.size(), open);
        // The count alone would not show that the right alerts came back, so each one's state is
        // checked as well.
        for (const auto &alert : openAlerts)
            QVERIFY(alert.isOpen());
        const auto closedAlerts
            = AlertDecoding::alerts(DemoLists::answer(*demo, project, AlertRequests::recentlyClosed(), now), project);
        QCOMPARE(closedAlerts.size(), closed);
        // The alert closed last comes first. The comparison dereferences closeTime, so it relies
        // on each closed alert having one. The row at launch has a single closed alert; the order
        // is really tested by the second row.
        QVERIFY(std::is_sorted(closedAlerts.cbegin(), closedAlerts.cend(),
            [](const Alert &a, const Alert &b) { return *a.closeTime > *b.closeTime; }));

        // Last night's connections alert on orders-db, at the nightly blip.
        const auto nightly = std::find_if(closedAlerts.cbegin(), closedAlerts.cend(),
            [](const Alert &alert) { return alert.resource.type == QLatin1String("cloudsql_database"); });
        // Must come before the iterator is dereferenced; on failure the test ends here.
        QVERIFY(nightly != closedAlerts.cend());
        // The same times are expected in both rows, as the nightly blip depends on the day and not
        // on how long after launch the list is read.
        QCOMPARE(nightly->openTime, OptionalTime(QDateTime(QDate(2026, 3, 2), QTime(2, 16), Qt::UTC)));
        QCOMPARE(nightly->closeTime, OptionalTime(QDateTime(QDate(2026, 3, 2), QTime(2, 26), Qt::UTC)));
        QCOMPARE(nightly->resource.labels.value(QStringLiteral("database_id")), project + QStringLiteral(":orders-db"));

        // The same run names the same alert the same way at every read.
        const auto again = AlertDecoding::alerts(
            DemoLists::answer(*demo, project, AlertRequests::recentlyClosed(), now.addSecs(60)), project);
        // With the newest close first, the last entry is the nightly alert in both rows. It is
        // read again as of one minute later, and a name that changed between reads would look like
        // a new alert.
        QCOMPARE(again.constLast().name, closedAlerts.constLast().name);

        const auto policies
            = AlertDecoding::policies(DemoLists::answer(*demo, project, AlertRequests::policies(), now));
        QCOMPARE(policies.size(), 2);
        // An alert carries its policy's resource name, and that name must be found in the list of
        // policies. The failure message shows the name that wasn't.
        for (const auto &alert : openAlerts + closedAlerts) {
            const bool known = std::any_of(policies.cbegin(), policies.cend(),
                [&](const AlertPolicy &policy) { return policy.name == alert.policy.name; });
            QVERIFY2(known, qPrintable(alert.policy.name));
        }
    }

    // What the demo's alerts say is what its charts show: the checkout latency is above 800 ms
    // while its alert is open and below before and after, and orders-db's connections jump by more
    // than 20 % in the ten minutes before their alert opens, and by less earlier that night.
    void demoAlertsAgreeWithTheirCharts_data()
    {
        // The launch is given in UTC and the zone separately, as the ID from which QTimeZone is
        // built. The rows vary weekday, zone and time of day: 1:05 UTC in December is already
        // 14:05 in Auckland.
        QTest::addColumn<QDateTime>("launch");
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("a Monday, UTC") << QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC) << QByteArray("UTC");
        QTest::newRow("a Sunday, Paris") << QDateTime(QDate(2026, 3, 8), QTime(16, 30), Qt::UTC)
                                         << QByteArray("Europe/Paris");
        QTest::newRow("a Thursday, Auckland")
            << QDateTime(QDate(2026, 12, 17), QTime(1, 5), Qt::UTC) << QByteArray("Pacific/Auckland");
        // The incident (35 minutes before launch) began before that night's blip was over: the
        // alert is the night before's.
        QTest::newRow("just after the blip")
            << QDateTime(QDate(2026, 3, 4), QTime(2, 40), Qt::UTC) << QByteArray("UTC");
    }

    // Takes the opening and closing times from the decoded alerts and reads the matching chart
    // series around them, so a change to either the alerts or the curves that pulls them apart
    // fails here.
    void demoAlertsAgreeWithTheirCharts()
    {
        QFETCH(QDateTime, launch);
        QFETCH(QByteArray, zone);
        // Both alerts are closed, and their charts drawn past their close, two hours after launch.
        const QDateTime now = launch.addSecs(7200);
        DemoSource demo(launch, QTimeZone(zone), [now] { return now; });
        const QString project = DemoSource::projectID;
        const auto closed
            = AlertDecoding::alerts(DemoLists::answer(demo, project, AlertRequests::recentlyClosed(), now), project);
        // Without this count an empty list would skip the loop below and the test would pass
        // without checking anything.
        QCOMPARE(closed.size(), 2);
        // Finds a demo resource by name and returns a copy. A name that isn't there stops the run
        // through qFatal, which doesn't return, so no value is needed after the loop.
        const auto resource = [&](const char *name) {
            for (const auto &candidate : DemoSource::resources(project)) {
                if (candidate.name == QLatin1String(name))
                    return candidate;
            }
            qFatal("no demo resource %s", name);
        };
        // One series' values by minute over [from, to].
        const auto minutes
            = [&](const Resource &on, const char *panelID, int series, const QDateTime &from, const QDateTime &to) {
                  // The result is dereferenced at once, so the panel ID must be one that the
                  // templates have for this resource.
                  const auto panel = *Templates::panel(QString::fromLatin1(panelID), on);
                  QHash<qint64, double> values;
                  const auto read = demo.series(panel, on, TimeWindow{from, to});
                  // The key is the number of whole minutes since 1970, so points can be looked up
                  // by minute whatever their second. Two points in the same minute would leave the
                  // later one.
                  for (const auto &point : read[series].points)
                      values.insert(point.date.toSecsSinceEpoch() / 60, point.value);
                  return values;
              };
        for (const auto &alert : closed) {
            const QDateTime opened = *alert.openTime;
            const QDateTime shut = *alert.closeTime;
            if (alert.resource.type == QLatin1String("cloud_run_revision")) {
                QCOMPARE(alert.policy.displayName, QStringLiteral("Checkout latency p95 above 800 ms"));
                // Minute by minute (a read of two hours at most), ending eight minutes after the close.
                const auto p95
                    = minutes(resource("checkout-api"), "run.latency", 0, opened.addSecs(-1200), shut.addSecs(600));
                // These two checks prove that the series reaches both sides of the alert. Without
                // them, a short or empty read would leave the loop below with little or nothing to
                // compare.
                QVERIFY(p95.contains(opened.toSecsSinceEpoch() / 60 - 20));
                QVERIFY(p95.contains(shut.toSecsSinceEpoch() / 60 + 7));
                for (auto it = p95.cbegin(); it != p95.cend(); ++it) {
                    const QDateTime at = QDateTime::fromSecsSinceEpoch(it.key() * 60, Qt::UTC);
                    // The opening minute belongs to the alert and the closing minute doesn't: for
                    // an alert from 9:30 to 10:50, the point at 9:30 must be above 800 and the one
                    // at 10:50 must not.
                    const bool open = at >= opened && at < shut;
                    // Works in both directions: a point above 800 outside the alert fails, and so
                    // does one at or below 800 inside it. Exactly 800 counts as not above.
                    QVERIFY2(open == (it.value() > 800),
                        qPrintable(at.toString(Qt::ISODate) + u' ' + QString::number(it.value())));
                }
            } else {
                QCOMPARE(alert.policy.displayName, QStringLiteral("Orders database connections jump"));
                // The night before the blip, and the blip itself (a read ends two minutes short of its
                // window, as Google's newest points are not final yet).
                const auto connections
                    = minutes(resource("orders-db"), "pg.connections", 0, opened.addSecs(-6600), opened.addSecs(300));
                const qint64 openMinute = opened.toSecsSinceEpoch() / 60;
                // Compares the opening minute with the one ten minutes earlier. From 100
                // connections, 121 would give 1.21 and pass, while 120 would give 1.2 and fail.
                // The read ends three minutes after the opening, so that minute is in it.
                const double jump = connections.value(openMinute) / connections.value(openMinute - 10);
                QVERIFY2(jump > 1.2, qPrintable(QString::number(jump)));
                // The first step compares minute -100 with minute -110, which is where the read of
                // 6600 seconds begins; starting earlier needs a longer read. Stopping at -30 keeps
                // the climb before the opening out of the quiet stretch.
                for (qint64 minute = openMinute - 100; minute <= openMinute - 30; ++minute) {
                    const double change = connections.value(minute) / connections.value(minute - 10);
                    QVERIFY2(change < 1.2, qPrintable(QString::number(change)));
                }
            }
        }
    }

    // A filter the demo doesn't recognise must be refused with an error. An empty or wrong list
    // would look like a valid answer and hide the mismatch.
    void demoRefusesWhatItDoesNotKnow()
    {
        const QDateTime launch(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
        DemoSource demo(launch, QTimeZone(QByteArrayLiteral("UTC")), [launch] { return launch; });
        ListRequest request = AlertRequests::openAlerts();
        // Replaces the value of the first query item and leaves its key alone, so this relies on
        // the filter being first in the request for open alerts.
        request.query[0].second = QStringLiteral("state=OPEN OR state=CLOSED");
        try {
            DemoLists::answer(demo, DemoSource::projectID, request, launch);
            QFAIL("an unknown filter was answered");
        } catch (const MonitoringError &error) {
            // 400 is HTTP's status for a bad request. QFAIL above returns from the test and
            // doesn't throw, so it can't end up in this handler.
            QCOMPARE(error.status(), 400);
        }
    }
};

// Runs the tests with a core application, so no display is needed. The class with Q_OBJECT is
// defined in this .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestAlertDecoding)
#include "tst_alertdecoding.moc"
