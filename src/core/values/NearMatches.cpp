#include "values/NearMatches.h"

#include <QList>

#include <algorithm>

namespace nbr::NearMatches {

int distance(QStringView a, QStringView b)
{
    QList<int> previous(b.size() + 1);
    QList<int> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

QStringList find(const QString &wanted, const QStringList &candidates, int count)
{
    const int allowed = std::max<int>(1, int(wanted.size() / 3));
    QList<std::pair<int, QString>> near;
    for (const auto &candidate : candidates) {
        if (candidate == wanted)
            continue;
        const int edits = candidate.compare(wanted, Qt::CaseInsensitive) == 0 ? 0 : distance(wanted, candidate);
        // The start of a name, even mistyped, or a part of it long enough to mean it
        // ("checkot" or "checkout" for "checkout-api"), is near too.
        const bool part = wanted.size() >= 3
            && (candidate.contains(wanted, Qt::CaseInsensitive)
                || distance(wanted, QStringView(candidate).left(wanted.size())) <= allowed
                || distance(wanted, QStringView(candidate).left(wanted.size() + 1)) <= allowed);
        if (edits <= allowed || part)
            near.append({edits, candidate});
    }
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList found;
    for (const auto &[edits, candidate] : near) {
        if (found.size() >= count)
            break;
        found.append(candidate);
    }
    return found;
}

} // namespace nbr::NearMatches
