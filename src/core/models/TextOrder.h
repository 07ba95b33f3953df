#pragma once

#include <QString>

namespace nbr::TextOrder {

// The ordinary text order of the app's lists: Unicode code points of the canonically composed
// (NFC) text. Canonically equivalent texts are equal; "e" + U+0301 sorts as "é" (after "f");
// U+1F642 sorts after U+E000, which plain UTF-16 comparison gets backwards.
QString normalised(const QString &text);
// Compares texts already normalised; negative, zero or positive.
int compareNormalised(QStringView a, QStringView b);
bool less(const QString &a, const QString &b);

} // namespace nbr::TextOrder
