// Shows the widget gallery; with --screenshot <file.png> saves a picture of it and quits.

#include "ToolkitGallery.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a picture and quit."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(app);

    ToolkitGallery gallery;
    gallery.resize(1500, 1000);
    gallery.show();
    // Has to follow show(), as the states it sets apply to a window already on screen.
    gallery.settle();
    if (!parser.isSet(screenshot))
        return app.exec();
    int status = 0;
    // The delay lets the event loop lay out and paint the window before the picture is taken.
    QTimer::singleShot(300, &app, [&] {
        // A failed save gives exit status 1, so a calling script can notice it.
        status = gallery.grab().save(parser.value(screenshot)) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
