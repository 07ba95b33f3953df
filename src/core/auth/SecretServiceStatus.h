#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace nbr::SecretServiceStatus {

// Why the session's Secret Service cannot hand out stored secrets right now, when it cannot: no
// session bus, no Secret Service on it, no default keyring, or that keyring locked. Where nobody
// is at the screen to unlock it (a report from cron), a locked keyring answers a read with "no
// such item": this tells that apart from an account that never signed in. Nothing when the
// keyring is open (or on systems without a Secret Service).
QCoro::Task<std::optional<QString>> whyClosed();

} // namespace nbr::SecretServiceStatus
