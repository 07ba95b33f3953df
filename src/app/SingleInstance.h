#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

namespace nbr {

// One interactive Nimbrel per user: two would each save the workspace, and the last to save
// would drop the other's new projects. The first launch holds a lock file and listens on a local
// socket beside it (in the user's runtime folder); a later launch asks it to come forward and
// leaves. A lock left by a process that is gone is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        first, // this process runs the app
        handedOver, // the running one was asked to come forward; this one should exit
        alone // the lock is held but nobody answers: run anyway rather than not at all
    };

    // `folder` holds the lock and the socket: the user's runtime folder.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();

Q_SIGNALS:
    // Another launch asked this one to bring its window forward.
    void activationRequested();

private:
    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace nbr
