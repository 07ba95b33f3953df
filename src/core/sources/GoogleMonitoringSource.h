#pragma once

#include "net/Endpoints.h"
#include "net/HttpReply.h"
#include "net/RetryPolicy.h"
#include "sources/MetricsSource.h"
#include "values/Clock.h"
#include "values/Error.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace nbr {

// Reads a real project through one operation of the Cloud Monitoring API v3: the time-series
// list, one GET per page, with an OAuth bearer token. Holds no mutable state; build one whenever
// a source is needed. The requests' URLs live in MonitoringRequests, decoding in TimeSeriesDecoding.
class GoogleMonitoringSource : public MetricsSource
{
public:
    // Yields a current access token; asked again before every page so long runs see refreshed tokens.
    using TokenProvider = std::function<QCoro::Task<QString>()>;

    // One discovery probe: a headers-only list request whose answers name resources of one kind.
    struct Probe {
        ResourceKind kind;
        QString filter;
        QString section;
        QString label;
        std::optional<QString> engine;
    };
    static const QList<Probe> &probes();

    static constexpr int maxPagesPerQuery = 5;
    static constexpr int maxPagesPerProbe = 3;

    // `session` must outlive every call; the application keeps one for the whole run.
    GoogleMonitoringSource(TokenProvider token, std::optional<QString> userProject, QNetworkAccessManager *session,
        QUrl endpoint = GoogleEndpoints::google().monitoring, Clock clock = {});

    QCoro::Task<QList<Resource>> discover(QString project, CancelToken cancel = {}) override;
    QCoro::Task<QList<Series>> fetch(PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel = {},
        std::shared_ptr<FetchNotes> notes = {}) override;

    QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken cancel = {}) override;

    // The pages of one list request, following page tokens up to maxPages.
    QCoro::Task<QList<QJsonObject>> getAll(QUrl url, int maxPages, CancelToken cancel = {});

    const std::optional<QString> &userProject() const { return m_userProject; }

    // Google's answers get 60 s from sending and the usual cap on the body; tests shorten both.
    void setLimits(ReplyLimits limits) { m_limits = limits; }
    const ReplyLimits &limits() const { return m_limits; }
    // Each read is sent once unless told otherwise (a report sends it again as Google asks).
    void setRetries(RetryPolicy retries) { m_retries = retries; }
    const RetryPolicy &retries() const { return m_retries; }

private:
    QCoro::Task<QJsonObject> getPage(QUrl url, CancelToken cancel);
    QCoro::Task<QJsonObject> getPageOnce(QUrl url, CancelToken cancel);
    // How long to wait before sending again after `error` on try `retry` (0 for the first), or
    // nothing when it is not to be sent again.
    std::optional<std::chrono::milliseconds> waitBeforeRetry(const Error &error, int retry) const;
    QCoro::Task<QList<Series>> fetchSeries(SeriesQuery seriesQuery, Resource resource, TimeWindow window,
        CancelToken cancel, std::shared_ptr<FetchNotes> notes);

    TokenProvider m_token;
    std::optional<QString> m_userProject;
    QPointer<QNetworkAccessManager> m_session;
    QUrl m_endpoint;
    Clock m_clock;
    ReplyLimits m_limits;
    RetryPolicy m_retries;
};

} // namespace nbr
