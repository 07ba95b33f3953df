// Reads sent again when Google says "not now": only when a caller asks for it, only for answers
// that may pass, after the wait Google names, and never past the caller's deadline.
#include "AwaitTask.h"
#include "FakeGoogle.h"
#include "net/NetworkError.h"
#include "net/RetryPolicy.h"
#include "sources/GoogleMonitoringSource.h"
#include "sources/MonitoringError.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimeZone>

using namespace nbr;
using namespace nbr::test;
using namespace std::chrono_literals;

namespace {
FakeResponse answer(FakeResponse response, const QByteArray &retryAfter)
{
    response.headers.append({"Retry-After", retryAfter});
    return response;
}
} // namespace

class TestRetries : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeGoogle> m_google;
    QNetworkAccessManager m_network;

    std::shared_ptr<GoogleMonitoringSource> source(RetryPolicy retries)
    {
        auto made = std::make_shared<GoogleMonitoringSource>(
            [] { return []() -> QCoro::Task<QString> { co_return QStringLiteral("ya29.test"); }(); }, std::nullopt,
            &m_network, m_google->url());
        made->setRetries(retries);
        return made;
    }

    QUrl url() const { return QUrl(m_google->url().toString() + "/v3/projects/p/timeSeries?filter=x"); }

private Q_SLOTS:
    void init()
    {
        m_google = std::make_unique<FakeGoogle>();
        m_google->setHandler([](const RecordedRequest &) {
            return FakeResponse::json({{"timeSeries", QJsonArray()}});
        });
    }
    void cleanup() { m_google.reset(); }

    void retryAfterIsRead_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds"); // -1: none
        QTest::newRow("seconds") << QByteArray("120") << 120;
        QTest::newRow("padded") << QByteArray(" 7 ") << 7;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("an HTTP date") << QByteArray("Wed, 02 Dec 2026 10:01:30 GMT") << 90;
        QTest::newRow("a date past") << QByteArray("Wed, 02 Dec 2026 09:00:00 GMT") << 0;
        QTest::newRow("negative") << QByteArray("-5") << -1;
        QTest::newRow("words") << QByteArray("soon") << -1;
        QTest::newRow("absent") << QByteArray() << -1;
    }

    void retryAfterIsRead()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        const QDateTime now(QDate(2026, 12, 2), QTime(10, 0), QTimeZone::utc());
        const auto read = RetryPolicy::retryAfter(value, now);
        QCOMPARE(read.has_value(), seconds >= 0);
        if (read)
            QCOMPARE(read->count(), seconds);
    }

    // Which answers are sent again, and how often, with three retries allowed.
    void whatIsSentAgain_data()
    {
        QTest::addColumn<FakeResponse>("first");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("read");
        QTest::newRow("429 with Retry-After") << answer(FakeResponse::googleError(429, "Quota"), "0") << 2 << true;
        QTest::newRow("503 with Retry-After") << answer(FakeResponse::googleError(503, "Busy"), "0") << 2 << true;
        QTest::newRow("500") << FakeResponse::googleError(500, "Backend") << 2 << true;
        QTest::newRow("a cut connection")
            << FakeResponse::json({{"timeSeries", QJsonArray()}}).cutAfter(0) << 2 << true;
        QTest::newRow("403") << FakeResponse::googleError(403, "Denied") << 1 << false;
        QTest::newRow("404") << FakeResponse::googleError(404, "Not found") << 1 << false;
        QTest::newRow("400") << FakeResponse::googleError(400, "Bad filter") << 1 << false;
        QTest::newRow("Retry-After beyond the longest wait")
            << answer(FakeResponse::googleError(429, "Quota"), "3600") << 1 << false;
    }

    void whatIsSentAgain()
    {
        QFETCH(FakeResponse, first);
        QFETCH(int, requests);
        QFETCH(bool, read);
        m_google->enqueue(first);
        RetryPolicy retries;
        retries.retries = 3;
        retries.longestWait = 2s;
        bool ok = true;
        try {
            awaitTask(source(retries)->getAll(url(), 1));
        } catch (const Error &) {
            ok = false;
        }
        QCOMPARE(ok, read);
        QCOMPARE(m_google->requests().size(), requests);
    }

    // The window sends each read once, whatever Google says.
    void noRetriesUnlessAsked()
    {
        m_google->enqueue(answer(FakeResponse::googleError(429, "Quota"), "0"));
        try {
            awaitTask(source({})->getAll(url(), 1));
            QFAIL("read");
        } catch (const MonitoringError &error) {
            QCOMPARE(error.status(), 429);
            QCOMPARE(error.retryAfter(), std::optional(std::chrono::seconds(0)));
            QVERIFY(error.isTransient());
        }
        QCOMPARE(m_google->requests().size(), 1);
    }

    // Google asks for a wait the run has no time for: it is not begun, and the failure is Google's.
    void noWaitPastTheDeadline()
    {
        m_google->enqueue(answer(FakeResponse::googleError(503, "Busy"), "2"));
        RetryPolicy retries;
        retries.retries = 3;
        retries.ends = QDeadlineTimer(1500ms);
        QElapsedTimer took;
        took.start();
        QVERIFY_THROWS_EXCEPTION(MonitoringError, awaitTask(source(retries)->getAll(url(), 1)));
        QVERIFY(took.elapsed() < 1000);
        QCOMPARE(m_google->requests().size(), 1);
    }

    // A request that would outlive the run ends with it, and a time-out is not sent again.
    void aRequestEndsWithTheRun()
    {
        m_google->setHandler([](const RecordedRequest &) { return FakeResponse::never(); });
        RetryPolicy retries;
        retries.retries = 3;
        retries.ends = QDeadlineTimer(800ms);
        QElapsedTimer took;
        took.start();
        try {
            awaitTask(source(retries)->getAll(url(), 1));
            QFAIL("read");
        } catch (const NetworkError &error) {
            QCOMPARE(error.kind(), NetworkError::Kind::timedOut);
        }
        QVERIFY2(took.elapsed() >= 700 && took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(m_google->requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRetries)
#include "tst_retries.moc"
