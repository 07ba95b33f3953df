#pragma once

#include <QDateTime>

#include <concepts>
#include <functional>

namespace nbr {

// What time it is. Everything that reads the time is given one when it is built, so a test can
// run the model, the demo, sign-in and the monitoring source on one clock it moves itself.
class Clock
{
public:
    // The system's clock, in UTC.
    Clock();
    template <typename Read>
    requires std::invocable<const Read &> && std::convertible_to<std::invoke_result_t<const Read &>, QDateTime> Clock(
        Read read) // NOLINT(google-explicit-constructor): a lambda reads as a clock
        : m_read(std::move(read))
    {
    }

    QDateTime now() const { return m_read(); }
    QDateTime operator()() const { return m_read(); }

private:
    std::function<QDateTime()> m_read;
};

} // namespace nbr
