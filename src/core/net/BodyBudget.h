#pragma once

#include <QtGlobal>

namespace nbr {

// How many bytes of answers still arriving this process holds at once. Each request already has a
// cap of its own, but a flood reaches every request in flight together (every card, every
// project's discovery at start-up): only a cap on their sum bounds the process. A request whose
// next bytes would pass it is abandoned as one too large to read. Main thread only.
class BodyBudget
{
public:
    static constexpr qint64 defaultLimit = 48LL * 1024 * 1024;

    // The process's budget, shared by every request to Google and the update feed.
    static BodyBudget &process();

    explicit BodyBudget(qint64 limit = defaultLimit)
        : m_limit(limit)
    {
    }

    // Takes `bytes` from the budget; false (taking nothing) when that would pass the limit.
    bool take(qint64 bytes);
    void give(qint64 bytes);
    qint64 held() const { return m_held; }
    qint64 limit() const { return m_limit; }
    void setLimit(qint64 limit) { m_limit = limit; }

private:
    qint64 m_limit;
    qint64 m_held = 0;
};

} // namespace nbr
