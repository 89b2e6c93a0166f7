// Writes pictures of the device status panel and the parameter panel side by side, with no
// logger and with two simulated loggers connected and read:
// panels_screenshots <folder> <zh|en>.

#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/services/ConnectedLogger.h"
#include "frame/services/ShellServices.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "pages/devicepage/parameter/QVDeviceInfoRightViewController.h"
#include "support/TestSupport.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "toolkit/PZColorManager.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Shows the widget, gives it time to settle and writes what it draws; the format follows from the
// file name's ending. The result of the wait is dropped, so a picture is attempted even if the
// window is never reported as exposed.
bool save(QWidget &widget, const QString &path)
{
    widget.show();
    (void)QTest::qWaitForWindowExposed(&widget);
    QTest::qWait(200);
    const bool saved = widget.grab().save(path);
    std::printf("%s %s\n", qPrintable(path), saved ? "written" : "FAILED");
    return saved;
}

// The two panels as the device page shows them: 246 points wide, on the page's background.
bool picture(const DevicePtr &device, const QString &path)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette background = page.palette();
    background.setColor(QPalette::Window, PZColorManager::sharedManager().mainBackgroundColor());
    page.setPalette(background);
    auto *columns = new QHBoxLayout(&page);
    columns->setContentsMargins(14, 14, 14, 14);
    columns->setSpacing(14);
    // Both panels are children of the page on the stack and go with it when the function returns,
    // so each picture starts from new panels.
    auto *left = new QVDeviceInfoLeftViewController(&page);
    auto *right = new QVDeviceInfoRightViewController(&page);
    for (QWidget *panel : {static_cast<QWidget *>(left), static_cast<QWidget *>(right)}) {
        panel->setFixedWidth(246);
        // A child widget paints its palette's window colour only with this set; without it the
        // page's background would show through instead of white.
        panel->setAutoFillBackground(true);
        QPalette white = panel->palette();
        white.setColor(QPalette::Window, Qt::white);
        panel->setPalette(white);
        columns->addWidget(panel);
    }
    // Two panels and three gaps, at the left, between them and at the right: 14 * 3 + 246 * 2 =
    // 534 points.
    page.resize(14 * 3 + 246 * 2, 700);
    left->loadViewIfNeeded();
    right->loadViewIfNeeded();
    left->setDevice(device);
    right->setDevice(device);
    return save(page, path);
}

// A logger of the model on the simulated HID bus, opened and read, in the state given.
struct Simulated
{
    SimulatedUsbLogger sim;

    // The logger is opened and read before the constructor returns, so values the caller sets
    // afterwards replace those from the simulated image.
    Simulated(const QString &className, int records)
        : sim(className, SimulatedUsbLogger::imageFor(className, records))
    {
        sim.open();
        UsbDevice &d = sim.device();
        d.isConnecting = true;
        d.identifier = className;
        d.readData();
    }
};

// A published firmware newer than every logger's.
class NewerFirmware : public FirmwareList
{
public:
    void getCorvaneLogDeviceUpdateList() override {}
    // Answers true whatever model and version are asked about, so both loggers count as having an
    // update; the other members do nothing.
    bool readDeviceListJSONFile(const QString &, const QString &) const override { return true; }
    QVariantMap readDeviceDetailDict(const QString &) const override { return {}; }
    void showUpgradeNotice(QWidget *, const QVariantMap &, std::function<void()>) override {}
    void showUpgradeDownload(QWidget *, const QString &, DevicePtr) override {}
};

} // namespace

// Returns 0 when all pictures were written, 1 when at least one failed and 2 when an argument is
// missing.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSupport::initTestApplication();
    if (argc < 3) {
        std::fprintf(stderr, "usage: panels_screenshots <folder> <zh|en>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString language = QString::fromLocal8Bit(argv[2]);
    LocalizedStringManager *strings = LocalizedStringManager::sharedInstance();
    // Anything other than "en" selects Chinese, but the argument itself goes into the file names
    // unchanged.
    const bool english = language == u"en";
    strings->setType(english ? LocalizedStringManager::TypeEnglish : LocalizedStringManager::TypeChinese);
    strings->setLanguageZh(!english);
    strings->loadStrings();
    // Made up front because saving a picture does not create missing folders.
    QDir().mkpath(folder);
    const auto path = [&](const QString &name) {
        // For example, "none" with "en" gives panels-none-en.png in the folder.
        return QDir(folder).filePath(u"panels-%1-%2.png"_s.arg(name, language));
    };
    bool ok = picture(nullptr, path(u"none"_s));
    ShellServices services = ShellServices::standIns();
    services.firmwareList = std::make_shared<NewerFirmware>();
    ScopedShellServices firmware(services);

    {
        // The block ends the first simulated logger before the second is opened.
        Simulated usb(u"KQ11"_s, 1500);
        DevicePtr d = usb.sim.devicePointer();
        d->config->DeviceStatus = 7;
        d->config->Power = 3;
        d->config->TempAlarmType = 1;
        d->config->TempAlarmHigh1 = 8.0;
        d->config->TempAlarmLow1 = 2.0;
        d->config->TimeZone = 8;
        d->config->TimeShow = 4;
        d->config->TravelNum = u"T-2026-0612"_s;
        d->config->TravelDesc = u"Cold chain, Shanghai to Chengdu, pallet 4 of 6"_s;
        d->config->Serial = u"KQ11A0012345"_s;
        d->config->FirmwareVer = 1.2;
        d->statistics->MaxTemp = 7.8f;
        d->statistics->MinTemp = 2.4f;
        d->statistics->MaxHumi = 61.5f;
        d->statistics->MinHumi = 38.2f;
        d->RecordList.resize(1200); // the reading fell short of what the logger holds
        // The source keeps its own copy of the pointer, so the logger's data outlives the block
        // until another source is set.
        ConnectedLogger::setSource([d] { return d; });
        // &= does not short-circuit: a failed picture is remembered and the following ones are
        // still made.
        ok &= picture(d, path(u"usb"_s));
    }
    {
        Simulated bridged(u"KQ4THC"_s, 300);
        DevicePtr d = bridged.sim.devicePointer();
        d->config->DeviceStatus = 9;
        d->config->TempAlarmType = 1;
        d->config->TempAlarmHigh1 = 25.0;
        d->config->TempAlarmLow1 = d->config->limitSentinel(); // switched off
        d->config->Serial = u"VI4ZU0007781"_s;
        d->statistics->TH1State = 1;
        // Takes the place of the first logger's source, so the panels find the logger they are
        // about to show.
        ConnectedLogger::setSource([d] { return d; });
        ok &= picture(d, path(u"bridged"_s));
    }
    // Clears the source and with it the last pointer it held, before the application object goes.
    ConnectedLogger::setSource({});
    return ok ? 0 : 1;
}
