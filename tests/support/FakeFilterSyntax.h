#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nbr::test::FilterSyntax {

// What Google accepts in a time-series list, as strictly as Google reads it, for the fakes.

// Strict RFC 3339 with a zone, as Google wants its interval; in UTC.
std::optional<QDateTime> instant(const std::optional<QString> &text);
// Google's per-series aligners and cross-series reducers.
const QSet<QString> &aligners();
const QSet<QString> &reducers();
// Aligners that only a boolean metric takes, and those that only a number takes.
bool booleanOnly(const QString &aligner);
bool numericOnly(const QString &aligner);

// select_slo_x("…"[, "…"]) and nothing else; each argument a double-quoted string in which a
// backslash escapes a quote or a backslash.
struct SelectorCall {
    QString name;
    QStringList arguments;
};
std::optional<SelectorCall> selectorCall(const QString &filter);

// key = "value" clauses joined by AND, the keys metric.type, resource.type and
// metric/resource labels ("label" read as "labels").
struct Clause {
    QString key;
    QString value;
};
std::optional<QList<Clause>> metricClauses(const QString &filter);

} // namespace nbr::test::FilterSyntax
