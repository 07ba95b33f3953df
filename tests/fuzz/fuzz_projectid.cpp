// Project IDs typed by the user: the pattern check agrees with a hand-written reading of the
// rule, on the text as typed and as the app normalises it.
#include "FuzzCheck.h"
#include "values/ProjectID.h"

namespace {
bool lowerOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// [a-z][a-z0-9-]{4,28}[a-z0-9]
bool plainID(QStringView text)
{
    if (text.size() < 6 || text.size() > 30 || !(text.front() >= u'a' && text.front() <= u'z')
        || !lowerOrDigit(text.back()))
        return false;
    for (QChar c : text.sliced(1, text.size() - 2))
        if (!lowerOrDigit(c) && c != u'-')
            return false;
    return true;
}

// ([a-z0-9][a-z0-9.-]*[a-z0-9]:)? before a plain ID; the prefix has no colon of its own.
bool reference(QStringView text)
{
    const auto colon = text.indexOf(u':');
    if (colon < 0)
        return plainID(text);
    const auto prefix = text.first(colon);
    if (prefix.size() < 2 || !lowerOrDigit(prefix.front()) || !lowerOrDigit(prefix.back()))
        return false;
    for (QChar c : prefix)
        if (!lowerOrDigit(c) && c != u'.' && c != u'-')
            return false;
    return plainID(text.sliced(colon + 1));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(nbr::fuzz::bytes(data, size));
    FUZZ_CHECK(nbr::ProjectID::isValid(text) == reference(text));
    const QString normalised = nbr::ProjectID::normalised(text);
    FUZZ_CHECK(nbr::ProjectID::isValid(normalised) == reference(normalised));
    return 0;
}
