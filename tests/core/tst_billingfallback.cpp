#include "AwaitTask.h"
#include "sources/BillingFallbackSource.h"
#include "sources/MonitoringError.h"

#include <QTest>

using namespace nbr;
using nbr::test::awaitTask;

namespace {
// A scripted source: answers one resource named after itself, or throws the given error.
class ScriptedSource : public MetricsSource
{
public:
    ScriptedSource(QString name, std::function<void()> fail = {})
        : m_name(std::move(name))
        , m_fail(std::move(fail))
    {
    }

    int calls = 0;

    QCoro::Task<QList<Resource>> discover(QString project, CancelToken) override
    {
        ++calls;
        if (m_fail)
            m_fail();
        co_return QList<Resource>{Resource(ResourceKind::api, project, m_name)};
    }

    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        ++calls;
        if (m_fail)
            m_fail();
        co_return QList<Series>{Series{m_name, {}}};
    }

    QCoro::Task<QList<QJsonObject>> list(QString, ListRequest, CancelToken) override
    {
        ++calls;
        if (m_fail)
            m_fail();
        co_return QList<QJsonObject>{QJsonObject{{"from", m_name}}};
    }

private:
    QString m_name;
    std::function<void()> m_fail;
};

auto failWith(int status, const QString &message)
{
    return [status, message] { throw MonitoringError::api(status, message); };
}
} // namespace

class TestBillingFallback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("permission to use project, any case")
            << 403 << "Caller does not have PERMISSION TO USE PROJECT shop-prod." << true;
        QTest::newRow("serviceusage") << 403 << "Requires serviceusage.services.use on project shop-prod" << true;
        QTest::newRow("user_project_denied in capitals") << 400 << "USER_PROJECT_DENIED" << true;
        QTest::newRow("billing") << 403 << "This API method requires billing to be enabled." << true;
        QTest::newRow("not used in project")
            << 403 << "Cloud Monitoring API has not been used in project 123 before or it is disabled." << true;
        QTest::newRow("service disabled") << 403 << "SERVICE_DISABLED" << true;
        QTest::newRow("is disabled") << 403 << "The API is disabled." << true;
        QTest::newRow("not found or deleted wins")
            << 403 << "Project shop-prod not found or deleted. The API is disabled." << false;
        QTest::newRow("plain permission denied") << 403 << "Permission monitoring.timeSeries.list denied" << false;
        QTest::newRow("404 never") << 404 << "is disabled" << false;
        QTest::newRow("429 never") << 429 << "USER_PROJECT_DENIED" << false;
        QTest::newRow("500 never") << 500 << "permission to use project" << false;
    }

    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, refusal);
        QCOMPARE(MonitoringError::api(status, message).isUserProjectRefusal(), refusal);
        QVERIFY(!MonitoringError::badResponse().isUserProjectRefusal());
    }

    void descriptions()
    {
        QCOMPARE(MonitoringError::api(403, QStringLiteral("Permission denied")).description(),
            QStringLiteral("Google answered 403: Permission denied"));
        QCOMPARE(MonitoringError::badResponse().description(),
            QStringLiteral("Google sent a response the app could not read."));
    }

    void refusedCallFallsBackOnce()
    {
        auto billed = std::make_shared<ScriptedSource>(
            QStringLiteral("billed"), failWith(403, QStringLiteral("USER_PROJECT_DENIED")));
        auto plain = std::make_shared<ScriptedSource>(QStringLiteral("plain"));
        int fallbacks = 0;
        int plainCallsAtFallback = -1;
        auto wrapper = std::make_shared<BillingFallbackSource>(billed, plain, [&]() -> QCoro::Task<void> {
            ++fallbacks;
            plainCallsAtFallback = plain->calls;
            co_return;
        });
        const auto resources = awaitTask(wrapper->discover(QStringLiteral("shop-prod")));
        QCOMPARE(resources.constFirst().name, QStringLiteral("plain"));
        QCOMPARE(fallbacks, 1);
        QCOMPARE(plainCallsAtFallback, 0); // told before the plain source is asked
        const auto series = awaitTask(wrapper->fetch({}, {}, {}));
        QCOMPARE(series.constFirst().name, QStringLiteral("plain"));
        QCOMPARE(fallbacks, 2); // no memory between calls
        QCOMPARE(awaitTask(wrapper->list(QStringLiteral("shop-prod"), {})).constFirst().value("from"), "plain");
        QCOMPARE(fallbacks, 3);
        QCOMPARE(billed->calls, 3);
    }

    void successNeverFallsBack()
    {
        auto billed = std::make_shared<ScriptedSource>(QStringLiteral("billed"));
        auto plain = std::make_shared<ScriptedSource>(QStringLiteral("plain"));
        int fallbacks = 0;
        auto wrapper = std::make_shared<BillingFallbackSource>(billed, plain, [&]() -> QCoro::Task<void> {
            ++fallbacks;
            co_return;
        });
        QCOMPARE(awaitTask(wrapper->fetch({}, {}, {})).constFirst().name, QStringLiteral("billed"));
        QCOMPARE(fallbacks, 0);
        QCOMPARE(plain->calls, 0);
    }

    void otherErrorsPassThrough_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("permission denied") << 403;
        QTest::newRow("server error") << 500;
        QTest::newRow("unreadable answer") << 200;
    }

    void otherErrorsPassThrough()
    {
        QFETCH(int, status);
        auto billed = std::make_shared<ScriptedSource>(QStringLiteral("billed"), [status] {
            if (status == 200)
                throw MonitoringError::badResponse();
            throw MonitoringError::api(status, QStringLiteral("Permission denied"));
        });
        auto plain = std::make_shared<ScriptedSource>(QStringLiteral("plain"));
        int fallbacks = 0;
        auto wrapper = std::make_shared<BillingFallbackSource>(billed, plain, [&]() -> QCoro::Task<void> {
            ++fallbacks;
            co_return;
        });
        QVERIFY_THROWS_EXCEPTION(MonitoringError, awaitTask(wrapper->discover(QStringLiteral("shop-prod"))));
        QVERIFY_THROWS_EXCEPTION(CancelledError, [&] {
            auto cancelled = std::make_shared<BillingFallbackSource>(
                std::make_shared<ScriptedSource>(QStringLiteral("c"), [] { throw CancelledError(); }), plain,
                [&]() -> QCoro::Task<void> {
                    ++fallbacks;
                    co_return;
                });
            awaitTask(cancelled->discover(QStringLiteral("shop-prod")));
        }());
        QCOMPARE(fallbacks, 0);
        QCOMPARE(plain->calls, 0);
    }

    void failingPlainCallFailsWithItsOwnError()
    {
        auto billed = std::make_shared<ScriptedSource>(
            QStringLiteral("billed"), failWith(403, QStringLiteral("requires billing to be enabled")));
        auto plain = std::make_shared<ScriptedSource>(QStringLiteral("plain"), failWith(429, QStringLiteral("Quota")));
        int fallbacks = 0;
        auto wrapper = std::make_shared<BillingFallbackSource>(billed, plain, [&]() -> QCoro::Task<void> {
            ++fallbacks;
            co_return;
        });
        try {
            awaitTask(wrapper->discover(QStringLiteral("shop-prod")));
            QFAIL("no error");
        } catch (const MonitoringError &error) {
            QCOMPARE(error.status(), 429);
        }
        QCOMPARE(fallbacks, 1);
    }
};

QTEST_GUILESS_MAIN(TestBillingFallback)
#include "tst_billingfallback.moc"
