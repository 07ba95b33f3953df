#pragma once

#include <QSortFilterProxyModel>

namespace nbr {

// Rows narrowed by what is typed in a filter box. The sidebar and the overview narrow by the same
// rule, so that one text shows the same resources in both: a row matches when its name or its
// detail contains the text, ignoring case; without a text everything shows.
class TextFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    const QString &text() const { return m_text; }
    // Filters by the text without the spaces around it; whether that changed what filters.
    bool setText(const QString &text);
    bool isFiltering() const { return !m_text.isEmpty(); }

    // The rule itself, for lists that narrow by the same text without a proxy of their own.
    static bool matches(const QString &name, const QString &detail, const QString &text);

protected:
    // Whether a row with that name and detail shows for the current text.
    bool matches(const QString &name, const QString &detail = {}) const;

private:
    QString m_text;
};

} // namespace nbr
