#pragma once

#include <QString>
#include <QStringList>

namespace nbr::NearMatches {

// The candidates a mistyped `wanted` most likely meant, nearest first, at most `count`: those a
// few edits away (about one in three characters, at least one), those that differ only in case,
// and those that start with it, a few edits aside, or contain it (three characters or more).
// Empty when none is near.
QStringList find(const QString &wanted, const QStringList &candidates, int count = 3);

// Edits (insertions, deletions, substitutions) that turn one text into the other.
int distance(QStringView a, QStringView b);

} // namespace nbr::NearMatches
