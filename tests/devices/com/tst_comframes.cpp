#include "devices/DeviceConfig.h"
#include "devices/com/ComFrames.h"
#include "support/SuiteMain.h"

#include <QTest>

// The write frames of the serial loggers, compared with frames written out by hand from the
// frame tables (the sums worked out apart from the code).
class TestComFrames : public QObject
{
    Q_OBJECT

private slots:
    void userInfoFrame_data();
    void userInfoFrame();
    void clockFrameCarriesTheLocalWallClock();
    void stopFrame();
    void settingsFrameLength_data();
    void settingsFrameLength();
    void groupSum_data();
    void groupSum();
    void groupLength_data();
    void groupLength();
    void settingsReplyMustHold_data();
    void settingsReplyMustHold();
    void statisticsReplyMustBeWhole();
};

void TestComFrames::userInfoFrame_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<quint8>("sum");

    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QByteArray alphabets = alphabet.repeated(5);
    QTest::newRow("120 bytes are cut to 100") << true << QString::fromLatin1(alphabets.left(120))
                                              << alphabets.left(100) << quint8(0x5d);
    // 34 characters of three bytes each: the 34th would straddle the end of the field.
    const QString cold = QString(u'冷').repeated(34);
    QTest::newRow("cut at a character boundary")
        << true << cold << cold.left(33).toUtf8() + QByteArray(1, '\0') << quint8(0xa5);
    QTest::newRow("no description") << false << QString() << QByteArray(100, '\0') << quint8(0x43);
}

void TestComFrames::userInfoFrame()
{
    QFETCH(bool, present);
    QFETCH(QString, description);
    QFETCH(QByteArray, payload);
    QFETCH(quint8, sum);

    const QByteArray frame = ComFrames::userInfoWrite(0x07, present ? std::optional<QString>(description) : std::nullopt);
    QCOMPARE(frame.size(), 105);
    QCOMPARE(frame.left(4), QByteArray::fromHex("33070900"));
    QCOMPARE(frame.mid(4, 100), payload);
    QCOMPARE(quint8(frame[104]), sum);
}

void TestComFrames::clockFrameCarriesTheLocalWallClock()
{
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 34, 56));
    QCOMPARE(ComFrames::clockWrite(0x07, now), QByteArray::fromHex("33070700" "07e806010c2238" "9d"));
    // The same instant handed over in another zone is still written as this computer's time.
    QCOMPARE(ComFrames::clockWrite(0x07, now.toUTC()), QByteArray::fromHex("33070700" "07e806010c2238" "9d"));
}

void TestComFrames::stopFrame()
{
    QCOMPARE(ComFrames::stopWrite(0x12), QByteArray::fromHex("33120800" "4d"));
}

void TestComFrames::settingsFrameLength_data()
{
    QTest::addColumn<bool>("additional");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<int>("length");
    QTest::newRow("plain") << false << 27 << 25;
    QTest::newRow("additional, generation 0") << true << 26 << 30;
    QTest::newRow("additional, generation 1") << true << 27 << 31;
}

void TestComFrames::settingsFrameLength()
{
    QFETCH(bool, additional);
    QFETCH(int, firmware);
    QFETCH(int, length);

    QByteArray reply(512, char(0xFF));
    reply[0] = char(0x55);
    reply[1] = 0x21;
    reply[4] = char(firmware);
    DeviceConfig config;
    config.fromComBuf(reply, true);
    config.dailyExtremum = 19;

    const QByteArray frame = ComFrames::settingsWrite(config, additional);
    QCOMPARE(frame.size(), length);
    QCOMPARE(frame.left(4), QByteArray::fromHex("33210500"));
    quint8 sum = 0;
    for (qsizetype i = 0; i < length - 1; ++i)
        sum = quint8(sum + quint8(frame[i]));
    QCOMPARE(quint8(frame.back()), sum);
    if (length == 31)
        QCOMPARE(int(frame[29]), 19);
}

void TestComFrames::groupSum_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("matches");
    QTest::newRow("two records") << QByteArray::fromHex("5500fa0320ffce01f4" "34") << true;
    QTest::newRow("sum off by one") << QByteArray::fromHex("5500fa0320ffce01f4" "35") << false;
    QTest::newRow("one byte") << QByteArray::fromHex("55") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestComFrames::groupSum()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, matches);
    QCOMPARE(ComFrames::groupSumMatches(reply), matches);
}

namespace {

// A settings reply of the full 159 bytes with the interval bytes (hours, minutes, seconds).
QByteArray settingsReply(const char *intervalHex, qsizetype size = 159)
{
    QByteArray reply(159, '\0');
    reply[0] = char(0x55);
    reply.replace(5, 3, QByteArray::fromHex(intervalHex));
    reply.truncate(size);
    return reply;
}

} // namespace

// A group reply is its first byte, its records and the sum: a full group exactly, a last
// group from what it must give up to a full group, whole records only.
void TestComFrames::groupLength_data()
{
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("perGroup");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    QTest::newRow("full group with humidity") << 100 << 100 << 4 << 402 << true;
    QTest::newRow("full group, one record short") << 100 << 100 << 4 << 398 << false;
    QTest::newRow("full group and a last group of 24 as one") << 100 << 100 << 4 << 500 << false;
    QTest::newRow("two full groups as one") << 100 << 100 << 4 << 804 << false;
    QTest::newRow("last group of 24") << 24 << 100 << 4 << 98 << true;
    QTest::newRow("last group, more than it must give") << 24 << 100 << 4 << 102 << true;
    QTest::newRow("last group, filled up") << 24 << 100 << 4 << 402 << true;
    QTest::newRow("last group, a byte over") << 24 << 100 << 4 << 99 << false;
    QTest::newRow("last group, beyond a full group") << 24 << 100 << 4 << 406 << false;
    QTest::newRow("temperature only, full") << 500 << 500 << 2 << 1002 << true;
    QTest::newRow("temperature only, odd") << 500 << 500 << 2 << 1003 << false;
}

void TestComFrames::groupLength()
{
    QFETCH(int, expected);
    QFETCH(int, perGroup);
    QFETCH(int, recordSize);
    QFETCH(int, length);
    QFETCH(bool, fits);
    QCOMPARE(ComFrames::GroupLength::of(expected, perGroup, recordSize).fits(length), fits);
}

void TestComFrames::settingsReplyMustHold_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("problem"); // empty: the reply holds
    QTest::newRow("300 s") << settingsReply("000500") << QString();
    QTest::newRow("1 s") << settingsReply("000001") << QString();
    QTest::newRow("127 h 59 min 59 s") << settingsReply("7f3b3b") << QString();
    QTest::newRow("nothing") << QByteArray() << QStringLiteral("没有应答");
    QTest::newRow("cut to its marker") << settingsReply("000500", 1) << QStringLiteral("159字节中的1字节");
    QTest::newRow("one byte short") << settingsReply("000500", 158) << QStringLiteral("159字节中的158字节");
    QTest::newRow("not a read reply") << QByteArray::fromHex("00a5") << QStringLiteral("应答以0x00开头");
    QTest::newRow("interval 0") << settingsReply("000000") << QStringLiteral("没有有效的记录间隔（0小时0分0秒）");
    QTest::newRow("60 minutes") << settingsReply("003c00") << QStringLiteral("没有有效的记录间隔");
    QTest::newRow("60 seconds") << settingsReply("00003c") << QStringLiteral("没有有效的记录间隔");
    QTest::newRow("filler bytes: -1 h -1 min -1 s") << settingsReply("ffffff")
                                                      << QStringLiteral("没有有效的记录间隔（-1小时-1分-1秒）");
}

void TestComFrames::settingsReplyMustHold()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, problem);
    const std::optional<QString> found = ComFrames::settingsReplyProblem(reply);
    if (problem.isEmpty()) {
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
        return;
    }
    QVERIFY(found);
    QVERIFY2(found->contains(problem), qPrintable(*found));
}

void TestComFrames::statisticsReplyMustBeWhole()
{
    const QByteArray whole = QByteArray::fromHex("5500fa07e8061e070f1e");
    QVERIFY(!ComFrames::readReplyProblem(whole, ComFrames::kStatisticsReplySize));
    QCOMPARE(ComFrames::readReplyProblem(whole.left(9), ComFrames::kStatisticsReplySize),
             std::optional<QString>(QStringLiteral("应答只有10字节中的9字节")));
}

CORVANE_TEST_GUILESS_MAIN(TestComFrames)
#include "tst_comframes.moc"
