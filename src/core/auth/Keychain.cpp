#include "auth/Keychain.h"

#include "Logging.h"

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
    throw KeychainError(int(job->error()), job->errorString(), KeychainError::Action::read);
}

QCoro::Task<void> Keychain::set(QString value, QString account) const
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(account);
    job->setBinaryData(value.toUtf8());
    job = co_await run(std::move(job));
    if (job->error() != QKeychain::NoError)
        throw KeychainError(int(job->error()), job->errorString());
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
