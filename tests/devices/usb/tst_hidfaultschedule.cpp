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

// A seeded search for the next reply fault: every seed draws a logger of one of the HID
// record forms and a run of operations, some cancelled at a drawn moment, some firmware
// transfers tried again 0 to 30 s after one that failed.
//
// One seed in three draws no fault: the logger answers every request on time (a drawn delay
// that holds for every reply), only its firmware ends may go unanswered, as a logger
// restarting into the image it took or one that refused it silently. Every operation the
// user did not cancel then ends whole and exact (records with their values and times,
// settings, statistics, a write that leaves the logger holding the user's edit and every
// other field as it was, firmware Done and taken) at the pace of the same operation on a
// logger that never misbehaved; a transfer whose end went unanswered fails with a message,
// and the one tried after it is judged on its own reply.
//
// One seed in eight has one reply of its run come 2 to 6 s after its request, past its own
// wait and within the next request's, which allows for the reply owed ahead of it; nothing
// else misbehaves and nobody cancels. The operations after the one it was late for do not
// fail.
//
// The other seeds draw a schedule of misbehaving replies (late by up to well past every
// wait, so that several are owed at once, dropped, duplicated at once or sent again up to
// 3 s later with the replies after it held back, cut short, joined to the next, of another
// kind or sub-command, junk and zero bytes first, paced from 0 to 1 s) and unanswered
// firmware ends. Each operation then ends exact or fails with a message, never whole with
// other records or settings: a write that succeeds leaves the logger holding the user's
// edit and every other field as it was, a failed one leaves it as it was, firmware is Done
// only when the logger took that image, and a cancel ends the operation.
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
    void replayedSeeds_data();
    void replayedSeeds();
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
constexpr int SettingsSerial = 2;
constexpr int SettingsTrip = 152;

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

QString millis(SimulatedClock::Duration duration)
{
    return QString::number(double(duration.count()) / 1000.0, 'f', 1);
}

// What a logger with this image shows to a program that reads it without faults.
struct Reference
{
    std::optional<DeviceConfig> config;
    FieldDump::Fields settings;
    FieldDump::Fields statistics;
};

Reference referenceOf(const QString &className, const UsbLoggerImage &image)
{
    SimulatedUsbLogger clean(className, image);
    if (!clean.open())
        return {};
    return {*clean.device().config, FieldDump::of(*clean.device().config), FieldDump::of(*clean.device().statistics)};
}

// The user's edit on the settings page: the interval and the trip text.
struct Edit
{
    qint64 interval = 60;
    QString trip;

    void applyTo(DeviceConfig &config) const
    {
        config.Interval = interval;
        config.TravelDesc = trip;
    }
};

// The settings block a logger holding `image` stores when the settings read from it whole
// are written back with `edit`: the user's edit, every other field as it was.
QByteArray writtenBy(const QString &className, const UsbLoggerImage &image, const Edit &edit)
{
    SimulatedUsbLogger clean(className, image);
    if (!clean.open())
        return {};
    edit.applyTo(*clean.device().config);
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
        , m_rig(m_className, imageFor(form, seed))
    {
    }

    QString problems() const { return m_problems.join(QStringLiteral("; ")); }
    QString scheduleLog() const { return m_rig.logger().scheduleLog(); }
    bool faultless() const { return m_faultless; }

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
        m_faultless = m_random() % 3 == 0;
        // Told by the seed itself, so that the draws of the other seeds stay as they were and
        // the seeds that found faults before still replay them.
        m_lateOnce = !m_faultless && seed % 5 == 2;
        if (m_faultless || m_lateOnce) {
            m_replyDelay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(m_random));
            m_rig.logger().setReplyDelay(m_replyDelay);
        }
        if (m_lateOnce) {
            // Later than its own wait, within the wait of the request after it, which allows
            // for the reply owed ahead of its own: 2 to 6 s after the request.
            plan.lateOnceAt = std::uniform_int_distribution<int>(0, 60)(m_random);
            plan.lateOnceBy = std::chrono::milliseconds(std::uniform_int_distribution<int>(2100, 5600)(m_random)) - m_replyDelay;
        } else if (!m_faultless) {
            plan.late = rate(0.08);
            plan.dropped = rate(0.05);
            plan.duplicated = rate(0.1);
            plan.again = rate(0.1);
            plan.cutShort = rate(0.08);
            plan.joined = rate(0.08);
            plan.otherKind = rate(0.08);
            plan.junk = rate(0.08);
            plan.zeros = rate(0.08);
            plan.lateEnd = m_random() % 2 == 0 ? uniform(0.0, 0.6) : 0.0;
            // Up to well past the longest wait (three read timeouts while two replies are owed).
            plan.maxLate = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 15000)(m_random));
            plan.maxPace = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1000)(m_random));
        }
        plan.padding = HidLoggerSimulator::Schedule::Padding(m_random() % 3);
        plan.silentEnd = !m_lateOnce && m_random() % 2 == 0 ? uniform(0.0, 0.5) : 0.0;
        plan.refusedEnd = !m_lateOnce && m_random() % 2 == 0 ? uniform(0.0, 0.5) : 0.0;
        m_firmwareSeed = m_random() % 4 == 0;
        if (m_firmwareSeed && !m_lateOnce) {
            // Ends that go unanswered and ends answered late, past the waits of the next
            // transfer, time and again.
            plan.silentEnd = uniform(0.1, 0.4);
            plan.refusedEnd = uniform(0.1, 0.4);
            if (!m_faultless) {
                plan.lateEnd = uniform(0.3, 0.9);
                plan.maxLate = std::chrono::milliseconds(std::uniform_int_distribution<int>(4000, 15000)(m_random));
            }
        }
        m_rig.logger().setSchedule(plan);
    }

    void operate(int count)
    {
        for (int i = 0; i < count && m_problems.isEmpty(); ++i) {
            // After a transfer that failed the user tries again, up to half a minute later,
            // with the same image or another.
            if (m_failedImage && m_random() % 2 == 0) {
                const auto gap = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 30000)(m_random));
                if (m_random() % 2 == 0)
                    m_failedImage.reset();
                m_rig.logger().clock().advance(gap);
                m_step = QStringLiteral("operation %1 (firmware, %2 image %3 s after a failed transfer)")
                             .arg(i)
                             .arg(m_failedImage ? QStringLiteral("the same") : QStringLiteral("another"))
                             .arg(double(gap.count()) / 1000.0);
                perform(Op::Firmware);
                continue;
            }
            // Some seeds transfer firmware again and again, so that the replies of one
            // transfer's end meet the next transfer.
            const Op op = m_firmwareSeed && m_random() % 3 != 0 ? Op::Firmware : Op(m_random() % 6);
            m_step = QStringLiteral("operation %1 (%2)").arg(i).arg(QLatin1String(opName(op)));
            perform(op);
        }
    }

private:
    UsbLoggerImage imageFor(const Form &form, std::uint32_t seed)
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
        // Fields in other pieces of the block than the ones the user edits, which a write
        // must leave as they were.
        UsbLoggerImage::putText(image.settings, SettingsSerial, 13, QStringLiteral("SN%1").arg(seed));
        UsbLoggerImage::putText(image.settings, SettingsTrip, 100, QStringLiteral("Vaccines, lot %1").arg(seed));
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
        // A reply late for a wait that was cancelled is awaited from the cancel on: the
        // seeds with one late reply keep to waits that run out.
        if (m_random() % 4 != 0 || m_lateOnce) {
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
            problem(QStringLiteral("ended %1 ms after the cancel").arg(millis(m_rig.logger().clock().now() - *m_cancelledAt)));
    }

    void needsMessage(const QString &message)
    {
        if (message.isEmpty())
            problem(QStringLiteral("failed without a message"));
    }

    // Where nothing misbehaves, an operation fails or ends short of whole only when the user
    // cancelled it; after one reply came late, the operations that follow the one it was late
    // for do not fail: the program waits for a reply it gave up on before the next one.
    void needsSuccess(bool ok, const QString &message)
    {
        if (ok || m_cancelledAt)
            return;
        if (m_faultless)
            problem(QStringLiteral("failed with no fault drawn: %1").arg(message));
        else if (m_lateOnce && m_lateReplied)
            problem(QStringLiteral("failed after a reply that came late: %1").arg(message));
    }

    // How long the operation takes on a logger of the same image that answers every request
    // on time, from a program that holds what this one holds.
    SimulatedClock::Duration plainPace(Op op, const Edit &edit, const QUrl &firmware, bool shadow)
    {
        UsbDevice &device = m_rig.device();
        SimulatedUsbLogger clean(m_className, m_rig.logger().image());
        clean.logger().setReplyDelay(m_replyDelay);
        if (!clean.open())
            return SimulatedClock::Duration::max();
        UsbDevice &plain = clean.device();
        plain.config = std::make_shared<DeviceConfig>(*device.config);
        plain.statistics = std::make_shared<DeviceStatistics>(*device.statistics);
        plain.statistics->config = plain.config;
        const auto before = clean.logger().clock().now();
        switch (op) {
        case Op::Records:
            plain.isReadShadowData = shadow;
            plain.readData();
            break;
        case Op::Settings:
            plain.readSetting();
            break;
        case Op::Statistics:
            plain.readStatistics();
            break;
        case Op::Write:
            edit.applyTo(*plain.config);
            plain.writeSetting();
            break;
        case Op::Stop:
            plain.stopLogging();
            break;
        case Op::Firmware:
            plain.FWDownLoader(firmware, {});
            break;
        }
        return clean.logger().clock().now() - before;
    }

    void perform(Op op)
    {
        UsbDevice &device = m_rig.device();
        HidLoggerSimulator &logger = m_rig.logger();
        device.cancelReadData = false;
        device.cancelFwDown = false;
        m_cancelledAt.reset();
        Edit edit;
        static const qint64 intervals[] = {60, 120, 600, 900};
        edit.interval = intervals[m_random() % 4];
        edit.trip = QStringLiteral("Trip %1").arg(m_random() % 1000);
        const bool shadow = op == Op::Records && m_preShadow && m_random() % 2 == 0;
        const QUrl firmware = op == Op::Firmware ? firmwareFile() : QUrl();
        if (op == Op::Firmware && firmware.isEmpty())
            return;
        const SimulatedClock::Duration pace =
            m_faultless ? plainPace(op, edit, firmware, shadow) : SimulatedClock::Duration::max();
        const int unansweredBefore = unansweredEnds();
        const auto startedAt = logger.clock().now();
        switch (op) {
        case Op::Records:
            readRecords(shadow);
            break;
        case Op::Settings: {
            planCancel(device.cancelReadData);
            const auto before = device.config;
            const bool ok = device.readSetting();
            checkCancelEnded();
            needsSuccess(ok, device.lastError());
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
            needsSuccess(ok, device.lastError());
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
        case Op::Write:
            writeSettings(edit);
            break;
        case Op::Stop: {
            const bool ok = device.stopLogging();
            needsSuccess(ok, device.lastError());
            if (ok) {
                if (!logger.stopped())
                    problem(QStringLiteral("stopped, but the logger never saw the stop"));
            } else {
                needsMessage(device.lastError());
            }
            break;
        }
        case Op::Firmware:
            transferFirmware(firmware, unansweredBefore);
            break;
        }
        if (m_lateOnce && logger.scheduleLog().contains(QStringLiteral(":late")))
            m_lateReplied = true;
        const auto took = logger.clock().now() - startedAt;
        if (m_faultless && !m_cancelledAt && unansweredEnds() == unansweredBefore && took > pace)
            problem(QStringLiteral("took %1 ms where a logger that never misbehaved takes %2 ms").arg(millis(took), millis(pace)));
    }

    int unansweredEnds() const
    {
        return int(m_rig.logger().scheduleLog().count(QStringLiteral(":restarted"))
                   + m_rig.logger().scheduleLog().count(QStringLiteral(":refused")));
    }

    void readRecords(bool shadow)
    {
        UsbDevice &device = m_rig.device();
        const UsbLoggerImage &image = m_rig.logger().image();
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
            const LoggerSample &sample = i < before ? memory.preShadow.at(i) : memory.samples.at(i - before);
            // Records kept before the start are dated from the configuration time by the hour.
            const bool dated = shadow || record.date == memory.sampleTime(i);
            const bool humidity = !memory.hasHumidity || i < before
                                  || record.Humidity == float(sample.humidityTenths) / 10.0f;
            if (!dated || !humidity || record.Temperature != float(sample.temperatureTenths) / 10.0f) {
                problem(QStringLiteral("record %1 of %2 is not the logger's").arg(i).arg(records.size()));
                return;
            }
        }
        const bool whole = device.readExtent == Device::ReadExtent::Whole;
        // Only a logger that holds fewer than the statistics the device holds promised (a
        // new recording since they were read) ends short.
        const bool shortAsPromised = device.readExtent == Device::ReadExtent::Short && promised > held;
        needsSuccess(whole || shortAsPromised, device.readError());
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
            if (!shortAsPromised)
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

    // The user's edit, on a copy as the settings page makes it: a write that fails leaves
    // the settings read from the logger in place.
    void writeSettings(const Edit &edit)
    {
        UsbDevice &device = m_rig.device();
        HidLoggerSimulator &logger = m_rig.logger();
        const auto shown = device.config;
        device.config = std::make_shared<DeviceConfig>(*shown);
        edit.applyTo(*device.config);
        const QByteArray before = logger.image().settings;
        const QByteArray expected = writtenBy(m_className, logger.image(), edit);
        const int commits = logger.commits();
        const bool ok = device.writeSetting();
        if (!ok)
            device.config = shown;
        needsSuccess(ok, device.lastError());
        if (ok && (logger.image().settings != expected || logger.commits() != commits + 1)) {
            const QByteArray &held = logger.image().settings;
            int firstDifference = 0;
            while (firstDifference < held.size() && firstDifference < expected.size()
                   && held[firstDifference] == expected[firstDifference])
                ++firstDifference;
            qDebug() << "DEBUG\n" << held.mid(76, 48).toHex(' ') << "\n" << expected.mid(76, 48).toHex(' ') << "\n" << before.mid(76,48).toHex(' ');
            problem(QStringLiteral("a write that succeeded left %1 commits and %2 settings (first difference at byte %3)")
                        .arg(logger.commits() - commits)
                        .arg(held == before ? QStringLiteral("the old") : QStringLiteral("other"))
                        .arg(firstDifference));
        }
        if (!ok) {
            needsMessage(device.lastError());
            if (logger.image().settings != before || logger.commits() != commits)
                problem(QStringLiteral("a failed write changed the logger's settings"));
        }
    }

    // The image whose transfer failed last, tried again, or a new one.
    QUrl firmwareFile()
    {
        if (m_failedImage)
            return *m_failedImage;
        const QByteArray image = firmwareImage(std::uniform_int_distribution<int>(12, 200)(m_random), ++m_transfers);
        const QString path = m_dir.filePath(QStringLiteral("image%1.bin").arg(m_transfers));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
            problem(QStringLiteral("no image file"));
            return {};
        }
        return QUrl::fromLocalFile(path);
    }

    void transferFirmware(const QUrl &path, int unansweredBefore)
    {
        UsbDevice &device = m_rig.device();
        HidLoggerSimulator &logger = m_rig.logger();
        QFile file(path.toLocalFile());
        const QByteArray image = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        planCancel(device.cancelFwDown);
        const UsbDevice::FirmwareOutcome outcome = device.FWDownLoader(path, {});
        checkCancelEnded();
        const bool unanswered = unansweredEnds() > unansweredBefore;
        m_failedImage.reset();
        switch (outcome) {
        case UsbDevice::FirmwareOutcome::Done:
            if (logger.installedFirmware() != image)
                problem(QStringLiteral("Done, but the logger did not take this image"));
            if (unanswered)
                problem(QStringLiteral("Done, but the logger never answered its end"));
            break;
        case UsbDevice::FirmwareOutcome::Cancelled:
            if (!m_cancelledAt)
                problem(QStringLiteral("cancelled, but nobody cancelled"));
            needsMessage(device.lastError());
            break;
        case UsbDevice::FirmwareOutcome::Failed:
            needsMessage(device.lastError());
            if (!unanswered)
                needsSuccess(false, device.lastError());
            m_failedImage = path;
            break;
        }
    }

    QString m_className;
    std::mt19937 m_random;
    bool m_preShadow = false;
    SimulatedUsbLogger m_rig;
    bool m_faultless = false;
    // One reply of the whole run comes late, past its own wait; nothing else misbehaves.
    bool m_lateOnce = false;
    bool m_lateReplied = false; // it came, in an operation before this one
    bool m_firmwareSeed = false;
    SimulatedClock::Duration m_replyDelay{0};
    QTemporaryDir m_dir;
    int m_transfers = 0;
    std::optional<QUrl> m_failedImage;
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

namespace {

// What went wrong with a seed, empty when nothing did.
QString runSeed(uint seed)
{
    const Form &form = forms[seed % std::size(forms)];
    Run run(form, seed);
    if (run.open((seed / std::size(forms)) % 2 == 1)) {
        run.startSchedule(seed);
        run.operate(8);
    }
    const QString problems = run.problems();
    if (problems.isEmpty())
        return {};
    return QStringLiteral("FAILING SEED %1: %2%3 %4 [%5]")
        .arg(seed)
        .arg(run.faultless() ? QStringLiteral("no fault drawn, ") : QString(), QLatin1String(form.className), problems,
             run.scheduleLog().right(600));
}

} // namespace

void TestHidFaultSchedule::schedule()
{
    QFETCH(uint, seed);
    const QString what = runSeed(seed);
    if (!what.isEmpty())
        QFAIL(qPrintable(what));
}

void TestHidFaultSchedule::replayedSeeds_data()
{
    QTest::addColumn<uint>("seed");
    // Seeds beyond the default run that found faults in earlier builds: an earlier end's
    // reply, late and sent again, confirming a later transfer after one that was cancelled
    // and one that could not be confirmed (35970).
    for (const uint seed : {35970u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestHidFaultSchedule::replayedSeeds()
{
    QFETCH(uint, seed);
    const QString what = runSeed(seed);
    QVERIFY2(what.isEmpty(), qPrintable(what));
}

CORVANE_TEST_GUILESS_MAIN(TestHidFaultSchedule)
#include "tst_hidfaultschedule.moc"
