#include "overview/KindReading.h"

#include "overview/KindQuery.h"
#include "sources/TimeSeriesDecoding.h"
#include "values/Comparison.h"
#include "values/Error.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace nbr::KindReading {

namespace {

constexpr Comparison dayBefore = Comparison::dayBefore;

// Splitting a few hundred series of a hundred points each can take longer than a frame. (The
// future is a named variable: g++ 12 mishandles temporaries in a co_await expression.)
QCoro::Task<QHash<QString, Series>> splitAway(QList<QJsonObject> pages, Headline headline)
{
    QFuture<QHash<QString, Series>> splitting = QtConcurrent::run(&KindQuery::split, std::move(pages), headline);
    QHash<QString, Series> result = co_await splitting;
    co_return result;
}

void moveForward(QHash<QString, Series> &series, qint64 seconds)
{
    for (auto &line : series) {
        for (auto &point : line.points)
            point.date = point.date.addSecs(seconds);
    }
}

} // namespace

QCoro::Task<KindAnswer> read(std::shared_ptr<MetricsSource> source, QString project, ResourceKind kind,
    TimeWindow window, QDateTime now, CancelToken cancel, int maxPages)
{
    KindAnswer answer;
    answer.kind = kind;
    answer.window = window;
    answer.readAt = now;
    const TimeWindow past = pastWindow(window, dayBefore);
    for (const auto &headline : Headlines::of(kind)) {
        // Requests and pages in named variables: g++ 12 may destroy a co_await operand's
        // temporaries twice.
        const ListRequest request = KindQuery::request(headline, window, maxPages);
        const QList<QJsonObject> pages = co_await source->list(project, request, cancel);
        ++answer.lists;
        answer.pages += int(pages.size());
        QHash<QString, Series> recent = co_await splitAway(pages, headline);
        cancel.throwIfCancelled();
        answer.recent.append(std::move(recent));

        QHash<QString, Series> before;
        if (!answer.dayBeforeError) {
            try {
                const ListRequest pastRequest = KindQuery::request(headline, past, maxPages);
                const QList<QJsonObject> pastPages = co_await source->list(project, pastRequest, cancel);
                ++answer.lists;
                answer.pages += int(pastPages.size());
                before = co_await splitAway(pastPages, headline);
                cancel.throwIfCancelled();
                moveForward(before, offsetSeconds(dayBefore));
            } catch (const CancelledError &) {
                throw;
            } catch (const std::exception &error) {
                answer.dayBeforeError = describeError(error);
                before.clear();
            }
        }
        answer.dayBefore.append(std::move(before));
    }
    co_return answer;
}

HeadlineValue valueOf(const KindAnswer &answer, int index, const QString &matchValue)
{
    const auto &headlines = Headlines::of(answer.kind);
    HeadlineValue value;
    if (index < 0 || index >= headlines.size() || index >= answer.recent.size())
        return value;
    const Headline &headline = headlines[index];
    const double step = answer.window.alignmentSeconds();
    const bool silenceIsZero = headline.series.query.emptyMeansZero;

    // A card draws a silent error rate as zeros, and fills its holes with zeros; so does the row.
    const auto asCardDraws = [&](const Series *found, const TimeWindow &window) {
        if (!silenceIsZero)
            return found ? *found : Series{headline.title(), {}};
        const Series zeros = TimeSeriesDecoding::zeros(headline.title(), window, answer.readAt);
        return found ? TimeSeriesDecoding::fillingGaps(*found, zeros, step) : zeros;
    };

    const auto &recent = answer.recent[index];
    const auto found = recent.constFind(matchValue);
    value.line = asCardDraws(found == recent.cend() ? nullptr : &*found, answer.window);
    value.now = value.line.latest();

    if (answer.dayBeforeError || index >= answer.dayBefore.size())
        return value;
    const auto &before = answer.dayBefore[index];
    const auto foundBefore = before.constFind(matchValue);
    Series past;
    if (silenceIsZero) {
        // The zero line of the day before's own window, moved forward as its points were.
        const TimeWindow pastWindow = nbr::pastWindow(answer.window, dayBefore);
        Series zeros = TimeSeriesDecoding::zeros(headline.title(), pastWindow, answer.readAt);
        for (auto &point : zeros.points)
            point.date = point.date.addSecs(offsetSeconds(dayBefore));
        past = foundBefore == before.cend() ? zeros : TimeSeriesDecoding::fillingGaps(*foundBefore, zeros, step);
    } else if (foundBefore != before.cend()) {
        past = *foundBefore;
    }
    const auto then = value.now ? past.value(value.now->date, step / 2) : past.latest();
    if (then)
        value.dayBefore = then->value;
    return value;
}

} // namespace nbr::KindReading
