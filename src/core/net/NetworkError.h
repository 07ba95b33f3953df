#pragma once

#include "values/Error.h"

namespace nbr {

// The request never got an HTTP answer: no connection, a time-out, a TLS failure.
class NetworkError : public Error
{
public:
    using Error::Error;
};

} // namespace nbr
