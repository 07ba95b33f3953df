#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

namespace nbr::TextOrder {

// The ordinary text order of the app's lists: Unicode code points of the canonically composed
// (NFC) text. Canonically equivalent texts are equal; "e" + U+0301 sorts as "é" (after "f");
// U+1F642 sorts after U+E000, which plain UTF-16 comparison gets backwards.
QString normalised(const QString &text);
// Compares texts already normalised; negative, zero or positive.
int compareNormalised(QStringView a, QStringView b);
bool less(const QString &a, const QString &b);

// Sorts a list stably by the text `textOf` gives for each element, normalising each text once.
template <typename T, typename TextOf> void sortStably(QList<T> &list, TextOf textOf)
{
    QList<std::pair<QString, T>> keyed;
    keyed.reserve(list.size());
    for (auto &element : list)
        keyed.append({normalised(textOf(element)), std::move(element)});
    std::stable_sort(keyed.begin(), keyed.end(),
        [](const auto &a, const auto &b) { return compareNormalised(a.first, b.first) < 0; });
    list.clear();
    for (auto &[text, element] : keyed)
        list.append(std::move(element));
}

} // namespace nbr::TextOrder
