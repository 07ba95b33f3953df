#pragma once

#include "values/Error.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace nbr {

// The secret store could not keep or read a secret (no Secret Service running, access denied).
// Secrets are never written anywhere else instead.
class KeychainError : public Error
{
public:
    enum class Action { store, read };
    KeychainError(int status, const QString &detail, Action action = Action::store);
    // The store cannot answer at all right now, for `reason` (no keyring reachable, or locked).
    static KeychainError closed(const QString &reason, Action action = Action::read);
    int status() const { return m_status; }

private:
    KeychainError(QString description, int status);

    int m_status;
};

// Generic-password items of the system's secret store (Secret Service on Linux, Keychain on
// macOS), keyed by (service, account), holding UTF-8 text.
class Keychain
{
public:
    explicit Keychain(QString service)
        : m_service(std::move(service))
    {
    }

    QString service() const { return m_service; }

    // Nothing when there is no item; throws KeychainError when the store cannot be read (saying
    // so when no keyring is reachable or it is locked) or the item holds no UTF-8 text, so a
    // caller can tell "never stored" from "the Secret Service is not answering".
    QCoro::Task<std::optional<QString>> read(QString account) const;
    // Adds or replaces the item. Throws KeychainError.
    QCoro::Task<void> set(QString value, QString account) const;
    // Deletes the item; a missing item or a failure is only logged.
    QCoro::Task<void> remove(QString account) const;
    // Why the store cannot answer at all right now (no keyring reachable, or locked), when that
    // is so. A locked keyring where nobody can unlock it answers reads with "no such item": ask
    // this before taking a missing item for one never stored.
    static QCoro::Task<std::optional<QString>> whyClosed();

private:
    QString m_service;
};

} // namespace nbr
