// The two industry preset pickers on the shipped catalogue, for looking at and for
// screenshots: preset_pickers_preview [chooser|picker] [--dark] [--fahrenheit]. With --dark
// the application runs with a dark palette and the system appearance reads as dark.

#include "pages/devicesetting/presets/QVCategoryApplicationWndControllerController.h"
#include "pages/devicesetting/presets/picker/PresetPickerDialog.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStyleFactory>
#include <QTextStream>

namespace {

// Only the roles set here turn dark; the rest keep what a default QPalette holds. setColor without
// a colour group writes active, inactive and disabled alike, so disabled text looks like enabled
// text.
QPalette previewDarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(30, 30, 32));
    palette.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, QColor(60, 60, 64));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(33, 151, 216));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    palette.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    return palette;
}

// Callback given to the picker in both modes. The values go out as delivered, without unit or
// conversion, and Qt::endl flushes the line while the event loop still runs.
void printChoice(const PresetChoice &choice)
{
    QTextStream(stdout) << "interval " << choice.interval << " startDelay " << choice.startDelay << " alarmDelay "
                        << choice.alarmDelay << " lower " << choice.lowerLimit << " upper " << choice.upperLimit
                        << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("CorvaneLogPreview"));
    QCoreApplication::setApplicationName(QStringLiteral("preset_pickers_preview"));
    const QStringList arguments = app.arguments();
    const bool dark = arguments.contains(QStringLiteral("--dark"));
    const bool fahrenheit = arguments.contains(QStringLiteral("--fahrenheit"));
    // A default QSettings finds its store by the organization and application names, so both must
    // be set before this. Light runs write the key too, or a Dark stored by an earlier run would
    // last.
    QSettings().setValue(QStringLiteral("AppleInterfaceStyle"), dark ? QStringLiteral("Dark") : QString());
    if (dark) {
        // Fusion paints from the palette, which native styles may partly ignore.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(previewDarkPalette());
    }
    // Without the word picker, even with no mode named, the run goes on to the chooser.
    if (arguments.contains(QStringLiteral("picker"))) {
        auto *dialog = PresetPickerDialog::present(nullptr, fahrenheit, printChoice);
        QObject::connect(dialog, &QDialog::finished, &app, &QApplication::quit);
        return app.exec();
    }
    // The chooser closes before its link opens the picker: the run ends with the picker.
    QApplication::setQuitOnLastWindowClosed(false);
    QVCategoryApplicationWndControllerController chooser([](const std::optional<QVItemModel> &) {});
    chooser.setOtherPickerCallback([fahrenheit, &app] {
        auto *dialog = PresetPickerDialog::present(nullptr, fahrenheit, printChoice);
        // The picker exists only from this callback on, so its link to quit is made here; finished
        // comes on accept and on reject.
        QObject::connect(dialog, &QDialog::finished, &app, &QApplication::quit);
    });
    chooser.loadWindowIfNeeded();
    chooser.show();
    return app.exec();
}
