#include "values/TextOrder.h"

namespace nbr::TextOrder {

namespace {
// UTF-16 units reordered so that comparing them unit by unit compares code points: surrogates
// (which encode U+10000 and above) move above U+E000–U+FFFF.
char16_t codePointKey(char16_t unit)
{
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}
} // namespace

QString normalised(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

int compareNormalised(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = codePointKey(a[i].unicode());
        const char16_t y = codePointKey(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool less(const QString &a, const QString &b)
{
    return compareNormalised(normalised(a), normalised(b)) < 0;
}

} // namespace nbr::TextOrder
