#pragma once

#include "FakeGoogle.h"
#include "TempFolder.h"
#include "storage/SessionCache.h"

#include <QProcessEnvironment>

namespace nbr::test {

// A home of its own for the real program started as a separate process, as a user starts it:
// the XDG folders in a scratch folder, the environment that points the app at them and at a
// fake Google, and what an earlier run leaves behind.
class AppHome
{
public:
    // Makes home, data, config, cache and runtime (the last private, as XDG wants it).
    AppHome();

    QString path(const QString &name) const { return m_folder.path(name); }
    // `base` with HOME, the XDG folders, the offscreen platform and the fake's addresses.
    QProcessEnvironment environment(QProcessEnvironment base, const QUrl &google) const;
    // The client ID and the account in the settings, a workspace with shop-prod read by it.
    void leaveSavedState(const QString &clientID, const QString &account) const;
    // The session a launch that discovered shop-prod's checkout service and selected it keeps.
    SessionCache keepSession(const QString &account) const;

    // Cloud Monitoring of shop-prod: one Cloud Run service, checkout, with a point five minutes ago.
    static FakeResponse shopProd(const RecordedRequest &request);

private:
    TempFolder m_folder;
};

} // namespace nbr::test
