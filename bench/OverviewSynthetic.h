#pragma once

// What the overview benchmarks read: 50 projects of 200 resources each (80 Cloud Run services,
// 30 databases, 20 load balancers, 20 instance groups, 30 buckets, 20 APIs), or of one of each
// kind, and Google's grouped answers for them made up once per request and then served from
// memory, so that the figures are the overview's own.
#include "net/Rfc3339.h"
#include "overview/Headline.h"
#include "overview/KindQuery.h"
#include "overview/KindReading.h"
#include "sources/MetricsSource.h"

#include <QEventLoop>
#include <QJsonArray>

#include <array>
#include <cmath>

namespace nbr::bench {

constexpr int projectCount = 50;
inline const QDateTime now(QDate(2026, 3, 4), QTime(15, 0, 10), Qt::UTC);

inline int countOf(ResourceKind kind, int perProject)
{
    // The mix of 200; a small project has one of each kind.
    static const std::array<int, 6> mix{80, 30, 20, 20, 30, 20};
    return perProject >= 200 ? mix[std::size_t(kind)] : 1;
}

inline QString nameOf(ResourceKind kind, int i)
{
    return rawValue(kind) + QStringLiteral("-%1").arg(i, 3, 10, QLatin1Char('0'));
}

inline QList<Resource> resourcesOf(const QString &project, int perProject)
{
    QList<Resource> found;
    for (const auto kind : allCases<ResourceKind>()) {
        for (int i = 0; i < countOf(kind, perProject); ++i)
            found.append(Resource(kind, project, nameOf(kind, i)));
    }
    return found;
}

inline QStringList projectIDs()
{
    QStringList ids;
    for (int i = 0; i < projectCount; ++i)
        ids.append(QStringLiteral("project-%1").arg(i, 3, 10, QLatin1Char('0')));
    return ids;
}

// Discovers `perProject` resources in any project and answers grouped lists for them. One
// resource in 13 runs at a third of today's level the day before: those rows are unusual. With
// answers held, a list waits until it is cancelled (the benchmark hands the answers in itself).
class SyntheticSource : public MetricsSource
{
public:
    explicit SyntheticSource(int perProject)
        : m_perProject(perProject)
    {
    }
    QCoro::Task<QList<Resource>> discover(QString project, CancelToken) override
    {
        co_return resourcesOf(project, m_perProject);
    }
    QCoro::Task<QList<Series>> fetch(
        PanelTemplate, Resource, TimeWindow, CancelToken, std::shared_ptr<FetchNotes>) override
    {
        co_return {};
    }
    QCoro::Task<QList<QJsonObject>> list(QString, ListRequest request, CancelToken cancel) override
    {
        ++lists;
        if (holdAnswers)
            co_await sleepFor(std::chrono::hours(1), cancel);
        co_return pages(request);
    }

    int lists = 0;
    bool holdAnswers = false;

private:
    QList<QJsonObject> pages(const ListRequest &request)
    {
        const QString filter = request.value(u"filter");
        const QDateTime start = *Rfc3339::parse(request.value(u"interval.startTime"));
        const QDateTime end = *Rfc3339::parse(request.value(u"interval.endTime"));
        const QString key = filter + u'|' + start.toString(Qt::ISODate);
        if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
            return *cached;
        for (const auto kind : allCases<ResourceKind>()) {
            for (const auto &headline : Headlines::of(kind)) {
                if (KindQuery::filter(headline.series.query) == filter)
                    return m_cache[key] = make(kind, headline, {start, end}, end < now.addSecs(-3600));
            }
        }
        return {QJsonObject()};
    }

    QList<QJsonObject> make(ResourceKind kind, const Headline &headline, const TimeWindow &window, bool past)
    {
        const double step = window.alignmentSeconds();
        const double first = std::ceil(double(window.start.toSecsSinceEpoch()) / step) * step;
        QJsonArray series;
        for (int i = 0; i < countOf(kind, m_perProject); ++i) {
            QJsonArray points;
            for (double t = double(window.end.toSecsSinceEpoch()) - 120; t >= first; t -= step) {
                const double aligned = std::floor(t / step) * step;
                const double level = (10 + i % 7) * (1 + 0.1 * std::sin(aligned / 3600 + i));
                const double value = (past && i % 13 == 0 ? level / 3 : level) / headline.series.query.scale;
                const QString at = Rfc3339::formatSeconds(QDateTime::fromSecsSinceEpoch(qint64(aligned), Qt::UTC));
                points.append(QJsonObject{{QStringLiteral("interval"), QJsonObject{{QStringLiteral("endTime"), at}}},
                    {QStringLiteral("value"), QJsonObject{{QStringLiteral("doubleValue"), value}}}});
            }
            series.append(QJsonObject{
                {QStringLiteral("resource"),
                    QJsonObject{{QStringLiteral("labels"), QJsonObject{{headline.label, nameOf(kind, i)}}}}},
                {QStringLiteral("points"), points}});
        }
        return {QJsonObject{{QStringLiteral("timeSeries"), series}}};
    }

    int m_perProject;
    QHash<QString, QList<QJsonObject>> m_cache;
};

// One kind of one project read to its end, as the overview reads it.
inline KindAnswer readNow(
    std::shared_ptr<MetricsSource> source, const QString &project, ResourceKind kind, const TimeWindow &window)
{
    std::optional<KindAnswer> answer;
    QEventLoop loop;
    auto task = [&]() -> QCoro::Task<void> {
        answer = co_await KindReading::read(source, project, kind, window, now);
        loop.quit();
    };
    auto running = task();
    if (!answer)
        loop.exec();
    return *answer;
}

} // namespace nbr::bench
