#pragma once

#include "AppHome.h"
#include "AppLaunch.h"
#include "FakeGoogle.h"

#include <memory>

namespace nbr::test {

// Where each test of the built program starts: a home of its own and a fake Google that knows the
// test's OAuth client and its account's refresh token, both made afresh for every test function
// (setUpHome() from init(), tearDownHome() from cleanup()).
class LaunchFixture
{
public:
    struct Identity {
        QString account;
        QString clientID;
        QString clientSecret;
        QString refreshToken;
    };

protected:
    explicit LaunchFixture(Identity identity)
        : m_identity(std::move(identity))
    {
    }

    void setUpHome()
    {
        m_home = std::make_unique<AppHome>();
        m_google = std::make_unique<FakeGoogle>();
        m_google->oauth().registerClient(m_identity.clientID, m_identity.clientSecret);
        m_google->oauth().issueRefreshToken(m_identity.refreshToken, m_identity.account);
    }

    void tearDownHome()
    {
        m_google.reset();
        m_home.reset();
    }

    QString home(const QString &path) const { return m_home->path(path); }

    AppLaunch launcher() const
    {
        return AppLaunch(*m_home, m_google->url(), QStringLiteral(NBR_APP_BINARY), QStringLiteral(NBR_KEYCHAIN_TOOL));
    }

    std::unique_ptr<AppHome> m_home;
    std::unique_ptr<FakeGoogle> m_google;

private:
    Identity m_identity;
};

} // namespace nbr::test
