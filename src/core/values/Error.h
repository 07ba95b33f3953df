#pragma once

#include <QString>

#include <exception>

namespace nbr {

// Base of every error the core throws. Its description is the text a user may be shown, so it
// never carries a secret.
class Error : public std::exception
{
public:
    explicit Error(QString description)
        : m_description(std::move(description))
    {
    }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return "nbr::Error"; }
    // Whether the same request may well succeed a little later (a time-out, a lost connection, a
    // server error, a quota that refills), as opposed to failing until someone acts (no access,
    // nothing there, not signed in).
    virtual bool isTransient() const { return false; }

private:
    QString m_description;
};

// A document did not have the expected form (wrong type, missing member, unknown raw value).
class DecodingError : public Error
{
public:
    using Error::Error;
};

// A file could not be read, written or created.
class FileError : public Error
{
public:
    using Error::Error;
};

// The caller gave up on an operation; its result must never be used as if it were current.
class CancelledError : public Error
{
public:
    CancelledError()
        : Error(QStringLiteral("The operation was cancelled."))
    {
    }
};

// The text to show for any failure: our own errors carry it, others say what they can.
inline QString describeError(const std::exception &error)
{
    if (const auto *ours = dynamic_cast<const Error *>(&error))
        return ours->description();
    return QString::fromUtf8(error.what());
}

// isTransient() of any failure; others than ours are not.
inline bool isTransient(const std::exception &error)
{
    const auto *ours = dynamic_cast<const Error *>(&error);
    return ours && ours->isTransient();
}

} // namespace nbr
