#include "views/dashboard/CardMenu.h"

#include "loading/PanelLoad.h"
#include "state/AppModel.h"
#include "values/ConsoleLink.h"
#include "values/SeriesExport.h"
#include "views/dashboard/QueryWindow.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>

namespace nbr::CardMenu {

namespace {
QString suggestedName(const PanelLoad *load, const QString &extension)
{
    const QString subject = load->resource() ? load->resource()->name : load->chart()->name;
    QString name = subject + u'-' + load->panel().id + u'.' + extension;
    // A name from Google's answers never names a folder.
    name.replace(u'/', u'-');
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' + name;
}

// Writes the file whole or not at all; a failure is said in a message box.
void saveAs(QWidget *parent, const QString &path, const std::function<bool(QSaveFile &)> &write)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && write(file) && file.commit())
        return;
    QMessageBox::warning(parent, QStringLiteral("Could Not Save"),
        QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString()));
}
// The data as the chart draws it: the series, then the compared past ones.
QString drawnCSV(const PanelLoad *load)
{
    return SeriesExport::csv(load->series() + load->past(), load->panel().unit);
}
} // namespace

QMenu *make(QWidget *card, PanelLoad *load, AppModel *model, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("cardMenu"));
    // The load is the card's own: both go together.
    const QPointer<QWidget> target(card);
    const QPointer<PanelLoad> data(load);
    const bool hasData = load->hasPoints();

    auto *copy = menu->addAction(QStringLiteral("Copy data"));
    copy->setObjectName(QStringLiteral("copyData"));
    copy->setEnabled(hasData);
    QObject::connect(copy, &QAction::triggered, menu, [data] {
        if (data)
            QGuiApplication::clipboard()->setText(drawnCSV(data));
    });
    auto *saveCSV = menu->addAction(QStringLiteral("Save data as CSV…"));
    saveCSV->setObjectName(QStringLiteral("saveCSV"));
    saveCSV->setEnabled(hasData);
    QObject::connect(saveCSV, &QAction::triggered, menu, [target, data] {
        if (!target || !data)
            return;
        const QString path = QFileDialog::getSaveFileName(target->window(), QStringLiteral("Save Data as CSV"),
            suggestedName(data, QStringLiteral("csv")), QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty() && target && data)
            saveAs(target->window(), path,
                [bytes = drawnCSV(data).toUtf8()](QSaveFile &file) { return file.write(bytes) == bytes.size(); });
    });
    auto *savePNG = menu->addAction(QStringLiteral("Save chart as PNG…"));
    savePNG->setObjectName(QStringLiteral("savePNG"));
    QObject::connect(savePNG, &QAction::triggered, menu, [target, data] {
        if (!target || !data)
            return;
        const QString path = QFileDialog::getSaveFileName(target->window(), QStringLiteral("Save Chart as PNG"),
            suggestedName(data, QStringLiteral("png")), QStringLiteral("PNG (*.png)"));
        if (path.isEmpty() || !target)
            return;
        // The card as drawn, at the screen's scale.
        saveAs(target->window(), path, [image = target->grab()](QSaveFile &file) { return image.save(&file, "PNG"); });
    });
    menu->addSeparator();
    auto *query = menu->addAction(QStringLiteral("Show query"));
    query->setObjectName(QStringLiteral("showQuery"));
    QObject::connect(query, &QAction::triggered, menu, [target, data] {
        if (target && data)
            (new QueryWindow(*data, target->window()))->show();
    });
    const auto url = load->resource() ? std::optional(consoleURL(*load->resource())) : load->chart()->console;
    if (load->project() != DemoSource::projectID && url) {
        auto *console = menu->addAction(QStringLiteral("Open in Google Cloud console"));
        console->setObjectName(QStringLiteral("openConsole"));
        QObject::connect(
            console, &QAction::triggered, model, [model, url = *url] { model->accounts()->openInBrowser(url); });
    }
    return menu;
}

void popup(QWidget *card, PanelLoad *load, AppModel *model, const QPoint &at)
{
    auto *menu = make(card, load, model, card);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

} // namespace nbr::CardMenu
