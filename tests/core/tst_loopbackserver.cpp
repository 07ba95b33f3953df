#include "AwaitTask.h"
#include "auth/AuthError.h"
#include "auth/LoopbackServer.h"

#include <QTcpSocket>
#include <QTest>

using namespace nbr;
using nbr::test::awaitTask;

namespace {
// A real TCP client: sends the given chunks (with a pause between them) and collects the answer.
class RawClient : public QObject
{
public:
    RawClient(quint16 port, QList<QByteArray> chunks)
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this] { answer += socket.readAll(); });
        connect(&socket, &QTcpSocket::disconnected, this, [this] { done = true; });
        connect(&socket, &QTcpSocket::connected, this, [this, chunks] {
            for (qsizetype i = 0; i < chunks.size(); ++i) {
                if (i > 0)
                    QTest::qWait(200); // long enough for the server to read the first part alone
                socket.write(chunks[i]);
                socket.flush();
            }
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    QByteArray status() const { return answer.left(answer.indexOf("\r\n")); }
    QByteArray body() const { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

    QTcpSocket socket;
    QByteArray answer;
    bool done = false;
};

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";
}

QByteArray page(const char *text)
{
    return "<!doctype html><meta charset=utf-8><title>Nimbrel</title><body style=\"font: 15px system-ui, Cantarell, "
           "'Noto Sans', 'DejaVu Sans', sans-serif; "
           "margin: 3em\">"
        + QByteArray(text) + "</body>";
}
} // namespace

class TestLoopbackServer : public QObject
{
    Q_OBJECT

    // Sends one request and waits for the complete answer.
    static std::unique_ptr<RawClient> send(quint16 port, QList<QByteArray> chunks)
    {
        auto client = std::make_unique<RawClient>(port, std::move(chunks));
        if (!QTest::qWaitFor([&] { return client->done; }, 5000))
            qWarning("no answer");
        return client;
    }

private Q_SLOTS:
    void answersByteForByte()
    {
        const auto answer = LoopbackServer::response("200 OK", QStringLiteral("Grüße"));
        const QByteArray body = page("Grüße");
        QCOMPARE(answer,
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // UTF-8 bytes, not characters.
        QCOMPARE(body.size(), QString::fromUtf8(body).size() + 2);
    }

    void wrongRequestsThenTheRightOne()
    {
        LoopbackServer server(QStringLiteral("S1"));
        const quint16 port = awaitTask(server.start());
        QVERIFY(port > 0);
        auto waiting = server.waitForRedirect(std::chrono::seconds(10));

        const auto favicon = send(port, {get("/favicon.ico")});
        QCOMPARE(favicon->status(), QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(favicon->body(), page(""));

        const auto foreign = send(port, {get("/?code=abc&state=OTHER")});
        QCOMPARE(foreign->status(), QByteArray("HTTP/1.1 400 Bad Request"));
        QCOMPARE(foreign->body(), page("This link is not for the current sign-in."));

        const auto right = send(port, {get("/?state=S1&code=4/0A%2Bb+c&scope=email%20openid&flag")});
        QCOMPARE(right->status(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(right->body(), page("Signed in. You can close this tab and go back to Nimbrel."));

        const auto parameters = awaitTask(std::move(waiting));
        QCOMPARE(parameters.value("code"), QStringLiteral("4/0A+b+c")); // a "+" stays a "+"
        QCOMPARE(parameters.value("scope"), QStringLiteral("email openid"));
        QVERIFY(parameters.contains("flag"));
        QCOMPARE(parameters.value("flag"), QString());
        QVERIFY(!server.isListening());
        // The outcome is kept for a later waiter.
        QCOMPARE(awaitTask(server.waitForRedirect(std::chrono::seconds(1))), parameters);
    }

    void deniedConsent()
    {
        LoopbackServer server(QStringLiteral("S2"));
        const quint16 port = awaitTask(server.start());
        auto waiting = server.waitForRedirect(std::chrono::seconds(10));
        const auto client = send(port, {get("/?error=access_denied&state=S2")});
        QCOMPARE(client->body(), page("Sign-in did not finish. You can close this tab."));
        QCOMPARE(awaitTask(std::move(waiting)).value("error"), QStringLiteral("access_denied"));
    }

    // The browser's answer does not depend on the server outliving it: a sign-in that ends at
    // once (a refused consent) drops the server while the page is still on its way.
    void answerOutlivesTheServer()
    {
        auto server = std::make_unique<LoopbackServer>(QStringLiteral("S8"));
        const quint16 port = awaitTask(server->start());
        RawClient client(port, {get("/?error=access_denied&state=S8")});
        QTRY_VERIFY(!server->isListening()); // the outcome is set: the request was read
        server.reset();
        QTRY_VERIFY(client.done);
        QCOMPARE(client.status(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(client.body(), page("Sign-in did not finish. You can close this tab."));
    }

    // Extra spaces between the parts of the request line do not hide the target.
    void repeatedSpacesInTheRequestLine()
    {
        LoopbackServer server(QStringLiteral("S9"));
        const quint16 port = awaitTask(server.start());
        auto waiting = server.waitForRedirect(std::chrono::seconds(10));
        const auto client = send(port, {"GET   /?code=c9&state=S9  HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
        QCOMPARE(client->status(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(awaitTask(std::move(waiting)).value("code"), QStringLiteral("c9"));
    }

    void firstReadIsJudgedAlone()
    {
        LoopbackServer server(QStringLiteral("S3"));
        const quint16 port = awaitTask(server.start());
        auto waiting = server.waitForRedirect(std::chrono::seconds(10));
        const auto split = send(port, {"GET /?state=S3&co", "de=abc HTTP/1.1\r\n\r\n"});
        QCOMPARE(split->status(), QByteArray("HTTP/1.1 404 Not Found"));
        QVERIFY(server.isListening());
        server.cancel();
        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(std::move(waiting)));
    }

    void timeOut()
    {
        LoopbackServer server(QStringLiteral("S4"));
        awaitTask(server.start());
        try {
            awaitTask(server.waitForRedirect(std::chrono::milliseconds(100)));
            QFAIL("no time-out");
        } catch (const AuthError &error) {
            QCOMPARE(error.kind(), AuthError::Kind::cancelled);
        }
        QVERIFY(!server.isListening());
    }

    void cancelBeforeStart()
    {
        LoopbackServer server(QStringLiteral("S5"));
        server.cancel();
        server.cancel();
        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(server.start()));
        QVERIFY(!server.isListening());
    }

    void secondWaiterIsCancelledAtOnce()
    {
        LoopbackServer server(QStringLiteral("S6"));
        const quint16 port = awaitTask(server.start());
        auto first = server.waitForRedirect(std::chrono::seconds(10));
        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(server.waitForRedirect(std::chrono::seconds(10))));
        send(port, {get("/?code=c&state=S6")});
        QCOMPARE(awaitTask(std::move(first)).value("code"), QStringLiteral("c"));
    }

    void cancelTokenEndsTheWait()
    {
        LoopbackServer server(QStringLiteral("S7"));
        awaitTask(server.start());
        const auto token = CancelToken::make();
        QTimer::singleShot(20, this, [token] { token.cancel(); });
        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(server.waitForRedirect(std::chrono::seconds(10), token)));
    }
};

QTEST_GUILESS_MAIN(TestLoopbackServer)
#include "tst_loopbackserver.moc"
