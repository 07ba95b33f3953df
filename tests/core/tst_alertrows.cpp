#include "alerts/AlertRow.h"
#include "alerts/AlertSpans.h"

#include <QTest>

using namespace nbr;

namespace {

const QString project = QStringLiteral("shop");

QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), Qt::UTC);
}

Alert alert(const QString &id, std::optional<QDateTime> open, std::optional<QDateTime> close = std::nullopt,
    const QString &service = QStringLiteral("checkout"))
{
    Alert a;
    a.name = QStringLiteral("projects/123/alerts/") + id;
    a.project = project;
    a.state = close ? Alert::State::closed : Alert::State::open;
    a.openTime = open;
    a.closeTime = close;
    a.resource = {QStringLiteral("cloud_run_revision"), {{QStringLiteral("service_name"), service}}};
    a.metric.type = QStringLiteral("run.googleapis.com/request_latencies");
    a.policy = {QStringLiteral("projects/123/alertPolicies/7"), QStringLiteral("Slow (snapshot)"), Severity::warning};
    return a;
}

AlertPolicy policy(QList<PolicyCondition> conditions)
{
    AlertPolicy p;
    // Google may name the policy by the project's ID in one list and its number in the other.
    p.name = QStringLiteral("projects/shop/alertPolicies/7");
    p.displayName = QStringLiteral("Checkout is slow");
    p.severity = Severity::critical;
    p.documentation = PolicyDocumentation{QStringLiteral("Roll back."), QStringLiteral("text/markdown"), {}, {}};
    p.conditions = std::move(conditions);
    return p;
}

const QHash<QString, QList<Resource>> discovered{
    {project, {Resource(ResourceKind::cloudRun, project, QStringLiteral("checkout"))}}};

} // namespace

Q_DECLARE_METATYPE(nbr::Alert)
Q_DECLARE_METATYPE(nbr::PolicyCondition)

class TestAlertRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mergeTakesThePolicysWordsOverTheSnapshot()
    {
        const auto rows = AlertRows::merge({alert(QStringLiteral("a"), at(12))},
            {{project,
                {policy({{QStringLiteral("c"), QStringLiteral("p95 above 1 s"),
                    QStringLiteral(R"(metric.type = "run.googleapis.com/request_latencies")")}})}}},
            discovered);
        QCOMPARE(rows.size(), 1);
        const AlertRow &row = rows[0];
        QCOMPARE(row.policyName, QStringLiteral("Checkout is slow"));
        QCOMPARE(row.severity, Severity::critical);
        QVERIFY(row.documentation);
        QCOMPARE(row.documentation->content, QStringLiteral("Roll back."));
        QCOMPARE(row.condition, QStringLiteral("p95 above 1 s"));
        QCOMPARE(row.target.selectionID(), QStringLiteral("shop/cloudRun/checkout"));
        QCOMPARE(row.resourceName, QStringLiteral("checkout"));
    }

    void mergeWithoutPolicies()
    {
        auto unnamed = alert(QStringLiteral("b"), at(12), std::nullopt, QStringLiteral("cart"));
        unnamed.policy.displayName.clear();
        const auto rows = AlertRows::merge({alert(QStringLiteral("a"), at(12)), unnamed}, {}, discovered);
        QCOMPARE(rows[0].policyName, QStringLiteral("Slow (snapshot)"));
        QCOMPARE(rows[0].severity, Severity::warning);
        QVERIFY(!rows[0].documentation);
        QCOMPARE(rows[0].condition, QStringLiteral("run.googleapis.com/request_latencies"));
        // Without any name the policy's ID stands in; an undiscovered service leaves the project.
        QCOMPARE(rows[1].policyName, QStringLiteral("7"));
        QCOMPARE(rows[1].target.selectionID(), project);
        QCOMPARE(rows[1].resourceName, QStringLiteral("cart"));
    }

    void condition_data()
    {
        QTest::addColumn<QList<PolicyCondition>>("conditions");
        QTest::addColumn<QString>("condition");
        const QString metric = QStringLiteral(R"(metric.type = "run.googleapis.com/request_latencies")");
        QTest::newRow("the condition on the metric") << QList<PolicyCondition>{
            {"c1", "Errors", R"(metric.type = "run.googleapis.com/request_count")"},
            {"c2", "Latency", metric}} << "Latency";
        QTest::newRow("quoted wins over a longer metric") << QList<PolicyCondition>{
            {"c1", "Longer", R"(metric.type = "run.googleapis.com/request_latencies_x")"},
            {"c2", "Exact", metric}} << "Exact";
        QTest::newRow("in a query") << QList<PolicyCondition>{{"c1", "MQL",
                                                                  "fetch cloud_run_revision | metric "
                                                                  "'run.googleapis.com/request_latencies'"},
            {"c2", "Other", "fetch x"}}
                                    << "MQL";
        QTest::newRow("the only condition") << QList<PolicyCondition>{{"c1", "Anything", "fetch x"}} << "Anything";
        QTest::newRow("none fits of several") << QList<PolicyCondition>{{"c1", "A", "fetch x"}, {"c2", "B", "fetch y"}}
                                              << "run.googleapis.com/request_latencies";
    }

    void condition()
    {
        QFETCH(QList<PolicyCondition>, conditions);
        QFETCH(QString, condition);
        const auto p = policy(conditions);
        QCOMPARE(AlertRows::condition(alert(QStringLiteral("a"), at(12)), &p), condition);
    }

    void newestFirst()
    {
        const auto rows
            = AlertRows::merge({alert(QStringLiteral("old"), at(9)), alert(QStringLiteral("none"), std::nullopt),
                                   alert(QStringLiteral("new"), at(14)), alert(QStringLiteral("mid-b"), at(11)),
                                   alert(QStringLiteral("mid-a"), at(11))},
                {}, discovered);
        QStringList order;
        for (const auto &row : rows)
            order.append(row.alert.id());
        QCOMPARE(order, (QStringList{"new", "mid-a", "mid-b", "old", "none"}));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "  " << true;
        QTest::newRow("severity") << "critical" << true;
        QTest::newRow("policy, any case") << "SLOW" << true;
        QTest::newRow("resource") << "checkout" << true;
        QTest::newRow("project") << "shop" << true;
        QTest::newRow("condition") << "p95" << true;
        QTest::newRow("words from several fields") << "critical  checkout" << true;
        QTest::newRow("one word matches nothing") << "critical orders" << false;
        QTest::newRow("nothing") << "warning" << false;
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const auto rows = AlertRows::merge({alert(QStringLiteral("a"), at(12))},
            {{project, {policy({{"c", "p95 above 1 s", "run.googleapis.com/request_latencies"}})}}}, discovered);
        QCOMPARE(AlertRows::matches(rows[0], text), matches);
    }

    void duration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("moments") << qint64(5) << "1 min";
        QTest::newRow("minutes") << qint64(47 * 60 + 10) << "47 min";
        QTest::newRow("an hour") << qint64(3600) << "1 h";
        QTest::newRow("hours and minutes") << qint64(2 * 3600 + 5 * 60) << "2 h 5 min";
        QTest::newRow("days") << qint64(3 * 86400 + 7200) << "3 days";
    }

    void duration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(AlertRows::duration(seconds), text);
    }

    void spans_data()
    {
        QTest::addColumn<QList<Alert>>("alerts");
        QTest::addColumn<QStringList>("expected"); // "id start-end", hours
        const QList<Alert> mixed{alert(QStringLiteral("open"), at(11)), alert(QStringLiteral("closed"), at(8), at(9)),
            alert(QStringLiteral("before"), at(3), at(4)), alert(QStringLiteral("other"), at(10), std::nullopt, "cart"),
            alert(QStringLiteral("no-open-time"), std::nullopt)};
        // The window is 06:00 to 12:00; now is 13:00.
        QTest::newRow("open reaches now, closed ends, outside and elsewhere left out")
            << mixed << QStringList{"closed 8-9", "open 11-13"};
        QList<Alert> noClose{alert(QStringLiteral("lost"), at(8))};
        noClose[0].state = Alert::State::closed;
        QTest::newRow("closed without a close time") << noClose << QStringList();
        QTest::newRow("touching the window's start")
            << QList<Alert>{alert(QStringLiteral("edge"), at(5), at(6))} << QStringList{"edge 5-6"};
    }

    void spans()
    {
        QFETCH(QList<Alert>, alerts);
        QFETCH(QStringList, expected);
        const auto rows = AlertRows::merge(alerts, {}, discovered);
        const auto spans = AlertSpans::spans(rows, QStringLiteral("shop/cloudRun/checkout"), {at(6), at(12)}, at(13));
        QStringList got;
        for (const auto &span : spans)
            got.append(span.alertName.section(u'/', -1) + u' ' + QString::number(span.start.time().hour()) + u'-'
                + QString::number(span.end.time().hour()));
        QCOMPARE(got, expected);
        for (const auto &span : spans)
            QCOMPARE(span.label, QStringLiteral("Slow (snapshot)"));
    }

    void panelMetricsMarkTheirAlerts()
    {
        const auto rows = AlertRows::merge({alert(QStringLiteral("a"), at(11))}, {}, discovered);
        const QString id = QStringLiteral("shop/cloudRun/checkout");
        QVERIFY(
            AlertSpans::spans(rows, id, {at(6), at(12)}, at(13), {"run.googleapis.com/request_latencies"})[0].onPanel);
        QVERIFY(!AlertSpans::spans(rows, id, {at(6), at(12)}, at(13), {"run.googleapis.com/request_count"})[0].onPanel);
    }

    void alertAtAnInstant()
    {
        auto warning = alert(QStringLiteral("warning"), at(8), at(11));
        auto critical = alert(QStringLiteral("critical"), at(9), at(10));
        critical.policy.severity = Severity::critical;
        auto laterWarning = alert(QStringLiteral("later-warning"), at(9, 30), at(10, 30));
        const auto rows = AlertRows::merge({warning, critical, laterWarning}, {}, discovered);
        const auto spans = AlertSpans::spans(rows, QStringLiteral("shop/cloudRun/checkout"), {at(6), at(12)}, at(13));
        const auto name = [&](const QDateTime &instant) {
            const auto found = AlertSpans::at(spans, instant);
            return found ? found->alertName.section(u'/', -1) : QString();
        };
        QCOMPARE(name(at(8, 30)), QStringLiteral("warning"));
        // The most severe of those open then, whatever opened later.
        QCOMPARE(name(at(9, 45)), QStringLiteral("critical"));
        QCOMPARE(name(at(10)), QStringLiteral("critical"));
        // Of equal severity, the one opened last.
        QCOMPARE(name(at(10, 15)), QStringLiteral("later-warning"));
        QCOMPARE(name(at(11)), QStringLiteral("warning"));
        QCOMPARE(name(at(11, 1)), QString());
    }
};

QTEST_GUILESS_MAIN(TestAlertRows)
#include "tst_alertrows.moc"
