// What a screen reader hears over AT-SPI, the desktop's accessibility bus, rather than what Qt's
// own interfaces say: stepping through a focused chart with the arrow keys moves the accessible
// focus to the point stepped to, and that point's name says its time and value. The widgets run
// on an X server, the platform that carries Qt's AT-SPI bridge, in a session where a screen reader
// has said it listens (tests/app/screen-reader-session sets both up). The test listens on the
// accessibility bus as a screen reader does: it registers for focus events with the registry,
// takes them off the bus (focus: and object:state-changed:focused) and asks the app about the
// focused object over D-Bus: its name and whether it says it is focused.
#include "ModelFixture.h"
#include "cards/CardTexts.h"
#include "loading/PanelLoad.h"
#include "templates/Templates.h"
#include "views/accessibility/Accessibility.h"
#include "views/chart/MetricChart.h"
#include "views/dashboard/PanelCard.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QTest>

using namespace nbr;
using namespace nbr::test;

namespace {

const auto registryService = QStringLiteral("org.a11y.atspi.Registry");
const auto accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
// The bit of an object's AT-SPI state set that says it has the focus (ATSPI_STATE_FOCUSED).
constexpr int focusedState = 12;

// How a row says which point a key lands on: an index from the start, or (negative) from the end.
qsizetype pointAt(int index, qsizetype count)
{
    return index < 0 ? count + index : index;
}

} // namespace

class TestAtSpi : public QObject
{
    Q_OBJECT

    QDBusConnection m_bus{QString()};
    // This process's widgets' name on the accessibility bus (the listener has another).
    QString m_app;
    // The objects named by focus events, and by object:state-changed:focused events that say the
    // focus came (screen readers follow one or the other), as they came over the bus.
    QStringList m_focusEvents;
    QStringList m_focusedEvents;
    std::unique_ptr<ModelFixture> m_fixture;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<PanelCard> m_card;

    // Asks the app over the accessibility bus, without blocking: the app answers from this
    // thread's event loop.
    QDBusMessage ask(const QString &path, const QString &interface, const QString &method, const QVariantList &args)
    {
        auto call = QDBusMessage::createMethodCall(m_app, path, interface, method);
        call.setArguments(args);
        QDBusPendingCall pending = m_bus.asyncCall(call, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000))
            return call.createErrorReply(QDBusError::Timeout, QStringLiteral("the app did not answer"));
        return pending.reply();
    }

    QString nameOf(const QString &path)
    {
        const auto reply = ask(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {accessibleInterface, QStringLiteral("Name")});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("(no answer: %1)").arg(reply.errorMessage());
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    bool isFocused(const QString &path)
    {
        const auto reply = ask(path, accessibleInterface, QStringLiteral("GetState"), {});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return false;
        QList<uint> words;
        const auto states = reply.arguments().constFirst();
        if (states.canConvert<QDBusArgument>())
            states.value<QDBusArgument>() >> words;
        else
            words = states.value<QList<uint>>();
        return words.size() == 2 && (words[focusedState / 32] & (1u << (focusedState % 32)));
    }

    // The object the next focus events name, once both have come; an empty text if they do not
    // come or do not agree.
    QString nextFocus()
    {
        if (!QTest::qWaitFor([&] { return !m_focusEvents.isEmpty() && !m_focusedEvents.isEmpty(); }, 5000))
            return {};
        const auto focus = m_focusEvents.takeFirst();
        const auto focused = m_focusedEvents.takeFirst();
        return focus == focused ? focus : QString();
    }

    bool heardNothing() const { return m_focusEvents.isEmpty() && m_focusedEvents.isEmpty(); }

    // The name a screen reader should say for a point: the read-out's time and value, as the
    // card writes them.
    QString expectedName(const DataPoint &point) const
    {
        const auto &display = m_card->chart()->timeDisplay();
        return CardTexts::spokenInstant(
                   point.date, display.locale, display.zone(), m_model->time()->window().alignmentSeconds())
            + QStringLiteral(": ") + format(m_card->panel().unit, point.value);
    }

    const QList<DataPoint> &points() const { return m_card->load()->series().constFirst().points; }

public Q_SLOTS:
    // Only what this process's widgets say: another app on the bus may speak too.
    void heardFocus(const QDBusMessage &message)
    {
        if (message.service() == m_app)
            m_focusEvents.append(message.path());
    }
    void heardStateChange(const QDBusMessage &message)
    {
        const auto args = message.arguments();
        if (message.service() == m_app && args.size() >= 2 && args[0].toString() == QStringLiteral("focused")
            && args[1].toInt() == 1)
            m_focusedEvents.append(message.path());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"),
            "needs an X server: CTest runs this test in tests/app/screen-reader-session");
        Accessibility::install();

        // Where the accessibility bus is, as the session tells anyone who asks.
        auto getAddress = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const auto address = QDBusConnection::sessionBus().call(getAddress, QDBus::Block, 10000);
        QVERIFY2(address.type() == QDBusMessage::ReplyMessage, qPrintable(address.errorMessage()));
        m_bus = QDBusConnection::connectToBus(address.arguments().constFirst().toString(), QStringLiteral("listener"));
        QVERIFY2(m_bus.isConnected(), qPrintable(m_bus.lastError().message()));

        // Qt's bridge turns on for the screen reader the session announced and joins the bus:
        // the one other name on it that belongs to this process.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        const auto ownName = [this] {
            const auto names = m_bus.interface()->registeredServiceNames().value();
            for (const auto &name : names) {
                if (name.startsWith(u':') && name != m_bus.baseService()
                    && m_bus.interface()->servicePid(name).value() == QCoreApplication::applicationPid())
                    return name;
            }
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!(m_app = ownName()).isEmpty(), 10000);

        QVERIFY(m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"),
            QStringLiteral("Focus"), this, SLOT(heardFocus(QDBusMessage))));
        QVERIFY(m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
            QStringLiteral("StateChanged"), this, SLOT(heardStateChange(QDBusMessage))));
        // As a screen reader does: the registry tells the apps that someone listens for focus,
        // and only then do they send it.
        for (const auto &event : {QStringLiteral("focus:"), QStringLiteral("object:state-changed:focused")}) {
            auto registerEvent = QDBusMessage::createMethodCall(registryService,
                QStringLiteral("/org/a11y/atspi/registry"), registryService, QStringLiteral("RegisterEvent"));
            registerEvent << event << QStringList() << QString();
            const auto registered = m_bus.call(registerEvent, QDBus::Block, 10000);
            QVERIFY2(registered.type() == QDBusMessage::ReplyMessage, qPrintable(registered.errorMessage()));
        }

        m_fixture = std::make_unique<ModelFixture>();
        m_model = m_fixture->makeModel();
        m_model->projects()->addDemoProject();
        QTRY_VERIFY(m_model->projects()->discovering().isEmpty());
        const auto checkout = *m_model->projects()->resource(*m_model->projects()->selection());
        auto *load = new PanelLoad(m_model->time(), m_model->projects(), checkout,
            *Templates::panel(QStringLiteral("run.requests"), checkout));
        m_card = std::make_unique<PanelCard>(m_model.get(), load);
        load->setParent(m_card.get());
        m_card->resize(500, 260);
        m_card->show();
        m_card->setOnScreen(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_card.get()));
        m_card->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_card.get()));
        QTRY_VERIFY(m_card->load()->isSettled());
        QVERIFY(points().size() > 3);

        // The app hears of the listener on its own time (the registry signals it): until then
        // nothing is sent. The chart takes and leaves the focus until the bus carries it.
        auto *chart = m_card->chart();
        const QString chartName = chart->accessibleName();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (chart->hasFocus())
                             chart->clearFocus();
                         else
                             chart->setFocus(Qt::OtherFocusReason);
                         QTest::qWait(50);
                         return chart->hasFocus() && !m_focusEvents.isEmpty() && !m_focusedEvents.isEmpty()
                             && nameOf(m_focusEvents.constLast()) == chartName;
                     },
                     10000),
            "the chart's focus never came over the accessibility bus");
        m_focusEvents.clear();
        m_focusedEvents.clear();
    }

    void cleanupTestCase()
    {
        m_card.reset();
        m_model.reset();
        m_fixture.reset();
    }

    void init()
    {
        auto *chart = m_card->chart();
        if (!chart->hasFocus()) {
            chart->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(chart->hasFocus());
            QCOMPARE(nameOf(nextFocus()), chart->accessibleName());
        }
        // Off the points, with the focus back on the chart (said over the bus as well).
        if (chart->hoverDate()) {
            QTest::keyClick(chart, Qt::Key_Escape);
            QTRY_VERIFY(!chart->hoverDate());
            QCOMPARE(nameOf(nextFocus()), chart->accessibleName());
        }
        QVERIFY(heardNothing());
    }

    // Each key the chart steps with puts the accessible focus on the point it lands on, and a
    // screen reader that asks that point its name hears its time and value.
    void steppingIsHeard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        // The point each key lands on: from the start, or from the end when negative.
        QTest::addColumn<QList<int>>("landsOn");
        QTest::newRow("End: the latest") << QList<int>{Qt::Key_End} << QList<int>{-1};
        QTest::newRow("Left from nowhere: the latest") << QList<int>{Qt::Key_Left} << QList<int>{-1};
        QTest::newRow("Right from nowhere: the latest") << QList<int>{Qt::Key_Right} << QList<int>{-1};
        QTest::newRow("End, then back") << QList<int>{Qt::Key_End, Qt::Key_Left, Qt::Key_Left}
                                        << QList<int>{-1, -2, -3};
        QTest::newRow("Home, then on") << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right} << QList<int>{0, 1, 2};
        QTest::newRow("back and forth") << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Left, Qt::Key_End}
                                        << QList<int>{0, 1, 0, -1};
        QTest::newRow("past the last: stays, said again")
            << QList<int>{Qt::Key_End, Qt::Key_Right} << QList<int>{-1, -1};
        QTest::newRow("before the first: stays, said again")
            << QList<int>{Qt::Key_Home, Qt::Key_Left} << QList<int>{0, 0};
    }

    void steppingIsHeard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, landsOn);
        auto *chart = m_card->chart();
        const auto &points = this->points();
        QStringList pathsOfPoints;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto &point = points.at(pointAt(landsOn[i], points.size()));
            QTest::keyClick(chart, Qt::Key(keys[i]));
            // The bridge hands each key to the screen reader first (it may take it) and to the
            // chart after: the chart moves once it is back.
            QTRY_COMPARE(chart->hoverDate(), point.date);

            const QString focused = nextFocus();
            QVERIFY2(!focused.isEmpty(), "no focus events that agree came over the accessibility bus");
            const QString name = nameOf(focused);
            QVERIFY2(name.startsWith(expectedName(point)),
                qPrintable(QStringLiteral("heard \"%1\", expected \"%2\"").arg(name, expectedName(point))));
            QVERIFY(isFocused(focused));
            // One key, one event: nothing else is said in between.
            QTest::qWait(20);
            QVERIFY2(heardNothing(), "more focus events than keys");
            pathsOfPoints.append(focused);
        }
        // The same point is the same object on the bus, another point another one.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            for (qsizetype j = 0; j < i; ++j)
                QCOMPARE(pathsOfPoints[i] == pathsOfPoints[j],
                    pointAt(landsOn[i], points.size()) == pointAt(landsOn[j], points.size()));
        }
    }

    // Escape leaves the points: the chart itself has the focus again, for a screen reader too,
    // and no point says it is focused any more.
    void escapeReturnsToTheChart()
    {
        auto *chart = m_card->chart();
        QTest::keyClick(chart, Qt::Key_End);
        QTRY_VERIFY(chart->hoverDate());
        const QString point = nextFocus();
        QVERIFY(!point.isEmpty());
        QTest::keyClick(chart, Qt::Key_Escape);
        QTRY_VERIFY(!chart->hoverDate());
        const QString focused = nextFocus();
        QVERIFY2(!focused.isEmpty(), "Escape said nothing over the accessibility bus");
        QCOMPARE(nameOf(focused), chart->accessibleName());
        QVERIFY(isFocused(focused));
        QVERIFY(!isFocused(point));
    }
};

QTEST_MAIN(TestAtSpi)
#include "tst_atspi.moc"
