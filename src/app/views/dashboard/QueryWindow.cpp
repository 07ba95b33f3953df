#include "views/dashboard/QueryWindow.h"

#include "chart/ChartMath.h"
#include "loading/PanelLoad.h"
#include "sources/MonitoringRequests.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nbr {

namespace {
QString utc(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
}

} // namespace

QString QueryWindow::describe(const PanelLoad &load)
{
    const auto &panel = load.panel();
    const auto &resource = load.resource();
    const auto &chart = load.chart();
    QStringList lines{panel.title + QStringLiteral(" — ")
        + (resource ? resource->id() : chart->name + QStringLiteral(" · ") + chart->project)};
    const auto &fetch = load.lastFetch();
    if (!fetch) {
        lines.append(load.error() ? QStringLiteral("The last read failed: ") + *load.error()
                                  : QStringLiteral("Nothing has been read yet."));
        return lines.join(u'\n');
    }
    const int step = fetch->window.alignmentSeconds();
    lines.append(
        QStringLiteral("Window (UTC): ") + utc(fetch->window.start) + QStringLiteral(" – ") + utc(fetch->window.end));
    lines.append(QStringLiteral("Alignment period: ") + QString::number(step) + QStringLiteral("s (")
        + ChartMath::stepText(step) + u')');
    if (fetch->comparison != Comparison::none)
        lines.append(QStringLiteral("Compared with: ") + title(fetch->comparison).toLower() + QStringLiteral(", ")
            + utc(pastWindow(fetch->window, fetch->comparison).start) + QStringLiteral(" – ")
            + utc(pastWindow(fetch->window, fetch->comparison).end));
    lines.append(QStringLiteral("Fetch took ") + QString::number(fetch->milliseconds) + QStringLiteral(" ms"));
    for (const auto &seriesQuery : panel.series) {
        const auto &query = seriesQuery.query;
        lines.append(QString());
        lines.append(QStringLiteral("Series ") + seriesQuery.name);
        if (chart) {
            for (const auto &line : chart->queries.value(seriesQuery.name))
                lines.append(QStringLiteral("  ") + line);
            lines.append(QStringLiteral("  Pages fetched: ") + QString::number(fetch->pages.value(seriesQuery.name)));
        } else if (fetch->generated) {
            const auto &demo = seriesQuery.demo;
            lines.append(QStringLiteral("  Generator: demo data, level ") + QString::number(demo.base)
                + QStringLiteral(", daily swing ") + QString::number(demo.swing) + QStringLiteral(", noise ")
                + QString::number(demo.noise) + QStringLiteral(", incident factor ") + QString::number(demo.incident));
        } else {
            lines.append(QStringLiteral("  Filter: ") + MonitoringRequests::filter(query, resource->matchValue));
            lines.append(QStringLiteral("  Aligner: ") + rawValue(query.aligner));
            lines.append(
                QStringLiteral("  Reducer: ") + (query.reducer ? rawValue(*query.reducer) : QStringLiteral("none")));
            lines.append(QStringLiteral("  Group by: ") + query.groupBy.value_or(QStringLiteral("none")));
            lines.append(QStringLiteral("  Pages fetched: ") + QString::number(fetch->pages.value(seriesQuery.name)));
        }
    }
    qsizetype points = 0;
    for (const auto &series : load.series())
        points += series.points.size();
    lines.append(QString());
    lines.append(QStringLiteral("Points received: ") + QString::number(points) + QStringLiteral(" in ")
        + QString::number(load.series().size()) + QStringLiteral(" series"));
    return lines.join(u'\n');
}

QueryWindow::QueryWindow(const PanelLoad &load, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("queryWindow"));
    setWindowTitle(load.panel().title + QStringLiteral(" — Query"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(620, 420);
    auto *column = new QVBoxLayout(this);
    auto *text = new QPlainTextEdit(describe(load), this);
    text->setObjectName(QStringLiteral("queryText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setAccessibleName(QStringLiteral("Query"));
    column->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    connect(copy, &QPushButton::clicked, this, [text] { QGuiApplication::clipboard()->setText(text->toPlainText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

} // namespace nbr
