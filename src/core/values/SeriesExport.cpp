#include "values/SeriesExport.h"

#include "templates/QueryModel.h"
#include "values/Csv.h"
#include "values/Instant.h"

#include <QJsonArray>
#include <QMap>

#include <cmath>

namespace nbr::SeriesExport {

QString unitText(MetricUnit unit)
{
    switch (unit) {
    case MetricUnit::count:
        return QStringLiteral("count");
    case MetricUnit::perSecond:
        return QStringLiteral("per second");
    case MetricUnit::percent:
        return QStringLiteral("%");
    case MetricUnit::milliseconds:
        return QStringLiteral("ms");
    case MetricUnit::seconds:
        return QStringLiteral("s");
    case MetricUnit::bytes:
        return QStringLiteral("bytes");
    case MetricUnit::bytesPerSecond:
        return QStringLiteral("bytes per second");
    }
    return {};
}

QString csv(const QList<Series> &series, MetricUnit unit, const std::optional<QTimeZone> &zone)
{
    QStringList header{QStringLiteral("time (UTC)")};
    if (zone)
        header.append(QStringLiteral("time (") + QString::fromUtf8(zone->id()) + u')');
    for (const auto &one : series)
        header.append(one.name + QStringLiteral(" (") + unitText(unit) + u')');
    // Every instant any series has, each with its value per series.
    QMap<QDateTime, QList<std::optional<double>>> rows;
    for (qsizetype column = 0; column < series.size(); ++column) {
        for (const auto &point : series[column].points) {
            if (!std::isfinite(point.value))
                continue;
            auto &row = rows[point.date.toUTC()];
            row.resize(series.size());
            row[column] = point.value;
        }
    }
    QString text = Csv::row(header);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        QStringList cells{Instant::isoText(it.key())};
        if (zone)
            cells.append(it.key().toTimeZone(*zone).toString(Qt::ISODate));
        for (const auto &value : it.value())
            cells.append(Csv::number(value));
        text += Csv::row(cells);
    }
    return text;
}

QJsonObject json(const PanelTemplate &panel, const QList<Series> &series, const TimeWindow &window)
{
    QJsonArray seriesArray;
    for (const auto &one : series) {
        QJsonArray points;
        for (const auto &point : one.points) {
            if (!std::isfinite(point.value))
                continue;
            points.append(QJsonObject{
                {QStringLiteral("time"), Instant::isoText(point.date)}, {QStringLiteral("value"), point.value}});
        }
        seriesArray.append(QJsonObject{{QStringLiteral("name"), one.name}, {QStringLiteral("points"), points}});
    }
    return {{QStringLiteral("panel"), panel.id}, {QStringLiteral("title"), panel.title},
        {QStringLiteral("unit"), rawValue(panel.unit)},
        {QStringLiteral("window"),
            QJsonObject{{QStringLiteral("start"), Instant::isoText(window.start)},
                {QStringLiteral("end"), Instant::isoText(window.end)}}},
        {QStringLiteral("alignmentSeconds"), window.alignmentSeconds()}, {QStringLiteral("series"), seriesArray}};
}

} // namespace nbr::SeriesExport
