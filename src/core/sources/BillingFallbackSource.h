#pragma once

#include "sources/MetricsSource.h"

#include <functional>

namespace nbr {

// Tries a source that bills reads to the project; when Google refuses to bill the project, tells
// the application (onFallback) and repeats the call on a source that does not bill it. Keeps no
// memory: every call starts with the billed source again.
class BillingFallbackSource : public MetricsSource
{
public:
    using FallbackCallback = std::function<QCoro::Task<void>()>;

    BillingFallbackSource(
        std::shared_ptr<MetricsSource> billed, std::shared_ptr<MetricsSource> plain, FallbackCallback onFallback);

    QCoro::Task<QList<Resource>> discover(QString project, CancelToken cancel = {}) override;
    QCoro::Task<QList<Series>> fetch(PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel = {},
        std::shared_ptr<FetchNotes> notes = {}) override;
    QCoro::Task<QList<QJsonObject>> list(QString project, ListRequest request, CancelToken cancel = {}) override;

private:
    std::shared_ptr<MetricsSource> m_billed;
    std::shared_ptr<MetricsSource> m_plain;
    FallbackCallback m_onFallback;
};

} // namespace nbr
