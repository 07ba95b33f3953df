// The floor for start-up figures: a Qt Widgets program that shows an empty main window of the
// snapshot's size, draws it into an image, writes the PNG and exits. What Nimbrel's snapshot
// takes beyond this is its own.
#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QMainWindow window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1280, 820);
    window.show();
    QTimer::singleShot(0, &app, [&] { app.exit(window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1); });
    return app.exec();
}
