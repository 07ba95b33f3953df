#include "state/TimeRangeModel.h"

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
    // Both fields change before anyone hears of either, so a card sees one new window, not the
    // old range at the new time on the way.
    const QDateTime now = m_clock.now();
    const bool nowMoved = now != m_now;
    const bool presetChanged = preset != m_preset;
    const bool rangeLeft = m_range.has_value();
    m_now = now;
    m_preset = preset;
    m_range.reset();
    if (nowMoved)
        Q_EMIT nowChanged();
    if (presetChanged)
        Q_EMIT this->presetChanged();
    if (rangeLeft)
        Q_EMIT rangeChanged();
}

void TimeRangeModel::setRange(std::optional<TimeWindow> range)
{
    // A range is at least a minute, in order; anything else is no range.
    if (range && !(range->start.isValid() && range->end.isValid() && range->duration() >= 60))
        range.reset();
    if (range == m_range)
        return;
    m_range = std::move(range);
    Q_EMIT rangeChanged();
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
