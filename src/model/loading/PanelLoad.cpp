#include "loading/PanelLoad.h"

#include "ModelLogging.h"
#include "models/Error.h"
#include "state/AppModel.h"

namespace nbr {

PanelLoad::PanelLoad(AppModel *model, Resource resource, PanelTemplate panel, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_resource(std::move(resource))
    , m_panel(std::move(panel))
{
    connect(model, &AppModel::nowChanged, this, &PanelLoad::reloadIfKeyChanged);
    connect(model, &AppModel::presetChanged, this, &PanelLoad::reloadIfKeyChanged);
}

PanelLoad::~PanelLoad()
{
    m_running.cancel();
}

QString PanelLoad::key() const
{
    if (!m_model)
        return {};
    const auto window = m_model->window();
    const qint64 tick = AppModel::tickInterval.count();
    return m_resource.id() + u'|' + m_panel.id + u'|' + QString::number(window.start.toSecsSinceEpoch() / tick) + u'|'
        + QString::number(window.end.toSecsSinceEpoch() / tick);
}

bool PanelLoad::hasPoints() const
{
    return std::any_of(
        m_series.cbegin(), m_series.cend(), [](const Series &series) { return !series.points.isEmpty(); });
}

void PanelLoad::setActive(bool active)
{
    m_active = active;
    reloadIfKeyChanged();
}

void PanelLoad::reloadIfKeyChanged()
{
    if (!m_active || !m_model)
        return;
    const QString current = key();
    if (current == m_loadedKey)
        return;
    m_loadedKey = current;
    m_running.cancel();
    m_running = CancelToken::make();
    run(m_running);
}

QCoro::Task<void> PanelLoad::run(CancelToken cancel)
{
    QPointer<PanelLoad> self(this);
    ++m_loadsStarted;
    m_loading = true;
    Q_EMIT changed();
    const auto source = m_model->source(m_resource.project);
    const TimeWindow window = m_model->window();
    const PanelTemplate panel = m_panel;
    const Resource resource = m_resource;
    std::optional<QList<Series>> result;
    QString failure;
    bool cancelled = false;
    try {
        result = co_await source->fetch(panel, resource, window, cancel);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (const std::exception &error) {
        failure = describeError(error);
    }
    // A superseded or abandoned load never touches what is shown.
    if (cancelled || cancel.isCancelled() || !self)
        co_return;
    if (result) {
        m_series = std::move(*result);
        m_error.reset();
    } else {
        qCWarning(lcModel).noquote() << "panel" << panel.id << "of" << resource.id() << "failed:" << failure;
        m_error = failure;
        m_series.clear();
    }
    m_loading = false;
    Q_EMIT changed();
    Q_EMIT finished();
}

} // namespace nbr
