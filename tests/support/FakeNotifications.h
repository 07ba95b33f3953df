#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <chrono>

namespace nbr::test {

// The tests' notification service: nbr-fake-notifications started on the session bus the tests
// run in (scripts/with-keyring gives them a private one), with each Notify call it received and
// a way to press its buttons.
class FakeNotifications
{
public:
    // `program`: the path of nbr-fake-notifications.
    explicit FakeNotifications(const QString &program);
    ~FakeNotifications();
    FakeNotifications(const FakeNotifications &) = delete;
    FakeNotifications &operator=(const FakeNotifications &) = delete;

    // Whether it owns org.freedesktop.Notifications (it says so once it does).
    bool isReady() const { return m_ready; }
    // The Notify calls so far: id, app, icon, summary, body, actions, hints, timeout.
    const QList<QJsonObject> &calls();
    // Waits until at least `count` calls have come; whether they did in time.
    bool waitForCalls(qsizetype count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // As if the user pressed the action's button on notification `id`.
    void invoke(uint id, const QString &action);
    void stop();

private:
    void readOutput();

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_calls;
    bool m_ready = false;
};

} // namespace nbr::test
