#pragma once

#include "values/Error.h"

namespace nbr {

// The request never got an HTTP answer: no connection, a time-out, a TLS failure. Always worth
// another try later.
class NetworkError : public Error
{
public:
    enum class Kind { unreachable, timedOut };

    explicit NetworkError(QString description, Kind kind = Kind::unreachable)
        : Error(std::move(description))
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }
    bool isTransient() const override { return true; }

private:
    Kind m_kind;
};

} // namespace nbr
