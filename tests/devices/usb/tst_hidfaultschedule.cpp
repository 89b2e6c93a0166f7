#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/FieldDump.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <random>

using namespace std::chrono_literals;

// A seeded search for the next late-reply fault: every seed draws a logger of one of the HID
// record forms, a schedule of misbehaving replies (late by up to well past every wait, so
// that several are owed at once, dropped, duplicated, cut short, joined to the next, of
// another kind or sub-command, junk and zero bytes first, paced from 0 to 1 s) and a run of
// operations, some cancelled at a drawn moment. Whatever happens, each operation ends exact
// and whole or failed with a message: records are the logger's, settings and statistics
// shown are the logger's, a setting is written once and whole or not at all, firmware is
// Done only when the logger took that image, and a cancel ends the operation.
//
// CORVANE_SOAK_SEEDS (default 300) seeds are run from CORVANE_SOAK_FIRST_SEED (default 1),
// one row each; a failing seed prints "FAILING SEED <n>: <what>" and is replayed by running
// its row alone (or by those two variables).
class TestHidFaultSchedule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void schedule_data();
    void schedule();
};

namespace {

struct Form
{
    const char *className;
    quint16 mode;
    bool preShadow; // may keep samples before the start
};

// Every record form of the HID catalogue: 8-byte records, the 4-byte records of mode 0xD009,
// and the Pro records (with pause markers on the ZI-4 Dad models).
const Form forms[] = {
    {"KQ5", 0, false},
    {"MirEX8TH", 0, false},
    {"HDQ_8A", 0xD009, false},
    {"HDQ6GPro", 0, true},
    {"ZI4DadHUsb", 0, false},
};

constexpr int SettingsDeviceStatus = 37; // bits 0-5 on the Pro models

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QByteArray firmwareImage(int size, int salt)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 13 + salt * 7 + 1) & 0xFF);
    return image;
}

enum class Op { Records, Settings, Statistics, Write, Stop, Firmware };

const char *opName(Op op)
{
    switch (op) {
    case Op::Records:
        return "record read";
    case Op::Settings:
        return "settings read";
    case Op::Statistics:
        return "statistics read";
    case Op::Write:
        return "settings write";
    case Op::Stop:
        return "stop";
    case Op::Firmware:
        return "firmware";
    }
    return "?";
}

// What a logger with this image shows to a program that reads it without faults.
struct Reference
{
    FieldDump::Fields settings;
    FieldDump::Fields statistics;
};

Reference referenceOf(const QString &className, const UsbLoggerImage &image)
{
    SimulatedUsbLogger clean(className, image);
    if (!clean.open())
        return {};
    return {FieldDump::of(*clean.device().config), FieldDump::of(*clean.device().statistics)};
}

// The settings block a clean logger stores for `config`.
QByteArray writtenBy(const QString &className, const UsbLoggerImage &image, const DeviceConfig &config)
{
    SimulatedUsbLogger clean(className, image);
    if (!clean.open())
        return {};
    clean.device().config = std::make_shared<DeviceConfig>(config);
    if (!clean.device().writeSetting())
        return {};
    return clean.logger().image().settings;
}

class Run
{
public:
    Run(const Form &form, std::uint32_t seed)
        : m_className(QString::fromLatin1(form.className))
        , m_random(seed)
        , m_rig(m_className, imageFor(form))
    {
    }

    QString problems() const { return m_problems.join(QStringLiteral("; ")); }
    QString scheduleLog() const { return m_rig.logger().scheduleLog(); }

    // Through the program's own HID transport on every other seed, so that what it makes of
    // short and late reports counts too.
    bool open(bool throughHidTransport)
    {
        if (throughHidTransport ? m_rig.openThroughHidTransport() : m_rig.open())
            return true;
        m_problems.append(QStringLiteral("the logger did not open without faults: %1").arg(m_rig.device().lastError()));
        return false;
    }

    void startSchedule(std::uint32_t seed)
    {
        HidLoggerSimulator::Schedule plan;
        plan.seed = seed;
        const auto rate = [&](double most) { return m_random() % 3 == 0 ? uniform(0.0, most) : 0.0; };
        plan.late = rate(0.08);
        plan.dropped = rate(0.05);
        plan.duplicated = rate(0.1);
        plan.cutShort = rate(0.08);
        plan.joined = rate(0.08);
        plan.otherKind = rate(0.08);
        plan.junk = rate(0.08);
        plan.zeros = rate(0.08);
        // Up to well past the longest wait (three read timeouts while two replies are owed).
        plan.maxLate = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 15000)(m_random));
        plan.maxPace = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1000)(m_random));
        m_rig.logger().setSchedule(plan);
    }

    void operate(int count)
    {
        for (int i = 0; i < count && m_problems.isEmpty(); ++i) {
            const Op op = Op(m_random() % 6);
            m_step = QStringLiteral("operation %1 (%2)").arg(i).arg(QLatin1String(opName(op)));
            perform(op);
        }
    }

private:
    UsbLoggerImage imageFor(const Form &form)
    {
        const int records = std::uniform_int_distribution<int>(0, 150)(m_random);
        UsbLoggerImage image = SimulatedUsbLogger::imageFor(QString::fromLatin1(form.className), records, form.mode);
        if (form.preShadow && m_random() % 2 == 0) {
            const int kept = std::uniform_int_distribution<int>(1, 30)(m_random);
            image.memory.preShadow = QList<LoggerSample>(kept, LoggerSample{80, 0, 0});
            image.render();
            UsbLoggerImage::putBits(image.settings, SettingsDeviceStatus, 0, 6, 3);
            m_preShadow = true;
        }
        return image;
    }

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }

    void problem(const QString &what) { m_problems.append(QStringLiteral("%1: %2").arg(m_step, what)); }

    // Sets `flag` at the first read from a drawn moment on, for an operation that can be
    // cancelled; the moment it was set is kept.
    void planCancel(std::atomic<bool> &flag)
    {
        m_cancelledAt.reset();
        HidLoggerSimulator &logger = m_rig.logger();
        if (m_random() % 4 != 0) {
            logger.setReadObserver({});
            return;
        }
        const auto at = logger.clock().now() + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 8000)(m_random));
        logger.setReadObserver([this, &flag, &logger, at] {
            if (!m_cancelledAt && logger.clock().now() >= at) {
                flag = true;
                m_cancelledAt = logger.clock().now();
            }
        });
    }

    // A cancel ends the operation within a poll and a pause, not after its waits.
    void checkCancelEnded()
    {
        m_rig.logger().setReadObserver({});
        if (m_cancelledAt && m_rig.logger().clock().now() - *m_cancelledAt > 1s)
            problem(QStringLiteral("ended %1 ms after the cancel")
                        .arg(std::chrono::duration_cast<std::chrono::milliseconds>(m_rig.logger().clock().now() - *m_cancelledAt)
                                 .count()));
    }

    void needsMessage(const QString &message)
    {
        if (message.isEmpty())
            problem(QStringLiteral("failed without a message"));
    }

    void perform(Op op)
    {
        UsbDevice &device = m_rig.device();
        HidLoggerSimulator &logger = m_rig.logger();
        device.cancelReadData = false;
        device.cancelFwDown = false;
        switch (op) {
        case Op::Records:
            readRecords();
            break;
        case Op::Settings: {
            planCancel(device.cancelReadData);
            const auto before = device.config;
            const bool ok = device.readSetting();
            checkCancelEnded();
            if (!ok) {
                needsMessage(device.lastError());
                if (device.config != before)
                    problem(QStringLiteral("a failed settings read replaced the settings"));
            } else if (FieldDump::of(*device.config) != referenceOf(m_className, logger.image()).settings) {
                problem(QStringLiteral("the settings shown are not the logger's"));
            }
            break;
        }
        case Op::Statistics: {
            planCancel(device.cancelReadData);
            const auto before = device.statistics;
            const bool ok = device.readStatistics();
            checkCancelEnded();
            const Reference reference = referenceOf(m_className, logger.image());
            if (!ok) {
                needsMessage(device.lastError());
                if (device.statistics != before)
                    problem(QStringLiteral("a failed statistics read replaced the statistics"));
            } else if (FieldDump::of(*device.config) == reference.settings
                       && FieldDump::of(*device.statistics) != reference.statistics) {
                // Statistics are read by the settings the device holds: compared where those
                // are the logger's.
                problem(QStringLiteral("the statistics shown are not the logger's"));
            }
            break;
        }
        case Op::Write: {
            // The user's edit, on a copy as the settings page makes it: a write that fails
            // leaves the settings read from the logger in place.
            static const qint64 intervals[] = {60, 120, 600, 900};
            const auto shown = device.config;
            device.config = std::make_shared<DeviceConfig>(*shown);
            device.config->Interval = intervals[m_random() % 4];
            const QByteArray before = logger.image().settings;
            const QByteArray expected = writtenBy(m_className, logger.image(), *device.config);
            const int commits = logger.commits();
            const bool ok = device.writeSetting();
            if (!ok)
                device.config = shown;
            if (ok && (logger.image().settings != expected || logger.commits() != commits + 1))
                problem(QStringLiteral("a write that succeeded left %1 commits and %2 settings")
                            .arg(logger.commits() - commits)
                            .arg(logger.image().settings == before ? QStringLiteral("the old") : QStringLiteral("other")));
            if (!ok) {
                needsMessage(device.lastError());
                if (logger.image().settings != before || logger.commits() != commits)
                    problem(QStringLiteral("a failed write changed the logger's settings"));
            }
            break;
        }
        case Op::Stop:
            if (device.stopLogging()) {
                if (!logger.stopped())
                    problem(QStringLiteral("stopped, but the logger never saw the stop"));
            } else {
                needsMessage(device.lastError());
            }
            break;
        case Op::Firmware:
            transferFirmware();
            break;
        }
    }

    void readRecords()
    {
        UsbDevice &device = m_rig.device();
        const UsbLoggerImage &image = m_rig.logger().image();
        const bool shadow = m_preShadow && m_random() % 2 == 0;
        device.isReadShadowData = shadow;
        planCancel(device.cancelReadData);
        // What the statistics the device holds promise; they may be older than the logger's
        // last new recording.
        const qint64 promised = device.statistics->RecordCount.value_or(0)
                                + (shadow ? device.statistics->PreShadowData.value_or(0) : 0);
        const bool ok = device.readData();
        checkCancelEnded();
        device.isReadShadowData = false;

        const LoggerMemory &memory = image.memory;
        const qsizetype before = shadow ? memory.preShadow.size() : 0;
        const qsizetype held = before + memory.samples.size();
        const DeviceDataRecordList &records = device.RecordList;
        if (records.size() > held) {
            problem(QStringLiteral("%1 records read from a logger holding %2").arg(records.size()).arg(held));
            return;
        }
        for (qsizetype i = 0; i < records.size(); ++i) {
            const DeviceDataRecord &record = records.at(i);
            const int tenths = i < before ? memory.preShadow.at(i).temperatureTenths
                                          : memory.samples.at(i - before).temperatureTenths;
            // Records kept before the start are dated from the configuration time by the hour.
            const bool dated = shadow || record.date == memory.sampleTime(i);
            if (!dated || record.Temperature != float(tenths) / 10.0f) {
                problem(QStringLiteral("record %1 of %2 is not the logger's").arg(i).arg(records.size()));
                return;
            }
        }
        switch (device.readExtent) {
        case Device::ReadExtent::Whole:
            if (!ok || records.size() != held)
                problem(QStringLiteral("whole with %1 of %2 records").arg(records.size()).arg(held));
            break;
        case Device::ReadExtent::Cancelled:
            if (!m_cancelledAt)
                problem(QStringLiteral("cancelled, but nobody cancelled"));
            needsMessage(device.readError());
            break;
        case Device::ReadExtent::Short:
            // Only a logger that holds fewer than its statistics promised (a new recording
            // since they were read) ends short.
            if (promised <= held)
                problem(QStringLiteral("short with %1 of %2 records").arg(records.size()).arg(held));
            needsMessage(device.readError());
            break;
        case Device::ReadExtent::Failed:
        case Device::ReadExtent::AddressRangeEnd:
            if (ok && device.readExtent == Device::ReadExtent::Failed)
                problem(QStringLiteral("failed, but answered true"));
            needsMessage(device.readError());
            break;
        }
    }

    void transferFirmware()
    {
        UsbDevice &device = m_rig.device();
        HidLoggerSimulator &logger = m_rig.logger();
        const QByteArray image = firmwareImage(std::uniform_int_distribution<int>(12, 200)(m_random), ++m_transfers);
        const QString path = m_dir.filePath(QStringLiteral("image%1.bin").arg(m_transfers));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
            problem(QStringLiteral("no image file"));
            return;
        }
        file.close();
        planCancel(device.cancelFwDown);
        const UsbDevice::FirmwareOutcome outcome = device.FWDownLoader(QUrl::fromLocalFile(path), {});
        checkCancelEnded();
        switch (outcome) {
        case UsbDevice::FirmwareOutcome::Done:
            if (logger.installedFirmware() != image)
                problem(QStringLiteral("Done, but the logger did not take this image"));
            break;
        case UsbDevice::FirmwareOutcome::Cancelled:
            if (!m_cancelledAt)
                problem(QStringLiteral("cancelled, but nobody cancelled"));
            needsMessage(device.lastError());
            break;
        case UsbDevice::FirmwareOutcome::Failed:
            needsMessage(device.lastError());
            break;
        }
    }

    QString m_className;
    std::mt19937 m_random;
    bool m_preShadow = false;
    SimulatedUsbLogger m_rig;
    QTemporaryDir m_dir;
    int m_transfers = 0;
    std::optional<SimulatedClock::Duration> m_cancelledAt;
    QString m_step;
    QStringList m_problems;
};

} // namespace

void TestHidFaultSchedule::schedule_data()
{
    QTest::addColumn<uint>("seed");
    const int first = environmentNumber("CORVANE_SOAK_FIRST_SEED", 1);
    const int count = environmentNumber("CORVANE_SOAK_SEEDS", 300);
    for (int seed = first; seed < first + count; ++seed)
        QTest::addRow("seed %d", seed) << uint(seed);
}

void TestHidFaultSchedule::schedule()
{
    QFETCH(uint, seed);
    const Form &form = forms[seed % std::size(forms)];
    Run run(form, seed);
    if (run.open((seed / std::size(forms)) % 2 == 1)) {
        run.startSchedule(seed);
        run.operate(6);
    }
    const QString problems = run.problems();
    if (!problems.isEmpty()) {
        const QString report = QStringLiteral("FAILING SEED %1: %2 %3 [%4]")
                                   .arg(seed)
                                   .arg(QLatin1String(form.className), problems, run.scheduleLog().right(600));
        QFAIL(qPrintable(report));
    }
}

CORVANE_TEST_GUILESS_MAIN(TestHidFaultSchedule)
#include "tst_hidfaultschedule.moc"
