#include "filter/TextFilterProxy.h"

namespace nbr {

bool TextFilterProxy::setText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return false;
    m_text = trimmed;
    invalidateRowsFilter();
    return true;
}

bool TextFilterProxy::matches(const QString &name, const QString &detail, const QString &text)
{
    return name.contains(text, Qt::CaseInsensitive) || detail.contains(text, Qt::CaseInsensitive);
}

bool TextFilterProxy::matches(const QString &name, const QString &detail) const
{
    return matches(name, detail, m_text);
}

} // namespace nbr
