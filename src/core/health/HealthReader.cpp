#include "health/HealthReader.h"

#include "Logging.h"
#include "health/HealthDecoding.h"
#include "health/HealthQueries.h"
#include "sources/MonitoringError.h"
#include "values/Error.h"

#include <QHash>

namespace nbr::HealthReader {

namespace {

struct Failure {
    QString text;
    // Google said 403: this project does not let the account (or the billing project) see it.
    bool refused = false;
};

Failure failureOf(const std::exception &error)
{
    const auto *monitoring = dynamic_cast<const MonitoringError *>(&error);
    return {describeError(error),
        monitoring && monitoring->kind() == MonitoringError::Kind::api && monitoring->status() == 403};
}

struct ObjectivesPart {
    QList<ObjectiveHealth> rows;
    std::optional<QString> error;
    std::optional<QString> refusal;
};

struct UptimePart {
    QList<UptimeCheck> checks;
    UptimeMatrix matrix;
    std::optional<QString> error;
    std::optional<QString> refusal;
};

QCoro::Task<std::optional<double>> latest(std::shared_ptr<MetricsSource> source, QString project,
    HealthSeriesQuery query, TimeWindow window, CancelToken cancel)
{
    const auto pages = co_await source->list(project, HealthQueries::timeSeries(query, window), cancel);
    co_return HealthDecoding::latestValue(pages);
}

QCoro::Task<SloNumbers> readNumbers(std::shared_ptr<MetricsSource> source, QString project,
    ServiceLevelObjective objective, QDateTime now, CancelToken cancel)
{
    const TimeWindow window = objective.complianceWindow(now);
    SloNumbers numbers;
    numbers.compliance = co_await latest(source, project, HealthQueries::compliance(objective), window, cancel);
    numbers.budgetRemaining
        = co_await latest(source, project, HealthQueries::budgetFraction(objective), window, cancel);
    numbers.burnRate1h
        = co_await latest(source, project, HealthQueries::burnRate(objective, QStringLiteral("1h")), window, cancel);
    numbers.burnRate6h
        = co_await latest(source, project, HealthQueries::burnRate(objective, QStringLiteral("6h")), window, cancel);
    co_return numbers;
}

QCoro::Task<ObjectivesPart> readObjectives(std::shared_ptr<MetricsSource> source, QString project,
    QList<ObjectiveHealth> previous, QDateTime now, CancelToken cancel)
{
    ObjectivesPart part;
    QList<std::pair<Service, ServiceLevelObjective>> found;
    std::optional<Failure> failure;
    try {
        const auto services
            = HealthDecoding::services(co_await source->list(project, HealthQueries::services(), cancel));
        for (const auto &service : services) {
            const auto pages = co_await source->list(project, HealthQueries::objectives(service), cancel);
            for (const auto &objective : HealthDecoding::objectives(pages))
                found.append({service, objective});
        }
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        failure = failureOf(error);
    }
    if (failure) {
        qCWarning(lcMonitoring).noquote()
            << "service health of" << project << "could not list the objectives:" << failure->text;
        part.rows = std::move(previous);
        (failure->refused ? part.refusal : part.error) = failure->text;
        co_return part;
    }

    QHash<QString, SloNumbers> before;
    for (const auto &row : previous)
        before.insert(row.objective.name, row.numbers);
    for (const auto &[service, objective] : found) {
        ObjectiveHealth row{service, objective, before.value(objective.name), std::nullopt};
        // After a refusal the rest keep what they had: asking again would be refused again.
        if (!part.refusal) {
            std::optional<Failure> numbersFailure;
            try {
                row.numbers = co_await readNumbers(source, project, objective, now, cancel);
            } catch (const CancelledError &) {
                throw;
            } catch (const std::exception &error) {
                numbersFailure = failureOf(error);
            }
            if (numbersFailure) {
                qCWarning(lcMonitoring).noquote() << "service health of" << project << "could not read objective"
                                                  << QString(objective.id() + u':') << numbersFailure->text;
                row.error = numbersFailure->text;
                if (numbersFailure->refused)
                    part.refusal = numbersFailure->text;
            }
        }
        part.rows.append(row);
    }
    part.rows = sortedByBudget(std::move(part.rows));
    co_return part;
}

QCoro::Task<UptimePart> readChecks(std::shared_ptr<MetricsSource> source, QString project, QList<UptimeCheck> known,
    UptimeMatrix previous, bool listChecks, TimeWindow window, CancelToken cancel)
{
    UptimePart part;
    part.checks = std::move(known);
    std::optional<Failure> failure;
    if (listChecks) {
        try {
            part.checks
                = HealthDecoding::uptimeChecks(co_await source->list(project, HealthQueries::uptimeChecks(), cancel));
        } catch (const CancelledError &) {
            throw;
        } catch (const std::exception &error) {
            failure = failureOf(error);
        }
    }
    // No checks, nothing to ask about them.
    if (!failure && part.checks.isEmpty())
        co_return part;
    if (!failure) {
        try {
            const auto passed = co_await source->list(
                project, HealthQueries::timeSeries(HealthQueries::uptimePassed(), window), cancel);
            const auto latency = co_await source->list(
                project, HealthQueries::timeSeries(HealthQueries::uptimeLatency(), window), cancel);
            part.matrix = UptimeMatrix::from(part.checks, passed, latency);
            co_return part;
        } catch (const CancelledError &) {
            throw;
        } catch (const std::exception &error) {
            failure = failureOf(error);
        }
    }
    qCWarning(lcMonitoring).noquote() << "service health of" << project
                                      << "could not read the uptime checks:" << failure->text;
    // What was read before stays; checks listed just now show without numbers.
    part.matrix = previous.isEmpty() ? UptimeMatrix::from(part.checks, {}, {}) : std::move(previous);
    (failure->refused ? part.refusal : part.error) = failure->text;
    co_return part;
}

} // namespace

QCoro::Task<ProjectHealth> read(std::shared_ptr<MetricsSource> source, QString project, ProjectHealth previous,
    Parts parts, TimeWindow window, QDateTime now, CancelToken cancel)
{
    ProjectHealth health = previous;
    if (parts.objectives) {
        auto part = co_await readObjectives(source, project, previous.objectives, now, cancel);
        health.objectives = std::move(part.rows);
        health.sloError = std::move(part.error);
        health.sloRefusal = std::move(part.refusal);
    }
    if (parts.uptime) {
        auto part = co_await readChecks(source, project, previous.checks, previous.uptime, true, window, cancel);
        health.checks = std::move(part.checks);
        health.uptime = std::move(part.matrix);
        health.uptimeError = std::move(part.error);
        health.uptimeRefusal = std::move(part.refusal);
    }
    health.readAt = now;
    co_return health;
}

QCoro::Task<ProjectHealth> readUptime(std::shared_ptr<MetricsSource> source, QString project, ProjectHealth current,
    TimeWindow window, CancelToken cancel)
{
    ProjectHealth health = current;
    auto part = co_await readChecks(source, project, current.checks, current.uptime, false, window, cancel);
    health.uptime = std::move(part.matrix);
    health.uptimeError = std::move(part.error);
    health.uptimeRefusal = std::move(part.refusal);
    co_return health;
}

int requestsPerRead(int services, int objectives, int checks)
{
    return 1 + services + 4 * objectives + 1 + (checks > 0 ? 2 : 0);
}

} // namespace nbr::HealthReader
