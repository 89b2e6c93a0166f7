/*
 * Pins the exact output of the digest helpers: MD5 of text as lower-case hex, and CRC-32 as a
 * number and as eight hex digits. The _data() functions supply known inputs and results to the
 * test of the same name; the other two tests cover embedded NULs and text encodings.
 */
#include "foundation/Digests.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

class TestDigests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void md5_data();
    void md5();
    void md5StopsAtEmbeddedNul();
    void crc_data();
    void crc();
    void crcOfTextInOtherEncodings();
};

void TestDigests::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("digits") << "123456" << "e10adc3949ba59abbe56e057f20f883e";
    // Fixes the encoding: the character is hashed as its UTF-8 bytes E4 B8 AD.
    QTest::newRow("UTF-8 of Chinese") << QString::fromUtf8("中") << "aed1dfbc31703955e64806b799b67645";
}

void TestDigests::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    const QString result = MD5(text);
    QCOMPARE(result, digest);
    QCOMPARE(result, result.toLower());
}

// Text counts only up to the first NUL: "abc", NUL, "x" and "abc", NUL, "y" both hash as "abc".
void TestDigests::md5StopsAtEmbeddedNul()
{
    QString a = QStringLiteral("abc");
    a.append(QChar(0)).append(QStringLiteral("x"));
    QString b = QStringLiteral("abc");
    b.append(QChar(0)).append(QStringLiteral("y"));
    QCOMPARE(MD5(a), MD5(b));
    QCOMPARE(MD5(a), MD5(QStringLiteral("abc")));
}

void TestDigests::crc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("check value") << QByteArray("123456789") << 0xcbf43926u << "cbf43926";
    // A checksum of 0 still gives eight digits, so the text is padded with zeros.
    QTest::newRow("empty") << QByteArray() << 0u << "00000000";
    QTest::newRow("top nibble zero") << QByteArray("a") << 0xe8b7be43u << "e8b7be43";
    QTest::newRow("leading zero kept") << QByteArray("abcdefghij") << 0x3981703au << "3981703a";
    QTest::newRow("binary") << QByteArray::fromHex("00ff80") << 0x81dda740u << "81dda740";
}

void TestDigests::crc()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, value);
    QFETCH(QString, text);
    QCOMPARE(crc32ToInt(data), quint32(value));
    QCOMPARE(crc32(data), text);
    QCOMPARE(crc32(data).size(), 8);
}

void TestDigests::crcOfTextInOtherEncodings()
{
    QCOMPARE(crc32(QStringLiteral("123456789")), QStringLiteral("cbf43926"));
    QCOMPARE(crc32(QStringLiteral("123456789"), QStringConverter::Latin1), std::optional<QString>(QStringLiteral("cbf43926")));
    // In Latin-1 "é" is the single byte E9, while UTF-8 would give C3 A9 and another checksum.
    QCOMPARE(crc32(QString::fromUtf8("é"), QStringConverter::Latin1), std::optional<QString>(crc32(QByteArray("\xe9"))));
    // Latin-1 has no codes for these characters. The result is then empty, not the checksum of
    // replacement characters, which different texts could share.
    QVERIFY(!crc32(QString::fromUtf8("温度"), QStringConverter::Latin1).has_value());
}

CORVANE_TEST_GUILESS_MAIN(TestDigests)
#include "tst_digests.moc"
