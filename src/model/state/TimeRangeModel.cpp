#include "state/TimeRangeModel.h"

#include <cmath>

namespace nbr {

namespace {
const QString comparisonKey = QStringLiteral("compareWith");
const QString lastComparisonKey = QStringLiteral("lastComparison");
} // namespace

TimeRangeModel::TimeRangeModel(Clock clock, std::shared_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_settings(std::move(settings))
    , m_now(m_clock.now())
{
    if (m_settings) {
        if (const auto compared = fromRawValue<Comparison>(m_settings->value(comparisonKey).toString()))
            m_comparison = *compared;
    }
}

void TimeRangeModel::setPreset(WindowPreset preset)
{
    setSliding(preset, std::nullopt);
}

void TimeRangeModel::setLastSeconds(qint64 seconds)
{
    setSliding(m_preset, std::max(seconds, shortestSeconds));
}

void TimeRangeModel::setSliding(WindowPreset preset, std::optional<qint64> lastSeconds)
{
    const QDateTime now = m_clock.now();
    const bool nowMoved = now != m_now;
    const bool lengthChanged = preset != m_preset || lastSeconds != m_lastSeconds;
    const bool rangeLeft = m_range.has_value();
    m_now = now;
    m_preset = preset;
    m_lastSeconds = lastSeconds;
    m_range.reset();
    if (nowMoved)
        Q_EMIT nowChanged();
    if (lengthChanged)
        Q_EMIT presetChanged();
    if (rangeLeft)
        Q_EMIT rangeChanged();
}

qint64 TimeRangeModel::slidingSeconds() const
{
    return m_lastSeconds ? *m_lastSeconds : qint64(std::llround(seconds(m_preset)));
}

TimeWindow TimeRangeModel::window() const
{
    if (m_range)
        return *m_range;
    if (m_lastSeconds)
        return {m_now.addSecs(-*m_lastSeconds), m_now};
    return nbr::window(m_preset, m_now);
}

void TimeRangeModel::setRange(std::optional<TimeWindow> range)
{
    // A range is at least a minute, in order; anything else is no range.
    if (range && !(range->start.isValid() && range->end.isValid() && range->duration() >= shortestSeconds))
        range.reset();
    if (range == m_range)
        return;
    m_range = std::move(range);
    Q_EMIT rangeChanged();
}

void TimeRangeModel::stepBack()
{
    const TimeWindow shown = window();
    const qint64 length = shown.start.secsTo(shown.end);
    setRange(TimeWindow{shown.start.addSecs(-length), shown.end.addSecs(-length)});
}

void TimeRangeModel::stepForward()
{
    if (!m_range)
        return;
    const qint64 length = m_range->start.secsTo(m_range->end);
    const QDateTime end = m_range->end.addSecs(length);
    // Short of where the sliding window ends: one length later.
    if (end < m_now) {
        setRange(TimeWindow{m_range->start.addSecs(length), end});
        return;
    }
    // Nothing lies ahead of the present: the window that ends now, following the clock when it is
    // the sliding one, so back and forth again from the sliding window ends where it started.
    if (length == slidingSeconds()) {
        setSliding(m_preset, m_lastSeconds);
        return;
    }
    const QDateTime present = m_clock.now();
    setNow(present);
    setRange(TimeWindow{present.addSecs(-length), present});
}

void TimeRangeModel::follow()
{
    if (!m_paused)
        slide();
}

void TimeRangeModel::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    if (!m_paused)
        slide();
}

void TimeRangeModel::setComparison(Comparison comparison, bool remember)
{
    if (remember && m_settings) {
        m_settings->setValue(comparisonKey, rawValue(comparison));
        if (comparison != Comparison::none)
            m_settings->setValue(lastComparisonKey, rawValue(comparison));
    }
    if (comparison == m_comparison)
        return;
    m_comparison = comparison;
    Q_EMIT comparisonChanged();
}

void TimeRangeModel::toggleComparison()
{
    if (m_comparison != Comparison::none) {
        setComparison(Comparison::none);
        return;
    }
    const auto last
        = m_settings ? fromRawValue<Comparison>(m_settings->value(lastComparisonKey).toString()) : std::nullopt;
    setComparison(last && *last != Comparison::none ? *last : Comparison::weekBefore);
}

void TimeRangeModel::setNow(QDateTime now)
{
    if (now == m_now)
        return;
    m_now = std::move(now);
    Q_EMIT nowChanged();
}

} // namespace nbr
