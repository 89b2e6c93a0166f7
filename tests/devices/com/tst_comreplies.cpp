#include "devices/DeviceConfig.h"
#include "devices/com/ComDevice.h"
#include "devices/com/ComFrames.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/serial/SerialLoggerFields.h"
#include "support/serial/VirtualSerialRig.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using SerialFault = SerialLoggerSimulator::Fault;
using RawSamples = QList<SerialLoggerSimulator::RawSample>;

// Named: the suites of a folder may be compiled together.
namespace comreplies {

constexpr quint8 kGroupCode = 0x02;

std::optional<float> sampleValue(qint16 raw)
{
    return raw == 8888 ? std::nullopt : std::optional<float>(float(raw) / 10.0f);
}

// `count` samples, every one distinct, so that a group in another group's place shows.
RawSamples distinctSamples(int count)
{
    RawSamples samples;
    for (int i = 0; i < count; ++i)
        samples.append({qint16(i - 100), qint16(300 + i * 7 % 600)});
    return samples;
}

// Collects the notes a read tells the progress window.
class NoteLog : public DeviceDelegate
{
public:
    void readDataProgress(qint64, qint64) override {}
    void readDataNote(const QString &note) override { notes.append(note); }
    QStringList notes;
};

// Whatever a read brought is the logger's, every record in its place; whole only when all.
QString recordsAmiss(const ComDevice &device, const RawSamples &samples, bool humidity)
{
    const bool whole = device.readExtent == Device::ReadExtent::Whole;
    if (!whole && device.readError().isEmpty())
        return QStringLiteral("a read cut short does not say why");
    if (whole && device.RecordList.size() != samples.size())
        return QStringLiteral("whole with %1 of %2 records").arg(device.RecordList.size()).arg(samples.size());
    for (qsizetype i = 0; i < device.RecordList.size(); ++i) {
        if (i >= samples.size() || device.RecordList.at(i).Temperature != sampleValue(samples.at(i).temperature)
            || (humidity && device.RecordList.at(i).Humidity != sampleValue(samples.at(i).humidity)))
            return QStringLiteral("record %1 of %2 is not the logger's").arg(i).arg(device.RecordList.size());
    }
    return {};
}

// The window's Read: the settings, the statistics, then the records.
bool readLikeTheWindow(ComDevice &device)
{
    return device.readSetting() && device.readStatistics() && device.readData();
}

} // namespace comreplies

using namespace comreplies;

// Serial replies of every form and time the format allows, and the faults around them, on a
// virtual clock: a logger answering late, one that sends a reply again, one whose reply goes
// lost, a read cancelled mid-way, each as it would play on the line, in milliseconds and the
// same on any machine. The terminal path itself is tst_comread's and tst_serialtransport's.
class TestComReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void replyLengthWalk_data();
    void replyLengthWalk();
    void cancelThenReadAgain_data();
    void cancelThenReadAgain();
    void steadySamplesAfterACancelMidReply_data();
    void steadySamplesAfterACancelMidReply();
    void groupSentAgain_data();
    void groupSentAgain();
    void lostAdditionalBeforeWrite_data();
    void lostAdditionalBeforeWrite();
    void cutSettingsAreNoAdditional_data();
    void cutSettingsAreNoAdditional();
    void lateThreeByteAcknowledgement();
    void garbledCopiesAreNoReply_data();
    void garbledCopiesAreNoReply();
    void talkingLineIsNoLateReply();
    void replyBeyondTheOwedWait();
    void lateReplyIsNotTheNextAnswer_data();
    void lateReplyIsNotTheNextAnswer();
    void steadySamplesAtAPlainPace_data();
    void steadySamplesAtAPlainPace();
    void steadySamplesAfterACancelledWrite_data();
    void steadySamplesAfterACancelledWrite();
    void cancelAsAGroupEnds_data();
    void cancelAsAGroupEnds();
    void cancelAfterAnOwedReplyCame();
    void owedReplyEndingInAMarker_data();
    void owedReplyEndingInAMarker();
    void readsEndingAfterACopy_data();
    void readsEndingAfterACopy();
    void groupSentAgainAtThePace_data();
    void groupSentAgainAtThePace();
    void groupsThatVaryComeAgain_data();
    void groupsThatVaryComeAgain();
    void settingsAfterASuspectLine_data();
    void settingsAfterASuspectLine();
    void settingsFromBeforeAWrite_data();
    void settingsFromBeforeAWrite();
    void acknowledgementsInPlaceOfAGroup_data();
    void acknowledgementsInPlaceOfAGroup();
    void typeQueryLateInPieces_data();
    void typeQueryLateInPieces();
    void groupsLateInPieces_data();
    void groupsLateInPieces();
    void queueOfEarlierReplies_data();
    void queueOfEarlierReplies();
    void checkpointOnlyOnItsReply_data();
    void checkpointOnlyOnItsReply();
    void impossibleStatistics_data();
    void impossibleStatistics();
    void replyAndItsStaleCopy_data();
    void replyAndItsStaleCopy();
    void staleFrameInFrontOfAReply_data();
    void staleFrameInFrontOfAReply();
    void copyAfterACancel_data();
    void copyAfterACancel();
    void echoingLine();

private:
    std::unique_ptr<StoreTestProfile> m_profile;
};

void TestComReplies::initTestCase()
{
    TestSupport::initTestApplication();
    m_profile = std::make_unique<StoreTestProfile>();
}

void TestComReplies::replyLengthWalk_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("layout"); // the bytes its layout reads for the model
    QTest::addColumn<int>("area");   // what the format reads it into
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("kind");
    struct Kind
    {
        const char *className;
        int code;
        int layout;
        int area;
        const char *kind;
    };
    const Kind kinds[] = {
        {"HDQ8", 0x06, 159, 512, "参数应答"},   {"KQ4", 0x06, 153, 512, "参数应答"},
        {"HDQ8", 0x0C, 31, 512, "附加参数应答"}, {"HDQ8", 0x01, 10, 20, "统计数据应答"},
        {"KQ4", 0x01, 10, 20, "统计数据应答"},   {"HDQ8", 0x07, 2, 10, "写入确认"},
        {"KQ4", 0x07, 2, 10, "写入确认"},
    };
    for (const Kind &kind : kinds) {
        for (int delta = -9; delta <= 9; ++delta) {
            const int length = kind.layout + delta;
            if (length < 1)
                continue;
            QTest::addRow("%s 0x%02x, %d bytes", kind.className, kind.code, length)
                << QString::fromLatin1(kind.className) << kind.code << kind.layout << kind.area << length
                << QString::fromUtf8(kind.kind);
        }
    }
    // The far end of the area, and one byte beyond it.
    QTest::addRow("HDQ8 0x06, 512 bytes") << u"HDQ8"_s << 0x06 << 159 << 512 << 512 << u"参数应答"_s;
    QTest::addRow("HDQ8 0x06, 513 bytes") << u"HDQ8"_s << 0x06 << 159 << 512 << 513 << u"参数应答"_s;
    QTest::addRow("HDQ8 0x01, 20 bytes") << u"HDQ8"_s << 0x01 << 10 << 20 << 20 << u"统计数据应答"_s;
    QTest::addRow("HDQ8 0x01, 21 bytes") << u"HDQ8"_s << 0x01 << 10 << 20 << 21 << u"统计数据应答"_s;
}

// A reply of any length from the bytes its layout reads up to the area the format reads it
// into is taken, the extra bytes ignored, and gives what the logger holds; a shorter or
// longer one is refused, naming its kind, its length and what the format asks.
void TestComReplies::replyLengthWalk()
{
    QFETCH(QString, className);
    QFETCH(int, code);
    QFETCH(int, layout);
    QFETCH(int, area);
    QFETCH(int, length);
    QFETCH(QString, kind);
    VirtualSerialRig rig(className);
    rig.simulator.setSamples(distinctSamples(77));
    QVERIFY(rig.connectAndIdentify());
    const bool humidity = rig.device->hasHumidity();
    rig.simulator.setReplyLength(quint8(code), length);

    bool ok = false;
    switch (code) {
    case 0x06:
    case 0x0C:
        ok = rig.device->readSetting() && (code != 0x0C || rig.device->settingsNotice().isEmpty());
        break;
    case 0x01:
        ok = rig.device->readStatistics();
        break;
    default:
        ok = rig.device->syncDeviceClock();
        break;
    }
    const bool taken = length >= layout && length <= area;
    const QString said = code == 0x0C ? rig.device->settingsNotice() : rig.device->lastError();
    QVERIFY2(ok == taken, qPrintable(said));
    if (taken) {
        // The clock write moved the logger's clock; everything else is as read.
        const bool clock = code == 0x07;
        QVERIFY(!clock || rig.simulator.clock());
        const DeviceConfig expected = SerialLoggerFields::loggerSettings(rig.simulator, humidity);
        QCOMPARE(SerialLoggerFields::settingsFields(*rig.device->config, humidity, false),
                 SerialLoggerFields::settingsFields(expected, humidity, false));
        QVERIFY(clock || SerialLoggerFields::clockRecent(*rig.device->config, rig.simulator));
        if (rig.simulator.loggerModel().additionalSettings)
            QCOMPARE(SerialLoggerFields::additionalFields(*rig.device->config),
                     SerialLoggerFields::additionalFields(expected));
        QCOMPARE(rig.device->statistics->RecordCount, std::optional<qint64>(77));
        // Nothing about a slice of a wait that did not happen is left behind.
        QVERIFY2(rig.device->lastTransportStatus().isOk(), qPrintable(rig.device->lastTransportStatus().message()));
        // And the records still read whole behind it.
        QVERIFY(rig.device->readData());
        QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
        QCOMPARE(recordsAmiss(*rig.device, distinctSamples(77), humidity), QString());
    } else {
        const QString expected = length < layout
                                     ? u"%1只有%2字节，少于其格式读取的%3字节"_s.arg(kind).arg(length).arg(layout)
                                     : u"%1有%2字节，多于格式读取的%3字节"_s.arg(kind).arg(length).arg(area);
        QVERIFY2(said.contains(expected), qPrintable(said));
        // What arrived is named; no wait that did not happen is blamed.
        QVERIFY2(!said.contains(u"毫秒内没有应答"_s), qPrintable(said));
    }
}

void TestComReplies::cancelThenReadAgain_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("cancelGroup"); // the Cancel lands in the pause before this group's reply
    QTest::addColumn<int>("inWaitMs");    // or, when above 0, this long into the wait for it
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("againMs");    // before Read again
    QTest::addColumn<int>("pieceBytes"); // replies in a bridge's pieces, when above 0
    QTest::addColumn<int>("everyMs");
    QTest::newRow("KQ-4HC 2000, Cancel in the pause of group 5") << u"KQ4HC"_s << 2000 << 5 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("KQ-4HC 2000, Read again 31 s later") << u"KQ4HC"_s << 2000 << 5 << 0 << 0 << 31000 << 0 << 0;
    QTest::newRow("KQ-4HC 2000, a logger 300 ms slow") << u"KQ4HC"_s << 2000 << 5 << 0 << 300 << 0 << 0 << 0;
    QTest::newRow("KQ-4HC 2000, a logger slower than the pause") << u"KQ4HC"_s << 2000 << 5 << 0 << 800 << 0 << 0 << 0;
    QTest::newRow("KQ-4HC 2000, Cancel while the reply arrives") << u"KQ4HC"_s << 2000 << 5 << 1 << 800 << 0 << 0 << 0;
    QTest::newRow("KQ5Com 32000, Cancel in the pause of group 20") << u"KQ5Com"_s << 32000 << 20 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("KQ61 1000, Cancel in the pause of the last group") << u"KQ61"_s << 1000 << 4 << 0 << 0 << 0 << 0 << 0;
    // A group in 4-byte pieces takes 2 s to come: the Cancel lands while it arrives, after the
    // time its first byte was due.
    QTest::newRow("KQ-4HC 2000, 1100 ms slow, 4 bytes every 20 ms, Cancel late in the reply")
        << u"KQ4HC"_s << 2000 << 1 << 2100 << 1100 << 0 << 4 << 20;
}

// An ordinary Cancel: no fault, every reply on time, the Cancel lands while a group's reply is
// due. Read again is whole and exact, and no slower than a plain read by more than a fifth:
// the reply the Cancel left unread is counted off as it comes, and nothing is asked twice.
void TestComReplies::cancelThenReadAgain()
{
    QFETCH(QString, className);
    QFETCH(int, held);
    QFETCH(int, cancelGroup);
    QFETCH(int, inWaitMs);
    QFETCH(int, pacingMs);
    QFETCH(int, againMs);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    VirtualSerialRig rig(className);
    const RawSamples samples = distinctSamples(held);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connect());
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    rig.line->pieces = BridgePieces{pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
    ComDevice &device = *rig.device;

    const auto timed = [&](const std::function<bool()> &operation) {
        const auto began = rig.clock.now;
        const bool ok = operation();
        return std::make_pair(ok, std::chrono::duration_cast<std::chrono::milliseconds>(rig.clock.now - began));
    };
    const auto [plainOk, plain] = timed([&] { return readLikeTheWindow(device); });
    QVERIFY(plainOk);
    QCOMPARE(device.readExtent, Device::ReadExtent::Whole);

    // The Cancel: in the pause before group `cancelGroup`'s reply is read, or into its wait.
    const int groupsBefore = int(rig.simulator.framesWithCode(kGroupCode).size());
    rig.cancelWhen([&] {
        if (rig.simulator.framesWithCode(kGroupCode).size() < groupsBefore + cancelGroup + 1)
            return false;
        const auto asked = *rig.lastAsked(kGroupCode);
        return rig.clock.now >= asked + (inWaitMs > 0 ? 600ms + std::chrono::milliseconds(inWaitMs) : 100ms);
    });
    QVERIFY(readLikeTheWindow(device));
    QCOMPARE(device.readExtent, Device::ReadExtent::Cancelled);
    device.cancelReadData = false;
    rig.sleeper.sleep(std::chrono::milliseconds(againMs));

    const auto [againOk, again] = timed([&] { return readLikeTheWindow(device); });
    QVERIFY2(againOk, qPrintable(device.lastError()));
    QCOMPARE(device.readExtent, Device::ReadExtent::Whole);
    QCOMPARE(recordsAmiss(device, samples, device.hasHumidity()), QString());
    // Every group once: nothing asked twice to make sure.
    QCOMPARE(rig.simulator.framesWithCode(kGroupCode).size() - groupsBefore - (cancelGroup + 1),
             qsizetype((held + device.getCountPerGroup() - 1) / device.getCountPerGroup()));
    QVERIFY2(again <= plain * 6 / 5, qPrintable(u"Read again %1 ms, a plain read %2 ms"_s.arg(again.count()).arg(plain.count())));
}

void TestComReplies::steadySamplesAfterACancelMidReply_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("jitterMs");
    QTest::newRow("KQ4HA, 1273 ms slow, 21 bytes every 5-43 ms") << u"KQ4HA"_s << 1273 << 21 << 5 << 38;
    QTest::newRow("KQ4HA, 800 ms slow, 62 bytes every 16 ms") << u"KQ4HA"_s << 800 << 62 << 16 << 0;
    QTest::newRow("KQ5Com, 300 ms slow, one piece") << u"KQ5Com"_s << 300 << 0 << 0 << 0;
}

// A Cancel lands anywhere in a record group's wait, from before its first byte to after its
// last, while its pieces come; the logger's samples are steady, so the reply the Cancel left
// unread equals the groups before it. It came at the logger's pace however early in it the
// Cancel landed (also just as its first piece was in hand): Read again is whole and exact,
// asks each group once and goes at a plain read's pace.
void TestComReplies::steadySamplesAfterACancelMidReply()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    QFETCH(int, jitterMs);
    constexpr int kHeld = 500;
    constexpr int kCancelGroup = 3;
    const RawSamples steady = SerialLoggerSimulator::steadySamples(kHeld, SerialLoggerSimulator::RawSample{45, 610});
    QStringList amiss;
    for (int inWait = 1; inWait <= pacingMs + 400; inWait += 3) {
        VirtualSerialRig rig(className);
        rig.simulator.setSamples(steady);
        QVERIFY(rig.connect());
        rig.line->pacing = std::chrono::milliseconds(pacingMs);
        rig.line->pieces = BridgePieces{pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(jitterMs)};
        ComDevice &device = *rig.device;
        auto began = rig.clock.now;
        QVERIFY(readLikeTheWindow(device));
        const auto plain = rig.clock.now - began;
        const qsizetype groupsBefore = rig.simulator.framesWithCode(kGroupCode).size();
        rig.cancelWhen([&] {
            if (rig.simulator.framesWithCode(kGroupCode).size() < groupsBefore + kCancelGroup + 1)
                return false;
            return rig.clock.now >= *rig.lastAsked(kGroupCode) + 600ms + std::chrono::milliseconds(inWait);
        });
        if (!readLikeTheWindow(device) || device.readExtent != Device::ReadExtent::Cancelled)
            continue; // the Cancel came after the read had ended
        device.cancelReadData = false;
        const qsizetype groupsAtAgain = rig.simulator.framesWithCode(kGroupCode).size();
        began = rig.clock.now;
        const bool ok = readLikeTheWindow(device);
        const auto again = rig.clock.now - began;
        const qsizetype asked = rig.simulator.framesWithCode(kGroupCode).size() - groupsAtAgain;
        const qsizetype groups = (kHeld + device.getCountPerGroup() - 1) / device.getCountPerGroup();
        if (!ok || device.readExtent != Device::ReadExtent::Whole || !recordsAmiss(device, steady, device.hasHumidity()).isEmpty()
            || asked != groups || again > plain * 6 / 5)
            amiss << u"Cancel %1 ms into the wait: %2, %3 groups asked for %4, %5 ms against %6"_s.arg(inWait)
                         .arg(ok ? u"read"_s : device.lastError())
                         .arg(asked)
                         .arg(groups)
                         .arg(std::chrono::duration_cast<std::chrono::milliseconds>(again).count())
                         .arg(std::chrono::duration_cast<std::chrono::milliseconds>(plain).count());
    }
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u'\n')));
}

void TestComReplies::groupSentAgain_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("group");   // whose reply is sent again
    QTest::addColumn<int>("afterMs"); // after it
    QTest::addColumn<int>("pacingMs");
    for (const char *model : {"KQ4HC", "KQ5Com", "KQ61"}) {
        for (const int after : {0, 1200, 2000, 2800}) {
            for (const int pacing : {0, 100, 700}) {
                QTest::addRow("%s, again %d ms later, logger %d ms slow", model, after, pacing)
                    << QString::fromLatin1(model) << (QLatin1StringView(model) == "KQ5Com" ? 3000 : 1000) << 1
                    << after << pacing;
            }
        }
    }
}

// A logger answering in order that sends one group's reply again a while later: the copy is
// never taken for the next group's reply. The read is exact, whole at that.
void TestComReplies::groupSentAgain()
{
    QFETCH(QString, className);
    QFETCH(int, held);
    QFETCH(int, group);
    QFETCH(int, afterMs);
    QFETCH(int, pacingMs);
    VirtualSerialRig rig(className);
    const RawSamples samples = distinctSamples(held);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    ReplyFate again;
    again.sentAgainAfter = std::chrono::milliseconds(afterMs);
    rig.plan(kGroupCode, group, again);

    const bool ok = rig.device->readData();
    QCOMPARE(recordsAmiss(*rig.device, samples, rig.device->hasHumidity()), QString());
    QVERIFY2(ok && rig.device->readExtent == Device::ReadExtent::Whole, qPrintable(rig.device->readError()));
    // What comes after is the logger's too.
    QVERIFY(readLikeTheWindow(*rig.device));
    QCOMPARE(recordsAmiss(*rig.device, samples, rig.device->hasHumidity()), QString());
}

void TestComReplies::lostAdditionalBeforeWrite_data()
{
    QTest::addColumn<int>("lost");   // additional-settings replies lost from the opening on
    QTest::addColumn<bool>("written");
    QTest::newRow("lost once: read again before the write") << 1 << true;
    QTest::newRow("lost again: nothing written") << 2 << false;
}

// The additional-settings reply is lost when the logger is opened; the user changes one alarm
// limit and writes. The write goes out only over additional settings read from the logger:
// every field the user did not change stays as it was, and the user is told.
void TestComReplies::lostAdditionalBeforeWrite()
{
    QFETCH(int, lost);
    QFETCH(bool, written);
    VirtualSerialRig rig(u"KQ61"_s);
    // A sensor, the daily extremes, a time display and a warning interval of its own.
    rig.simulator.setAdditionalBytes(6, QByteArray(1, char(19)));
    rig.simulator.setAdditionalBytes(28, QByteArray::fromHex("1303"));
    rig.simulator.setAdditionalBytes(30, QByteArray(1, char(19)));
    for (int i = 0; i < lost; ++i)
        {
        ReplyFate lostReply;
        lostReply.dropped = true;
        rig.plan(0x0C, i, lostReply);
    }
    QVERIFY(rig.connectAndIdentify());
    QVERIFY2(!rig.device->settingsNotice().isEmpty(), "the settings read says the additional settings did not come");
    const DeviceConfig before = SerialLoggerFields::loggerSettings(rig.simulator, true);

    rig.device->config->TempAlarmHigh1 = 8.0;
    const qsizetype writesBefore = rig.simulator.framesWithCode(0x05).size();
    QCOMPARE(rig.device->writeSetting(), written);
    DeviceConfig expected = before;
    const DeviceConfig after = SerialLoggerFields::loggerSettings(rig.simulator, true);
    if (written) {
        expected.TempAlarmHigh1 = 8.0;
        QVERIFY2(rig.device->settingsNotice().contains(u"已保留记录仪中的值"_s), qPrintable(rig.device->settingsNotice()));
    } else {
        // Nothing was written at all, and the user is told why.
        QCOMPARE(rig.simulator.framesWithCode(0x05).size() - writesBefore, qsizetype(0));
        QVERIFY2(rig.device->lastError().contains(u"没有写入任何内容"_s), qPrintable(rig.device->lastError()));
    }
    QCOMPARE(SerialLoggerFields::settingsFields(after, true, false), SerialLoggerFields::settingsFields(expected, true, false));
    QCOMPARE(SerialLoggerFields::additionalFields(after), SerialLoggerFields::additionalFields(expected));
    QCOMPARE(after.sensorType, std::optional<qint64>(19));
    QCOMPARE(after.dailyExtremum, std::optional<qint64>(19));
    QCOMPARE(after.TimeShow, std::optional<qint64>(19));
    QCOMPARE(after.WarningInterval, std::optional<qint64>(3));
}

// A settings write acknowledged 3 s late, with the acknowledgement's sum (55 A0 F5): it is
// counted off whole when it comes, and the settings read behind it is the logger's.
void TestComReplies::cutSettingsAreNoAdditional_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("padded");
    QTest::addColumn<int>("pacingMs");
    QTest::newRow("KQ61, on time") << u"KQ61"_s << false << 0;
    QTest::newRow("KQ61, 800 ms slow") << u"KQ61"_s << false << 800;
    QTest::newRow("FNB61, padded, 1690 ms slow") << u"FNB61"_s << true << 1690;
}

// In place of the additional settings' replies, a piece of the settings reply the logger gave
// (cut short on the way, sent again): as long as the additional settings' layout or longer,
// it is whole as one, and byte for byte the front of the settings. It is never taken for the
// additional settings: they are the logger's or not read.
void TestComReplies::cutSettingsAreNoAdditional()
{
    QFETCH(QString, className);
    QFETCH(bool, padded);
    QFETCH(int, pacingMs);
    constexpr quint8 kSettingsCode = 0x06;
    constexpr quint8 kAdditionalCode = 0x0C;
    QStringList amiss;
    for (const qsizetype cut : {qsizetype(41), qsizetype(60), qsizetype(120)}) {
        for (const int replaced : {1, 2, 6}) {
            VirtualSerialRig rig(className);
            rig.simulator.setAdditionalBytes(6, QByteArray(1, char(19)));
            rig.simulator.setAdditionalBytes(30, QByteArray(1, char(19)));
            if (padded)
                rig.simulator.setReplyForm(SerialLoggerSimulator::ReplyForm::Padded);
            QVERIFY(rig.connectAndIdentify());
            rig.line->pacing = std::chrono::milliseconds(pacingMs);
            ReplyFate piece;
            piece.replacedBy = rig.simulator.formedReply(kSettingsCode).left(cut);
            for (int i = 0; i < replaced; ++i)
                rig.plan(kAdditionalCode, i, piece);
            if (!rig.device->readAddition())
                continue;
            const DeviceConfig expected = SerialLoggerFields::loggerSettings(rig.simulator, rig.device->hasHumidity());
            const QStringList wrong = SerialLoggerFields::differences(SerialLoggerFields::additionalFields(*rig.device->config),
                                                                      SerialLoggerFields::additionalFields(expected));
            if (!wrong.isEmpty())
                amiss << u"the settings' first %1 bytes in place of %2 replies: %3"_s.arg(cut).arg(replaced).arg(wrong.join(u"; "));
        }
    }
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u'\n')));
}

void TestComReplies::lateThreeByteAcknowledgement()
{
    VirtualSerialRig rig(u"HDQ6"_s);
    QVERIFY(rig.connectAndIdentify());
    rig.simulator.setReplyLength(0x05, 3);
    ReplyFate late;
    late.late = 3000ms;
    rig.plan(0x05, 0, late);
    rig.device->config->Interval = 600;
    // The acknowledgement comes after the wait for it: the logger took the write, and the
    // save says so.
    QVERIFY2(rig.device->writeSetting(), qPrintable(rig.device->lastError()));

    QVERIFY2(rig.device->readSetting(), qPrintable(rig.device->lastError()));
    QCOMPARE(rig.device->config->Interval, std::optional<qint64>(600));
    QCOMPARE(SerialLoggerFields::settingsFields(*rig.device->config, true, false),
             SerialLoggerFields::settingsFields(SerialLoggerFields::loggerSettings(rig.simulator, true), true, false));
    QVERIFY(SerialLoggerFields::clockRecent(*rig.device->config, rig.simulator));
    // Whole reads leave no slice's timeout behind as the transport's word.
    QVERIFY2(rig.device->lastTransportStatus().isOk(), qPrintable(rig.device->lastTransportStatus().message()));
    QVERIFY(rig.device->readStatistics());
    QVERIFY(rig.device->lastTransportStatus().isOk());
    // Written again once read, the settings go out.
    rig.device->config->Interval = 900;
    QVERIFY2(rig.device->writeSetting(), qPrintable(rig.device->lastError()));
    QVERIFY(rig.device->readSetting());
    QCOMPARE(rig.device->config->Interval, std::optional<qint64>(900));
}

void TestComReplies::garbledCopiesAreNoReply_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("at"); // where a stray byte falls into the first copy
    QTest::newRow("settings, a byte in the middle") << 0x06 << 69;
    QTest::newRow("settings, a byte behind the type") << 0x06 << 4;
    QTest::newRow("statistics, a byte in the count") << 0x01 << 2;
}

// A reply without a sum sent twice back to back, a stray byte fallen into the first copy:
// the two copies differ, so neither can be taken for the logger's reply; the read is
// exact or fails naming what came.
void TestComReplies::garbledCopiesAreNoReply()
{
    QFETCH(int, code);
    QFETCH(int, at);
    VirtualSerialRig rig(u"KQ4HA"_s);
    rig.simulator.setSamples(distinctSamples(77));
    QVERIFY(rig.connectAndIdentify());
    const QByteArray reply = rig.simulator.formedReply(quint8(code));
    QByteArray garbled = reply;
    garbled.insert(at, char(0xEE));
    ReplyFate twice;
    twice.replacedBy = garbled + reply;
    rig.plan(quint8(code), 0, twice);
    const bool ok = code == 0x06 ? rig.device->readSetting() : rig.device->readStatistics();
    if (!ok) {
        QVERIFY(!rig.device->lastError().isEmpty());
        return;
    }
    if (code == 0x06)
        QCOMPARE(SerialLoggerFields::settingsFields(*rig.device->config, true, false),
                 SerialLoggerFields::settingsFields(SerialLoggerFields::loggerSettings(rig.simulator, true), true, false));
    else
        QCOMPARE(rig.device->statistics->RecordCount, std::optional<qint64>(77));
}

// A line that talks without end, though nothing is late: the wait before a request says the
// line has not gone quiet, never that a late reply is being waited for, and ends within its
// bound.
void TestComReplies::talkingLineIsNoLateReply()
{
    VirtualSerialRig rig(u"KQ4HC"_s);
    rig.simulator.setSamples(distinctSamples(300));
    QVERIFY(rig.connectAndIdentify());
    NoteLog notes;
    rig.device->setDelegate(&notes);
    rig.line->chatter(rig.clock.now, std::chrono::minutes(10));
    const auto began = rig.clock.now;
    rig.device->readData();
    rig.device->readSetting();
    QVERIFY(rig.clock.now - began < std::chrono::minutes(3));
    const QString late = u"正在等待%1发完迟到的应答"_s.arg(rig.line->path());
    const QString quiet = u"正在等待%1的线路安静下来"_s.arg(rig.line->path());
    QVERIFY2(!notes.notes.contains(late), qPrintable(notes.notes.join(u'\n')));
    QVERIFY2(notes.notes.contains(quiet), qPrintable(notes.notes.join(u'\n')));
}

// A reply later than every wait for it (beyond the 6 s the next request waits for an owed
// reply): when it comes at last it is counted off, and the reads after it are the logger's.
void TestComReplies::replyBeyondTheOwedWait()
{
    VirtualSerialRig rig(u"KQ4HC"_s);
    const RawSamples samples = distinctSamples(350);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    ReplyFate late;
    late.late = 9000ms;
    rig.plan(kGroupCode, 1, late);
    QVERIFY(!rig.device->readData() || rig.device->readExtent == Device::ReadExtent::Whole);
    QCOMPARE(recordsAmiss(*rig.device, samples, true), QString());
    for (int read = 2; read <= 3; ++read) {
        QVERIFY2(readLikeTheWindow(*rig.device), qPrintable(u"read %1: %2"_s.arg(read).arg(rig.device->lastError())));
        QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
        QCOMPARE(recordsAmiss(*rig.device, samples, true), QString());
    }
}

// How the wait for the late reply is given up.
enum class LateGiveUp { Timeout, CancelInPause, CancelInWait, Nothing };

void TestComReplies::lateReplyIsNotTheNextAnswer_data()
{
    QTest::addColumn<int>("code");       // of the request answered late (0x05, 0x08: the writes)
    QTest::addColumn<int>("occurrence"); // of its requests, from 0
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("thenMs"); // before the logger answers the requests that came meanwhile
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("giveUp");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("pacingMs");  // the logger's pause before every reply
    QTest::addColumn<int>("againMs");   // before the user reads again
    QTest::addColumn<int>("zerosFrom"); // groups from this one on come as zero bytes, once each; -1: none
    QTest::addColumn<bool>("chatter");  // after the give-up the line never goes quiet
    const int timeout = int(LateGiveUp::Timeout);
    const int inPause = int(LateGiveUp::CancelInPause);
    const int inWait = int(LateGiveUp::CancelInWait);
    const int group = int(kGroupCode);
    QTest::newRow("group late, cancelled in the wait") << group << 2 << 1500 << 300 << 30000 << inWait << 500 << 0 << 0 << -1 << false;
    QTest::newRow("group late, cancelled in the pause") << group << 2 << 1500 << 300 << 30000 << inPause << 500 << 0 << 0 << -1 << false;
    QTest::newRow("group later than the timeout") << group << 2 << 2500 << 300 << 1000 << timeout << 500 << 0 << 0 << -1 << false;
    QTest::newRow("statistics later than the timeout") << 0x01 << 0 << 2500 << 300 << 1000 << timeout << 500 << 0 << 0 << -1 << false;
    QTest::newRow("settings later than the timeout") << 0x06 << 0 << 2500 << 300 << 1000 << timeout << 500 << 0 << 0 << -1 << false;
    // Later than the read timeout after the cancel: the read at once has sent its first
    // request long before the late reply comes, and alone it is a group of the same length.
    QTest::newRow("group 3.5 s late, cancelled") << group << 1 << 3500 << 100 << 2000 << inPause << 500 << 0 << 0 << -1 << false;
    // 324 samples: the last group holds 24, and its sum byte is 0x80, so that with group 0's
    // reply right behind it the two read as one reply whose last byte is its sum.
    QTest::newRow("short last group summing to 0x80, cancelled") << group << 3 << 2500 << 0 << 2000 << inPause << 324 << 0 << 0 << -1 << false;
    QTest::newRow("short last group summing to 0x80, timed out") << group << 3 << 2500 << 0 << 2000 << timeout << 324 << 0 << 0 << -1 << false;
    // An acknowledgement 3 s late, right in front of the next settings reply: the two start
    // as a settings reply does and are longer than one.
    QTest::newRow("settings write acknowledged 3 s late") << 0x05 << 0 << 3000 << 0 << 2000 << timeout << 350 << 0 << 0 << -1 << false;
    QTest::newRow("stop acknowledged 3 s late") << 0x08 << 0 << 3000 << 0 << 2000 << timeout << 350 << 0 << 0 << -1 << false;
    QTest::newRow("statistics 3 s late, then settings") << 0x01 << 0 << 3000 << 0 << 2000 << timeout << 350 << 0 << 0 << -1 << false;
    // Zero bytes are a group of the right length whose sum matches; no 0x55 in front.
    QTest::newRow("zero bytes from the second group on") << group << 0 << 0 << 0 << 2000 << int(LateGiveUp::Nothing) << 350 << 0 << 0 << 1 << false;
    // 0.7 s between replies: the late group's retry answers 0.7 s behind it.
    QTest::newRow("slow logger after one group 3.5 s late") << group << 1 << 3500 << 0 << 2000 << timeout << 350 << 700 << 0 << -1 << false;
    QTest::newRow("line never quiet after a group given up") << group << 1 << 3500 << 0 << 2000 << inWait << 350 << 0 << 0 << -1 << true;
    QTest::newRow("read again 1 s after a cancel, group 3.5 s late") << group << 1 << 3500 << 0 << 2000 << inWait << 350 << 0 << 1000 << -1 << false;
    // Later than the 6 s the next request waits for an owed reply.
    QTest::newRow("settings 8 s late") << 0x06 << 0 << 8000 << 0 << 2000 << timeout << 350 << 0 << 0 << -1 << false;
    QTest::newRow("group 9 s late, cancelled in the wait") << group << 1 << 9000 << 0 << 2000 << inWait << 350 << 0 << 0 << -1 << false;
}

// The logger answers one request late: after the user cancelled the wait for it, or after the
// whole wait; or it misbehaves otherwise (zero bytes, slowly, a line that never goes quiet).
// What gave it up ends as before; a read at once, and the settings and statistics after it,
// are the logger's memory, every record in its place, or fail saying so: never the late
// answer taken for the next request's.
void TestComReplies::lateReplyIsNotTheNextAnswer()
{
    QFETCH(int, code);
    QFETCH(int, occurrence);
    QFETCH(int, lateMs);
    QFETCH(int, thenMs);
    QFETCH(int, timeoutMs);
    QFETCH(int, giveUp);
    QFETCH(int, held);
    QFETCH(int, pacingMs);
    QFETCH(int, againMs);
    QFETCH(int, zerosFrom);
    QFETCH(bool, chatter);
    VirtualSerialRig rig(u"KQ4HC"_s);
    RawSamples samples = distinctSamples(held);
    if (held % 100 != 0) {
        // The last group's bytes before its sum add up to 0x80: the sum byte is 0x80 too, and
        // the whole group sums to 0.
        const auto groupSum = [&] {
            unsigned sum = 0x55;
            for (qsizetype i = held - held % 100; i < held; ++i)
                for (const qint16 value : {samples[i].temperature, samples[i].humidity})
                    sum += quint8(value >> 8) + quint8(value);
            return quint8(sum);
        };
        while (groupSum() != 0x80)
            ++samples.last().humidity;
    }
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    ComDevice &device = *rig.device;
    device.setReadTimeout(std::chrono::milliseconds(timeoutMs));
    if (lateMs > 0) {
        ReplyFate late;
        late.late = std::chrono::milliseconds(lateMs);
        late.holdAfter = std::chrono::milliseconds(thenMs);
        rig.plan(quint8(code), occurrence, late);
    }
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    if (zerosFrom >= 0) {
        rig.simulator.injectFault(kGroupCode, SerialFault::None, zerosFrom);
        // As many as one read tries.
        rig.simulator.injectFault(kGroupCode, SerialFault::Zeros, 7);
    }
    const auto exact = [&](bool returned) {
        const bool whole = device.readExtent == Device::ReadExtent::Whole;
        QVERIFY2(returned || !whole, qPrintable(device.readError()));
        QCOMPARE(recordsAmiss(device, samples, true), QString());
    };

    const qsizetype asked = rig.simulator.framesWithCode(quint8(code)).size();
    if (LateGiveUp(giveUp) == LateGiveUp::CancelInPause || LateGiveUp(giveUp) == LateGiveUp::CancelInWait) {
        const auto into = LateGiveUp(giveUp) == LateGiveUp::CancelInPause ? 100ms : 900ms;
        rig.cancelWhen([&, into] {
            if (rig.simulator.framesWithCode(quint8(code)).size() <= asked + occurrence)
                return false;
            return rig.clock.now >= *rig.lastAsked(quint8(code)) + into;
        });
    }
    switch (LateGiveUp(giveUp) == LateGiveUp::Nothing ? 0 : code) {
    case 0:
        break;
    case kGroupCode: {
        const bool whole = device.readData();
        if (LateGiveUp(giveUp) != LateGiveUp::Timeout) {
            QCOMPARE(device.readExtent, Device::ReadExtent::Cancelled);
            QCOMPARE(device.RecordList.size(), qsizetype(100 * occurrence));
        }
        exact(whole);
        break;
    }
    case 0x01:
        QVERIFY(!device.readStatistics());
        break;
    case 0x05:
        // The acknowledgement is waited for as long as an owed reply may come: one within
        // that tells that the logger took the write.
        QCOMPARE(device.writeSetting(), lateMs < 6000);
        break;
    case 0x08:
        QVERIFY(!device.stopLogging());
        break;
    default:
        QVERIFY(!device.readSetting());
        break;
    }
    device.cancelReadData = false;

    if (chatter) {
        // Every wait ends on Cancel, and without one within its bound, however long the line
        // goes on: the settings, statistics and record reads alike.
        rig.line->chatter(rig.clock.now, std::chrono::hours(1));
        const auto endsWithin = [&](const std::function<bool()> &operation, bool cancel) {
            const auto began = rig.clock.now;
            if (cancel)
                rig.cancelWhen([&, began] { return rig.clock.now >= began + 300ms; });
            operation();
            device.cancelReadData = false;
            rig.cancelWhen({});
            return rig.clock.now - began <= (cancel ? 300ms + 1500ms : std::chrono::milliseconds(3 * 60 * 1000));
        };
        QVERIFY(endsWithin([&] { return device.readSetting(); }, true));
        QVERIFY(endsWithin([&] { return device.readStatistics(); }, true));
        QVERIFY(endsWithin([&] { return device.readData(); }, true));
        QVERIFY(endsWithin([&] { return device.readSetting(); }, false));
        QVERIFY(endsWithin([&] { return device.readStatistics(); }, false));
        rig.line->chatter(rig.clock.now, 0ms);
    }
    rig.sleeper.sleep(std::chrono::milliseconds(againMs));

    // The window's Read asks for the settings and the statistics first.
    const bool settingsFirst = (code != kGroupCode && code != 0x06) || againMs > 0;
    if (settingsFirst) {
        QVERIFY2(device.readSetting(), qPrintable(device.lastError()));
        QCOMPARE(device.config->Interval, std::optional<qint64>(300));
        QCOMPARE(device.config->station, std::optional<qint64>(7));
        QCOMPARE(device.config->TempAlarmHigh1, std::optional<double>(25.0));
        QVERIFY2(device.readStatistics(), qPrintable(device.lastError()));
        QCOMPARE(device.statistics->RecordCount, std::optional<qint64>(held));
    }
    // At once, as a user who reads again right after; then the blocks, as a refresh does. A
    // read that met zero bytes fails; the next one reads whole.
    exact(device.readData());
    bool whole = device.readExtent == Device::ReadExtent::Whole;
    if (zerosFrom >= 0) {
        QVERIFY(!whole);
        exact(device.readData());
        whole = device.readExtent == Device::ReadExtent::Whole;
    }
    QVERIFY2(whole, qPrintable(device.readError()));
    QVERIFY2(device.readSetting(), qPrintable(device.lastError()));
    QCOMPARE(device.config->station, std::optional<qint64>(7));
    QCOMPARE(device.config->TempAlarmHigh1, std::optional<double>(25.0));
    QVERIFY2(device.readStatistics(), qPrintable(device.lastError()));
    QCOMPARE(device.statistics->RecordCount, std::optional<qint64>(held));
}

// A logger whose samples do not change (a steady cold room, a probe that reports its
// no-value) sends record groups equal byte for byte: each is the logger's, read once, at the
// pace of a logger whose samples vary. Behind a bridge's latency timer a last group shorter
// than a piece is handed on as soon as it ends, a few milliseconds before a whole group's
// first piece fills: answered just before a slice of the pause where the whole groups came
// just after it, it looks a slice early, yet it is no other group's reply.
void TestComReplies::steadySamplesAtAPlainPace_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::newRow("KQ5Com 2000") << u"KQ5Com"_s << 2000 << 0 << 0 << 0;
    QTest::newRow("KQ4HC 1000, no-values") << u"KQ4HC"_s << 1000 << 0 << 0 << 0;
    QTest::newRow("HDQ8 1000, 300 ms slow") << u"HDQ8"_s << 1000 << 300 << 0 << 0;
    QTest::newRow("KQ4 700, 1.2 s slow") << u"KQ4"_s << 700 << 1200 << 0 << 0;
    QTest::newRow("KQ4 303, 539 ms slow, 62 bytes every 16 ms") << u"KQ4"_s << 303 << 539 << 62 << 16;
    QTest::newRow("HDQ6g 601, 346 ms slow, 62 bytes every 16 ms") << u"HDQ6g"_s << 601 << 346 << 62 << 16;
    // Answering within the pause's last slice (each group seen only at its end, known to begin
    // anywhere in it), behind a pace measured exactly from the additional settings the read
    // asks for first (an interval above a minute).
    QTest::newRow("KQ61g 1000, 546 ms slow, additional settings first") << u"KQ61g"_s << 1000 << 546 << 0 << 0;
    QTest::newRow("HDQ6g 600, 541 ms slow, additional settings first") << u"HDQ6g"_s << 600 << 541 << 0 << 0;
}

void TestComReplies::steadySamplesAtAPlainPace()
{
    QFETCH(QString, className);
    QFETCH(int, held);
    QFETCH(int, pacingMs);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    const bool noValue = QTest::currentDataTag() == QByteArray("KQ4HC 1000, no-values");
    const RawSamples steady = SerialLoggerSimulator::steadySamples(
        held, noValue ? SerialLoggerSimulator::RawSample{8888, 8888} : SerialLoggerSimulator::RawSample{45, 610});
    const auto readOf = [&](const RawSamples &samples, qsizetype &groupsAsked) {
        VirtualSerialRig rig(className);
        rig.simulator.setSamples(samples);
        if (!rig.connectAndIdentify())
            return std::chrono::milliseconds(-1);
        rig.line->pacing = std::chrono::milliseconds(pacingMs);
        rig.line->pieces = {pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
        if (QByteArrayView(QTest::currentDataTag()).endsWith("additional settings first")) {
            rig.device->config->Interval = 120;
            rig.device->transport()->serialNotes().additionalSettings.reset();
        }
        const qsizetype before = rig.simulator.framesWithCode(kGroupCode).size();
        const auto began = rig.clock.now;
        const bool ok = rig.device->readData();
        groupsAsked = rig.simulator.framesWithCode(kGroupCode).size() - before;
        if (!ok || rig.device->readExtent != Device::ReadExtent::Whole
            || !recordsAmiss(*rig.device, samples, rig.device->hasHumidity()).isEmpty())
            return std::chrono::milliseconds(-1);
        return std::chrono::duration_cast<std::chrono::milliseconds>(rig.clock.now - began);
    };
    qsizetype plainGroups = 0;
    qsizetype steadyGroups = 0;
    const auto plain = readOf(distinctSamples(held), plainGroups);
    const auto equal = readOf(steady, steadyGroups);
    QVERIFY(plain.count() > 0);
    QVERIFY2(equal.count() > 0, "the steady logger was not read whole and exact");
    QCOMPARE(steadyGroups, plainGroups);
    QVERIFY2(equal.count() <= plain.count() * 105 / 100,
             qPrintable(u"steady samples %1 ms, varying ones %2 ms"_s.arg(equal.count()).arg(plain.count())));
}

void TestComReplies::steadySamplesAfterACancelledWrite_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::newRow("HDQ6g, one piece") << u"HDQ6g"_s << 0 << 0;
    QTest::newRow("HDQ6g, 62 bytes every 16 ms") << u"HDQ6g"_s << 62 << 16;
    QTest::newRow("KQ5Com, 12 bytes every 10 ms") << u"KQ5Com"_s << 12 << 10;
}

// A settings write cancelled while its acknowledgement is due: the acknowledgement comes at
// the logger's pace, in the pause of the read that follows, and is the owed one (it equals the
// write's acknowledgements before it). The read of steady samples behind it is whole and exact,
// asks each group once and goes at a plain read's pace (the fault schedule's measure: a fifth
// and 50 ms more, beside the time the logger was still busy), whenever in the pause's slices
// the acknowledgement and the groups come: the logger's pace walked 0-900 ms in 10 ms steps.
void TestComReplies::steadySamplesAfterACancelledWrite()
{
    QFETCH(QString, className);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    constexpr quint8 kSettingsWriteCode = 0x05;
    constexpr int kGroups = 3;
    QStringList amiss;
    for (int pacingMs = 0; pacingMs <= 900; pacingMs += 10) {
        const auto setUp = [&](VirtualSerialRig &rig, const RawSamples &samples) {
            rig.simulator.setSamples(samples);
            if (!rig.connectAndIdentify())
                return false;
            rig.line->pieces = {pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
            rig.line->pacing = std::chrono::milliseconds(pacingMs);
            return true;
        };
        const QString where = u"a logger %1 ms slow"_s.arg(pacingMs);
        VirtualSerialRig probe(className);
        QVERIFY(probe.connect());
        const RawSamples steady = SerialLoggerSimulator::steadySamples(kGroups * int(probe.device->getCountPerGroup()));

        VirtualSerialRig plainRig(className);
        QVERIFY(setUp(plainRig, steady));
        const auto plainBegan = plainRig.clock.now;
        QVERIFY2(plainRig.device->readData(), qPrintable(where));
        const auto plain = plainRig.clock.now - plainBegan;

        VirtualSerialRig rig(className);
        QVERIFY(setUp(rig, steady));
        ComDevice &device = *rig.device;
        const qsizetype writesBefore = rig.simulator.framesWithCode(kSettingsWriteCode).size();
        rig.cancelWhen([&] {
            const std::optional<VirtualSerialRig::Clock::time_point> asked = rig.lastAsked(kSettingsWriteCode);
            return rig.simulator.framesWithCode(kSettingsWriteCode).size() > writesBefore && asked
                   && rig.clock.now >= *asked + 100ms;
        });
        device.config->Interval = 120;
        QVERIFY2(!device.writeSetting(), qPrintable(where + u": the write was not cancelled"_s));
        device.cancelReadData = false;
        rig.cancelWhen({});

        // The logger still busy with the acknowledgement takes up the read behind it.
        const auto began = rig.clock.now;
        const auto busy = std::max(began, rig.line->busyUntil()) - began;
        const qsizetype groupsBefore = rig.simulator.framesWithCode(kGroupCode).size();
        const bool ok = device.readData();
        const auto took = rig.clock.now - began;
        const qsizetype asked = rig.simulator.framesWithCode(kGroupCode).size() - groupsBefore;
        if (!ok || device.readExtent != Device::ReadExtent::Whole)
            amiss.append(where + u": "_s + device.readError());
        else if (const QString wrong = recordsAmiss(device, steady, device.hasHumidity()); !wrong.isEmpty())
            amiss.append(where + u": "_s + wrong);
        else if (asked != kGroups)
            amiss.append(where + u": %1 group requests"_s.arg(asked));
        else if (took > plain * 6 / 5 + busy + 50ms)
            amiss.append(where + u": %1 ms, a plain read %2 ms"_s
                                     .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())
                                     .arg(std::chrono::duration_cast<std::chrono::milliseconds>(plain).count()));
    }
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u"; "_s)));
}

void TestComReplies::cancelAsAGroupEnds_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::newRow("KQ4HC 229 ms slow, 15 bytes every 15 ms") << u"KQ4HC"_s << 229 << 15 << 15;
    QTest::newRow("KQ4HC 409 ms slow, 25 bytes every 48 ms") << u"KQ4HC"_s << 409 << 25 << 48;
    QTest::newRow("KQ5Com 800 ms slow, 62 bytes every 16 ms") << u"KQ5Com"_s << 800 << 62 << 16;
}

// A Cancel while a record group arrives in a bridge's pieces: the Cancel hears the reply out
// for a while, and a group whose records and sum have all come is complete, whenever its
// last piece came. The operation after it (the statistics) goes at a plain pace: nothing is
// owed, and the line needs no settling. The Cancel walked over the group's arrival in 5 ms
// steps.
void TestComReplies::cancelAsAGroupEnds()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    const auto pieces = BridgePieces{pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
    const auto statisticsTime = [&](VirtualSerialRig &rig) {
        const auto began = rig.clock.now;
        const auto busy = std::max(began, rig.line->busyUntil()) - began;
        const bool ok = rig.device->readStatistics();
        return std::make_tuple(ok, rig.clock.now - began, busy);
    };
    VirtualSerialRig probe(className);
    QVERIFY(probe.connect());
    const RawSamples samples = distinctSamples(3 * int(probe.device->getCountPerGroup()));
    VirtualSerialRig plainRig(className);
    plainRig.simulator.setSamples(samples);
    QVERIFY(plainRig.connectAndIdentify());
    plainRig.line->pieces = pieces;
    plainRig.line->pacing = std::chrono::milliseconds(pacingMs);
    const auto [plainOk, plain, plainBusy] = statisticsTime(plainRig);
    QVERIFY(plainOk);
    // From the pace to well after the group's last piece came.
    QStringList amiss;
    for (int intoMs = 0; intoMs <= 1500; intoMs += 5) {
        VirtualSerialRig rig(className);
        rig.simulator.setSamples(samples);
        QVERIFY(rig.connectAndIdentify());
        rig.line->pieces = pieces;
        rig.line->pacing = std::chrono::milliseconds(pacingMs);
        const int groupsBefore = int(rig.simulator.framesWithCode(kGroupCode).size());
        rig.cancelWhen([&] {
            const std::optional<VirtualSerialRig::Clock::time_point> asked = rig.lastAsked(kGroupCode);
            return int(rig.simulator.framesWithCode(kGroupCode).size()) > groupsBefore && asked
                   && rig.clock.now >= *asked + std::chrono::milliseconds(pacingMs + intoMs);
        });
        rig.device->readData();
        rig.device->cancelReadData = false;
        rig.cancelWhen({});
        const auto [ok, took, busy] = statisticsTime(rig);
        const QString where = u"the Cancel %1 ms into the group's reply"_s.arg(intoMs);
        if (!ok)
            amiss.append(where + u": "_s + rig.device->lastError());
        else if (took > plain * 6 / 5 + busy + 50ms)
            amiss.append(where + u": the statistics %1 ms, plainly %2 ms"_s
                                     .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())
                                     .arg(std::chrono::duration_cast<std::chrono::milliseconds>(plain).count()));
    }
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u"; "_s)));
}

void TestComReplies::readsEndingAfterACopy_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addRow("HDQ6 729 ms slow") << u"HDQ6"_s << 729;
    QTest::addRow("KQ4 1342 ms slow") << u"KQ4"_s << 1342;
}

// Group 0's reply sent again, its copy coming somewhere in group 1's pause, the first read
// cancelled in group 1's pause before the logger's reply to it began; then a second read,
// cancelled in a later group's pause. A copy taken for group 1 leaves group 1's own reply to
// come unasked, in place of the next read's group 0: whatever either read keeps is the
// logger's. The copy walked over group 1's pause in 25 ms steps.
void TestComReplies::readsEndingAfterACopy()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    VirtualSerialRig probe(className);
    QVERIFY(probe.connect());
    const int perGroup = int(probe.device->getCountPerGroup());
    const RawSamples samples = distinctSamples(perGroup * 4 + perGroup / 2);
    // Cancelled once this many group requests of the read went out, `intoMs` after the last.
    const auto cancelAt = [](VirtualSerialRig &rig, int requests, int intoMs) {
        const int before = int(rig.simulator.framesWithCode(kGroupCode).size());
        rig.cancelWhen([&rig, before, requests, intoMs] {
            const std::optional<VirtualSerialRig::Clock::time_point> asked = rig.lastAsked(kGroupCode);
            return int(rig.simulator.framesWithCode(kGroupCode).size()) >= before + requests && asked
                   && rig.clock.now >= *asked + std::chrono::milliseconds(intoMs);
        });
    };
    QStringList amiss;
    for (int copyMs = 0; copyMs <= 2 * pacingMs; copyMs += 25) {
        for (const int secondAt : {2, 3}) {
            VirtualSerialRig rig(className);
            rig.simulator.setSamples(samples);
            QVERIFY(rig.connectAndIdentify());
            rig.line->pacing = std::chrono::milliseconds(pacingMs);
            ReplyFate again;
            again.sentAgainAfter = std::chrono::milliseconds(copyMs);
            rig.plan(kGroupCode, 0, again);
            cancelAt(rig, 2, pacingMs * 3 / 4);
            rig.device->readData();
            const QString where = u"the copy %1 ms after group 0"_s.arg(copyMs);
            if (const QString first = recordsAmiss(*rig.device, samples, rig.device->hasHumidity()); !first.isEmpty())
                amiss.append(where + u", the first read: "_s + first);
            rig.device->cancelReadData = false;
            cancelAt(rig, secondAt, pacingMs / 2);
            rig.device->readData();
            rig.device->cancelReadData = false;
            rig.cancelWhen({});
            if (const QString second = recordsAmiss(*rig.device, samples, rig.device->hasHumidity()); !second.isEmpty())
                amiss.append(where + u", the second read cancelled at request %1: "_s.arg(secondAt) + second);
        }
    }
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u"; "_s)));
}

// A write cancelled while its acknowledgement is due, then a read cancelled in its first
// group's pause after that acknowledgement came in it: the group's reply is still to come and
// is owed, not bytes nobody asked for, so the settings read after it asks once for each reply
// and goes at a plain pace. The second Cancel walked over the pause in 10 ms steps.
void TestComReplies::owedReplyEndingInAMarker_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<bool>("trailingSum");
    QTest::newRow("KQ4HC, on time") << u"KQ4HC"_s << 0 << 0 << 0 << true;
    QTest::newRow("KQ4HC, 300 ms slow") << u"KQ4HC"_s << 300 << 0 << 0 << true;
    QTest::newRow("KQ5Com, 450 ms slow") << u"KQ5Com"_s << 450 << 0 << 0 << true;
    QTest::newRow("KQ4HC, 300 ms slow, 10 bytes every 20 ms") << u"KQ4HC"_s << 300 << 10 << 20 << true;
    QTest::newRow("KQ5Com, 450 ms slow, 4 bytes every 16 ms") << u"KQ5Com"_s << 450 << 4 << 16 << true;
    // Without a sum, the layout's bytes adding up to the marker: the next reply's marker,
    // come alone in that reply's time, is its own.
    QTest::newRow("KQ61, 830 ms slow, no sum") << u"KQ61"_s << 830 << 0 << 0 << false;
    QTest::newRow("KQ4HC, 300 ms slow, no sum") << u"KQ4HC"_s << 300 << 0 << 0 << false;
    QTest::newRow("KQ4HC, 300 ms slow, no sum, 1 byte every 20 ms") << u"KQ4HC"_s << 300 << 1 << 20 << false;
}

// A statistics reply with its trailing sum, the sum 55 (the marker a reply begins with), left
// unread by a Cancel: it comes in the next request's time and is counted off whole, its last
// byte its own sum and no frame of its own. The settings read behind it asks once, and the
// statistics read after it gives the logger's count. The Cancel is walked over the pause.
void TestComReplies::owedReplyEndingInAMarker()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    QFETCH(bool, trailingSum);
    constexpr quint8 kStatisticsCode = 0x01;
    constexpr quint8 kSettingsCode = 0x06;
    const auto form = trailingSum ? SerialLoggerSimulator::ReplyForm::TrailingSum : SerialLoggerSimulator::ReplyForm::Layout;
    // A count whose statistics reply adds up to 55 (so ends in 55, with its sum).
    qint16 count = 0;
    {
        SerialLoggerSimulator probe(className);
        probe.setReplyForm(form);
        for (qint16 n = 1; n < 4000 && count == 0; ++n) {
            probe.setReportedCount(n);
            const QByteArray reply = probe.formedReply(kStatisticsCode);
            if (trailingSum ? reply.endsWith(char(0x55)) : ComFrames::sum8(reply) == 0x55)
                count = n;
        }
    }
    QVERIFY(count > 0);
    QStringList amiss;
    for (int intoMs = 0; intoMs < 700; intoMs += 10) {
        VirtualSerialRig rig(className);
        rig.simulator.setReplyForm(form);
        rig.simulator.setSamples(distinctSamples(count));
        QVERIFY(rig.connectAndIdentify());
        rig.line->pacing = std::chrono::milliseconds(pacingMs);
        rig.line->pieces = BridgePieces{pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
        const qsizetype statisticsBefore = rig.simulator.framesWithCode(kStatisticsCode).size();
        rig.cancelWhen([&] {
            const std::optional<VirtualSerialRig::Clock::time_point> asked = rig.lastAsked(kStatisticsCode);
            return rig.simulator.framesWithCode(kStatisticsCode).size() > statisticsBefore && asked
                   && rig.clock.now >= *asked + std::chrono::milliseconds(intoMs);
        });
        const bool statisticsRead = rig.device->readStatistics();
        rig.device->cancelReadData = false;
        rig.cancelWhen({});
        if (statisticsRead)
            continue; // the Cancel came after the reply was taken
        const qsizetype settingsBefore = rig.simulator.framesWithCode(kSettingsCode).size();
        const QString where = u"cancelled %1 ms into the pause"_s.arg(intoMs);
        if (!rig.device->readSetting())
            amiss << where + u": "_s + rig.device->lastError();
        else if (const qsizetype asked = rig.simulator.framesWithCode(kSettingsCode).size() - settingsBefore; asked != 1)
            amiss << where + u": the settings asked %1 times"_s.arg(asked);
        else if (!rig.device->readStatistics() || rig.device->statistics->RecordCount != std::optional<qint64>(count))
            amiss << where + u": the statistics after it "_s + rig.device->lastError();
    }
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u'\n')));
}

void TestComReplies::cancelAfterAnOwedReplyCame()
{
    constexpr quint8 kSettingsWriteCode = 0x05;
    constexpr quint8 kSettingsCode = 0x06;
    const QString className = u"KQ61g"_s;
    constexpr int kPacingMs = 353;
    const RawSamples samples = distinctSamples(600);
    const auto setUp = [&](VirtualSerialRig &rig) {
        rig.simulator.setSamples(samples);
        if (!rig.connectAndIdentify())
            return false;
        rig.line->pacing = std::chrono::milliseconds(kPacingMs);
        return true;
    };
    VirtualSerialRig plainRig(className);
    QVERIFY(setUp(plainRig));
    const auto plainBegan = plainRig.clock.now;
    QVERIFY(plainRig.device->readSetting());
    const auto plain = plainRig.clock.now - plainBegan;
    QStringList amiss;
    for (int intoMs = 0; intoMs < 600; intoMs += 10) {
        VirtualSerialRig rig(className);
        QVERIFY(setUp(rig));
        const qsizetype writesBefore = rig.simulator.framesWithCode(kSettingsWriteCode).size();
        rig.cancelWhen([&] {
            const std::optional<VirtualSerialRig::Clock::time_point> asked = rig.lastAsked(kSettingsWriteCode);
            return rig.simulator.framesWithCode(kSettingsWriteCode).size() > writesBefore && asked
                   && rig.clock.now >= *asked + 100ms;
        });
        rig.device->config->Interval = 120;
        QVERIFY(!rig.device->writeSetting());
        rig.device->cancelReadData = false;
        const qsizetype groupsBefore = rig.simulator.framesWithCode(kGroupCode).size();
        rig.cancelWhen([&] {
            const std::optional<VirtualSerialRig::Clock::time_point> asked = rig.lastAsked(kGroupCode);
            return rig.simulator.framesWithCode(kGroupCode).size() > groupsBefore && asked
                   && rig.clock.now >= *asked + std::chrono::milliseconds(intoMs);
        });
        rig.device->readData();
        rig.device->cancelReadData = false;
        rig.cancelWhen({});
        const auto began = rig.clock.now;
        const auto busy = std::max(began, rig.line->busyUntil()) - began;
        const qsizetype settingsBefore = rig.simulator.framesWithCode(kSettingsCode).size();
        const bool ok = rig.device->readSetting();
        const auto took = rig.clock.now - began;
        const QString where = u"the read cancelled %1 ms into its pause"_s.arg(intoMs);
        if (!ok)
            amiss.append(where + u": "_s + rig.device->lastError());
        else if (rig.simulator.framesWithCode(kSettingsCode).size() - settingsBefore != 1)
            amiss.append(where + u": the settings asked %1 times"_s.arg(rig.simulator.framesWithCode(kSettingsCode).size() - settingsBefore));
        else if (took > plain * 6 / 5 + busy + 50ms)
            amiss.append(where + u": the settings %1 ms, plainly %2 ms"_s
                                     .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())
                                     .arg(std::chrono::duration_cast<std::chrono::milliseconds>(plain).count()));
    }
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(u"; "_s)));
}

// What follows the copy: nothing (the read goes on to its end), a Cancel as the next group is
// asked (before any reply could show the copy for what it was), or the group the copy held
// back coming late (past the read timeout, or long after the logger's pace) and taken for the
// next group, the read cancelled at once.
enum class AfterCopy { Nothing, Cancel, LateThenCancel };

void TestComReplies::groupSentAgainAtThePace_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("then");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("steadyRuns");
    QTest::addColumn<bool>("trailingSum");
    for (const char *model : {"KQ5Com", "KQ4HC"}) {
        for (const int pacing : {0, 300, 700}) {
            QTest::addRow("%s, %d ms slow", model, pacing) << QString::fromLatin1(model) << pacing << 0 << 0
                                                           << int(AfterCopy::Nothing) << 0 << false << false;
            QTest::addRow("%s, %d ms slow, 62 bytes every 16 ms", model, pacing)
                << QString::fromLatin1(model) << pacing << 62 << 16 << int(AfterCopy::Nothing) << 0 << false << false;
        }
    }
    for (const int pacing : {300, 700, 1400}) {
        QTest::addRow("KQ4HC, %d ms slow, cancelled as the next group is asked", pacing)
            << u"KQ4HC"_s << pacing << 48 << 19 << int(AfterCopy::Cancel) << 0 << false << false;
    }
    QTest::newRow("KQ4HC, 300 ms slow, the held-back group 2 s late, then cancelled")
        << u"KQ4HC"_s << 300 << 49 << 16 << int(AfterCopy::LateThenCancel) << 2000 << false << false;
    QTest::newRow("KQ4HC, 1400 ms slow, the held-back group 3 s late, then cancelled")
        << u"KQ4HC"_s << 1400 << 49 << 16 << int(AfterCopy::LateThenCancel) << 3000 << false << false;
    QTest::newRow("KQ4HC, 1400 ms slow, the held-back group 6 s late, then cancelled")
        << u"KQ4HC"_s << 1400 << 49 << 16 << int(AfterCopy::LateThenCancel) << 6000 << false << false;
    // Runs of steady samples, so that the replies one behind the copy agree with what the
    // groups before took, but one (another run's); the only sign left is the last, short
    // group's request answered by a whole group.
    for (const int pacing : {300, 626}) {
        for (const bool trailingSum : {false, true}) {
            QTest::addRow("KQ4HC, %d ms slow, steady runs%s, the copy shown by the last group", pacing,
                          trailingSum ? ", trailing sums" : "")
                << u"KQ4HC"_s << pacing << 0 << 0 << int(AfterCopy::Nothing) << 0 << true << trailingSum;
        }
    }
}

// A logger that sends a group's reply again just as it would answer the next request (equal
// samples, then changing ones): the copy is as the next group's equal samples, and every reply
// after it would be one behind. The walk puts the copy at every moment around the logger's
// pace; the read stays exact, and whole, for the logger answers every request. A read that
// ends before a later reply showed the copy keeps no group it may have taken for it.
void TestComReplies::groupSentAgainAtThePace()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    QFETCH(int, then);
    QFETCH(int, lateMs);
    QFETCH(bool, steadyRuns);
    QFETCH(bool, trailingSum);
    const auto after = AfterCopy(then);
    int perGroup = 0;
    {
        VirtualSerialRig probe(className);
        QVERIFY(probe.connect());
        perGroup = probe.device->getCountPerGroup();
    }
    // Two groups of a steady room, then samples that change: the copy of the second group is
    // equal to the first's reply, and the groups behind it differ.
    RawSamples samples = SerialLoggerSimulator::steadySamples(2 * perGroup);
    samples += distinctSamples(3 * perGroup + perGroup / 2);
    // Or four groups of one steady value, two of another, and a short group of a third: the
    // copy is group 2's, in group 3's wait.
    if (steadyRuns) {
        samples = SerialLoggerSimulator::steadySamples(4 * perGroup, {-72, 298});
        samples += SerialLoggerSimulator::steadySamples(2 * perGroup, {131, 571});
        samples += SerialLoggerSimulator::steadySamples(perGroup * 5 / 8, {356, 272});
    }
    for (int afterMs = 0; afterMs <= pacingMs + 200; afterMs += 10) {
        VirtualSerialRig rig(className);
        rig.simulator.setSamples(samples);
        QVERIFY(rig.connectAndIdentify());
        rig.line->pieces = {pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
        rig.line->pacing = std::chrono::milliseconds(pacingMs);
        if (trailingSum)
            rig.simulator.setReplyForm(SerialLoggerSimulator::ReplyForm::TrailingSum);
        ReplyFate again;
        again.sentAgainAfter = std::chrono::milliseconds(afterMs);
        rig.plan(kGroupCode, steadyRuns ? 2 : 1, again);
        // The copy passes for group 2; group 2's own reply comes for group 3's request.
        if (after == AfterCopy::LateThenCancel) {
            ReplyFate late;
            late.late = std::chrono::milliseconds(lateMs);
            rig.plan(kGroupCode, 2, late);
        }
        const qsizetype askedBefore = rig.line->answers().size();
        if (after == AfterCopy::Cancel) {
            rig.cancelWhen([&] {
                qsizetype groups = 0;
                for (qsizetype i = askedBefore; i < rig.line->answers().size(); ++i)
                    groups += quint8(rig.line->answers().at(i).frame[2]) == kGroupCode ? 1 : 0;
                return groups >= 4;
            });
        } else if (after == AfterCopy::LateThenCancel) {
            rig.cancelWhen([&] { return rig.device->RecordList.size() >= 4 * perGroup; });
        }
        const bool ok = rig.device->readData();
        const QString where = u"sent again %1 ms after it"_s.arg(afterMs);
        const QString amiss = recordsAmiss(*rig.device, samples, rig.device->hasHumidity());
        QVERIFY2(amiss.isEmpty(), qPrintable(where + u": "_s + amiss));
        if (after == AfterCopy::Nothing)
            QVERIFY2(ok && rig.device->readExtent == Device::ReadExtent::Whole,
                     qPrintable(where + u": "_s + rig.device->readError()));
    }
}

void TestComReplies::groupsThatVaryComeAgain_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<bool>("periodic");
    for (const char *model : {"KQ4", "KQ4HA"}) {
        for (const int pacing : {0, 600}) {
            QTest::addRow("%s, %d ms slow, a copy in place of a lost group", model, pacing)
                << QString::fromLatin1(model) << pacing << false;
            QTest::addRow("%s, %d ms slow, varying samples that repeat each group", model, pacing)
                << QString::fromLatin1(model) << pacing << true;
        }
    }
}

// A group of samples that vary among themselves, come again byte for byte as the next group:
// on a clean line either the logger lost the next group's reply and a copy of this one came
// just when it would have answered (the walk puts the copy at every moment around that), or
// the samples truly repeat with the group's length. The first reads exact, the second whole.
void TestComReplies::groupsThatVaryComeAgain()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    QFETCH(bool, periodic);
    int perGroup = 0;
    {
        VirtualSerialRig probe(className);
        QVERIFY(probe.connect());
        perGroup = probe.device->getCountPerGroup();
    }
    RawSamples samples;
    if (periodic) {
        const RawSamples cycle = distinctSamples(perGroup);
        for (int i = 0; i < 4; ++i)
            samples += cycle;
    } else {
        samples = distinctSamples(4 * perGroup + perGroup / 2);
    }
    const int last = periodic ? 0 : pacingMs + 300;
    for (int afterMs = 0; afterMs <= last; afterMs += 10) {
        VirtualSerialRig rig(className);
        rig.simulator.setSamples(samples);
        QVERIFY(rig.connectAndIdentify());
        rig.line->pacing = std::chrono::milliseconds(pacingMs);
        if (!periodic) {
            ReplyFate again;
            again.sentAgainAfter = std::chrono::milliseconds(afterMs);
            rig.plan(kGroupCode, 1, again);
            ReplyFate lost;
            lost.dropped = true;
            rig.plan(kGroupCode, 2, lost);
        }
        const bool ok = rig.device->readData();
        const QString where = periodic ? QString() : u"sent again %1 ms after it: "_s.arg(afterMs);
        const QString amiss = recordsAmiss(*rig.device, samples, rig.device->hasHumidity());
        QVERIFY2(amiss.isEmpty(), qPrintable(where + amiss));
        QVERIFY2(ok && rig.device->readExtent == Device::ReadExtent::Whole,
                 qPrintable(where + rig.device->readError()));
    }
}

// What makes the line suspect for a while (a group sent again, an acknowledgement that came
// late, a Cancel and a group that came long after it) leaves the settings readable: the
// replies agree in what the logger stores, while its clock runs on between them (and, in
// a slow logger's replies, the trailing sum that adds the clock up).
enum class Suspect { GroupSentAgain, LateAcknowledgement, CancelledGroupLate };

void TestComReplies::settingsAfterASuspectLine_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("slowWithSums"); // 1.4 s slow, each reply ending in its sum
    QTest::newRow("group sent again 0.3 s later") << int(Suspect::GroupSentAgain) << 300 << false;
    QTest::newRow("group sent again 1.5 s later") << int(Suspect::GroupSentAgain) << 1500 << false;
    QTest::newRow("acknowledgement 3 s late") << int(Suspect::LateAcknowledgement) << 3000 << false;
    QTest::newRow("acknowledgement 5 s late") << int(Suspect::LateAcknowledgement) << 5000 << false;
    QTest::newRow("cancel, the group 4.77 s late") << int(Suspect::CancelledGroupLate) << 4770 << false;
    QTest::newRow("group sent again 0.3 s later, slow, summed") << int(Suspect::GroupSentAgain) << 300 << true;
    QTest::newRow("acknowledgement 3 s late, slow, summed") << int(Suspect::LateAcknowledgement) << 3000 << true;
}

void TestComReplies::settingsAfterASuspectLine()
{
    QFETCH(int, what);
    QFETCH(int, ms);
    QFETCH(bool, slowWithSums);
    VirtualSerialRig rig(u"HDQ6"_s);
    const RawSamples samples = distinctSamples(1000);
    rig.simulator.setSamples(samples);
    if (slowWithSums)
        rig.simulator.setReplyForm(SerialLoggerSimulator::ReplyForm::TrailingSum);
    QVERIFY(rig.connectAndIdentify());
    if (slowWithSums)
        rig.line->pacing = 1400ms;
    ReplyFate fate;
    switch (Suspect(what)) {
    case Suspect::GroupSentAgain:
        fate.sentAgainAfter = std::chrono::milliseconds(ms);
        rig.plan(kGroupCode, 1, fate);
        QVERIFY(rig.device->readData());
        QCOMPARE(recordsAmiss(*rig.device, samples, true), QString());
        break;
    case Suspect::LateAcknowledgement:
        fate.late = std::chrono::milliseconds(ms);
        rig.plan(0x05, 0, fate);
        rig.device->config->Interval = 1200;
        // The logger took the write: the save says so.
        QVERIFY2(rig.device->writeSetting(), qPrintable(rig.device->lastError()));
        break;
    case Suspect::CancelledGroupLate:
        fate.late = std::chrono::milliseconds(ms);
        rig.plan(kGroupCode, 2, fate);
        rig.cancelWhen([&] { return rig.lastAsked(kGroupCode) && rig.line->answers().size() > 0
                                    && rig.simulator.framesWithCode(kGroupCode).size() >= 3
                                    && rig.clock.now > *rig.lastAsked(kGroupCode) + 1000ms; });
        rig.device->readData();
        rig.device->cancelReadData = false;
        break;
    }
    QVERIFY2(rig.device->readSetting(), qPrintable(rig.device->lastError()));
    const DeviceConfig logger = SerialLoggerFields::loggerSettings(rig.simulator, true);
    QCOMPARE(SerialLoggerFields::settingsFields(*rig.device->config, true, false),
             SerialLoggerFields::settingsFields(logger, true, false));
    QCOMPARE(SerialLoggerFields::additionalFields(*rig.device->config), SerialLoggerFields::additionalFields(logger));
    // A reply tells the clock as it ran when sent: a slow logger's is a few replies old.
    QVERIFY(SerialLoggerFields::clockRecent(*rig.device->config, rig.simulator, slowWithSums ? 10s : 5s));
    if (Suspect(what) == Suspect::LateAcknowledgement)
        QCOMPARE(rig.device->config->Interval, std::optional<qint64>(1200));
    QVERIFY(readLikeTheWindow(*rig.device));
    QCOMPARE(recordsAmiss(*rig.device, samples, true), QString());
}

// Two settings reads whose replies come many seconds late, each sent again, then a clock write
// or a stop acknowledged too late: the replies from before the write come one behind another
// during the next reads and agree with each other in all the logger stores. Those reads give
// the logger's settings as they are now, with its clock, or fail; never the old ones.
void TestComReplies::settingsFromBeforeAWrite_data()
{
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("againMs");
    for (const int write : {0x07, 0x08}) {
        for (const auto &[late, again] : {std::pair{9000, 1300}, std::pair{13000, 2600}, std::pair{11000, 400}})
            QTest::addRow("%s, replies %d ms late, sent again %d ms later", write == 0x07 ? "clock set" : "stopped", late, again)
                << write << late << again;
    }
}

void TestComReplies::settingsFromBeforeAWrite()
{
    QFETCH(int, write);
    QFETCH(int, lateMs);
    QFETCH(int, againMs);
    VirtualSerialRig rig(u"KQ61"_s);
    rig.simulator.setSamples(distinctSamples(300));
    QVERIFY(rig.connectAndIdentify());
    rig.line->pacing = 1500ms;
    ReplyFate late;
    late.late = std::chrono::milliseconds(lateMs);
    late.sentAgainAfter = std::chrono::milliseconds(againMs);
    rig.plan(0x06, 0, late);
    rig.plan(0x06, 1, late);
    QVERIFY(!rig.device->readSetting());
    QVERIFY(!rig.device->readSetting());
    ReplyFate ackLate;
    ackLate.late = 6000ms;
    rig.plan(quint8(write), 0, ackLate);
    QVERIFY(!(write == 0x07 ? rig.device->syncDeviceClock() : rig.device->stopLogging()));
    QVERIFY(write == 0x07 ? rig.simulator.clock().has_value() : rig.simulator.isStopped());
    int taken = 0;
    for (int read = 0; read < 6; ++read) {
        if (!rig.device->readSetting())
            continue;
        ++taken;
        const DeviceConfig logger = SerialLoggerFields::loggerSettings(rig.simulator, true);
        QCOMPARE(SerialLoggerFields::settingsFields(*rig.device->config, true, false),
                 SerialLoggerFields::settingsFields(logger, true, false));
        QVERIFY2(SerialLoggerFields::clockRecent(*rig.device->config, rig.simulator, 10s),
                 qPrintable(rig.device->config->deviceTime.value_or(QDateTime()).toString(Qt::ISODate)));
    }
    // Once the logger has caught up, its settings are read.
    QVERIFY(taken > 0);
}

// A group's reply replaced by an acknowledgement, sent twice or padded: whole as a last group
// with a matching sum (55 AB adds up to 0x100), yet its samples would lie below -2,000 and
// above 2,000 degrees. On a clean line it is no group: the group is asked again, read whole.
void TestComReplies::acknowledgementsInPlaceOfAGroup_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("inPlace");
    for (const QString &className : {u"HDQ8"_s, u"KQ61"_s}) {
        for (const char *hex : {"55ab0055ab00", "55ab00000000", "55ab0055ab0055ab00"})
            QTest::addRow("%s, %s", qPrintable(className), hex) << className << QByteArray::fromHex(hex);
    }
    QTest::newRow("HDQ8, 55ab0000") << u"HDQ8"_s << QByteArray::fromHex("55ab0000");
}

void TestComReplies::acknowledgementsInPlaceOfAGroup()
{
    QFETCH(QString, className);
    QFETCH(QByteArray, inPlace);
    VirtualSerialRig rig(className);
    const RawSamples samples = distinctSamples(1);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    ReplyFate fate;
    fate.replacedBy = inPlace;
    rig.plan(kGroupCode, 0, fate);
    const bool ok = rig.device->readData();
    QVERIFY2(ok && rig.device->readExtent == Device::ReadExtent::Whole, qPrintable(rig.device->readError()));
    QCOMPARE(recordsAmiss(*rig.device, samples, rig.device->hasHumidity()), QString());
}

// A logger that answers after the pause, its reply handed on by a bridge in pieces: the type
// query hears the whole reply, however it is cut.
void TestComReplies::typeQueryLateInPieces_data()
{
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<bool>("padded");
    for (const auto &[bytes, every] : {std::pair{12, 1}, std::pair{62, 16}, std::pair{64, 1}, std::pair{32, 20}}) {
        for (const int pacing : {0, 700, 1500}) {
            for (const bool padded : {false, true})
                QTest::addRow("%d bytes every %d ms, %d ms slow%s", bytes, every, pacing, padded ? ", padded" : "")
                    << bytes << every << pacing << padded;
        }
    }
}

void TestComReplies::typeQueryLateInPieces()
{
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    QFETCH(int, pacingMs);
    QFETCH(bool, padded);
    VirtualSerialRig rig(u"KQ61"_s);
    rig.simulator.setSamples(distinctSamples(450));
    if (padded)
        rig.simulator.setReplyForm(SerialLoggerSimulator::ReplyForm::Padded);
    QVERIFY(rig.connect());
    rig.line->pieces = {pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    QVERIFY(rig.device->handShark());
    QCOMPARE(rig.device->getDeviceType(), int(rig.simulator.loggerModel().typeByte));
    // And all that identification reads after it.
    QVERIFY2(rig.device->readSetting() && rig.device->readStatistics(), qPrintable(rig.device->lastError()));
    QCOMPARE(rig.device->statistics->RecordCount, std::optional<qint64>(450));
    QVERIFY2(rig.device->readData(), qPrintable(rig.device->readError()));
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
    QCOMPARE(recordsAmiss(*rig.device, distinctSamples(450), true), QString());
}

// Record groups that come after the pause in pieces, or with the logger pausing in the
// middle of one: read whole and exact.
void TestComReplies::groupsLateInPieces_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("jitterMs");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("pauseAt"); // the logger stops within group 1's reply; -1: never
    QTest::addColumn<int>("pauseMs");
    for (const char *model : {"KQ61", "KQ5Com"}) {
        QTest::addRow("%s, 64 bytes every 16-40 ms, 1 s late", model) << QString::fromLatin1(model) << 64 << 16 << 24 << 1000 << -1 << 0;
        QTest::addRow("%s, 64 bytes every 21-40 ms, 1 s late", model) << QString::fromLatin1(model) << 64 << 21 << 19 << 1000 << -1 << 0;
        QTest::addRow("%s, 8 bytes every 19-21 ms, on time", model) << QString::fromLatin1(model) << 8 << 19 << 2 << 0 << -1 << 0;
        QTest::addRow("%s, 62 bytes every 16 ms, 0.5 s late", model) << QString::fromLatin1(model) << 62 << 16 << 0 << 500 << -1 << 0;
        QTest::addRow("%s, a group paused 0.8 s mid-way", model) << QString::fromLatin1(model) << 0 << 0 << 0 << 0 << 300 << 800;
        QTest::addRow("%s, in pieces, a group paused 0.8 s mid-way", model) << QString::fromLatin1(model) << 62 << 16 << 0 << 200 << 300 << 800;
    }
}

void TestComReplies::groupsLateInPieces()
{
    QFETCH(QString, className);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    QFETCH(int, jitterMs);
    QFETCH(int, pacingMs);
    QFETCH(int, pauseAt);
    QFETCH(int, pauseMs);
    VirtualSerialRig rig(className);
    const RawSamples samples = distinctSamples(1200);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    rig.line->pieces = {pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(jitterMs)};
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    if (pauseAt >= 0) {
        ReplyFate paused;
        paused.pauseAt = pauseAt;
        paused.pauseFor = std::chrono::milliseconds(pauseMs);
        rig.plan(kGroupCode, 1, paused);
    }
    const qsizetype before = rig.simulator.framesWithCode(kGroupCode).size();
    QVERIFY2(rig.device->readData(), qPrintable(rig.device->readError()));
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
    QCOMPARE(recordsAmiss(*rig.device, samples, rig.device->hasHumidity()), QString());
    // Each group asked once.
    QCOMPARE(rig.simulator.framesWithCode(kGroupCode).size() - before,
             qsizetype((samples.size() + rig.device->getCountPerGroup() - 1) / rig.device->getCountPerGroup()));
}

// A slow logger whose first group reply comes seconds late answers every request in turn
// behind it: the group asked again meanwhile leaves a queue of replies to earlier requests,
// each whole and summed, that agree with one another as two replies to the next group's
// request would. Whatever the read takes is the logger's, in its place, and the logger,
// which answers everything in the end, is read whole.
void TestComReplies::queueOfEarlierReplies_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("pieceBytes"); // a bridge's pieces, 43 ms apart; 0: one piece
    // Each reply in pieces takes longer than the read waits for it: the queue never drains.
    for (const char *model : {"KQ4HC", "HDQ8"}) {
        for (const int late : {8000, 12000})
            QTest::addRow("%s, 1.8 s slow in 28-byte pieces, group 0 %d s late", model, late / 1000)
                << QString::fromLatin1(model) << 1800 << late << 28;
    }
    QTest::addRow("KQ4HC, 1.5 s slow, group 0 12 s late") << u"KQ4HC"_s << 1500 << 12000 << 0;
    QTest::addRow("KQ4HC, on time, group 0 8 s late") << u"KQ4HC"_s << 0 << 8000 << 0;
}

void TestComReplies::queueOfEarlierReplies()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    QFETCH(int, lateMs);
    QFETCH(int, pieceBytes);
    VirtualSerialRig rig(className);
    QVERIFY(rig.connect());
    const RawSamples samples = distinctSamples(int(rig.device->getCountPerGroup() * 5 / 2));
    rig.simulator.setSamples(samples);
    QVERIFY(rig.device->readSetting() && rig.device->readStatistics());
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    rig.line->pieces = {pieceBytes, pieceBytes > 0 ? 43ms : 0ms, 0ms};
    ReplyFate late;
    late.late = std::chrono::milliseconds(lateMs);
    rig.plan(kGroupCode, 0, late);
    const bool read = rig.device->readData();
    QCOMPARE(recordsAmiss(*rig.device, samples, rig.device->hasHumidity()), QString());
    QVERIFY2(read && rig.device->readExtent == Device::ReadExtent::Whole, qPrintable(rig.device->readError()));
}

// While a group is read from a checkpoint on, the checkpoint's reply is known by what the
// logger stores and stands where nothing follows it but its own area: a reply of another
// kind that only begins like it (the additional settings with a zero count, where the
// statistics reply is not at hand after a write), sent in place of a group in the logger's
// queue, is none of it, and the replies queued behind it are not taken for later groups'.
void TestComReplies::checkpointOnlyOnItsReply_data()
{
    QTest::addColumn<bool>("written"); // a settings write before the read
    QTest::addColumn<int>("replaced"); // the group request whose reply is the additional settings
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("whole"); // the queue drains within the read's tries
    // Group 0 comes seconds late, asked again meanwhile: the additional settings come in the
    // queue of its replies while the checkpoint before group 1 is heard, group 0's replies
    // behind them. At 16 s the queue outlasts the read's tries.
    QTest::newRow("after a write, group 0 12 s late, its 3rd reply additional settings") << true << 2 << 12000 << true;
    QTest::newRow("after a write, group 0 16 s late, its 3rd reply additional settings") << true << 2 << 16000 << false;
    QTest::newRow("after a write, group 0 12 s late, its 5th reply additional settings") << true << 4 << 12000 << true;
    QTest::newRow("group 0 12 s late, its 3rd reply additional settings") << false << 2 << 12000 << true;
}

void TestComReplies::checkpointOnlyOnItsReply()
{
    QFETCH(bool, written);
    QFETCH(int, replaced);
    QFETCH(int, lateMs);
    QFETCH(bool, whole);
    VirtualSerialRig rig(u"HDQ8"_s);
    QVERIFY(rig.connect());
    const RawSamples samples = distinctSamples(int(rig.device->getCountPerGroup() * 5 / 2));
    rig.simulator.setSamples(samples);
    QVERIFY(rig.device->readSetting() && rig.device->readStatistics());
    if (written) {
        rig.device->config->Interval = 600;
        QVERIFY2(rig.device->writeSetting(), qPrintable(rig.device->lastError()));
    }
    rig.line->pacing = 1800ms;
    rig.line->pieces = {28, 43ms, 0ms};
    ReplyFate late;
    late.late = std::chrono::milliseconds(lateMs);
    rig.plan(kGroupCode, 0, late);
    ReplyFate other;
    other.replacedBy = rig.simulator.formedReply(0x0C);
    rig.plan(kGroupCode, replaced, other);
    const bool read = rig.device->readData();
    QCOMPARE(recordsAmiss(*rig.device, samples, rig.device->hasHumidity()), QString());
    if (whole)
        QVERIFY2(read && rig.device->readExtent == Device::ReadExtent::Whole, qPrintable(rig.device->readError()));
}

// Statistics no logger of the model could give are no reply of it: a negative count (the
// marker of a reply sent again in front of zero bytes), more records than the model holds,
// records without a start that decodes.
void TestComReplies::impossibleStatistics_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("startDecodes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("-21760 records") << u"KQ4HC"_s << -21760 << true << false;
    QTest::newRow("-1 record") << u"KQ4"_s << -1 << true << false;
    QTest::newRow("one more than a KQ-4 holds") << u"KQ4"_s << 16001 << true << false;
    QTest::newRow("as many as a KQ-4 holds") << u"KQ4"_s << 16000 << true << true;
    QTest::newRow("5 records, no start") << u"HDQ8"_s << 5 << false << false;
    QTest::newRow("no record, no start") << u"HDQ8"_s << 0 << false << true;
}

void TestComReplies::impossibleStatistics()
{
    QFETCH(QString, className);
    QFETCH(int, count);
    QFETCH(bool, startDecodes);
    QFETCH(bool, taken);
    VirtualSerialRig rig(className);
    QVERIFY(rig.connect());
    QVERIFY(rig.device->readSetting());
    rig.simulator.setReportedCount(qint16(count));
    if (!startDecodes)
        rig.simulator.setRecordingStart(QDateTime(QDate(2024, 13, 40), QTime(25, 61)));
    const bool ok = rig.device->readStatistics();
    QCOMPARE(ok, taken);
    if (taken) {
        QCOMPARE(rig.device->statistics->RecordCount, std::optional<qint64>(count));
    } else {
        QVERIFY2(rig.device->lastError().contains(u"统计数据应答报告"_s), qPrintable(rig.device->lastError()));
        QVERIFY(!rig.device->statistics->RecordCount || *rig.device->statistics->RecordCount != count);
    }
}

// A reply followed by a stale copy of itself, right behind it or a while later: the reply is
// taken, the copy counted off, and what is read next is the logger's.
void TestComReplies::replyAndItsStaleCopy_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("afterMs");
    for (const int code : {0x06, 0x0C, 0x01}) {
        for (const int after : {0, 10, 30, 60, 120, 300, 1000})
            QTest::addRow("0x%02x, copy %d ms later", code, after) << code << after;
    }
}

void TestComReplies::replyAndItsStaleCopy()
{
    QFETCH(int, code);
    QFETCH(int, afterMs);
    VirtualSerialRig rig(u"HDQ8"_s);
    const RawSamples samples = distinctSamples(500);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    ReplyFate again;
    again.sentAgainAfter = std::chrono::milliseconds(afterMs);
    rig.plan(quint8(code), 0, again);
    const bool ok = code == 0x01 ? rig.device->readStatistics() : rig.device->readSetting();
    QVERIFY2(ok && (code != 0x0C || rig.device->settingsNotice().isEmpty()),
             qPrintable(rig.device->lastError() + rig.device->settingsNotice()));
    const DeviceConfig logger = SerialLoggerFields::loggerSettings(rig.simulator, true);
    QCOMPARE(SerialLoggerFields::settingsFields(*rig.device->config, true, false),
             SerialLoggerFields::settingsFields(logger, true, false));
    QCOMPARE(SerialLoggerFields::additionalFields(*rig.device->config), SerialLoggerFields::additionalFields(logger));
    QCOMPARE(rig.device->statistics->RecordCount, std::optional<qint64>(500));
    QVERIFY2(readLikeTheWindow(*rig.device), qPrintable(rig.device->lastError() + rig.device->readError()));
    QCOMPARE(recordsAmiss(*rig.device, samples, true), QString());
}

// A short frame that begins like a reply (an acknowledgement sent again, late) ends, and after
// a while the reply comes: the two together are as whole as the reply alone (a front whose
// bytes add nothing to a group's sum, any front of a reply without a sum), yet only the reply
// is the logger's. The quiet between them falls in the pause or after it.
void TestComReplies::staleFrameInFrontOfAReply_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("front");
    QTest::addColumn<int>("quietMs"); // between the front and the reply
    QTest::addColumn<int>("pacingMs");
    for (const int quiet : {200, 900}) {
        QTest::addRow("KQ5Com last group behind 55 AB, %d ms", quiet)
            << u"KQ5Com"_s << int(kGroupCode) << QByteArray::fromHex("55ab") << quiet << 0;
        QTest::addRow("KQ4HC last group behind 55 AB 55 AB, %d ms", quiet)
            << u"KQ4HC"_s << int(kGroupCode) << QByteArray::fromHex("55ab55ab") << quiet << 0;
        QTest::addRow("HDQ8 settings behind 55 AA, %d ms", quiet) << u"HDQ8"_s << 0x06 << QByteArray::fromHex("55aa") << quiet << 0;
        QTest::addRow("HDQ8 additional settings behind 55 A0, %d ms", quiet)
            << u"HDQ8"_s << 0x0C << QByteArray::fromHex("55a000") << quiet << 0;
        QTest::addRow("HDQ8 statistics behind 55 A3, %d ms", quiet) << u"HDQ8"_s << 0x01 << QByteArray::fromHex("55a3") << quiet << 0;
    }
    QTest::newRow("KQ5Com last group behind 55 AB 00 55 AB 00, 558 ms slow")
        << u"KQ5Com"_s << int(kGroupCode) << QByteArray::fromHex("55ab0055ab00") << 558 << 558;
}

void TestComReplies::staleFrameInFrontOfAReply()
{
    QFETCH(QString, className);
    QFETCH(int, code);
    QFETCH(QByteArray, front);
    QFETCH(int, quietMs);
    QFETCH(int, pacingMs);
    VirtualSerialRig rig(className);
    QVERIFY(rig.connect());
    // A last group shorter than a full one, which a logger may fill.
    const int perGroup = rig.device->getCountPerGroup();
    const RawSamples samples = distinctSamples(perGroup + perGroup * 3 / 5);
    rig.simulator.setSamples(samples);
    const bool humidity = rig.device->hasHumidity();
    if (code != 0x06)
        QVERIFY(rig.device->readSetting() && rig.device->readStatistics());
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    ReplyFate stale;
    stale.junkBefore = front;
    stale.pauseAt = front.size();
    stale.pauseFor = std::chrono::milliseconds(quietMs);
    rig.plan(quint8(code), code == kGroupCode ? 1 : 0, stale);
    const DeviceConfig logger = SerialLoggerFields::loggerSettings(rig.simulator, humidity);
    switch (code) {
    case kGroupCode:
        QVERIFY2(rig.device->readData(), qPrintable(rig.device->readError()));
        QCOMPARE(recordsAmiss(*rig.device, samples, humidity), QString());
        QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
        break;
    case 0x06:
    case 0x0C:
        QVERIFY2(rig.device->readSetting() && rig.device->settingsNotice().isEmpty(),
                 qPrintable(rig.device->lastError() + rig.device->settingsNotice()));
        QCOMPARE(SerialLoggerFields::settingsFields(*rig.device->config, humidity, false),
                 SerialLoggerFields::settingsFields(logger, humidity, false));
        QCOMPARE(SerialLoggerFields::additionalFields(*rig.device->config), SerialLoggerFields::additionalFields(logger));
        break;
    default:
        QVERIFY2(rig.device->readStatistics(), qPrintable(rig.device->lastError()));
        QCOMPARE(rig.device->statistics->RecordCount, std::optional<qint64>(samples.size()));
        break;
    }
}

void TestComReplies::copyAfterACancel_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("pacingMs");
    QTest::addColumn<int>("pieceBytes"); // 0: each reply in one piece
    QTest::addColumn<int>("everyMs");
    QTest::addColumn<int>("copiedGroup");
    QTest::addColumn<int>("afterMs");           // the copy this long after the group's reply
    QTest::addColumn<bool>("cancelInCheckpoint"); // else in the pause after the group came whole
    // The group whole in hand when the Cancel came; its copy comes while Read again's group 0
    // is awaited.
    QTest::newRow("KQ4HA 149 ms slow, the copy 1 s later") << u"KQ4HA"_s << 149 << 0 << 0 << 3 << 1000 << false;
    QTest::newRow("KQ4HA 147 ms slow, 50-byte pieces every 35 ms, the copy 2 s later")
        << u"KQ4HA"_s << 147 << 50 << 35 << 3 << 2000 << false;
    // The copy comes in the next group's pause, early for the logger's pace: that group is
    // read from a checkpoint on, and the Cancel lands while the checkpoint is awaited. The
    // next group's own reply, held back by the copy, comes as Read again's group 0 is awaited,
    // before the checkpoint's reply that is still owed.
    QTest::newRow("KQ4 753 ms slow, the copy in the next group's pause, Cancel in the checkpoint")
        << u"KQ4"_s << 753 << 0 << 0 << 2 << 420 << true;
}

// A read cancelled around a group sent again, then Read again: the copy, or the group's own
// reply it held back, comes while Read again awaits its first group, before the read knows
// the logger's pace. It is never taken for that group: Read again is exact.
void TestComReplies::copyAfterACancel()
{
    QFETCH(QString, className);
    QFETCH(int, pacingMs);
    QFETCH(int, pieceBytes);
    QFETCH(int, everyMs);
    QFETCH(int, copiedGroup);
    QFETCH(int, afterMs);
    QFETCH(bool, cancelInCheckpoint);
    VirtualSerialRig rig(className);
    QVERIFY(rig.connect());
    const RawSamples samples = distinctSamples(6 * int(rig.device->getCountPerGroup()) + 7);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connectAndIdentify());
    rig.line->pacing = std::chrono::milliseconds(pacingMs);
    rig.line->pieces = BridgePieces{pieceBytes, std::chrono::milliseconds(everyMs), std::chrono::milliseconds(0)};
    ReplyFate again;
    again.sentAgainAfter = std::chrono::milliseconds(afterMs);
    rig.plan(kGroupCode, copiedGroup, again);
    const qsizetype groupsBefore = rig.simulator.framesWithCode(kGroupCode).size();
    const auto checkpoints = [&] {
        return rig.simulator.framesWithCode(ComFrames::StatisticsRequest).size()
               + rig.simulator.framesWithCode(ComFrames::HandshakeRequest).size();
    };
    const qsizetype checkpointsBefore = checkpoints();
    rig.cancelWhen([&] {
        const std::optional<VirtualSerialRig::Clock::time_point> asked = rig.lastAsked(kGroupCode);
        if (cancelInCheckpoint)
            return rig.simulator.framesWithCode(kGroupCode).size() > groupsBefore + copiedGroup + 1
                   && checkpoints() > checkpointsBefore;
        // The group has come whole, and its pause is not over.
        return rig.simulator.framesWithCode(kGroupCode).size() > groupsBefore + copiedGroup && asked
               && rig.clock.now >= *asked + 550ms;
    });
    rig.device->readData();
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Cancelled);
    rig.device->cancelReadData = false;
    rig.cancelWhen({});
    const bool ok = rig.device->readData();
    QCOMPARE(recordsAmiss(*rig.device, samples, rig.device->hasHumidity()), QString());
    QVERIFY2(ok && rig.device->readExtent == Device::ReadExtent::Whole, qPrintable(rig.device->readError()));
}

// A line that hands every request back in front of its reply: the logger is identified and
// read whole.
void TestComReplies::echoingLine()
{
    VirtualSerialRig rig(u"KQ61"_s);
    const RawSamples samples = distinctSamples(450);
    rig.simulator.setSamples(samples);
    QVERIFY(rig.connect());
    rig.line->echo = true;
    QVERIFY(rig.device->handShark());
    QCOMPARE(rig.device->getDeviceType(), int(rig.simulator.loggerModel().typeByte));
    QVERIFY2(readLikeTheWindow(*rig.device), qPrintable(rig.device->lastError() + rig.device->readError()));
    QCOMPARE(rig.device->readExtent, Device::ReadExtent::Whole);
    QCOMPARE(recordsAmiss(*rig.device, samples, true), QString());
    rig.device->config->Interval = 900;
    QVERIFY2(rig.device->writeSetting(), qPrintable(rig.device->lastError()));
    QVERIFY(rig.device->stopLogging());
}

CORVANE_TEST_GUILESS_MAIN(TestComReplies)
#include "tst_comreplies.moc"
