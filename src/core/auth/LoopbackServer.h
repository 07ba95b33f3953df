#pragma once

#include "sources/Cancellation.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <exception>
#include <optional>

namespace nbr {

// The one-shot HTTP endpoint on 127.0.0.1 to which the browser returns after consent. Answers the
// browser with a small page and hands the redirect's query parameters to the waiting sign-in
// exactly once; the first outcome (redirect, time-out, cancel, listener failure) wins and is kept.
// Lives on the thread that created it; all of its work runs on that thread's event loop.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    using Parameters = QMap<QString, QString>;

    explicit LoopbackServer(QString expectedState, QObject *parent = nullptr);
    ~LoopbackServer() override;

    // Listens on 127.0.0.1 on a port the system picks. Throws AuthError::cancelled when the server
    // was cancelled before, NetworkError when it cannot listen.
    QCoro::Task<quint16> start();
    // The redirect's parameters, or throws the failure (AuthError::cancelled on time-out or cancel).
    // Only one waiter is served: a second concurrent one is cancelled at once.
    QCoro::Task<Parameters> waitForRedirect(std::chrono::milliseconds timeout, CancelToken cancel = {});
    // Ends the wait with AuthError::cancelled unless an outcome is set; harmless any number of times.
    void cancel();

    bool isListening() const { return m_listener.isListening(); }

    // The complete HTTP/1.1 answer with the given status line text and page text.
    static QByteArray response(const QByteArray &status, const QString &body);

    // What one read of a browser's request gets: the answer to send, and the redirect's
    // parameters when it is the awaited one (it names code or error and carries the state).
    struct Judgement {
        QByteArray answer;
        std::optional<Parameters> outcome;
    };
    static Judgement judge(const QByteArray &bytes, const QString &expectedState);

Q_SIGNALS:
    void settled();

private:
    void handle(QTcpSocket *socket);
    void finish(Parameters parameters);
    void fail(std::exception_ptr error);
    void stopListening();

    const QString m_expectedState;
    QTcpServer m_listener;
    QTimer m_timeout;
    bool m_waiting = false;
    bool m_settled = false;
    Parameters m_parameters;
    std::exception_ptr m_error;
    QList<QPointer<QTcpSocket>> m_unanswered;
};

} // namespace nbr
