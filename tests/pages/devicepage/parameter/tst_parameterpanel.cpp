/*
 * Checks the panel that lists a logger's parameters as lines of caption and value. Helpers make
 * loggers with known settings, setDevice hands them to the panel, and the tests read the outcome
 * back from dataArray, dataDic and the cells. The firmware tests also put in a firmware list that
 * records what it is asked, and name a connected logger through ConnectedLogger. Language and
 * connected logger are set through static calls rather than on the panel, so the language is fixed
 * once before the tests and the source is emptied after each of them.
 */
#include "pages/devicepage/parameter/QVDeviceInfoRightViewController.h"

#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/services/ConnectedLogger.h"
#include "frame/services/ShellServices.h"
#include "pages/devicepage/parameter/ParameterRows.h"
#include "pages/devicepage/parameter/QVUpgradeCell.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "toolkit/QVCustomButton.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Serial, unit and firmware version are fixed here, so that a text such as "V1.3" can be written
// down as an expected value. An empty name gives a plain Device; any other name has to be one that
// DeviceClasses can create, because the result is used at once.
DevicePtr logger(const QString &className)
{
    DevicePtr d = className.isEmpty() ? std::make_shared<Device>() : DeviceClasses::create(className);
    d->config->Serial = u"SN0001"_s;
    d->config->TempUnits = 0;
    d->config->FirmwareVer = 1.3;
    return d;
}

// A logger of the class with one setting changed for a line of the value table.
DevicePtr scenario(const QString &className, const QString &setting, const QVariant &value)
{
    DevicePtr d = logger(className);
    DeviceConfig &c = *d->config;
    // Read once for the whole-number settings. For a list or an empty value it is 0, and those
    // branches take what they need from the value itself.
    const qint64 n = value.toLongLong();
    // A name that matches no branch, the empty one included, leaves the logger as logger() made
    // it. The rows for the plain firmware number and the unknown USB stop rely on that.
    if (setting == u"StartDelay")
        c.StartDelay = n;
    else if (setting == u"TimeShow")
        c.TimeShow = n;
    else if (setting == u"TimeZone") {
        // The value has to be a list of two entries, the hour code first and the minutes second.
        c.TimeZone = value.toList().at(0).toLongLong();
        c.TimeZoneMin = value.toList().at(1).toLongLong();
    } else if (setting == u"TempAlarmHigh1") {
        // The limit needs the alarm type beside it: with type 0 the line shows "--" even when a
        // limit is set.
        c.TempAlarmType = 1;
        c.TempAlarmHigh1 = value.toDouble();
    } else if (setting == u"TempAlarmLow1") {
        c.TempAlarmType = 1;
        c.TempAlarmLow1 = value.toDouble();
    } else if (setting == u"alarm off") {
        // The upper limit stays at 8.0 while the type is 0, so the dashes expected on the high
        // alarm line come from the type and not from an absent limit.
        c.TempAlarmType = 0;
        c.TempAlarmHigh1 = 8.0;
    } else if (setting == u"Interval")
        c.Interval = n;
    else if (setting == u"StartTime") {
        // The value is the start mode and the time is the same for both rows that use it: mode 2
        // shows 08:30:05, mode 1 shows "--", so the mode alone makes the difference.
        c.StartMode = n;
        c.StartTime = QDateTime(QDate(2026, 6, 1), QTime(8, 30, 5));
    } else if (setting == u"FirmwareVerDesc")
        c.FirmwareVerDesc = value.toString();
    else if (setting == u"USBStop")
        c.USBStop = n;
    else if (setting == u"StopModeActual")
        c.StopModeActual = n;
    else if (setting == u"NewProbeType")
        c.NewProbeType = n;
    else if (setting == u"StorageModeUSB")
        c.StorageModeUSB = n;
    return d;
}

// Finds a line by its caption as the panel displays it, hence the lookup in the current language
// first, and returns what follows the caption.
QString lineOf(const QVDeviceInfoRightViewController &panel, const QString &source)
{
    const QString caption = localizedString(source);
    for (QVUpgradeCell *cell : panel.cells()) {
        // The 2 skips the colon and the blank. With a caption of four characters, mid(6) turns
        // "固件版本: V1.3" into "V1.3".
        if (cell->text().startsWith(caption + u": "_s))
            return cell->text().mid(caption.size() + 2);
    }
    // A text of its own rather than an empty one, so that a failed comparison tells a missing line
    // from a line without a value.
    return u"<no line>"_s;
}

// Returns the first cell that begins with the firmware caption, or null when the list has no such
// line. The tests use the result without checking it, so call this only after the panel was given
// a logger whose list contains the line.
QVUpgradeCell *firmwareCell(const QVDeviceInfoRightViewController &panel)
{
    for (QVUpgradeCell *cell : panel.cells()) {
        if (cell->text().startsWith(localizedString(u"固件版本"_s)))
            return cell;
    }
    return nullptr;
}

// The firmware list as the panel sees it: answers as told and keeps what it was asked.
class RecordingFirmwareList : public FirmwareList
{
public:
    // The answer to the question whether newer firmware exists. Change it before setDevice, since
    // that call is when the panel asks.
    bool newer = true;
    QStringList asked;
    QVariantMap notice;
    // Empty until a notice is requested, so it also tells whether the panel asked for one at all.
    std::function<void()> upgrade;
    QString downloadUrl;
    DevicePtr downloadDevice;

    void getCorvaneLogDeviceUpdateList() override {}
    bool readDeviceListJSONFile(const QString &model, const QString &firmwareVersion) const override
    {
        // The interface makes this query const, yet the question has to be noted. The cast is well
        // defined because the tests create the object as non-const. An entry reads "KQ-11 1.3".
        const_cast<RecordingFirmwareList *>(this)->asked << model + u' ' + firmwareVersion;
        return newer;
    }
    QVariantMap readDeviceDetailDict(const QString &model) const override
    {
        // Version 1.5 is above the 1.3 that logger() sets, and the address ends in the model, so a
        // test can tell whose download was requested.
        return {{u"version"_s, u"1.5"_s}, {u"url"_s, u"https://127.0.0.1/fw/"_s + model}};
    }
    void showUpgradeNotice(QWidget *, const QVariantMap &detail, std::function<void()> onUpgrade) override
    {
        // Nothing is displayed. The callback is kept, and a test plays the user's consent by
        // calling it.
        notice = detail;
        upgrade = std::move(onUpgrade);
    }
    void showUpgradeDownload(QWidget *, const QString &url, DevicePtr device) override
    {
        downloadUrl = url;
        downloadDevice = std::move(device);
    }
};

ShellServices withFirmware(const std::shared_ptr<FirmwareList> &firmware)
{
    ShellServices services = ShellServices::standIns();
    services.firmwareList = firmware;
    return services;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the test of
// the same name, which then runs once for each row.
class TestParameterPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // Captions and expected words are written in Chinese below and looked up through
        // localizedString, so the language has to be settled before a panel builds its lines.
        LocalizedStringManager::sharedInstance()->setType(LocalizedStringManager::TypeChinese);
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }
    // Runs after each test and each data row. The source set by a firmware test holds a shared
    // pointer to its logger; left in place, it would keep that logger alive and connected for the
    // tests that follow.
    void cleanup() { ConnectedLogger::setSource({}); }

    void layouts_data();
    void layouts();
    void values_data();
    void values();
    void historyMode();
    void firmwareOfferedToTheConnectedLoggerOnly();
    void firmwareUpgradeGoesToTheConnectedLogger();
    void linesFollowTheColumnsWidth();
};

// The column "before" is the caption of the last line but one, which differs between the lists. An
// empty class name stands for no logger at all, and the panel then has the same 17 lines as for
// the USB class.
void TestParameterPanel::layouts_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("before");

    QTest::newRow("usb") << u"KQ11"_s << 17 << u"USB停止"_s;
    QTest::newRow("no logger") << QString() << 17 << u"USB停止"_s;
    QTest::newRow("serial") << u"KQ4"_s << 10 << u"低温报警"_s;
    QTest::newRow("bridged serial") << u"KQ4T"_s << 10 << u"低温报警"_s;
    QTest::newRow("HDQ-6 Pro") << u"HDQ6GPro"_s << 16 << u"行程编码"_s;
}

void TestParameterPanel::layouts()
{
    QFETCH(QString, className);
    QFETCH(int, lines);
    QFETCH(QString, before);

    QVDeviceInfoRightViewController panel;
    panel.setDevice(className.isEmpty() ? DevicePtr() : logger(className));
    QCOMPARE(panel.dataArray().size(), lines);
    QCOMPARE(panel.cells().size(), lines);
    // The trip description closes every list, 70 points high and wrapping.
    QCOMPARE(panel.dataArray().last(), localizedString(u"行程描述"_s));
    // The last index is lines - 1, taken by the trip description, so this is the line above it:
    // index 15 of 17.
    QCOMPARE(panel.dataArray().at(lines - 2), localizedString(before));
    QCOMPARE(panel.cells().last()->height(), QVUpgradeCell::kLastLineHeight);
    QVERIFY(panel.cells().last()->textField()->wordWrap());
    QCOMPARE(panel.cells().first()->height(), QVUpgradeCell::kLineHeight);
}

// A row gives the class, the setting changed by scenario(), its raw value, the caption of the line
// to read and the text expected there. The same setting can be coded differently from class to
// class, so a raw value means nothing without its class.
void TestParameterPanel::values_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");

    // For this class the delay is read by hexadecimal digits: 0x25 is 2 hours and 5 tenths, 0x20
    // is 2.0.
    QTest::newRow("serial start delay 2.5 h") << u"KQ4"_s << u"StartDelay"_s << QVariant(0x25) << u"启动延时"_s << u"2.5 H"_s;
    QTest::newRow("serial start delay 2 h") << u"KQ4"_s << u"StartDelay"_s << QVariant(0x20) << u"启动延时"_s << u"2.0 H"_s;
    // Here the delay is in seconds: 5400 is 90 minutes, so 1H30M, and 3720 in the next row is 62
    // minutes, so 1H2M.
    QTest::newRow("bridged start delay in seconds") << u"KQ4T"_s << u"StartDelay"_s << QVariant(5400) << u"启动延时"_s << u"1H30M"_s;
    QTest::newRow("HDQ-6 Pro start delay") << u"HDQ6GPro"_s << u"StartDelay"_s << QVariant(3720) << u"启动延时"_s << u"1H2M"_s;
    QTest::newRow("HDQ-6 Pro sensor") << u"HDQ6GPro"_s << u"NewProbeType"_s << QVariant(1) << u"传感器类型"_s << u"外置温湿度探头"_s;
    QTest::newRow("HDQ-6 Pro storage") << u"HDQ6GPro"_s << u"StorageModeUSB"_s << QVariant(1) << u"存储方式"_s << u"循环存储"_s;
    // The screen setting is a code and not a time: 4 gives 60S, 0 gives N/A, 15 means always on,
    // and 16, past the known codes, gives "--".
    QTest::newRow("screen 60 s") << u"KQ11"_s << u"TimeShow"_s << QVariant(4) << u"屏幕显示"_s << u"60S"_s;
    QTest::newRow("screen code 0") << u"KQ11"_s << u"TimeShow"_s << QVariant(0) << u"屏幕显示"_s << u"N/A"_s;
    QTest::newRow("screen always") << u"KQ11"_s << u"TimeShow"_s << QVariant(15) << u"屏幕显示"_s << u"一直显示"_s;
    QTest::newRow("screen code 16") << u"KQ11"_s << u"TimeShow"_s << QVariant(16) << u"屏幕显示"_s << u"--"_s;
    QTest::newRow("serial display time") << u"KQ4"_s << u"TimeShow"_s << QVariant(2) << u"显示时间"_s << u"30S"_s;
    QTest::newRow("zone east") << u"KQ11"_s << u"TimeZone"_s << QVariant(QVariantList{8, 0}) << u"设备时区"_s << u"UTC +08:00"_s;
    // Hour codes above the eastern zones count back from 24: 19 - 24 = -5, and with 30 minutes
    // that makes -05:30.
    QTest::newRow("zone west") << u"KQ11"_s << u"TimeZone"_s << QVariant(QVariantList{19, 30}) << u"设备时区"_s << u"UTC -05:30"_s;
    QTest::newRow("alarm off") << u"KQ11"_s << u"alarm off"_s << QVariant() << u"高温报警"_s << u"--"_s;
    QTest::newRow("alarm off, low") << u"KQ11"_s << u"alarm off"_s << QVariant() << u"低温报警"_s << u"--"_s;
    QTest::newRow("high limit") << u"KQ11"_s << u"TempAlarmHigh1"_s << QVariant(8.0) << u"高温报警"_s << u"8.0℃"_s;
    // A limit of 300 or -300 shows as "--" although the alarm type is on.
    QTest::newRow("high limit switched off") << u"KQ11"_s << u"TempAlarmHigh1"_s << QVariant(300.0) << u"高温报警"_s << u"--"_s;
    QTest::newRow("low limit switched off") << u"KQ11"_s << u"TempAlarmLow1"_s << QVariant(-300.0) << u"低温报警"_s << u"--"_s;
    QTest::newRow("low limit") << u"KQ4"_s << u"TempAlarmLow1"_s << QVariant(-20.5) << u"低温报警"_s << u"-20.5℃"_s;
    QTest::newRow("HDQ-8A hides its limits") << u"HDQ_8A"_s << u"TempAlarmHigh1"_s << QVariant(8.0) << u"高温报警"_s << u"--"_s;
    // 3725 s is 1 h, 2 min and 5 s. The parts are not padded with zeros, unlike the time of the
    // timed start below.
    QTest::newRow("interval") << u"KQ11"_s << u"Interval"_s << QVariant(3725) << u"记录间隔"_s << u"1:2:5"_s;
    QTest::newRow("timed start") << u"KQ11"_s << u"StartTime"_s << QVariant(2) << u"定时启动"_s << u"08:30:05"_s;
    QTest::newRow("no timed start") << u"KQ11"_s << u"StartTime"_s << QVariant(1) << u"定时启动"_s << u"--"_s;
    QTest::newRow("firmware number") << u"KQ11"_s << QString() << QVariant() << u"固件版本"_s << u"V1.3"_s;
    // A firmware text, when there is one, is shown as it stands in place of the number.
    QTest::newRow("firmware text") << u"KQ11"_s << u"FirmwareVerDesc"_s << QVariant(u"V1.3.2b"_s) << u"固件版本"_s << u"V1.3.2b"_s;
    QTest::newRow("usb stop on") << u"KQ11"_s << u"USBStop"_s << QVariant(1) << u"USB停止"_s << u"开启"_s;
    // The setting is left unset here, which has to show as "--" and not as switched off.
    QTest::newRow("usb stop unknown") << u"KQ11"_s << QString() << QVariant() << u"USB停止"_s << u"--"_s;
    QTest::newRow("stop mode without name") << u"KQ11"_s << u"StopModeActual"_s << QVariant(99) << u"停止模式"_s << u"--"_s;
}

// Reads the value from the displayed line when the class's list has the caption, otherwise from
// ParameterRows::valueFor. The expected text is looked up as well, so that words match in the
// language in use and not just in their source form.
void TestParameterPanel::values()
{
    QFETCH(QString, className);
    QFETCH(QString, setting);
    QFETCH(QVariant, value);
    QFETCH(QString, caption);
    QFETCH(QString, expected);

    QVDeviceInfoRightViewController panel;
    panel.setDevice(scenario(className, setting, value));
    // A value is worked out for every setting, also where the model's list leaves it out.
    if (!panel.dataArray().contains(localizedString(caption)))
        QCOMPARE(ParameterRows::valueFor(panel.dataDic(), localizedString(caption)), localizedString(expected));
    else
        QCOMPARE(lineOf(panel, caption), localizedString(expected));
}

void TestParameterPanel::historyMode()
{
    DevicePtr stored = scenario(u"KQ11"_s, u"TempAlarmHigh1"_s, 8.0);
    // One "--" for each of the 17 lines of this class. The stored logger has an upper limit of
    // 8.0, so a value that leaks through would be seen.
    const QStringList none(17, u"--"_s);
    const auto shown = [](const QVDeviceInfoRightViewController &panel) {
        QStringList values;
        // Takes all that follows the first colon and blank, which keeps a value with colons of its
        // own whole.
        for (QVUpgradeCell *cell : panel.cells())
            values << cell->text().section(u": "_s, 1);
        return values;
    };
    // The page switches history mode on before or after the first data set: both end blank.
    QVDeviceInfoRightViewController before;
    before.setShowHistory(true);
    before.setDevice(stored);
    before.loadViewIfNeeded();
    QCOMPARE(shown(before), none);
    // isHidden looks at the button's own flag. The panel is never shown in this test, so isVisible
    // would be false in either mode.
    QVERIFY(!before.gobackButtpn()->isHidden());

    QVDeviceInfoRightViewController after;
    after.loadViewIfNeeded();
    after.setDevice(stored);
    QVERIFY(after.gobackButtpn()->isHidden());
    after.setShowHistory(true);
    QCOMPARE(shown(after), none);

    QObject receiver;
    int goBack = 0;
    // The receiver ties the observer to an object of this test. One click has to post the
    // notification exactly once.
    NotificationCenter::sharedInstance().observe(QString(NotificationName::GoBackHistory), &receiver,
                                                 [&goBack](const Notification &) { ++goBack; });
    QTest::mouseClick(after.gobackButtpn(), Qt::LeftButton);
    QCOMPARE(goBack, 1);
}

// Walks one panel through four cases: connected with newer firmware, connected without, a stored
// data set, and the logger after unplugging. The order matters, because the recording list carries
// its state from one case to the next.
void TestParameterPanel::firmwareOfferedToTheConnectedLoggerOnly()
{
    auto firmware = std::make_shared<RecordingFirmwareList>();
    ScopedShellServices services(withFirmware(firmware));
    DevicePtr live = logger(u"KQ11"_s);
    live->isConnecting = true;
    live->identifier = u"live"_s;
    ConnectedLogger::setSource([live] { return live; });

    QVDeviceInfoRightViewController panel;
    panel.setDevice(live);
    QVERIFY(panel.showUpgradeButton());
    // Comparing the whole list also proves that the panel asked a single time for one setDevice.
    QCOMPARE(firmware->asked, QStringList{u"KQ-11 1.3"_s});
    QVERIFY(!firmwareCell(panel)->button()->isHidden());
    for (QVUpgradeCell *cell : panel.cells()) {
        if (cell != firmwareCell(panel))
            QVERIFY(cell->button()->isHidden());
    }

    // No newer firmware: no button.
    firmware->newer = false;
    panel.setDevice(live);
    QVERIFY(firmwareCell(panel)->button()->isHidden());

    // A stored data set of the same model is never offered one, nor is the list asked.
    firmware->newer = true;
    firmware->asked.clear();
    // Same class, version and serial as the connected logger, but without its identifier and
    // connecting flag.
    DevicePtr stored = logger(u"KQ11"_s);
    panel.setDevice(stored);
    QVERIFY(!panel.showUpgradeButton());
    QVERIFY(firmwareCell(panel)->button()->isHidden());
    QVERIFY(firmware->asked.isEmpty());
    // Called directly because the hidden button can't be clicked by a user. The callback stays
    // empty, so no notice was requested either.
    panel.upgradeButtonClicked();
    QVERIFY(!firmware->upgrade);

    // Nor is the logger once it is unplugged.
    panel.setDevice(live);
    // The logger still has isConnecting set to true here, so it is the answer of the source that
    // withdraws the offer.
    ConnectedLogger::setSource([] { return DevicePtr(); });
    panel.setDevice(live);
    QVERIFY(!panel.showUpgradeButton());
}

void TestParameterPanel::firmwareUpgradeGoesToTheConnectedLogger()
{
    auto firmware = std::make_shared<RecordingFirmwareList>();
    ScopedShellServices services(withFirmware(firmware));
    DevicePtr live = logger(u"KQ11"_s);
    live->isConnecting = true;
    live->identifier = u"live"_s;
    ConnectedLogger::setSource([live] { return live; });

    // The page may show the threshold editor's display copy of the logger.
    QVDeviceInfoRightViewController panel;
    // The panel gets a separate object, so the final comparison can tell the copy from the
    // connected logger.
    panel.setDevice(live->copy());
    QVERIFY(panel.showUpgradeButton());
    QTest::mouseClick(firmwareCell(panel)->button(), Qt::LeftButton);
    QCOMPARE(firmware->notice.value(u"version"_s).toString(), u"1.5"_s);
    QVERIFY(firmware->upgrade);
    // Stands for the user agreeing. The download must not start inside this call: the address is
    // still empty right after it and arrives once the event loop runs, which the waiting
    // comparison below provides.
    firmware->upgrade();
    QVERIFY(firmware->downloadUrl.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(firmware->downloadUrl, u"https://127.0.0.1/fw/KQ-11"_s, TestSupport::kPatienceMs);
    // Compares the pointers, so an equal copy would fail.
    QCOMPARE(firmware->downloadDevice, live);
}

// The moc output below needs the full class above it, as the class is declared in this source
// file. A test slot may still be defined further down, since it is declared in the class.
CORVANE_TEST_MAIN(TestParameterPanel)
#include "tst_parameterpanel.moc"

// A line too long for the column is cut with an ellipsis to the width it shows at, whatever
// text or width it had before: set while hidden, widened, narrowed again, given a new text.
void TestParameterPanel::linesFollowTheColumnsWidth()
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *cell = new QVUpgradeCell;
    layout->addWidget(cell);
    layout->addStretch(1);
    const QString text = u"固件版本: "_s + QString(60, u'8');
    // The second argument tells whether this is the last line, which wraps; false asks for the
    // ellipsis.
    cell->setText(text, false);
    QLabel *field = cell->textField();
    // True when the shown text is shortened, ends in the ellipsis, fits the field, and is the
    // beginning of the full text once the ellipsis is taken off.
    const auto cut = [field, &text] {
        return field->text() != text && field->text().endsWith(u'…')
               && field->fontMetrics().horizontalAdvance(field->text()) <= field->width()
               && text.startsWith(field->text().chopped(1));
    };
    column.resize(160, 60);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column, TestSupport::kPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(cut(), TestSupport::kPatienceMs);
    // Wide enough for all sixty digits. The full text has to return, so the cell can't work from
    // the shortened one. The change comes with the resize events, hence the wait.
    column.resize(1600, 60);
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), text, TestSupport::kPatienceMs);
    column.resize(160, 60);
    QTRY_VERIFY_WITH_TIMEOUT(cut(), TestSupport::kPatienceMs);
    cell->setText(u"固件版本: 1.3"_s, false);
    QCOMPARE(field->text(), u"固件版本: 1.3"_s);
    // The last line wraps instead.
    cell->setText(text, true);
    QCOMPARE(field->text(), text);
}
