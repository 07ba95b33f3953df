#include "sources/BillingFallbackSource.h"

#include "sources/MonitoringError.h"

namespace nbr {

BillingFallbackSource::BillingFallbackSource(
    std::shared_ptr<MetricsSource> billed, std::shared_ptr<MetricsSource> plain, FallbackCallback onFallback)
    : m_billed(std::move(billed))
    , m_plain(std::move(plain))
    , m_onFallback(std::move(onFallback))
{
}

QCoro::Task<QList<Resource>> BillingFallbackSource::discover(QString project, CancelToken cancel)
{
    const auto self = shared_from_this();
    try {
        co_return co_await m_billed->discover(project, cancel);
    } catch (const MonitoringError &error) {
        if (!error.isUserProjectRefusal())
            throw;
    }
    co_await m_onFallback();
    co_return co_await m_plain->discover(project, cancel);
}

QCoro::Task<QList<Series>> BillingFallbackSource::fetch(
    PanelTemplate panel, Resource resource, TimeWindow window, CancelToken cancel, std::shared_ptr<FetchNotes> notes)
{
    const auto self = shared_from_this();
    try {
        co_return co_await m_billed->fetch(panel, resource, window, cancel, notes);
    } catch (const MonitoringError &error) {
        if (!error.isUserProjectRefusal())
            throw;
    }
    co_await m_onFallback();
    co_return co_await m_plain->fetch(panel, resource, window, cancel, notes);
}

QCoro::Task<QList<QJsonObject>> BillingFallbackSource::list(QString project, ListRequest request, CancelToken cancel)
{
    const auto self = shared_from_this();
    try {
        co_return co_await m_billed->list(project, request, cancel);
    } catch (const MonitoringError &error) {
        if (!error.isUserProjectRefusal())
            throw;
    }
    co_await m_onFallback();
    co_return co_await m_plain->list(project, request, cancel);
}

} // namespace nbr
