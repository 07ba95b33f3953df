#pragma once

#include "health/ProjectHealth.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nbr {

// What the overview says of one project's service health in a line: how many objectives it has
// and how many of them burn their budget fast or have spent it, how many uptime checks and which
// of them fail from where, and what stands in for a part that could not be read (Google's refusal
// as a quiet note, any other failure as an error). Worked out from what ServiceHealthModel read,
// so the overview asks Google for nothing more.
struct HealthSummary {
    // How an objective or a check part looks at a glance; the words always say it too.
    enum class Mark { none, ok, burningFast, exhausted, partlyFailing, failing };

    // A check that fails from at least one location.
    struct FailingCheck {
        QString name;
        // Where none passed in the newest step, and where only some did (regions as people say them).
        QStringList failing;
        QStringList partly;

        friend bool operator==(const FailingCheck &, const FailingCheck &) = default;
    };

    // The project's first read has ended: before it, nothing is known (and nothing is shown).
    bool read = false;
    int objectives = 0;
    int burningFast = 0;
    int exhausted = 0;
    // One line per objective burning fast or spent, least budget first, for a tooltip, and the
    // period whose burn-rate rule the tooltip states (the first of them, else 30 days).
    QStringList attention;
    double rulePeriodSeconds = 30 * 86400;
    int checks = 0;
    QList<FailingCheck> failingChecks;
    // Google refused (403) to list the objectives or the checks.
    std::optional<QString> sloNote;
    std::optional<QString> uptimeNote;
    // The last read of a part failed otherwise (what was read before is still counted above).
    std::optional<QString> sloError;
    std::optional<QString> uptimeError;

    // `wasRead`: whether the project's first read has ended.
    static HealthSummary of(const ProjectHealth &health, bool wasRead);

    // Whether the overview has a line for it: read, and with objectives, checks, a note or an
    // error. A project without any shows nothing extra.
    bool isShown() const;
    bool needsAttention() const { return burningFast + exhausted > 0 || !failingChecks.isEmpty(); }
    Mark objectivesMark() const;
    Mark checksMark() const;

    friend bool operator==(const HealthSummary &, const HealthSummary &) = default;
};

namespace HealthSummaryTexts {

// "Service health", after the project when several projects are shown.
QString title(const QString &project, bool withProject);
// "4 objectives: 1 burning fast", "2 objectives: 1 budget exhausted, 1 burning fast",
// "3 objectives, none burning fast", "No objectives"; the refusal when Google refused them;
// "Objectives could not be read: …" when they never could be.
QString objectives(const HealthSummary &summary);
// "3 uptime checks: Checkout API health failing from Singapore", "2 uptime checks: Home page
// failing from Iowa, partly from Singapore; EU API failing from Belgium", "3 uptime checks, none
// failing", "No uptime checks"; a refusal or an error as for the objectives. Nothing when Google
// refused both parts with the same words: the objectives' cell says it once.
QString checks(const HealthSummary &summary);
// The whole line in words, for a screen reader: "Service health of shop-prod: …; …".
QString spoken(const QString &project, const HealthSummary &summary);
// The objectives' tooltip: each one burning fast or spent, the burn-rate rule, any error.
QString objectivesTip(const HealthSummary &summary);
// The checks' tooltip: each failing check and where from, any error.
QString checksTip(const HealthSummary &summary);

} // namespace HealthSummaryTexts

} // namespace nbr
