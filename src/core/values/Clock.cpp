#include "values/Clock.h"

namespace nbr {

Clock::Clock()
    : m_read([] { return QDateTime::currentDateTimeUtc(); })
{
}

} // namespace nbr
