#include "AlertsFixture.h"
#include "FakeNotifications.h"
#include "TempFolder.h"
#include "alerts/AlertMutes.h"
#include "alerts/Notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonArray>
#include <QSignalSpy>

using namespace nbr;
using namespace nbr::test;

namespace {

QStringList summaries(const QList<QJsonObject> &calls)
{
    QStringList result;
    for (const auto &call : calls)
        result.append(call.value("summary").toString());
    return result;
}

// One run of the app's alerting: the model and its notifier over a cache folder and settings
// that outlive it, as files do between runs.
struct Run {
    std::unique_ptr<AlertsModel> model;
    std::unique_ptr<AlertMutes> mutes;
    std::unique_ptr<Notifier> notifier;
    QList<QUrl> opened;

    Run(AlertsFixture &rig, const QString &cacheFolder, std::shared_ptr<QSettings> settings,
        const QStringList &projects = {"shop"})
    {
        model = rig.makeModel();
        mutes = std::make_unique<AlertMutes>(settings, rig.clock());
        model->setMutes(mutes.get());
        model->setProjects(projects);
        notifier = std::make_unique<Notifier>(model.get(), mutes.get(),
            Notifier::Options{cacheFolder, settings, rig.clock(), [this](const QUrl &url) { opened.append(url); }, {}});
        model->start();
    }
};

bool serviceGone()
{
    auto *bus = QDBusConnection::sessionBus().interface();
    return QTest::qWaitFor(
        [&] { return !bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); }, 5000);
}

QStringList logged;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged.append(message);
}

} // namespace

class TestNotifier : public QObject
{
    Q_OBJECT

    TempFolder m_folder;
    std::shared_ptr<QSettings> m_settings;
    std::unique_ptr<FakeNotifications> m_service;

    QString cache() const { return m_folder.path(QStringLiteral("cache/Nimbrel")); }

private Q_SLOTS:
    void init()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run the tests in a session bus: scripts/with-keyring");
        m_settings.reset();
        QFile::remove(SeenAlerts::path(cache()));
        QFile::remove(m_folder.path(QStringLiteral("settings.ini")));
        m_settings = std::make_shared<QSettings>(m_folder.path(QStringLiteral("settings.ini")), QSettings::IniFormat);
        m_service = std::make_unique<FakeNotifications>(QStringLiteral(NBR_FAKE_NOTIFICATIONS));
        QVERIFY(m_service->isReady());
    }

    void cleanup()
    {
        m_service.reset();
        QVERIFY(serviceGone());
    }

    void toldOnceAlsoAfterARestart()
    {
        AlertsFixture rig;
        {
            Run run(rig, cache(), m_settings);
            QVERIFY(rig.settle(*run.model));
            rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now.addSecs(30), "p1",
                "Checkout is slow", "CRITICAL");
            QVERIFY(rig.minuteLater(*run.model));
            QVERIFY(m_service->waitForCalls(1));
            const QJsonObject call = m_service->calls()[0];
            QCOMPARE(call.value("summary").toString(), QStringLiteral("Checkout is slow"));
            QCOMPARE(call.value("body").toString(), QStringLiteral("Critical · checkout in shop"));
            QCOMPARE(call.value("app").toString(), QStringLiteral("Nimbrel"));
            const QStringList actions = call.value("actions").toVariant().toStringList();
            QCOMPARE(actions, (QStringList{"default", "", "show", "Show", "console", "Open in console"}));
            QCOMPARE(call.value("hints").toObject().value("urgency").toInt(), 2);
            QCOMPARE(call.value("hints").toObject().value("desktop-entry").toString(),
                QStringLiteral("dev.nimbrel.Nimbrel"));

            for (int i = 0; i < 3; ++i)
                QVERIFY(rig.minuteLater(*run.model));
            QTest::qWait(200);
            QCOMPARE(m_service->calls().size(), 1);
        }
        {
            // A new run over the same cache folder: the alert is still open and already told.
            Run run(rig, cache(), m_settings);
            QVERIFY(rig.settle(*run.model));
            QCOMPARE(run.model->openCount(), 1);
            QVERIFY(rig.minuteLater(*run.model));
            QTest::qWait(200);
            QCOMPARE(m_service->calls().size(), 1);

            rig.alerting.close("projects/shop/alerts/a", rig.now.addSecs(10));
            QVERIFY(rig.minuteLater(*run.model));
            QVERIFY(m_service->waitForCalls(2));
            QCOMPARE(m_service->calls()[1].value("summary").toString(), QStringLiteral("Resolved: Checkout is slow"));
            QVERIFY(
                m_service->calls()[1].value("body").toString().startsWith(QStringLiteral("checkout in shop, open ")));
            QCOMPARE(m_service->calls()[1].value("hints").toObject().value("urgency").toInt(), 1);
            for (int i = 0; i < 3; ++i)
                QVERIFY(rig.minuteLater(*run.model));
        }
        {
            Run run(rig, cache(), m_settings);
            QVERIFY(rig.settle(*run.model));
            QTest::qWait(200);
        }
        QCOMPARE(summaries(m_service->calls()), (QStringList{"Checkout is slow", "Resolved: Checkout is slow"}));
    }

    void whatClosedWhileAwayIsToldAtTheNextStart()
    {
        AlertsFixture rig;
        {
            Run run(rig, cache(), m_settings);
            QVERIFY(rig.settle(*run.model));
            rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now, "p1", "Checkout is slow");
            QVERIFY(rig.minuteLater(*run.model));
            QVERIFY(m_service->waitForCalls(1));
        }
        // Closed while the app was not running; another alert opened and closed meanwhile, which
        // nobody was told of.
        rig.now = rig.now.addSecs(3600);
        rig.alerting.close("projects/shop/alerts/a", rig.now.addSecs(-1800));
        rig.alerting.open("shop", "b", rig.run("cart"), rig.latency, rig.now.addSecs(-1700), "p2", "Cart is slow");
        rig.alerting.close("projects/shop/alerts/b", rig.now.addSecs(-1600));
        Run run(rig, cache(), m_settings);
        QVERIFY(rig.settle(*run.model));
        QVERIFY(m_service->waitForCalls(2));
        QTest::qWait(200);
        QCOMPARE(summaries(m_service->calls()), (QStringList{"Checkout is slow", "Resolved: Checkout is slow"}));
        QCOMPARE(m_service->calls()[1].value("body").toString(), QStringLiteral("checkout in shop, open 31 min"));
    }

    void actions()
    {
        AlertsFixture rig;
        Run run(rig, cache(), m_settings);
        QSignalSpy shown(run.notifier.get(), &Notifier::showRequested);
        rig.alerting.open("shop", "0.abc", rig.run("checkout"), rig.latency, rig.now);
        QVERIFY(rig.settle(*run.model));
        QVERIFY(m_service->waitForCalls(1));
        const uint id = uint(m_service->calls()[0].value("id").toInt());

        m_service->invoke(id, "show");
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.takeFirst().value(0).toString(), QStringLiteral("projects/shop/alerts/0.abc"));
        // A click on the bubble itself.
        m_service->invoke(id, "default");
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.takeFirst().value(0).toString(), QStringLiteral("projects/shop/alerts/0.abc"));
        m_service->invoke(id, "console");
        QVERIFY(QTest::qWaitFor([&] { return !run.opened.isEmpty(); }, 5000));
        QCOMPARE(run.opened,
            QList<QUrl>{QUrl("https://console.cloud.google.com/monitoring/alerting/incidents/0.abc?project=shop")});

        // Another program on the bus sending the same signal is not the notification service.
        auto intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
        auto forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        forged << id << QStringLiteral("console");
        QVERIFY(intruder.send(forged));
        // Nor is a notification that is not ours.
        m_service->invoke(id + 100, "console");
        m_service->invoke(id + 100, "show");
        QTest::qWait(300);
        QCOMPARE(run.opened.size(), 1);
        QCOMPARE(shown.count(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    }

    void aMutedPolicyListsButIsNotTold()
    {
        AlertsFixture rig;
        Run run(rig, cache(), m_settings);
        QVERIFY(rig.settle(*run.model));
        run.mutes->mute("projects/shop/alertPolicies/p1", "shop", AlertMutes::Length::hour);
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now, "p1", "Muted one");
        rig.alerting.open("shop", "b", rig.run("cart"), rig.latency, rig.now, "p2", "Heard one");
        QVERIFY(rig.minuteLater(*run.model));
        QVERIFY(m_service->waitForCalls(1));
        QCOMPARE(run.model->openCount(), 2);
        QVERIFY(run.model->isMuted(*run.model->alert("projects/shop/alerts/a")));

        // The mute ends; the alert it covered is not told late, nor its end.
        rig.now = rig.now.addSecs(3601);
        rig.alerting.close("projects/shop/alerts/a", rig.now);
        QVERIFY(rig.minuteLater(*run.model));
        QVERIFY(rig.minuteLater(*run.model));
        QTest::qWait(200);
        QCOMPARE(summaries(m_service->calls()), QStringList{"Heard one"});
    }

    void quietForAnHour()
    {
        AlertsFixture rig;
        {
            Run run(rig, cache(), m_settings);
            QVERIFY(rig.settle(*run.model));
            run.notifier->setQuietUntil(rig.now.addSecs(3600));
            QVERIFY(run.notifier->isQuiet());
        }
        // Kept for the next run.
        Run run(rig, cache(), m_settings);
        QVERIFY(run.notifier->isQuiet());
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now, "p1", "While quiet");
        QVERIFY(rig.minuteLater(*run.model));
        QCOMPARE(run.model->openCount(), 1);
        rig.now = rig.now.addSecs(3600);
        QVERIFY(!run.notifier->isQuiet());
        rig.alerting.open("shop", "b", rig.run("cart"), rig.latency, rig.now, "p2", "After");
        QVERIFY(rig.minuteLater(*run.model));
        QVERIFY(m_service->waitForCalls(1));
        QTest::qWait(200);
        // What opened while all was quiet is not told late.
        QCOMPARE(summaries(m_service->calls()), QStringList{"After"});
    }

    void resolvedIsASetting()
    {
        AlertsFixture rig;
        Run run(rig, cache(), m_settings);
        QVERIFY(run.notifier->tellsResolved());
        run.notifier->setTellsResolved(false);
        QCOMPARE(m_settings->value(Notifier::resolvedSettingKey).toBool(), false);
        rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now, "p1", "Slow");
        QVERIFY(rig.settle(*run.model));
        QVERIFY(m_service->waitForCalls(1));
        rig.alerting.close("projects/shop/alerts/a", rig.now);
        QVERIFY(rig.minuteLater(*run.model));
        QCOMPARE(run.model->closedAlerts().size(), 1);
        QTest::qWait(200);
        QCOMPARE(summaries(m_service->calls()), QStringList{"Slow"});
    }

    void manyAtOnceAreToldTogether()
    {
        AlertsFixture rig;
        rig.alerting.open("shop", "w1", rig.run("a"), rig.latency, rig.now.addSecs(-50), "p1", "Warning 1", "WARNING");
        rig.alerting.open("shop", "w2", rig.run("b"), rig.latency, rig.now.addSecs(-40), "p2", "Warning 2", "WARNING");
        rig.alerting.open(
            "shop", "c1", rig.run("c"), rig.latency, rig.now.addSecs(-300), "p3", "Critical 1", "CRITICAL");
        rig.alerting.open("shop", "e1", rig.run("d"), rig.latency, rig.now.addSecs(-20), "p4", "Error 1", "ERROR");
        rig.alerting.open("shop", "w3", rig.run("e"), rig.latency, rig.now.addSecs(-10), "p5", "Warning 3", "WARNING");
        Run run(rig, cache(), m_settings);
        QVERIFY(rig.settle(*run.model));
        QVERIFY(m_service->waitForCalls(3));
        QTest::qWait(200);
        // The most severe on their own, the rest in one.
        QCOMPARE(summaries(m_service->calls()), (QStringList{"Critical 1", "Error 1", "3 more alerts are open"}));
        QCOMPARE(m_service->calls()[2].value("body").toString(), QStringLiteral("Warning 3, Warning 2, Warning 1"));
        QCOMPARE(run.notifier->seen().alerts.size(), 5);
    }

    void withoutAServiceNothingBreaks()
    {
        m_service.reset();
        QVERIFY(serviceGone());
        logged.clear();
        const auto previous = qInstallMessageHandler(keepMessage);
        AlertsFixture rig;
        {
            Run run(rig, cache(), m_settings);
            QSignalSpy announced(run.notifier.get(), &Notifier::announced);
            rig.alerting.open("shop", "a", rig.run("checkout"), rig.latency, rig.now, "p1", "Slow");
            QVERIFY(rig.settle(*run.model));
            rig.alerting.open("shop", "b", rig.run("cart"), rig.latency, rig.now, "p2", "Slower");
            QVERIFY(rig.minuteLater(*run.model));
            rig.alerting.close("projects/shop/alerts/a", rig.now);
            QVERIFY(rig.minuteLater(*run.model));
            QTest::qWait(300);
            QCOMPARE(run.model->openCount(), 1);
            // A screen reader still hears of them.
            QCOMPARE(announced.count(), 3);
        }
        qInstallMessageHandler(previous);
        const auto said = std::count_if(logged.cbegin(), logged.cend(),
            [](const QString &line) { return line.contains(QLatin1String("desktop notifications are not shown")); });
        QCOMPARE(said, 1);
        // What was seen is kept all the same.
        QVERIFY(QFile::exists(SeenAlerts::path(cache())));
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
