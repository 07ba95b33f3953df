/*
 * Boils one project's health reading down to counts, failing names, notes and errors, then words
 * them for a line's cells, tooltips and screen reader text. HealthSummary::of does the counting
 * once; the marks and the texts read only the resulting struct and never go back to the reading. A
 * part with a count keeps its counted words even when its last read failed, while a refusal or an
 * error takes the cell's place only when nothing was counted.
 */
#include "overview/HealthSummary.h"

#include "health/BurnRate.h"
#include "health/HealthTexts.h"

#include <algorithm>

namespace nbr {

namespace {

// Only exactly 1 takes the singular. Both words go through fromLatin1, so they must stay within
// Latin-1.
QString counted(int count, const char *one, const char *many)
{
    return QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

// How many failing checks a line names before it only counts the rest.
constexpr int namedChecks = 2;

// Expects a check with at least one location in either list, which HealthSummary::of ensures; with
// both empty the sentence would end after "from".
QString describe(const HealthSummary::FailingCheck &check)
{
    const QString separator = QStringLiteral(", ");
    if (check.failing.isEmpty())
        return check.name + QStringLiteral(" partly failing from ") + check.partly.join(separator);
    QString text = check.name + QStringLiteral(" failing from ") + check.failing.join(separator);
    if (!check.partly.isEmpty())
        text += QStringLiteral(", partly from ") + check.partly.join(separator);
    return text;
}

// Both parts refused with the same words: said once, in the objectives' cell.
bool refusedAlike(const HealthSummary &summary)
{
    // The first test matters because two empty optionals compare equal: without it, a project with
    // no refusal and nothing set up would count as refused and lose its "No uptime checks".
    return summary.sloNote && summary.sloNote == summary.uptimeNote && summary.objectives == 0 && summary.checks == 0;
}

const QString lastReadFailed = QStringLiteral("; the last read failed");

} // namespace

// Counts every objective and check but keeps details only for those in trouble. Notes and errors
// are copied whatever the counts are, and the text functions decide which of them to show.
HealthSummary HealthSummary::of(const ProjectHealth &health, bool wasRead)
{
    HealthSummary summary;
    summary.read = wasRead;
    summary.objectives = int(health.objectives.size());
    // A flag rather than a test of the period, since the 30-day default is also a period an
    // objective can have.
    bool ruleChosen = false;
    // The rows come least budget first, so the tooltip does too.
    for (const auto &row : health.objectives) {
        const auto state = row.state();
        // Rows in other states still count in the total taken above, but add no attention line and
        // cannot choose the rule's period.
        if (state != SloState::burningFast && state != SloState::exhausted)
            continue;
        (state == SloState::exhausted ? summary.exhausted : summary.burningFast) += 1;
        summary.attention.append(HealthTexts::objectiveSummary(row));
        if (!ruleChosen) {
            summary.rulePeriodSeconds = row.objective.periodSeconds();
            ruleChosen = true;
        }
    }
    const auto &matrix = health.uptime;
    summary.checks = int(matrix.checks.size());
    for (const auto &check : matrix.checks) {
        // The display name is what the texts use; the cells below are looked up by the check's id.
        FailingCheck failing{check.displayName, {}, {}};
        for (const auto &location : matrix.locations) {
            const auto state = matrix.cell(check.id(), location).state;
            if (state == UptimeState::failing)
                failing.failing.append(regionTitle(location));
            else if (state == UptimeState::partlyFailing)
                failing.partly.append(regionTitle(location));
        }
        // Keeps the rule that each entry in failingChecks has a location in at least one list,
        // which describe and checksMark rely on.
        if (!failing.failing.isEmpty() || !failing.partly.isEmpty())
            summary.failingChecks.append(std::move(failing));
    }
    summary.sloNote = health.sloRefusal;
    summary.uptimeNote = health.uptimeRefusal;
    summary.sloError = health.sloError;
    summary.uptimeError = health.uptimeError;
    return summary;
}

bool HealthSummary::isShown() const
{
    return read
        && (objectives > 0 || checks > 0 || sloNote || uptimeNote || sloError.has_value() || uptimeError.has_value());
}

// A spent budget outranks a fast burn: with 1 exhausted and 3 burning fast the mark is exhausted.
HealthSummary::Mark HealthSummary::objectivesMark() const
{
    if (objectives == 0)
        return Mark::none;
    if (exhausted > 0)
        return Mark::exhausted;
    return burningFast > 0 ? Mark::burningFast : Mark::ok;
}

HealthSummary::Mark HealthSummary::checksMark() const
{
    if (checks == 0)
        return Mark::none;
    if (failingChecks.isEmpty())
        return Mark::ok;
    // One check that fails outright somewhere is enough for the stronger mark. Entries without
    // such a location are there for their partly failing ones, so the rest is partlyFailing.
    const bool failing = std::any_of(failingChecks.cbegin(), failingChecks.cend(),
        [](const FailingCheck &check) { return !check.failing.isEmpty(); });
    return failing ? Mark::failing : Mark::partlyFailing;
}

namespace HealthSummaryTexts {

QString title(const QString &project, bool withProject)
{
    const QString name = QStringLiteral("Service health");
    return withProject ? project + QStringLiteral(" · ") + name : name;
}

// With nothing counted, the refusal is tried before the error, and "No objectives" is left for
// when neither is set.
QString objectives(const HealthSummary &summary)
{
    if (summary.objectives == 0) {
        if (summary.sloNote)
            return *summary.sloNote;
        if (summary.sloError)
            return QStringLiteral("Objectives could not be read: ") + *summary.sloError;
        return QStringLiteral("No objectives");
    }
    // For example, 4 objectives with 1 exhausted and 2 burning fast give "4 objectives: 1 budget
    // exhausted, 2 burning fast".
    QString text = counted(summary.objectives, "objective", "objectives");
    QStringList parts;
    if (summary.exhausted > 0)
        parts.append(counted(summary.exhausted, "budget exhausted", "budgets exhausted"));
    if (summary.burningFast > 0)
        parts.append(QString::number(summary.burningFast) + QStringLiteral(" burning fast"));
    text += parts.isEmpty() ? QStringLiteral(", none burning fast")
                            : QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    if (summary.sloError)
        text += lastReadFailed;
    return text;
}

// An empty result means the objectives' cell already says it; spoken relies on this to leave out
// the second half.
QString checks(const HealthSummary &summary)
{
    if (refusedAlike(summary))
        return {};
    if (summary.checks == 0) {
        if (summary.uptimeNote)
            return *summary.uptimeNote;
        if (summary.uptimeError)
            return QStringLiteral("Uptime checks could not be read: ") + *summary.uptimeError;
        return QStringLiteral("No uptime checks");
    }
    QString text = counted(summary.checks, "uptime check", "uptime checks");
    if (summary.failingChecks.isEmpty()) {
        text += QStringLiteral(", none failing");
    } else {
        QStringList named;
        for (const auto &check :
            summary.failingChecks.first(std::min<qsizetype>(namedChecks, summary.failingChecks.size())))
            named.append(describe(check));
        // With 5 failing checks, two are named and this is 3, so the text ends in "; and 3 more
        // failing". With one or two it is 0 and nothing is added.
        const auto more = summary.failingChecks.size() - named.size();
        if (more > 0)
            named.append(QStringLiteral("and %1 more failing").arg(more));
        text += QStringLiteral(": ") + named.join(QStringLiteral("; "));
    }
    if (summary.uptimeError)
        text += lastReadFailed;
    return text;
}

QString spoken(const QString &project, const HealthSummary &summary)
{
    QString text = QStringLiteral("Service health of ") + project + QStringLiteral(": ") + objectives(summary);
    const QString checked = checks(summary);
    if (!checked.isEmpty())
        text += QStringLiteral("; ") + checked;
    return text;
}

// Blank lines separate the entries. The rule is given whenever there are objectives, even if none
// is in trouble, and then uses the default period.
QString objectivesTip(const HealthSummary &summary)
{
    QStringList lines = summary.attention;
    if (summary.objectives > 0)
        lines.append(BurnRate::ruleText(summary.rulePeriodSeconds));
    if (summary.sloError)
        lines.append(QStringLiteral("The last read of the objectives failed: ") + *summary.sloError);
    if (summary.sloNote)
        lines.append(*summary.sloNote);
    return lines.join(QStringLiteral("\n\n"));
}

// Names every failing check, including those the cell only counts, and leaves out a refusal that
// the objectives' tooltip already gives.
QString checksTip(const HealthSummary &summary)
{
    QStringList lines;
    for (const auto &check : summary.failingChecks)
        lines.append(describe(check) + u'.');
    if (summary.uptimeError)
        lines.append(QStringLiteral("The last read of the uptime checks failed: ") + *summary.uptimeError);
    if (summary.uptimeNote && !refusedAlike(summary))
        lines.append(*summary.uptimeNote);
    return lines.join(QStringLiteral("\n\n"));
}

} // namespace HealthSummaryTexts

} // namespace nbr
