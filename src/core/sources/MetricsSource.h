#pragma once

#include "sources/Cancellation.h"
#include "templates/QueryModel.h"
#include "values/Resource.h"
#include "values/Series.h"
#include "values/TimeWindow.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>

#include <memory>

namespace nbr {

// What a fetch did, for whoever wants to show it: the pages read for each series query, by name,
// or that the series were made up rather than read.
struct FetchNotes {
    QHash<QString, int> pages;
    bool generated = false;
};

// One list request of the Cloud Monitoring API v3 below a project, other than the one every
// panel and probe make: /v3/projects/{project}/{collection}?{query}, pages followed up to
// maxPages. The collection is a path of segments separated by "/" ("alerts", "alertPolicies",
// "services/<service>/serviceLevelObjectives"); each segment is percent-encoded as sent.
struct ListRequest {
    QString collection;
    // Query items in the order they are sent; the page token is added by the source.
    QList<std::pair<QString, QString>> query;
    int maxPages = 5;

    // The first query item of that name, or empty: what a server reading the request would take.
    QString value(QStringView name) const
    {
        for (const auto &[key, text] : query) {
            if (key == name)
                return text;
        }
        return {};
    }
};

// The interface all data goes through: listing a project's resources and producing the series of
// one panel for one resource over a time window.
//
// Ownership: sources are held by std::shared_ptr (make them with std::make_shared). Each call
// takes its arguments by value and keeps its own source alive until the call completes, so a
// caller may drop its pointer while a task is still running.
//
// Cancellation: pass a CancelToken and cancel() it to stop the call; the task then throws
// CancelledError instead of answering. Errors are thrown as nbr::Error subclasses.
class MetricsSource : public std::enable_shared_from_this<MetricsSource>
{
public:
    virtual ~MetricsSource() = default;

    virtual QCoro::Task<QList<Resource>> discover(QString project, CancelToken cancel = {}) = 0;
    // The panel's series, in the order of its series queries.
    // With `notes`, what the fetch did is written there as it goes.
    virtual QCoro::Task<QList<Series>> fetch(PanelTemplate panel, Resource resource, TimeWindow window,
        CancelToken cancel = {}, std::shared_ptr<FetchNotes> notes = {})
        = 0;
    // The answer pages of one list request, as Google sends them (the demo makes up its own in
    // the same shape), in the order received. Under the same limits, cancellation, billing rule
    // and error texts as every other read.
    virtual QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken cancel = {}) = 0;
};

} // namespace nbr
