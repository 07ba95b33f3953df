#include "values/ProjectID.h"

#include <QRegularExpression>

namespace nbr::ProjectID {

bool isValid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([a-z0-9][a-z0-9.-]*[a-z0-9]:)?[a-z][a-z0-9-]{4,28}[a-z0-9]$"));
    // '$' would also match before a final newline; the whole text must be the ID.
    const auto match = pattern.match(text);
    return match.hasMatch() && match.capturedLength() == text.size();
}

QString normalised(const QString &text)
{
    return text.trimmed().toLower();
}

} // namespace nbr::ProjectID
