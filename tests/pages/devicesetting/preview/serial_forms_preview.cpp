// The two serial parameter forms of a model, filled from a typical settings block, side by
// side in tabs as the settings page shows them.

#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The class name counts only as the first argument: KQ5 --advanced shows KQ5, while a first
    // argument that starts with a dash leaves HDQ6.
    const QString className = arguments.size() > 1 && !arguments[1].startsWith(u'-') ? arguments[1]
                                                                                     : QStringLiteral("HDQ6");
    DevicePtr device = DeviceClasses::create(className);
    if (!device) {
        qCritical("no model class %s", qPrintable(className));
        return 1;
    }
    DeviceConfig &c = *device->config;
    // The class's own name is compared besides its superclasses, so that ComDevice itself counts
    // as well as its descendants. The flag then picks between two values for the same field, such
    // as StartDelay 0x21 or 9000.
    const bool serial = device->className() == QLatin1StringView("ComDevice")
        || DeviceClasses::superclasses(className).contains(QStringLiteral("ComDevice"));
    c.comProtolVer = 1;
    c.Interval = 600;
    c.TempUnits = serial ? 49 : 0;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 2.0;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 20.0;
    c.CalibrationTemp = 0.0;
    c.CalibrationHumi = 0.0;
    c.AllowPause = serial ? 19 : 1;
    c.KeyTone = serial ? 19 : 1;
    c.Alarmtone = 1;
    c.StartDelay = serial ? 0x21 : 9000;
    c.WarningInterval = 2;
    c.TimeShow = 2;
    c.StorageMode = 19;
    c.sensorType = 19;
    c.IntervalShortened = serial ? 19 : 1;
    c.dailyExtremum = 19;
    c.TravelDesc = QStringLiteral("Cold chain 12");
    device->isConnecting = true;

    QTabWidget window;
    auto *base = new QVDeviceSettingBaseViewController;
    auto *more = new QVDeviceSettingMoreViewController;
    // addTab hands each form to the tab widget, which deletes it as its child when window leaves
    // scope.
    window.addTab(base, localizedString(base->title()));
    window.addTab(more, localizedString(more->title()));
    base->setDevice(device);
    more->setDevice(device);
    base->linkPartner(more);
    more->linkPartner(base);
    if (arguments.contains(QStringLiteral("--advanced")))
        window.setCurrentIndex(1);
    window.setWindowTitle(device->deviceName().value_or(className));
    // --width <points>: the forms as narrow as a small window's centre column;
    // --shot <file>: writes the window's picture and ends.
    const qsizetype width = arguments.indexOf(QStringLiteral("--width"));
    // indexOf gives -1 for a missing flag, and the second test keeps a trailing --width from
    // reading past the list. With the arguments program, HDQ6, --width, 420 the index is 2, 3 < 4
    // holds and the width is 420.
    window.resize(width > 0 && width + 1 < arguments.size() ? arguments[width + 1].toInt() : 900, 560);
    window.show();
    const qsizetype shot = arguments.indexOf(QStringLiteral("--shot"));
    if (shot > 0 && shot + 1 < arguments.size()) {
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        // Runs the event loop a little longer, so that pending layout and paint events are handled
        // before the grab.
        QTest::qWait(300);
        // The exit code tells a script whether the picture was written; QPixmap takes the format
        // from the file's suffix.
        return window.grab().save(arguments[shot + 1]) ? 0 : 1;
    }
    return app.exec();
}
