#include "auth/Keychain.h"

#include "Logging.h"
#include "auth/SecretServiceStatus.h"

#include <QCoroSignal>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

#include <memory>

namespace nbr {

KeychainError::KeychainError(int status, const QString &detail, Action action)
    : Error((action == Action::store ? QStringLiteral("The system keychain could not store the secret (")
                                     : QStringLiteral("The system keychain could not read the secret ("))
        + QString::number(status) + QStringLiteral("): ") + detail)
    , m_status(status)
{
}

KeychainError::KeychainError(QString description, int status)
    : Error(std::move(description))
    , m_status(status)
{
}

KeychainError KeychainError::closed(const QString &reason, Action action)
{
    return {(action == Action::store ? QStringLiteral("The system keychain could not store the secret: ")
                                     : QStringLiteral("The system keychain could not read the secret: "))
            + reason + u'.',
        -1};
}

QCoro::Task<std::optional<QString>> Keychain::whyClosed()
{
    co_return co_await SecretServiceStatus::whyClosed();
}

namespace {
// Runs a job to its end. Auto-delete is off so the finished signal cannot be missed, and the job
// is released here on every path.
template <typename JobType> QCoro::Task<std::unique_ptr<JobType>> run(std::unique_ptr<JobType> job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(static_cast<QKeychain::Job *>(job.get()), &QKeychain::Job::finished);
    co_return std::move(job);
}
} // namespace

QCoro::Task<std::optional<QString>> Keychain::read(QString account) const
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(account);
    job = co_await run(std::move(job));
    if (job->error() == QKeychain::NoError) {
        const QByteArray data = job->binaryData();
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(data);
        // Data that is not UTF-8 was not written by us: someone else's item, or a damaged one.
        // Reading it as "never stored" would send the user to sign in again without saying why.
        if (decoder.hasError())
            throw KeychainError(
                int(QKeychain::OtherError), QStringLiteral("the stored item is not text"), KeychainError::Action::read);
        co_return text;
    }
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    const int status = int(job->error());
    const QString detail = job->errorString();
    if (const auto reason = co_await whyClosed())
        throw KeychainError::closed(*reason, KeychainError::Action::read);
    throw KeychainError(status, detail, KeychainError::Action::read);
}

QCoro::Task<void> Keychain::set(QString value, QString account) const
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(account);
    job->setBinaryData(value.toUtf8());
    job = co_await run(std::move(job));
    if (job->error() != QKeychain::NoError) {
        const int status = int(job->error());
        const QString detail = job->errorString();
        if (const auto reason = co_await whyClosed())
            throw KeychainError::closed(*reason, KeychainError::Action::store);
        throw KeychainError(status, detail);
    }
}

QCoro::Task<void> Keychain::remove(QString account) const
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(account);
    job = co_await run(std::move(job));
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qCWarning(lcAuth) << "Could not delete from the system keychain:" << job->errorString();
}

} // namespace nbr
