#include "FakeNotifications.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTest>

namespace nbr::test {

FakeNotifications::FakeNotifications(const QString &program)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {});
    QDeadlineTimer deadline(10000);
    while (!m_ready && m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        readOutput();
    }
}

FakeNotifications::~FakeNotifications()
{
    stop();
}

void FakeNotifications::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Its input ending ends it; the kill is for one that hangs.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    m_ready = false;
}

void FakeNotifications::readOutput()
{
    m_pending += m_process.readAllStandardOutput();
    while (true) {
        const auto end = m_pending.indexOf('\n');
        if (end < 0)
            return;
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line == "ready")
            m_ready = true;
        else
            m_calls.append(QJsonDocument::fromJson(line).object());
    }
}

const QList<QJsonObject> &FakeNotifications::calls()
{
    readOutput();
    return m_calls;
}

bool FakeNotifications::waitForCalls(qsizetype count, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (calls().size() < count && !deadline.hasExpired()) {
        // The calls come from this process's event loop: keep it turning while waiting.
        QTest::qWait(20);
    }
    return calls().size() >= count;
}

void FakeNotifications::invoke(uint id, const QString &action)
{
    m_process.write("invoke " + QByteArray::number(id) + ' ' + action.toUtf8() + '\n');
    m_process.waitForBytesWritten(1000);
}

} // namespace nbr::test
