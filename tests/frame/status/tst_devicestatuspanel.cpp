/*
 * Checks the device status panel: the lines it derives from a logger, the buttons it offers, and
 * the stop, quick format and shadow data actions behind them. The tables of rows and offers run on
 * loggers built in memory; the actions run against simulated USB and serial loggers whose frames,
 * faults and late replies a test controls. An action asks its question, hands the logger's stream
 * to a worker, and then reports in a second alert. Alerts, Refreshes and AuditProfile record the
 * three traces it can leave: messages, "refreshData" posts and audit entries. They must exist
 * before the action starts.
 */
#include "frame/status/QVDeviceInfoLeftViewController.h"

#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/services/ConnectedLogger.h"
#include "frame/progress/QVProgressViewController.h"
#include "frame/status/DeviceStatusRows.h"
#include "frame/status/StatusRowView.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/DesktopFont.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/WorkerGate.h"
#include "support/serial/SerialTestRig.h"
#include "support/serial/VirtualSerialRig.h"
#include "support/simulator/SimulatedUsbLogger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a logger in memory, with no transport behind it. An empty class name gives the plain
// Device base, which the offer tables use for a data set that is not a logger. The config is used
// unchecked, so a class passed here has to come with one.
DevicePtr logger(const QString &className)
{
    DevicePtr d = className.isEmpty() ? std::make_shared<Device>() : DeviceClasses::create(className);
    d->config->Serial = u"SN0001"_s;
    d->config->TempUnits = 0;
    return d;
}

void addRecords(Device &d, int count)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    // Records are a minute apart from 08:00, so three of them end at 08:02. The list is appended
    // to, while RecordCount below is set to this call's count: after calls with 10 and then 5 the
    // list holds 15, RecordCount is 5 and the times start over at 08:00.
    for (int i = 0; i < count; ++i) {
        DeviceDataRecord r;
        r.date = start.addSecs(i * 60);
        r.Temperature = 5.0f;
        d.RecordList.append(r);
    }
    d.statistics->RecordCount = count;
}

// A logger of the class in a state that shows its extremes (stopped after recording).
DevicePtr stopped(const QString &className)
{
    DevicePtr d = logger(className);
    // Serial classes and USB classes use different status codes: 2 is stopped for a KQ4, 9 for a
    // KQ11. A name ending in T, such as KQ4T, is a bridged serial model and takes the USB code.
    d->config->DeviceStatus = d->className().startsWith(u"KQ4"_s) && !d->className().endsWith(u'T') ? 2 : 9;
    return d;
}

// The scenarios of the row table: a logger set up for one line.
DevicePtr scenario(const QString &name)
{
    // The power code follows the eight characters of "battery ", so "battery 7" gives 7. The names
    // are matched against the first column of rows_data(); one without a branch here would end up
    // as the plain stopped KQ11 at the bottom.
    if (name.startsWith(u"battery "_s)) {
        DevicePtr d = logger(u"KQ11"_s);
        d->config->Power = name.mid(8).toInt();
        return d;
    }
    if (name == u"serial battery")
        return logger(u"KQ4HC"_s);
    if (name == u"pro battery") {
        DevicePtr d = logger(u"HDQ6GPro"_s);
        d->config->Power = 3;
        return d;
    }
    if (name == u"count short") {
        DevicePtr d = logger(u"KQ11"_s);
        addRecords(*d, 1200);
        // addRecords() has just set the count to 1200, so the override must follow it. The logger
        // now claims 1500 records of which 1200 were read, which the panel shows as "1200/1500" in
        // red.
        d->statistics->RecordCount = 1500;
        return d;
    }
    if (name == u"count whole") {
        DevicePtr d = logger(u"KQ11"_s);
        addRecords(*d, 1500);
        return d;
    }
    if (name == u"count beyond capacity") {
        DevicePtr d = logger(u"KQ11"_s); // holds 8000
        // With 100 records read and 9000 claimed, the claim is cut to the capacity and the line
        // reads "100/8000".
        addRecords(*d, 100);
        d->statistics->RecordCount = 9000;
        return d;
    }
    DevicePtr d = stopped(u"KQ11"_s);
    // s belongs to this KQ11. The two serial branches put another logger in d and therefore write
    // through d->statistics; s would then refer to a logger that has already been let go.
    DeviceStatistics &s = *d->statistics;
    if (name == u"max none")
        s.MaxTemp = 888.8f;
    else if (name == u"max at switched-off value")
        s.MaxTemp = 300.4f;
    else if (name == u"max protocol 3") {
        // On the default protocol version 300.4 counts as no value and shows "--"; on version 3 a
        // maximum of 350.5 is a reading and is shown.
        d->config->protolVer = 3;
        s.MaxTemp = 350.5f;
    } else if (name == u"max with humidity") {
        d->setHasHumidity(true);
        s.MaxTemp = 25.3f;
        s.MaxHumi = 60.1f;
    } else if (name == u"min below -50")
        s.MinTemp = -60.2f;
    else if (name == u"min switched-off value")
        s.MinTemp = -300.0f;
    else if (name == u"min none")
        s.MinTemp = 888.8f;
    else if (name == u"min humidity zero") {
        d->setHasHumidity(true);
        s.MinTemp = 2.0f;
        // A humidity of 0 is treated as absent, so the line is "2.0℃" without a second part,
        // although the logger has a humidity sensor.
        s.MinHumi = 0.0f;
    } else if (name == u"serial unit") {
        d = stopped(u"KQ4"_s);
        d->config->TempUnits = 49;
        d->statistics->MaxTemp = 30.0f;
    } else if (name == u"serial not started") {
        d = logger(u"KQ4"_s);
        // The same code as in the USB waiting case. A maximum is set in both, so that "--" can
        // come from the status alone.
        d->config->DeviceStatus = 3;
        d->statistics->MaxTemp = 30.0f;
    } else if (name == u"usb waiting") {
        d->config->DeviceStatus = 3;
        s.MaxTemp = 20.0f;
        // The alarm bit is set on purpose: a logger that has not started must show "--" for the
        // alarm line, not an alarm.
        s.TH1State = 1;
    } else if (name == u"usb sleeping") {
        d->config->DeviceStatus = 4;
        s.MaxTemp = 20.0f;
    } else if (name == u"usb sleeping with shadow") {
        d->config->DeviceStatus = 4;
        // The one difference from the sleeping case above. Once shadow data has been read, the
        // values belong to a finished recording and the maximum shows as "20.0℃".
        d->isReadShadowData = true;
        s.MaxTemp = 20.0f;
    } else if (name == u"alarm")
        s.TH1State = 1;
    return d;
}

StatusRowView *rowOf(const QVDeviceInfoLeftViewController &panel, const QString &source)
{
    // Captions are compared after translation, so callers pass the Chinese source text. The result
    // is null if the panel has no such line; rows() checks for that, while other callers rely on
    // the line being there.
    for (StatusRowView *row : panel.rows()) {
        if (row->caption() == localizedString(source))
            return row;
    }
    return nullptr;
}

QStringList values(const QVDeviceInfoLeftViewController &panel)
{
    QStringList out;
    for (StatusRowView *row : panel.rows())
        out << row->value();
    return out;
}

// Answers the program's alerts without a nested loop: the question with confirm or cancel,
// every message with confirm; keeps the texts in order.
class Alerts
{
public:
    explicit Alerts(bool confirmQuestion = true)
        : m_runner([this, confirmQuestion](QVBaseWindowController &window) {
            // Windows other than alerts get -1 and leave no text, so the indexes into texts count
            // alerts alone.
            auto *alert = qobject_cast<QVAlertWndController *>(&window);
            if (!alert)
                return -1;
            // Taken before the alert is answered, while its label still holds the message.
            texts << alert->infoView()->text();
            alert->open();
            // A question is told from a plain message by its cancel title. With confirmQuestion
            // false the question is closed and a message is still confirmed, so a declined action
            // leaves exactly one text.
            const bool question = !alert->cancelTitle().isEmpty();
            if (question && !confirmQuestion)
                alert->closeWindowClick();
            else
                alert->defineButtonClick();
            return alert->result();
        })
    {
    }
    QStringList texts;

private:
    // Declared after texts, so it is destroyed first and its callback cannot append to a list that
    // is gone.
    ScopedModalRunner m_runner;
};

// Records what "refreshData" carried.
class Refreshes
{
public:
    Refreshes()
    {
        // Notifications are not kept for late observers, so the object has to be created before
        // the action under test.
        NotificationCenter::sharedInstance().observe(QString(NotificationName::RefreshData), &m_receiver,
                                                     [this](const Notification &note) { posts << note.userInfo; });
    }
    QList<QVariantMap> posts;

private:
    // The observation is registered under this object. It is declared after posts and therefore
    // destroyed before the list the callback writes to.
    QObject m_receiver;
};

// The audit trail on, in a store of its own.
class AuditProfile
{
public:
    AuditProfile()
    {
        // m_profile is built before this body runs, so the test's store is in place when the
        // switch is set. The user manager is reloaded after that to take the switch up.
        QSettings().setValue(u"fda"_s, true);
        QVUserManager::shareInstance()->reload();
    }
    ~AuditProfile() { QVUserManager::shareInstance()->reload(); }

    // The entries of the two logger actions (the read before them writes its own).
    static QList<UserLog> entries()
    {
        QList<UserLog> actions;
        for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value) {
            // 16 is written by a confirmed stop and 24 by a quick format, as stop() and
            // quickFormat() check. An empty result therefore means that neither was recorded,
            // whatever else the log holds.
            if (entry.opttype == 16 || entry.opttype == 24)
                actions << entry;
        }
        return actions;
    }

private:
    StoreTestProfile m_profile;
};

// A KQ11 on the simulated HID bus, opened and read whole, standing as the connected logger.
struct ConnectedSimulator
{
    // The image holds 40 samples. quickFormatSaysWhatIsUnread() works out its 15 unread records
    // from that number.
    SimulatedUsbLogger sim{u"KQ11"_s, SimulatedUsbLogger::imageFor(u"KQ11"_s, 40)};

    ConnectedSimulator()
    {
        // A failed QVERIFY would just return from the constructor and let the test go on with an
        // unread logger, so the run is ended instead.
        if (!sim.open())
            qFatal("the simulated logger did not open");
        sim.device().isConnecting = true;
        sim.device().identifier = u"sim-1"_s;
        if (!sim.device().readData())
            qFatal("the simulated logger was not read");
        // The source keeps a shared pointer of its own to the device. The destructor clears it
        // before the simulator is destroyed, so nobody is handed a logger whose bus is gone.
        DevicePtr connected = sim.devicePointer();
        ConnectedLogger::setSource([connected] { return connected; });
    }
    ~ConnectedSimulator() { ConnectedLogger::setSource({}); }

    DevicePtr device() const { return sim.devicePointer(); }
};


// A logger for the waits a user may cancel: a KQ11 on the simulated HID bus (straight, or
// behind the program's own HID transport) or a KQ4 on the virtual serial line, opened and
// read, standing as the connected logger. holdAt() keeps the worker at one frame of the
// logger's until the test has pressed Cancel, and has the logger answer that frame late.
struct CancellableLogger
{
    // Exactly one of usb and serial is set, depending on the transport name; the methods below
    // choose their branch by testing usb.
    std::unique_ptr<SimulatedUsbLogger> usb;
    std::unique_ptr<VirtualSerialRig> serial;
    DevicePtr live;
    std::shared_ptr<WorkerGate> gate = WorkerGate::make();

    explicit CancellableLogger(const QString &transport)
    {
        if (transport == u"serial") {
            serial = std::make_unique<VirtualSerialRig>(u"KQ4"_s);
            if (!serial->connectAndIdentify() || !serial->device->readData())
                qFatal("the serial logger was not read");
            live = serial->device;
        } else {
            usb = std::make_unique<SimulatedUsbLogger>(u"KQ11"_s, SimulatedUsbLogger::imageFor(u"KQ11"_s, 40));
            // Both HID variants read the same KQ11 image. "hidTransport" puts the program's own
            // transport in between, so its handling of a cancelled wait is exercised as well.
            if (!(transport == u"hidTransport" ? usb->openThroughHidTransport() : usb->open()))
                qFatal("the simulated logger did not open");
            if (!usb->device().readData())
                qFatal("the simulated logger was not read");
            live = usb->devicePointer();
        }
        live->isConnecting = true;
        live->identifier = u"sim-1"_s;
        DevicePtr connected = live;
        ConnectedLogger::setSource([connected] { return connected; });
    }
    ~CancellableLogger()
    {
        // Opened first: a worker still waiting at the gate would otherwise never finish, and it
        // uses the simulator that is destroyed after this body.
        gate->release();
        ConnectedLogger::setSource({});
    }

    // The next frame of `code` (of the HID control `sub`, when not negative) holds the worker,
    // and its reply comes 1.5 s after it (no time passes while the worker is held, so that
    // is after the Cancel, while the next request is awaited).
    void holdAt(quint8 code, int sub = -1)
    {
        // Shared and atomic because the callbacks run in the worker's course and may outlive this
        // call. exchange(false) returns true once, so one frame is held and a later run of the
        // same action passes freely.
        auto armed = std::make_shared<std::atomic<bool>>(true);
        std::shared_ptr<WorkerGate> held = gate;
        if (usb) {
            HidLoggerSimulator &logger = usb->logger();
            // The number of frames taken so far is the zero-based index of the next: after three
            // frames of this code, index 3 names the fourth.
            logger.delayReplyOf(code, logger.framesOf(code), std::chrono::milliseconds(1500));
            logger.setFrameObserver([armed, held, code, sub](const QByteArray &frame) {
                // A HID frame carries its code in the fifth byte and the control's sub-code in the
                // sixth; a negative sub accepts whichever control comes.
                if (quint8(frame[4]) == code && (sub < 0 || quint8(frame[5]) == sub) && armed->exchange(false))
                    held->hold();
            });
            return;
        }
        // A plan made earlier for the line is kept and asked first. For the frame that is held,
        // only the lateness is replaced, so a planned drop or other fate stays in force.
        auto planned = serial->line->fate;
        serial->line->fate = [armed, held, code, planned](const QByteArray &frame, const QByteArray &reply) {
            ReplyFate fate = planned ? planned(frame, reply) : ReplyFate{};
            // Serial frames carry the code in the third byte and shorter ones are passed over.
            // There is no sub-code on this line, so sub plays no part here or in asked().
            if (frame.size() > 2 && quint8(frame[2]) == code && armed->exchange(false)) {
                held->hold();
                fate.late = std::chrono::milliseconds(1500);
            }
            return fate;
        };
    }
    // Frames of `code` the logger took.
    int asked(quint8 code, int sub = -1) const
    {
        if (usb)
            return usb->logger().framesOf(code, sub);
        int n = 0;
        for (const VirtualSerialLine::Answer &answer : serial->line->answers())
            n += answer.frame.size() > 2 && quint8(answer.frame[2]) == code;
        return n;
    }
    bool stopped() const { return usb ? usb->logger().stopped() : serial->simulator.isStopped(); }
};
} // namespace

class TestDeviceStatusPanel : public QObject
{
    Q_OBJECT

public:
    // The rows' line breaks are measured in the face of a desktop in English.
    static void initMain() { TestSupport::pinDesktopFont(); }

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The audit texts are compared as the program writes them for a Chinese interface.
        LocalizedStringManager::sharedInstance()->setType(LocalizedStringManager::TypeChinese);
        LocalizedStringManager::sharedInstance()->setLanguageZh(true);
    }
    // Runs after failed tests as well, so a source that a test set itself does not reach the next
    // one.
    void cleanup() { ConnectedLogger::setSource({}); }

    void rows_data();
    void rows();
    void longRowsWrap();
    void noDevice();
    void modelsWithoutBattery();
    void historyMode();
    void clockTick();
    void changesBeforeTheFirstShowing_data();
    void changesBeforeTheFirstShowing();
    void stopOffered_data();
    void stopOffered();
    void formatOffered_data();
    void formatOffered();
    void actionsOnlyForTheConnectedLogger();
    void stop_data();
    void stop();
    void quickFormat();
    void quickFormatCancelled();
    void stopUnacknowledged();
    void quickFormatFailure_data();
    void quickFormatFailure();
    void quickFormatSaysWhatIsUnread();
    void quickFormatStopsARecordingSerialLoggerFirst_data();
    void quickFormatStopsARecordingSerialLoggerFirst();
    void shadowData();
    void cancelWhileTheLoggerIsAwaited_data();
    void cancelWhileTheLoggerIsAwaited();
};

void TestDeviceStatusPanel::rows_data()
{
    // The scenario names the logger to build. Caption and value are source texts that rows()
    // translates before comparing, so the table holds for whatever language is set.
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("red");

    QTest::newRow("battery full") << u"battery 4"_s << u"电池电量"_s << u"100%"_s << false;
    QTest::newRow("battery 20%") << u"battery 2"_s << u"电池电量"_s << u"20%"_s << true;
    QTest::newRow("battery code 0") << u"battery 0"_s << u"电池电量"_s << u"10%"_s << true;
    // A power code outside the known ones gives "--" and is not red: an unknown charge is no
    // warning. Codes 0 and 2 are known and low, hence red.
    QTest::newRow("battery unknown code") << u"battery 7"_s << u"电池电量"_s << u"--"_s << false;
    // This model has a battery line but no level to show. "N/A" is red here, unlike the "--" of
    // the unknown code above.
    QTest::newRow("serial battery") << u"serial battery"_s << u"电池电量"_s << u"N/A"_s << true;
    // Code 3 reads 40% on this model and is still marked red.
    QTest::newRow("HDQ-6 Pro battery") << u"pro battery"_s << u"电池电量"_s << u"40%"_s << true;
    QTest::newRow("count short") << u"count short"_s << u"记录点数"_s << u"1200/1500"_s << true;
    QTest::newRow("count whole") << u"count whole"_s << u"记录点数"_s << u"1500"_s << false;
    QTest::newRow("count beyond capacity") << u"count beyond capacity"_s << u"记录点数"_s << u"100/8000"_s << true;
    QTest::newRow("max none") << u"max none"_s << u"最大值"_s << u"--"_s << false;
    QTest::newRow("max at switched-off value") << u"max at switched-off value"_s << u"最大值"_s << u"--"_s << false;
    QTest::newRow("max below protocol 3's value") << u"max protocol 3"_s << u"最大值"_s << u"350.5℃"_s << false;
    QTest::newRow("max with humidity") << u"max with humidity"_s << u"最大值"_s << u"25.3℃/60.1%RH"_s << false;
    QTest::newRow("min below -50") << u"min below -50"_s << u"最小值"_s << u"-60.2℃"_s << false;
    QTest::newRow("min switched-off value") << u"min switched-off value"_s << u"最小值"_s << u"--"_s << false;
    QTest::newRow("min none") << u"min none"_s << u"最小值"_s << u"--"_s << false;
    QTest::newRow("min humidity 0 left out") << u"min humidity zero"_s << u"最小值"_s << u"2.0℃"_s << false;
    QTest::newRow("serial unit") << u"serial unit"_s << u"最大值"_s << u"30.0℃"_s << false;
    QTest::newRow("serial not started") << u"serial not started"_s << u"最大值"_s << u"--"_s << false;
    QTest::newRow("usb waiting: max") << u"usb waiting"_s << u"最大值"_s << u"--"_s << false;
    // Uses the scenario of the row above, whose logger has its alarm bit set, to check a second
    // line of the same panel.
    QTest::newRow("usb waiting: alarm") << u"usb waiting"_s << u"报警状态"_s << u"--"_s << false;
    QTest::newRow("usb sleeping") << u"usb sleeping"_s << u"最大值"_s << u"--"_s << false;
    QTest::newRow("usb sleeping, shadow read") << u"usb sleeping with shadow"_s << u"最大值"_s << u"20.0℃"_s << false;
    QTest::newRow("alarm") << u"alarm"_s << u"报警状态"_s << u"报警"_s << true;
    // "max none" serves as a plain stopped logger from here on: it has no alarm and no records, so
    // the lines below show their quiet values.
    QTest::newRow("normal") << u"max none"_s << u"报警状态"_s << u"正常"_s << false;
    QTest::newRow("no records: first") << u"max none"_s << u"首记录时间"_s << u"N/A"_s << false;
    QTest::newRow("state name") << u"max none"_s << u"设备状态"_s << u"已停止"_s << false;
    QTest::newRow("model") << u"max none"_s << u"设备型号"_s << u"KQ-11"_s << false;
}

void TestDeviceStatusPanel::rows()
{
    QFETCH(QString, scenario);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(bool, red);

    QVDeviceInfoLeftViewController panel;
    // The leading :: is needed because the fetched string of the same name hides the function.
    panel.setDevice(::scenario(scenario));
    StatusRowView *row = rowOf(panel, caption);
    QVERIFY(row);
    QCOMPARE(row->value(), localizedString(value));
    QCOMPARE(row->isRed(), red);
    // The flag and the colour are compared separately, since a row could report red and still be
    // painted in the normal colour.
    QCOMPARE(row->valueColor(), red ? QColor(Qt::red) : PZColorManager::sharedManager().mainTextColor());
    QCOMPARE(row->text(), localizedString(caption) + u": "_s + localizedString(value));
}

// A line wider than the column (the Spanish "Primer registro" with its date) puts its
// value on a second line instead of cutting it; a short line keeps one.
void TestDeviceStatusPanel::longRowsWrap()
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new StatusRowView;
    layout->addWidget(row);
    // The stretch takes up the spare height of the column; without it the layout could give it to
    // the row, and the height would say nothing about wrapping.
    layout->addStretch(1);
    const QString value = u"2025-03-01 08:00:00"_s;
    row->setTexts(u"Primer registro"_s, value, false);
    column.resize(222, 200);
    column.show();
    // The row has no final width until the window is laid out and exposed, and fitsOneLine() is
    // asked with that width.
    QVERIFY(QTest::qWaitForWindowExposed(&column, TestSupport::kPatienceMs));
    QVERIFY(!row->fitsOneLine(row->width()));
    QTRY_COMPARE_WITH_TIMEOUT(row->height(), 2 * StatusRowView::kRowHeight, TestSupport::kPatienceMs);
    const QFontMetrics metrics(row->font());
    QVERIFY(metrics.horizontalAdvance(u"Primer registro: "_s) <= row->width());
    // The second line starts at the indent, so the value has less room than the caption above it;
    // both must fit for nothing to be cut.
    QVERIFY(metrics.horizontalAdvance(value) <= row->width() - StatusRowView::kValueIndent);
    // A short text has to bring the row back from two row heights to one. The height follows with
    // the layout, hence the retrying compare.
    row->setTexts(u"Estado"_s, u"--"_s, false);
    QTRY_COMPARE_WITH_TIMEOUT(row->height(), StatusRowView::kRowHeight, TestSupport::kPatienceMs);
}

void TestDeviceStatusPanel::noDevice()
{
    QVDeviceInfoLeftViewController panel;
    panel.loadViewIfNeeded();
    panel.setDevice(nullptr);
    QCOMPARE(panel.deviceImageName(), u"编组 2"_s);
    // Without a logger the panel still keeps its full set of eleven lines, each showing "--",
    // instead of an empty column.
    QCOMPARE(panel.rows().size(), 11);
    QCOMPARE(values(panel), QStringList(11, u"--"_s));
    for (QVCustomButton *b : {panel.shadowButton(), panel.stopButton(), panel.resetButton(), panel.reloadButton()})
        QCOMPARE(b->customState(), QVCustomButton::kInactive);
    QVERIFY(panel.viewCalibraCerButton()->isHidden());

    // A model without a picture of its own shows the common one.
    panel.setDevice(logger(u"KQ11"_s));
    QCOMPARE(panel.deviceImageName(), u"0x01"_s);
    QVERIFY(!panel.deviceImage()->pixmap().isNull());
}

void TestDeviceStatusPanel::modelsWithoutBattery()
{
    QVDeviceInfoLeftViewController panel;
    DevicePtr d = logger(u"KQ4THC"_s); // "VI- 4ZU"
    // A valid power code is given, so the missing battery line is due to the model and not to
    // missing data.
    d->config->Power = 2;
    addRecords(*d, 3);
    panel.setDevice(d);
    QStringList expected;
    for (const char16_t *source : {u"设备型号", u"序列号", u"设备时间", u"设备状态", u"记录点数", u"首记录时间",
                                   u"末记录时间", u"最大值", u"最小值", u"报警状态"})
        expected << localizedString(QString::fromUtf16(source));
    QCOMPARE(panel.dataArray(), expected);
    QCOMPARE(panel.rows().size(), 10);
    QCOMPARE(rowOf(panel, u"设备型号"_s)->value(), u"VI- 4ZU"_s);
    // The three records run from 08:00 to 08:02, so the first and last record lines must show
    // different times.
    QCOMPARE(rowOf(panel, u"首记录时间"_s)->value(), format(d->RecordList.first().date.value()));
    QCOMPARE(rowOf(panel, u"末记录时间"_s)->value(), format(d->RecordList.last().date.value()));

    // Another model keeps its eleven lines.
    panel.setDevice(logger(u"KQ4HC"_s));
    // Checked on the same panel, so the battery line dropped for the previous model has to come
    // back when the device changes.
    QCOMPARE(panel.rows().size(), 11);
}

void TestDeviceStatusPanel::historyMode()
{
    QVDeviceInfoLeftViewController panel;
    // The logger has an alarm, a clock and a connection, so in normal mode it would show values, a
    // red line and buttons. Blank lines below can then come from the history mode alone.
    DevicePtr d = scenario(u"alarm"_s);
    d->config->deviceTime = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    d->isConnecting = true;
    panel.setShowHistory(true);
    panel.setDevice(d);
    panel.loadViewIfNeeded();
    QCOMPARE(values(panel), QStringList(11, u"--"_s));
    for (StatusRowView *row : panel.rows())
        QVERIFY(!row->isRed());
    QVERIFY(panel.stopButton()->isHidden());
    QVERIFY(panel.resetButton()->isHidden());
    QVERIFY(panel.reloadButton()->isHidden());
    QVERIFY(panel.shadowButton()->isHidden());
    // A data set of the history is no logger: a tick of the connected one leaves it blank.
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceTimeChange));
    QCOMPARE(rowOf(panel, u"设备时间"_s)->value(), u"--"_s);

    // Leaving the history mode shows the buttons again at once; the device is then set anew before
    // the lines are compared.
    panel.setShowHistory(false);
    QVERIFY(!panel.stopButton()->isHidden());
    panel.setDevice(d);
    QCOMPARE(rowOf(panel, u"报警状态"_s)->value(), localizedString(u"报警"_s));
}

void TestDeviceStatusPanel::clockTick()
{
    QVDeviceInfoLeftViewController panel;
    panel.loadViewIfNeeded();
    DevicePtr d = logger(u"KQ11"_s);
    d->config->deviceTime = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    panel.setDevice(d);
    QCOMPARE(rowOf(panel, u"设备时间"_s)->value(), format(*d->config->deviceTime));
    // The panel shares this config with the test. The notification carries no time of its own, so
    // the panel has to read its device again to show the new second.
    d->config->deviceTime = d->config->deviceTime->addSecs(1);
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceTimeChange));
    QCOMPARE(rowOf(panel, u"设备时间"_s)->value(), format(*d->config->deviceTime));
}

void TestDeviceStatusPanel::changesBeforeTheFirstShowing_data()
{
    QTest::addColumn<QString>("notification");
    QTest::addColumn<QString>("caption");
    QTest::newRow("the clock ticks") << QString(NotificationName::DeviceTimeChange) << u"设备时间"_s;
    QTest::newRow("the settings change") << QString(NotificationName::SystemSettingChange) << u"设备时间"_s;
    // The caption chosen for each notification is a line that the changes made in the test really
    // alter.
    QTest::newRow("a read ends") << QString(NotificationName::DeviceDataLoaded) << u"记录点数"_s;
}

// A page hands its panel the logger before the panel first shows and follows the
// notifications; what changes in between and is announced shows when it does.
void TestDeviceStatusPanel::changesBeforeTheFirstShowing()
{
    QFETCH(QString, notification);
    QFETCH(QString, caption);
    QVDeviceInfoLeftViewController panel;
    DevicePtr d = logger(u"KQ11"_s);
    d->config->deviceTime = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
    addRecords(*d, 10);
    panel.setDevice(d);
    const QString before = rowOf(panel, caption)->value();
    d->config->deviceTime = d->config->deviceTime->addSecs(60);
    // The list grows to 15 while RecordCount drops to 5, so the record line changes as well as the
    // clock.
    addRecords(*d, 5);
    // Worked out from the row rules directly, without the panel. The check below makes sure that
    // the two texts differ; if they were equal, a panel that ignored the notification would pass.
    const QString now = DeviceStatusRows::valueFor(DeviceStatusRows::values(d.get(), false), localizedString(caption));
    QVERIFY(now != before);
    NotificationCenter::sharedInstance().post(notification);
    panel.loadViewIfNeeded();
    QCOMPARE(rowOf(panel, caption)->value(), now);
}

void TestDeviceStatusPanel::stopOffered_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("allRead");
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("offered");

    // With start mode 0 a USB logger can be stopped in states 5, 6 and 7, but not in 9, which is
    // stopped. With start mode 2 the waiting state 6 drops out and recording, 7, stays.
    QTest::newRow("usb recording") << u"KQ11"_s << true << true << 0 << 7 << true;
    QTest::newRow("usb start delay") << u"KQ11"_s << true << true << 0 << 5 << true;
    QTest::newRow("usb waiting") << u"KQ11"_s << true << true << 0 << 6 << true;
    QTest::newRow("usb stopped") << u"KQ11"_s << true << true << 0 << 9 << false;
    QTest::newRow("usb timed start, waiting") << u"KQ11"_s << true << true << 2 << 6 << false;
    QTest::newRow("usb timed start, recording") << u"KQ11"_s << true << true << 2 << 7 << true;
    QTest::newRow("not all read") << u"KQ11"_s << true << false << 0 << 7 << false;
    QTest::newRow("not connected") << u"KQ11"_s << false << true << 0 << 7 << false;
    // Serial models have codes of their own: 1 is recording and can be stopped, 2 is stopped
    // already.
    QTest::newRow("serial recording") << u"KQ4"_s << true << true << 0 << 1 << true;
    QTest::newRow("serial stopped") << u"KQ4"_s << true << true << 0 << 2 << false;
    // KQ4T is a serial model judged by the USB codes, so 7 counts as recording for it.
    QTest::newRow("bridged serial counts as usb") << u"KQ4T"_s << true << true << 0 << 7 << true;
    QTest::newRow("plain data set") << QString() << true << true << 0 << 7 << false;
}

void TestDeviceStatusPanel::stopOffered()
{
    QFETCH(QString, className);
    QFETCH(bool, connected);
    QFETCH(bool, allRead);
    QFETCH(int, startMode);
    QFETCH(int, status);
    QFETCH(bool, offered);

    DevicePtr d = logger(className);
    addRecords(*d, 10);
    // Comes after addRecords(), which set the count to 10. Ten of twelve records read means that
    // the logger has not been read whole, and the stop is then withheld.
    if (!allRead)
        d->statistics->RecordCount = 12;
    d->isConnecting = connected;
    d->config->StartMode = startMode;
    d->config->DeviceStatus = status;
    QCOMPARE(DeviceStatusRows::isSupportStopLogging(d.get()), offered);
}

void TestDeviceStatusPanel::formatOffered_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("offered");

    QTest::newRow("usb") << u"KQ11"_s << true << 0 << 7 << true;
    QTest::newRow("usb timed start, stopped") << u"KQ11"_s << true << 2 << 9 << true;
    // The reverse of the stop's rule for start mode 2: a recording logger may be stopped but not
    // formatted, and a stopped one may be formatted.
    QTest::newRow("usb timed start, recording") << u"KQ11"_s << true << 2 << 7 << false;
    QTest::newRow("single-use") << u"KQ17"_s << true << 0 << 9 << false;
    QTest::newRow("not connected") << u"KQ11"_s << false << 0 << 9 << false;
    QTest::newRow("serial model") << u"KQ4"_s << true << 0 << 1 << true;
    // The common base of the serial classes is refused while the KQ4 built on the same kind of
    // line is accepted, so being serial is not enough.
    QTest::newRow("serial base class") << u"ComDevice"_s << true << 0 << 1 << false;
    QTest::newRow("plain data set") << QString() << true << 0 << 9 << false;
}

void TestDeviceStatusPanel::formatOffered()
{
    QFETCH(QString, className);
    QFETCH(bool, connected);
    QFETCH(int, startMode);
    QFETCH(int, status);
    QFETCH(bool, offered);

    // No records are added, as the format does not depend on a complete read.
    // quickFormatSaysWhatIsUnread() shows that it warns about unread records instead of being
    // withheld.
    DevicePtr d = logger(className);
    d->isConnecting = connected;
    d->config->StartMode = startMode;
    d->config->DeviceStatus = status;
    QCOMPARE(DeviceStatusRows::isSupportFormat(d.get()), offered);
}

void TestDeviceStatusPanel::actionsOnlyForTheConnectedLogger()
{
    ConnectedSimulator connected;
    DevicePtr live = connected.device();
    live->config->DeviceStatus = 7;
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(live);
    QCOMPARE(panel.stopButton()->customState(), QVCustomButton::kSecondary);
    QCOMPARE(panel.resetButton()->customState(), QVCustomButton::kSecondary);
    QCOMPARE(panel.reloadButton()->customState(), QVCustomButton::kSecondary);

    // The threshold editor's display copy stands for the logger it was made from.
    panel.setDevice(live->copy());
    // The copy is a different object from the connected device, so the panel cannot be matching
    // the two by pointer.
    QCOMPARE(panel.stopButton()->customState(), QVCustomButton::kSecondary);

    // A logger object that is no longer the connected one is not acted on.
    ConnectedLogger::setSource([] { return DevicePtr(); });
    // The device is set again to make the panel work out its buttons against the source that now
    // returns none.
    panel.setDevice(live);
    QCOMPARE(panel.stopButton()->customState(), QVCustomButton::kInactive);
    QCOMPARE(panel.resetButton()->customState(), QVCustomButton::kInactive);
}

void TestDeviceStatusPanel::stop_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("fault"); // 0 none, 1 the stop not written
    QTest::newRow("confirmed") << true << 0;
    QTest::newRow("cancelled") << false << 0;
    QTest::newRow("refused") << true << 1;
}

void TestDeviceStatusPanel::stop()
{
    QFETCH(bool, confirm);
    QFETCH(int, fault);
    // True when the logger is expected to carry out the stop. The name hides the helper function
    // logger() inside this test.
    const bool logger = fault == 0;

    // Created first, so that the entries of the simulator's read go to the test's own store, and
    // destroyed last, after the logger and the panel.
    AuditProfile audit;
    ConnectedSimulator connected;
    DevicePtr live = connected.device();
    live->config->DeviceStatus = 7;
    // A single failed write is enough: the stop is reported as never sent, and the simulator sees
    // no frame of it.
    if (fault == 1)
        connected.sim.logger().failNextWrites(1);
    Refreshes refreshes;
    Alerts alerts(confirm);
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(live);
    panel.stopLog();

    // The question has been answered by the time stopLog() returns, while the outcome comes from
    // the worker and is awaited below. value(0) gives an empty string, and so a plain mismatch, if
    // no question was asked.
    QCOMPARE(alerts.texts.value(0), localizedString(u"是否停止记录"_s));
    if (!confirm) {
        // A stop would have taken the logger's stream for its worker at once.
        QVERIFY(live->transport());
        QCOMPARE(alerts.texts.size(), 1);
        QVERIFY(!connected.sim.logger().stopped());
        QVERIFY(refreshes.posts.isEmpty());
        QVERIFY(AuditProfile::entries().isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts.size(), 2, TestSupport::kPatienceMs);
    // The logger keeps its stream for the read that follows.
    QVERIFY(live->transport());
    if (!logger) {
        // The message says the stop never went out, and names what failed.
        QVERIFY2(alerts.texts.at(1).startsWith(u"停止记录失败\n停止记录的命令没有发往记录仪，记录仪没有改变。\n"_s),
                 qPrintable(alerts.texts.at(1)));
        // 0xC0 with 0x03 is the stop command. No such frame reached the logger, which is what the
        // message claims.
        QCOMPARE(connected.sim.logger().framesOf(0xC0, 0x03), 0);
        QVERIFY(refreshes.posts.isEmpty());
        QVERIFY(AuditProfile::entries().isEmpty());
        return;
    }
    QVERIFY(connected.sim.logger().stopped());
    QCOMPARE(alerts.texts.at(1), localizedString(u"停止记录成功"_s));
    const QList<UserLog> entries = AuditProfile::entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().opttype, qint16(16));
    QCOMPARE(entries.first().type, qint16(2));
    QCOMPARE(entries.first().detail, u"用户停止了记录,型号:KQ-11 SN:"_s + live->config->Serial.value_or(QString()));
    // Compared without a wait: after a stop the refresh is posted together with the success
    // message, whereas the quick format posts it after a delay.
    QCOMPARE(refreshes.posts.size(), 1);
    QCOMPARE(refreshes.posts.first().value(u"device"_s).value<DevicePtr>(), live);
    QVERIFY(!live->logName);
}

void TestDeviceStatusPanel::quickFormat()
{
    AuditProfile audit;
    ConnectedSimulator connected;
    DevicePtr live = connected.device();
    live->config->CalibrationTemp = 0.5;
    live->config->CalibrationHumi = -1.0;
    // A copy by value, taken before the format, so that it cannot change along with the live
    // config it is compared with later.
    const DeviceConfig read = *live->config;
    // Makes sure that there is something to clear; otherwise the empty memory checked below would
    // prove nothing.
    QVERIFY(!connected.sim.logger().image().memory.samples.isEmpty());

    // The graph's threshold editor changed the limits shown, on its display copy.
    DevicePtr shown = live->copy();
    // Differs from the limit that was read. If the format wrote the displayed settings, 12.5 would
    // turn up in the logger's image and the TempAlarmHigh1 comparison below would fail.
    shown->config->TempAlarmHigh1 = 12.5;
    Refreshes refreshes;
    Alerts alerts;
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(shown);
    QCOMPARE(panel.resetButton()->customState(), QVCustomButton::kSecondary);
    panel.resetLog();

    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts.size(), 2, TestSupport::kPatienceMs);
    QCOMPARE(alerts.texts.at(0), localizedString(u"快速格式化将清空已记录数据，是否继续？"_s));
    QCOMPARE(alerts.texts.at(1), localizedString(u"快速格式化成功"_s));
    // The logger took the settings as they were read, and holds no records any more.
    QCOMPARE(connected.sim.logger().commits(), 1);
    UsbLoggerImage &image = connected.sim.logger().image();
    QVERIFY(image.memory.samples.isEmpty());
    // Decodes the bytes the simulated logger now holds, so the comparison is with what was
    // received and not with what the program meant to send.
    const DeviceConfig written =
        DeviceConfig::initWithBuf(image.settings, live->hasHumidity(), live->descriptor());
    QCOMPARE(written.TempAlarmHigh1, read.TempAlarmHigh1);
    QCOMPARE(written.Interval, read.Interval);
    QCOMPARE(written.Serial, read.Serial);
    QCOMPARE(written.StartMode, read.StartMode);
    QCOMPARE(*live->config, read);
    // Asks the logger itself again; the zero records below are its own answer and not a count
    // reset in the program.
    QVERIFY(live->readSetting());
    QVERIFY(live->readStatistics());
    QCOMPARE(live->statistics->RecordCount.value_or(-1), 0);

    const QList<UserLog> entries = AuditProfile::entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().opttype, qint16(24));
    QCOMPARE(entries.first().type, qint16(1));
    QCOMPARE(entries.first().detail,
             u"KQ-11快速格式化,序列号="_s + read.Serial.value_or(QString()) + u"，CT=0.5,CH=-1.0"_s);
    // The logger is read again a moment later, for the page's device.
    QVERIFY(refreshes.posts.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.posts.size(), 1, TestSupport::kPatienceMs);
    // The post carries the panel's display copy and not the live logger, so the page recognises
    // the device it handed in.
    QCOMPARE(refreshes.posts.first().value(u"device"_s).value<DevicePtr>(), shown);
}

void TestDeviceStatusPanel::quickFormatCancelled()
{
    AuditProfile audit;
    ConnectedSimulator connected;
    Alerts alerts(false);
    Refreshes refreshes;
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(connected.device());
    panel.resetLog();
    // A format would have taken the logger's stream for its worker at once.
    QVERIFY(connected.device()->transport());
    QCOMPARE(alerts.texts.size(), 1);
    QCOMPARE(connected.sim.logger().commits(), 0);
    // 0x04 frames carry the pieces of the settings. None went out, so the cancel took effect
    // before the first write and not merely before the commit.
    QCOMPARE(connected.sim.logger().framesOf(0x04), 0);
    QVERIFY(!connected.sim.logger().image().memory.samples.isEmpty());
    QVERIFY(refreshes.posts.isEmpty());
    QVERIFY(AuditProfile::entries().isEmpty());
}

// A serial stop that went out and was never acknowledged fails, and says the logger may
// have stopped all the same.
void TestDeviceStatusPanel::stopUnacknowledged()
{
    AuditProfile audit;
    CancellableLogger connected(u"serial"_s);
    connected.live->config->DeviceStatus = 1;
    ReplyFate dropped;
    dropped.dropped = true;
    // The answers to the first four stop frames are dropped, so that a repeated stop goes
    // unanswered too; if a later one were acknowledged, the action would succeed.
    for (int i = 0; i < 4; ++i)
        connected.serial->plan(0x08, i, dropped);
    Alerts alerts;
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(connected.live);
    panel.stopLog();
    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts.size(), 2, TestSupport::kPatienceMs);
    QVERIFY2(alerts.texts.at(1).startsWith(
                 u"停止记录失败\n停止记录的命令已经发往记录仪，记录仪可能已经停止记录；请重新读取记录仪，查看它现在的状态。\n"_s),
             qPrintable(alerts.texts.at(1)));
    // Proves the first half of the message, that the command did go out.
    QVERIFY(connected.asked(0x08) > 0);
    QVERIFY(AuditProfile::entries().isEmpty());
    QVERIFY(connected.live->transport());
}

void TestDeviceStatusPanel::quickFormatFailure_data()
{
    QTest::addColumn<bool>("piecesSent");
    QTest::newRow("nothing written") << false;
    QTest::newRow("a piece's answer unusable") << true;
}

// A failed format says whether its settings went out, so that the logger may have taken
// them, and names what failed.
void TestDeviceStatusPanel::quickFormatFailure()
{
    QFETCH(bool, piecesSent);
    AuditProfile audit;
    ConnectedSimulator connected;
    // The fault is placed two frames beyond those already counted, so settings pieces have gone
    // out before an answer turns out unusable. In the other case so many writes fail that
    // repeating them does not help.
    if (piecesSent)
        connected.sim.logger().injectFault(HidLoggerSimulator::Fault::BadChecksum, 0x04, connected.sim.logger().framesOf(0x04) + 2);
    else
        connected.sim.logger().failNextWrites(1000);
    Alerts alerts;
    Refreshes refreshes;
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(connected.device());
    panel.resetLog();
    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts.size(), 2, TestSupport::kPatienceMs);
    const QString state = piecesSent
        ? u"快速格式化的命令已经发往记录仪，记录仪可能已经停止记录或清空了记录；请重新读取记录仪，查看它现在的状态。"_s
        : u"快速格式化的命令没有发往记录仪，记录仪没有改变。"_s;
    QVERIFY2(alerts.texts.at(1).startsWith(u"快速格式化失败\n"_s + state + u'\n'), qPrintable(alerts.texts.at(1)));
    QCOMPARE(connected.sim.logger().framesOf(0x04) > 0, piecesSent);
    // A read that followed would have been asked for by now.
    QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(QVDeviceInfoLeftViewController::kFollowUpDelayMs)));
    QVERIFY(refreshes.posts.isEmpty());
    QVERIFY(AuditProfile::entries().isEmpty());
    // Holds in both cases: some settings pieces alone do not clear the memory, as the logger drops
    // its records on the commit that never came.
    QVERIFY(!connected.sim.logger().image().memory.samples.isEmpty());
}

void TestDeviceStatusPanel::quickFormatSaysWhatIsUnread()
{
    ConnectedSimulator connected;
    DevicePtr live = connected.device();
    // RecordCount still says 40 while the list is cut to 25, and the question must name the
    // difference of 15. The question is then declined, so nothing is written.
    live->RecordList.resize(25); // 15 of the 40 never arrived
    Alerts alerts(false);
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(live);
    panel.resetLog();
    QCOMPARE(alerts.texts.value(0),
             localizedFormat(u"快速格式化将清空已记录数据，其中%ld条记录尚未读取，是否继续？"_s, {qint64(15)}));
    // Guards the comparison above, which would also pass if both sides had lost the number in
    // formatting.
    QVERIFY(alerts.texts.value(0).contains(u"15"_s));
}

void TestDeviceStatusPanel::quickFormatStopsARecordingSerialLoggerFirst_data()
{
    QTest::addColumn<bool>("stopRefused");
    QTest::newRow("stopped, then cleared") << false;
    QTest::newRow("stop refused") << true;
}

void TestDeviceStatusPanel::quickFormatStopsARecordingSerialLoggerFirst()
{
    QFETCH(bool, stopRefused);

    AuditProfile audit;
    SerialTestRig rig(u"KQ4"_s);
    QVERIFY(rig.connectAndIdentify());
    DevicePtr live = rig.device;
    live->isConnecting = true;
    live->config->DeviceStatus = 1; // recording, every record read
    // Every record counts as read, so the logger is an ordinary recording one and the stop is the
    // one thing standing before the format.
    QCOMPARE(live->RecordList.size(), live->statistics->RecordCount.value_or(0));
    ConnectedLogger::setSource([live] { return live; });
    if (stopRefused)
        rig.simulator.injectFault(0x08, SerialLoggerSimulator::Fault::WrongStatus);
    Alerts alerts;
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(live);
    QCOMPARE(panel.resetButton()->customState(), QVCustomButton::kSecondary);
    panel.resetLog();

    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts.size(), 2, TestSupport::kPatienceMs);
    // One stop in either case: a refused stop is not tried again, and the accepted one is not
    // repeated after the format.
    QCOMPARE(rig.simulator.framesWithCode(0x08).size(), 1);
    if (stopRefused) {
        QCOMPARE(alerts.texts.at(1), u"停止记录仪失败,请手动停止！"_s);
        // 0x05 is the frame that writes the settings on the serial line. Its absence shows that a
        // logger that would not stop keeps its records.
        QVERIFY(rig.simulator.framesWithCode(0x05).isEmpty());
        QVERIFY(AuditProfile::entries().isEmpty());
        return;
    }
    QCOMPARE(alerts.texts.at(1), u"快速格式化成功"_s);
    QVERIFY(rig.simulator.isStopped());
    QCOMPARE(rig.simulator.framesWithCode(0x05).size(), 1);
    QCOMPARE(AuditProfile::entries().size(), 1);
}

void TestDeviceStatusPanel::shadowData()
{
    Refreshes refreshes;
    QVDeviceInfoLeftViewController panel;
    panel.loadViewIfNeeded();
    DevicePtr d = logger(u"KQ11"_s);
    d->config->DeviceStatus = 9;
    panel.setDevice(d);
    // Being stopped is not enough: the button stays inactive until a read has ended, which the
    // notification below announces.
    QCOMPARE(panel.shadowButton()->customState(), QVCustomButton::kInactive);
    // A finished read of a stopped USB logger allows its shadow data.
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceDataLoaded));
    QVERIFY(d->canReadShadowData);
    QCOMPARE(panel.shadowButton()->customState(), QVCustomButton::kSecondary);
    panel.readShadowData();
    // Set at once, before the refresh is posted, so that whoever reads the logger for that refresh
    // already finds the flag.
    QVERIFY(d->isReadShadowData);
    QTRY_COMPARE_WITH_TIMEOUT(refreshes.posts.size(), 1, TestSupport::kPatienceMs);
    QCOMPARE(refreshes.posts.first().value(u"shadow"_s).toBool(), true);
    QCOMPARE(refreshes.posts.first().value(u"device"_s).value<DevicePtr>(), d);

    // A recording USB logger without shadow memory has none to give.
    Alerts alerts;
    DevicePtr recording = logger(u"KQ11"_s);
    recording->config->DeviceStatus = 7;
    panel.setDevice(recording);
    // The action is called directly and has to refuse by itself, without relying on the button's
    // state. The alert is there when the call returns.
    panel.readShadowData();
    QCOMPARE(alerts.texts, QStringList{localizedString(u"当前不支持影子数据"_s)});

    // Loop storage leaves nothing behind the recording.
    d->config->StorageMode = 19;
    panel.setDevice(d);
    QCOMPARE(panel.shadowButton()->customState(), QVCustomButton::kInactive);
}

void TestDeviceStatusPanel::cancelWhileTheLoggerIsAwaited_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("format");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sub");
    const QString stopSent = u"已取消等待。停止记录的命令已经发往记录仪，记录仪可能已经停止记录；请重新读取记录仪，查看它现在的状态。"_s;
    QTest::newRow("hid: the stop's reply") << u"hid"_s << false << 0xC0 << 0x03;
    QTest::newRow("hid transport: the stop's reply") << u"hidTransport"_s << false << 0xC0 << 0x03;
    QTest::newRow("hid transport: a format's settings piece") << u"hidTransport"_s << true << 0x04 << -1;
    QTest::newRow("hid: a format's commit") << u"hid"_s << true << 0xC0 << 0x02;
    QTest::newRow("serial: the stop's acknowledgement") << u"serial"_s << false << 0x08 << -1;
    QTest::newRow("serial: a format's settings acknowledgement") << u"serial"_s << true << 0x05 << -1;
}

// The stop and the quick format wait for the logger in a window with a Cancel. Pressed
// while the logger's reply is awaited, it ends the wait without that reply; the message
// says the command went out and what the logger may have done, never that it failed and
// nothing changed, nor that it was done. The reply that comes afterwards is no answer to
// the next request: the logger is read again, and the same action then goes through.
void TestDeviceStatusPanel::cancelWhileTheLoggerIsAwaited()
{
    QFETCH(QString, transport);
    QFETCH(bool, format);
    QFETCH(int, code);
    QFETCH(int, sub);

    AuditProfile audit;
    CancellableLogger connected(transport);
    const DevicePtr live = connected.live;
    const bool serial = transport == u"serial";
    if (!format)
        live->config->DeviceStatus = serial ? 1 : 7;
    // Taken after the status was changed above, as the whole config is compared with it once the
    // wait has been cancelled.
    const DeviceConfig before = *live->config;
    // Armed after the constructor's reads, so that the frame caught belongs to the action and not
    // to the opening of the logger.
    connected.holdAt(quint8(code), sub);
    Alerts alerts;
    QVDeviceInfoLeftViewController panel;
    panel.setDevice(live);
    // Should a check fail while the worker is held, it is let go and its end awaited before
    // the simulated logger it talks to goes.
    const auto letGo = qScopeGuard([&] {
        connected.gate->release();
        if (!QTest::qWaitFor([&] { return live->transport() != nullptr; }, TestSupport::kPatienceMs))
            qWarning("the held worker never handed the stream back");
    });
    format ? panel.resetLog() : panel.stopLog();

    // From here the worker stands at the chosen frame, so the command has gone out and its reply
    // is still to come when Cancel is pressed.
    QTRY_VERIFY_WITH_TIMEOUT(connected.gate->reached(), TestSupport::kPatienceMs);
    auto *window = panel.findChild<QVProgressViewController *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->cancelButton()->isVisible());
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    // The window stays, saying so, until the worker has handed the logger's stream back.
    QCOMPARE(window->titleLabel()->text(), localizedString(u"正在取消"_s));
    QVERIFY(!window->cancelButton()->isEnabled());
    // The worker owns the stream during the action, so the device has none; getting it back is the
    // sign that the worker is done.
    QVERIFY(!live->transport());
    connected.gate->release();

    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts.size(), 2, TestSupport::kPatienceMs);
    QCOMPARE(alerts.texts.at(1),
             localizedString(format ? u"已取消等待。快速格式化的命令已经发往记录仪，记录仪可能已经停止记录或清空了记录；请重新读取记录仪，查看它现在的状态。"_s
                                    : u"已取消等待。停止记录的命令已经发往记录仪，记录仪可能已经停止记录；请重新读取记录仪，查看它现在的状态。"_s));
    QVERIFY(live->transport());
    // Nothing is said to have been done: no entry in the audit trail, the settings shown
    // are the ones read.
    QVERIFY(AuditProfile::entries().isEmpty());
    QCOMPARE(*live->config, before);
    // The cancelled wait did not send the command a second time.
    QCOMPARE(connected.asked(quint8(code), sub), 1);

    // Read again, as the message says: the late reply is counted off, not taken.
    QVERIFY2(live->readSetting(), qPrintable(live->lastError()));
    QVERIFY2(live->readStatistics(), qPrintable(live->lastError()));
    if (format) {
        // The logger acted on what reached it, whatever became of the wait.
        if (connected.usb) {
            const bool committed = code == 0xC0;
            // Cancelled at a settings piece, nothing was committed and the records are still
            // there; cancelled at the commit, the logger has carried it out and reports 0 records.
            QCOMPARE(connected.usb->logger().commits(), committed ? 1 : 0);
            QCOMPARE(live->statistics->RecordCount.value_or(-1) == 0, committed);
        }
    } else {
        QVERIFY(connected.stopped());
    }

    // The same action again goes through on its own reply.
    live->RecordList.clear();
    // The read above replaced the status with the logger's own, which is stopped by now, so the
    // recording state is set again for a second stop.
    if (!format)
        live->config->DeviceStatus = serial ? 1 : 7;
    // Cleared so that indexes 0 and 1 are again the question and the outcome, this time of the
    // second run.
    alerts.texts.clear();
    format ? panel.resetLog() : panel.stopLog();
    QTRY_COMPARE_WITH_TIMEOUT(alerts.texts.size(), 2, TestSupport::kPatienceMs);
    QCOMPARE(alerts.texts.at(1), localizedString(format ? u"快速格式化成功"_s : u"停止记录成功"_s));
    // One entry after two runs: the completed action is recorded and the cancelled one left
    // nothing.
    QCOMPARE(AuditProfile::entries().size(), 1);
}

CORVANE_TEST_MAIN(TestDeviceStatusPanel)
#include "tst_devicestatuspanel.moc"
