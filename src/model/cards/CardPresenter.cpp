#include "cards/CardPresenter.h"

#include "cards/CardTexts.h"
#include "chart/TimeAxis.h"
#include "time/TimeTexts.h"

namespace nbr {

namespace {
using State = CardPresentation::State;

// The title row is narrow: beside the time, an alert's name is cut short (the chart's band and
// the read-out give it whole).
constexpr qsizetype captionAlertLength = 28;

// A series' value at the hovered instant (the nearest point within the window's step), or its
// latest away from the chart.
std::optional<double> valueOf(const Series &series, const TimeWindow &window, const std::optional<QDateTime> &hover)
{
    const auto point = hover ? series.value(*hover, window.alignmentSeconds()) : series.latest();
    return point ? std::optional(point->value) : std::nullopt;
}

State stateOf(const CardLoadState &load)
{
    // An error stays on screen while the card reloads; data stays until new data replaces it.
    if (load.error)
        return State::error;
    if (load.hasPoints())
        return State::data;
    return load.loading ? State::loading : State::empty;
}
} // namespace

CardPresenter::CardPresenter(PanelTemplate panel, QLocale locale, QTimeZone zone)
    : m_panel(std::move(panel))
    , m_locale(std::move(locale))
    , m_zone(std::move(zone))
{
}

CardPresentation CardPresenter::present(const CardLoadState &load, const TimeWindow &window,
    const std::optional<QDateTime> &hover, const QList<AlertSpan> &alerts) const
{
    const MetricUnit unit = m_panel.unit;
    CardPresentation shown;
    shown.state = stateOf(load);
    shown.showsChart = shown.state == State::data || shown.state == State::loading;
    if (shown.state == State::error)
        shown.message = *load.error;
    else if (shown.state == State::empty)
        shown.message = m_panel.noDataNote.value_or(QStringLiteral("No data in this range"));
    shown.showsSpinner = load.loading && load.series.isEmpty();
    shown.series = load.series;
    shown.past = load.past;
    shown.chartWindow = shown.state == State::data && load.fetchedWindow ? *load.fetchedWindow : window;

    // Only the first series ever gives the title row its value.
    if (!load.series.isEmpty())
        shown.value = valueOf(load.series.constFirst(), window, hover);
    // The row keeps its height whatever it shows, so the chart below never jumps.
    if (shown.value) {
        shown.headline = format(unit, *shown.value);
    } else if (hover && !load.series.isEmpty()) {
        shown.headline = QStringLiteral("No value here");
        shown.headlineMuted = true;
    }

    shown.caption = caption(load, window, hover);
    if (hover) {
        if (const auto alert = AlertSpans::at(alerts, *hover)) {
            shown.alert = alert->label;
            shown.alertOpen = alert->open;
            shown.caption += QStringLiteral(" \u00B7 ")
                + (alert->label.size() > captionAlertLength
                        ? alert->label.left(captionAlertLength - 1).trimmed() + u'\u2026'
                        : alert->label);
        }
    }
    if (!hover && load.hasPoints())
        shown.captionTip = load.pastError ? *load.pastError : CardTexts::stepExplanation(window.alignmentSeconds());

    QStringList pastValues;
    for (const auto *list : {&load.series, &load.past}) {
        for (const auto &series : *list) {
            const auto own = valueOf(series, window, hover);
            shown.legendValues.append(own ? format(unit, *own) : QStringLiteral("—"));
            if (list == &load.past && own)
                pastValues.append(series.name + u' ' + format(unit, *own));
        }
    }
    if (hover)
        shown.readout = CardTexts::spokenInstant(*hover, m_locale, m_zone, window.alignmentSeconds())
            + QStringLiteral(": ")
            + (shown.value ? format(unit, *shown.value) : QStringLiteral("no value at this time"))
            + (pastValues.isEmpty() ? QString() : QStringLiteral("; ") + pastValues.join(QStringLiteral("; ")))
            + (shown.alert.isEmpty() ? QString()
                                     : QStringLiteral("; alert ") + shown.alert
                        + (shown.alertOpen ? QStringLiteral(", open") : QStringLiteral(", closed")));
    const int step = window.alignmentSeconds();
    if (!m_summary || m_summary->state != shown.state || m_summary->step != step || m_summary->error != load.error
        || m_summary->series != load.series)
        m_summary = SummaryMemo{load.series, load.error, shown.state, step, summary(load, window, shown.state)};
    shown.summary = m_summary->text;
    return shown;
}

QString CardPresenter::caption(
    const CardLoadState &load, const TimeWindow &window, const std::optional<QDateTime> &hover) const
{
    // The hovered time as the window's axis writes it; over more days, with the date and hour it
    // needs. The axis right below names the zone.
    if (hover) {
        const auto style = TimeAxis::style(window, m_zone);
        if (style == TimeAxis::Style::timeOfDay || style == TimeAxis::Style::weekdayTime)
            return m_locale.toString(hover->toTimeZone(m_zone), TimeAxis::format(style, m_locale));
        return TimeTexts::instant(*hover, m_locale, m_zone, window.alignmentSeconds());
    }
    if (!load.hasPoints())
        return {};
    QString text = CardTexts::stepCaption(window.alignmentSeconds());
    if (load.pastError)
        text += QStringLiteral(" · the past could not be read");
    return text;
}

QString CardPresenter::summary(const CardLoadState &load, const TimeWindow &window, State state) const
{
    switch (state) {
    case State::error:
        return QStringLiteral("Error: ") + *load.error;
    case State::loading:
        return QStringLiteral("Loading");
    case State::empty:
        return m_panel.noDataNote.value_or(QStringLiteral("No data in this range"));
    case State::data:
        break;
    }
    QStringList parts;
    if (const auto latest = load.series.constFirst().latest())
        parts.append(format(m_panel.unit, latest->value));
    for (const auto &series : load.series)
        parts.append(CardTexts::seriesSummary(series, m_panel.unit, m_locale, m_zone, window.alignmentSeconds()));
    return parts.join(QStringLiteral(". "));
}

} // namespace nbr
