#pragma once

#include "FakeOAuth.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>

class QTcpSocket;

namespace nbr::test {

// One request as the fake server received it, byte for byte.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    QByteArray path; // still percent-encoded
    QByteArray query; // still percent-encoded, without "?"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // Query item names in order, still encoded.
    QList<QByteArray> queryNames() const;
    // The decoded value of the first query item of that name; null when absent.
    QString queryValue(const QByteArray &name) const;

    // A time-series list as discovery sends it (labels only, to learn what exists) and as a chart
    // reads its points.
    bool isProbe() const { return queryValue("view") == u"HEADERS"; }
    bool isSeriesRead() const { return path.startsWith("/v3/") && queryValue("view") == u"FULL"; }
    // The metric type its filter names ("cloudsql.googleapis.com/database/cpu/utilization"), or empty.
    QString metricType() const;
};

struct FakeResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=UTF-8";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool hang = false; // never answer
    std::chrono::milliseconds delay{0}; // answer this much later (a slow backend)
    // Send the head and only this many bytes of the body, then close the connection (a cut
    // answer) or, with `stall`, go silent with the connection open.
    qsizetype bodyBytesSent = -1;
    bool stall = false;

    // Send the body one byte at a time, this far apart (a trickle that never goes silent).
    std::chrono::milliseconds trickleEvery{0};
    // After the head, stream body bytes without end (no length given) until the client hangs up.
    bool endless = false;

    FakeResponse trickling(std::chrono::milliseconds every) const
    {
        auto slow = *this;
        slow.trickleEvery = every;
        return slow;
    }
    static FakeResponse neverEnding();

    FakeResponse cutAfter(qsizetype bytes) const
    {
        auto cut = *this;
        cut.bodyBytesSent = bytes;
        return cut;
    }
    FakeResponse stallAfter(qsizetype bytes) const
    {
        auto stalled = cutAfter(bytes);
        stalled.stall = true;
        return stalled;
    }

    FakeResponse after(std::chrono::milliseconds wait) const
    {
        auto delayed = *this;
        delayed.delay = wait;
        return delayed;
    }

    static FakeResponse json(const QJsonObject &object, int status = 200);
    static FakeResponse raw(int status, QByteArray body, QByteArray contentType = "application/json; charset=UTF-8");
    // Google's JSON error body: {"error": {"code": …, "message": …, "status": …}}
    static FakeResponse googleError(int status, const QString &message);
    static FakeResponse html(int status, QByteArray body);
    static FakeResponse redirect(const QUrl &location);
    static FakeResponse never();
};

// A small HTTP/1.1 server on 127.0.0.1 that stands in for Google's endpoints in tests. It speaks
// the real wire format, records every request, and answers from a script: queued responses first,
// then Google's sign-in rules (FakeOAuth), then the handler, else 404.
class FakeGoogle : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    explicit FakeGoogle(QObject *parent = nullptr);
    ~FakeGoogle() override;

    QUrl url() const; // http://127.0.0.1:<port>
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void enqueue(FakeResponse response) { m_queue.push_back(std::move(response)); }
    // Every answer, token answers included, leaves this much later (a distant Google), unless
    // the answer names a delay of its own.
    void setLatency(std::chrono::milliseconds latency) { m_latency = latency; }
    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsWhere(const std::function<bool(const RecordedRequest &)> &which) const;
    // Body bytes written by endless and trickling answers so far.
    qint64 streamedBytes() const { return m_streamedBytes; }
    // Google's sign-in endpoints. Every token request is checked against the client (a missing
    // secret is always refused); once serveConsent() is called, the consent page and the token
    // endpoint answer by themselves, strictly.
    FakeOAuth &oauth() { return m_oauth; }
    void clear()
    {
        m_requests.clear();
        m_queue.clear();
    }

Q_SIGNALS:
    void requestReceived(const nbr::test::RecordedRequest &request);

private:
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const RecordedRequest &request);
    void write(QTcpSocket *socket, const FakeResponse &response);
    void stream(QTcpSocket *socket, const FakeResponse &response);

    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    std::deque<FakeResponse> m_queue;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    FakeOAuth m_oauth;
    qint64 m_streamedBytes = 0;
    std::chrono::milliseconds m_latency{0};
};

} // namespace nbr::test

Q_DECLARE_METATYPE(nbr::test::FakeResponse)
