#include "net/BodyBudget.h"

#include <algorithm>

namespace nbr {

BodyBudget &BodyBudget::process()
{
    static BodyBudget budget;
    return budget;
}

bool BodyBudget::take(qint64 bytes)
{
    if (m_held + bytes > m_limit)
        return false;
    m_held += bytes;
    return true;
}

void BodyBudget::give(qint64 bytes)
{
    m_held = std::max<qint64>(0, m_held - bytes);
}

} // namespace nbr
