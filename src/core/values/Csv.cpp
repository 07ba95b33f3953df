#include "values/Csv.h"

#include <QLocale>

namespace nbr::Csv {

QString field(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString row(const QStringList &cells)
{
    QStringList fields;
    fields.reserve(cells.size());
    for (const auto &cell : cells)
        fields.append(field(cell));
    return fields.join(u',') + QStringLiteral("\r\n");
}

QString number(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

} // namespace nbr::Csv
