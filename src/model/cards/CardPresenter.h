#pragma once

#include "alerts/AlertSpans.h"
#include "cards/CardLoadState.h"
#include "cards/CardPresentation.h"
#include "templates/QueryModel.h"

#include <QLocale>
#include <QTimeZone>

namespace nbr {

// Works out what a panel's card shows: its state, the value in its title row, the caption beside
// it, the legend's values, and what a screen reader is told. A pure function of the load's state,
// the current window, the hovered instant and the alerts shaded on the chart: every text comes
// from the same window, so none can lag behind a change of range.
class CardPresenter
{
public:
    explicit CardPresenter(
        PanelTemplate panel, QLocale locale = QLocale(), QTimeZone zone = QTimeZone::systemTimeZone());

    CardPresentation present(const CardLoadState &load, const TimeWindow &window, const std::optional<QDateTime> &hover,
        const QList<AlertSpan> &alerts = {}) const;

private:
    QString caption(const CardLoadState &load, const TimeWindow &window, const std::optional<QDateTime> &hover) const;
    QString summary(const CardLoadState &load, const TimeWindow &window, CardPresentation::State state) const;

    PanelTemplate m_panel;
    QLocale m_locale;
    QTimeZone m_zone;
    // The summary speaks of the data, not of the pointer: kept from one move of the pointer to the
    // next, worked out again when the series, the state or the window's step change. The series
    // are compared as values (the same shared list compares at once).
    struct SummaryMemo {
        QList<Series> series;
        std::optional<QString> error;
        CardPresentation::State state;
        int step = 0;
        QString text;
    };
    mutable std::optional<SummaryMemo> m_summary;
};

} // namespace nbr
