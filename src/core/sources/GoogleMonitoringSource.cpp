#include "sources/GoogleMonitoringSource.h"

#include "Logging.h"
#include "net/Endpoints.h"
#include "net/HttpReply.h"
#include "net/NetworkError.h"
#include "sources/MonitoringError.h"
#include "sources/MonitoringRequests.h"
#include "sources/TimeSeriesDecoding.h"
#include "values/TextOrder.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace nbr {

namespace {

// Bodies larger than this are parsed on a worker thread so a big answer never stalls a frame.
constexpr qsizetype offThreadBodyBytes = 256 * 1024;

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QJsonDocument parseBody(const QByteArray &body)
{
    return QJsonDocument::fromJson(body);
}

QString googleMessage(const QJsonDocument &document)
{
    const auto error = document.object().value(QStringLiteral("error"));
    if (document.isObject() && error.isObject()) {
        const auto message = error.toObject().value(QStringLiteral("message"));
        if (message.isString())
            return message.toString();
    }
    return QStringLiteral("unknown error");
}

GoogleMonitoringSource::Probe probe(ResourceKind kind, const char *metricType, const char *resourceType,
    const char *label, const char *engine = nullptr)
{
    QString filter = QStringLiteral("metric.type = ") + quoted(QString::fromLatin1(metricType));
    if (resourceType)
        filter += QStringLiteral(" AND resource.type = ") + quoted(QString::fromLatin1(resourceType));
    std::optional<QString> engineName;
    if (engine)
        engineName = QString::fromLatin1(engine);
    return {kind, filter, QStringLiteral("resource"), QString::fromLatin1(label), engineName};
}

Resource resourceFromProbe(const GoogleMonitoringSource::Probe &probe, const QString &project, const QString &value)
{
    if (probe.kind != ResourceKind::cloudSQL)
        return Resource(probe.kind, project, value);
    // A database ID is "project:instance"; the instance is what the user knows it by.
    const auto pieces = value.split(u':', Qt::SkipEmptyParts);
    Labels labels;
    if (probe.engine)
        labels.insert(QStringLiteral("engine"), *probe.engine);
    return Resource(probe.kind, project, pieces.isEmpty() ? value : pieces.constLast(), value, labels);
}

} // namespace

const QList<GoogleMonitoringSource::Probe> &GoogleMonitoringSource::probes()
{
    using K = ResourceKind;
    static const QList<Probe> table{
        probe(K::cloudRun, "run.googleapis.com/container/instance_count", "cloud_run_revision", "service_name"),
        probe(K::cloudSQL, "cloudsql.googleapis.com/database/postgresql/num_backends", nullptr, "database_id",
            "postgresql"),
        probe(K::cloudSQL, "cloudsql.googleapis.com/database/mysql/queries", nullptr, "database_id", "mysql"),
        probe(K::loadBalancer, "loadbalancing.googleapis.com/https/request_count", nullptr, "url_map_name"),
        probe(K::instanceGroup, "compute.googleapis.com/instance_group/size", nullptr, "instance_group_name"),
        probe(K::bucket, "storage.googleapis.com/storage/v2/total_bytes", nullptr, "bucket_name"),
        probe(K::bucket, "storage.googleapis.com/api/request_count", nullptr, "bucket_name"),
        probe(K::api, "serviceruntime.googleapis.com/api/request_count", "consumed_api", "service"),
    };
    return table;
}

GoogleMonitoringSource::GoogleMonitoringSource(
    TokenProvider token, std::optional<QString> userProject, QNetworkAccessManager *session, QUrl endpoint, Clock clock)
    : m_token(std::move(token))
    , m_userProject(std::move(userProject))
    , m_session(session)
    , m_endpoint(std::move(endpoint))
    , m_clock(std::move(clock))
{
}

QCoro::Task<QJsonObject> GoogleMonitoringSource::getPage(QUrl url, CancelToken cancel)
{
    for (int retry = 0;; ++retry) {
        std::exception_ptr failure;
        std::optional<std::chrono::milliseconds> wait;
        try {
            co_return co_await getPageOnce(url, cancel);
        } catch (const CancelledError &) {
            throw;
        } catch (const Error &error) {
            failure = std::current_exception();
            wait = waitBeforeRetry(error, retry);
        }
        if (!wait)
            std::rethrow_exception(failure);
        qCDebug(lcMonitoring).noquote() << requestLine("GET", url) << "sent again in" << wait->count() << "ms";
        co_await QCoro::sleepFor(*wait);
        cancel.throwIfCancelled();
    }
}

std::optional<std::chrono::milliseconds> GoogleMonitoringSource::waitBeforeRetry(const Error &error, int retry) const
{
    if (retry >= m_retries.retries)
        return std::nullopt;
    std::optional<std::chrono::milliseconds> wait;
    if (const auto *google = dynamic_cast<const MonitoringError *>(&error)) {
        const int status = google->status();
        // An answer too large or unreadable would come back the same; other errors are refusals.
        if (google->kind() != MonitoringError::Kind::api
            || !(status == 429 || status == 500 || status == 502 || status == 503 || status == 504))
            return std::nullopt;
        if (google->retryAfter())
            wait = std::chrono::duration_cast<std::chrono::milliseconds>(*google->retryAfter());
    } else if (const auto *network = dynamic_cast<const NetworkError *>(&error)) {
        // A time-out has already had the whole deadline.
        if (network->kind() == NetworkError::Kind::timedOut)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!wait)
        wait = m_retries.backoff(retry + 1);
    if (*wait > m_retries.longestWait || *wait >= m_retries.remaining()) {
        qCDebug(lcMonitoring).noquote() << "not waiting" << wait->count() << "ms to send a read again: past the limit";
        return std::nullopt;
    }
    return wait;
}

QCoro::Task<QJsonObject> GoogleMonitoringSource::getPageOnce(QUrl url, CancelToken cancel)
{
    const QString accessToken = co_await m_token();
    cancel.throwIfCancelled();
    if (!m_session)
        throw NetworkError(QStringLiteral("The app is shutting down."));
    // Nothing outlives the run that asked for it.
    ReplyLimits limits = m_limits;
    limits.deadline = std::min(limits.deadline, m_retries.remaining());
    if (limits.deadline.count() <= 0)
        throw NetworkError(QStringLiteral("Google did not answer in time."), NetworkError::Kind::timedOut);

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    if (m_userProject)
        request.setRawHeader("X-Goog-User-Project", m_userProject->toUtf8());
    // Silence ends a request as surely as the overall deadline does.
    request.setTransferTimeout(int(limits.deadline.count()));
    QElapsedTimer elapsed;
    elapsed.start();
    ReplyPtr reply(m_session->get(request));
    // Only a reply still on its way is aborted: aborting one that has finished or already
    // failed makes Qt report an internal problem.
    cancel.onCancel(reply.get(), [reply = reply.get()] {
        if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
            reply->abort();
    });
    ReplyBody answer = co_await readWithin(reply.get(), limits);
    cancel.throwIfCancelled();
    // Past the deadline the reply was aborted, which httpStatus reports as a time-out.
    if (answer.end == ReplyEnd::tooLarge) {
        qCWarning(lcMonitoring).noquote()
            << requestLine("GET", url) << "answer larger than" << m_limits.maxBodyBytes << "bytes; abandoned";
        throw MonitoringError::badResponse();
    }

    const int status = loggedHttpStatus(*reply, lcMonitoring(), elapsed.elapsed(),
        m_userProject ? QStringLiteral("(billed to the project)") : QString());
    const QByteArray body = std::move(answer.bytes);
    const auto retryAfter = RetryPolicy::retryAfter(reply->rawHeader("Retry-After"), m_clock.now());
    reply.reset();
    QJsonDocument document;
    // (No co_await inside a conditional expression: GCC 12 miscompiles the temporaries.)
    if (body.size() > offThreadBodyBytes)
        document = co_await QtConcurrent::run(parseBody, body);
    else
        document = parseBody(body);
    cancel.throwIfCancelled();
    if (status != 200)
        throw MonitoringError::api(status, googleMessage(document), retryAfter);
    if (!document.isObject())
        throw MonitoringError::badResponse();
    co_return document.object();
}

QCoro::Task<QList<QJsonObject>> GoogleMonitoringSource::list(QString project, ListRequest request, CancelToken cancel)
{
    const auto self = shared_from_this();
    co_return co_await getAll(MonitoringRequests::list(m_endpoint, project, request), request.maxPages, cancel);
}

QCoro::Task<QList<QJsonObject>> GoogleMonitoringSource::getAll(QUrl url, int maxPages, CancelToken cancel)
{
    const auto self = shared_from_this();
    QList<QJsonObject> pages;
    std::optional<QString> pageToken;
    QSet<QString> seenTokens;
    while (true) {
        const QJsonObject page = co_await getPage(MonitoringRequests::pageURL(url, pageToken), cancel);
        pages.append(page);
        const auto next = page.value(QStringLiteral("nextPageToken"));
        const bool more = next.isString() && !next.toString().isEmpty();
        if (!more || pages.size() >= maxPages) {
            qCDebug(lcMonitoring).noquote() << requestLine("GET", url) << "read in" << pages.size() << "page(s)"
                                            << (more ? "; more left unread" : "");
            co_return pages;
        }
        // A token seen before leads back to a page already read: its series would count twice.
        if (seenTokens.contains(next.toString())) {
            qCWarning(lcMonitoring).noquote()
                << requestLine("GET", url) << "repeated a page token after" << pages.size() << "page(s); stopped there";
            co_return pages;
        }
        seenTokens.insert(next.toString());
        pageToken = next.toString();
    }
}

QCoro::Task<QList<Series>> GoogleMonitoringSource::fetch(
    PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel, std::shared_ptr<FetchNotes> notes)
{
    const auto self = shared_from_this();
    QList<Series> result;
    for (const auto &seriesQuery : panel.series) {
        QList<Series> part = co_await fetchSeries(seriesQuery, resource, window, cancel, notes);
        result += part;
    }
    co_return result;
}

QCoro::Task<QList<Series>> GoogleMonitoringSource::fetchSeries(SeriesQuery seriesQuery, Resource resource,
    TimeWindow window, CancelToken cancel, std::shared_ptr<FetchNotes> notes)
{
    const int step = window.alignmentSeconds();
    const auto url = MonitoringRequests::panelSeries(
        m_endpoint, resource.project, seriesQuery.query, resource.matchValue, window, step);
    QList<QJsonObject> pages = co_await getAll(url, maxPagesPerQuery, cancel);
    if (notes)
        notes->pages.insert(seriesQuery.name, int(pages.size()));
    // Decoding a few megabytes of points can take longer than a frame: keep it off the UI thread.
    QFuture<QList<Series>> decoding
        = QtConcurrent::run(&TimeSeriesDecoding::parse, std::move(pages), seriesQuery.name, seriesQuery.query);
    QList<Series> series = co_await decoding;
    cancel.throwIfCancelled();
    if (!seriesQuery.query.emptyMeansZero)
        co_return series;
    const Series zeroLine = TimeSeriesDecoding::zeros(seriesQuery.name, window, m_clock.now());
    if (series.isEmpty()) {
        series.append(zeroLine);
    } else {
        for (auto &one : series)
            one = TimeSeriesDecoding::fillingGaps(one, zeroLine, step);
    }
    co_return series;
}

QCoro::Task<QList<Resource>> GoogleMonitoringSource::discover(QString project, CancelToken cancel)
{
    const auto self = shared_from_this();
    const auto end = m_clock.now();
    const TimeWindow window{end.addSecs(-86400), end};
    QMap<QString, Resource> found;
    bool anySucceeded = false;
    std::exception_ptr firstError;
    for (const auto &probe : probes()) {
        const auto url = MonitoringRequests::probe(m_endpoint, project, probe.filter, window);
        QList<QJsonObject> pages;
        try {
            pages = co_await getAll(url, maxPagesPerProbe, cancel);
        } catch (const CancelledError &) {
            throw;
        } catch (const std::exception &error) {
            // A probe the project refuses costs only that probe's resources, but says why; a
            // refusal to bill the project is the fallback's to report, once.
            const auto *google = dynamic_cast<const MonitoringError *>(&error);
            const QString line = QStringLiteral("discovery of ") + project + QStringLiteral(" could not list ")
                + rawValue(probe.kind) + QStringLiteral(" (") + probe.filter + QStringLiteral("): ")
                + describeError(error);
            if (m_userProject && google && google->isUserProjectRefusal())
                qCDebug(lcMonitoring).noquote() << line;
            else
                qCWarning(lcMonitoring).noquote() << line;
            if (!firstError)
                firstError = std::current_exception();
            continue;
        }
        anySucceeded = true;
        const QString path = probe.section + QStringLiteral(".labels.") + probe.label;
        for (const auto &page : pages) {
            for (const auto &entry : page.value(QStringLiteral("timeSeries")).toArray()) {
                const auto value = TimeSeriesDecoding::labelValue(path, entry.toObject());
                if (!value || value->isEmpty())
                    continue;
                const auto resource = resourceFromProbe(probe, project, *value);
                found.insert(resource.id(), resource);
            }
        }
    }
    if (!anySucceeded && firstError)
        std::rethrow_exception(firstError);
    qCDebug(lcMonitoring).noquote() << "discovery of" << project << "found" << found.size() << "resource(s)";

    // By kind (its raw value), then by name in the app's text order: sorted by name first, the
    // stable sort by kind keeps that order within each kind.
    QList<Resource> resources = found.values();
    TextOrder::sortStably(resources, [](const Resource &resource) { return resource.name; });
    TextOrder::sortStably(resources, [](const Resource &resource) { return rawValue(resource.kind); });
    co_return resources;
}

} // namespace nbr
