/*
 * Exercises the CSF container in both directions through QVCommonFileCreator, with no window
 * needed. Expected values come from fixtures on disk and from helpers that build headers and
 * complement bytes without the program's own code, so a mistake shared by encoder and decoder
 * still shows. A container is a 128-byte header followed by a payload, which may be zipped,
 * complemented, both or neither. Decoder cases alter a good file or lay out a small one by hand,
 * then check either the parsed document or the reason given for refusal. Encoder cases take the
 * written file apart again.
 */
#include "reports/files/ByteComplement.h"
#include "reports/files/CsfHeader.h"
#include "reports/files/QVCommonFileCreator.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <minizip/unzip.h>
#include <zlib.h>

#include <cmath>

namespace {

// A missing fixture ends the whole run through qFatal, because the QVERIFY macros return from a
// void slot and cannot be used in a function that returns a value.
QByteArray fixture(const QString &name)
{
    QFile file(TestSupport::testDataPath(QStringLiteral("data/files/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Comparisons go through the parsed object, so member order and whitespace in golden.json do not
// matter to the tests that use it.
QJsonObject goldenDocument()
{
    return QJsonDocument::fromJson(fixture(QStringLiteral("golden.json"))).object();
}

// A header written byte by byte for the decoder's cases, apart from the program's writer.
QByteArray handHeader(quint8 zipped, quint8 complemented, quint32 length)
{
    // All 128 bytes start as zero and most stay so, the CRC field at 28 to 31 included. That is
    // enough for the decoder, which goes by the two flags and the length.
    QByteArray h(128, '\0');
    // The name is exactly 16 characters, so the replacement keeps the array at 128 bytes. A longer
    // or shorter one would shift every offset below.
    h.replace(0, 16, "CorvaneShareFile");
    h[20] = char(zipped);
    h[21] = char(complemented);
    // The length is stored big-endian, each cast keeping the low eight bits: 1234 is 0x04D2 and
    // becomes 00 00 04 D2.
    h[22] = char(length >> 24);
    h[23] = char(length >> 16);
    h[24] = char(length >> 8);
    h[25] = char(length);
    return h;
}

// Takes its argument by value and changes that copy, one byte at a time, so the caller's bytes
// stay as they were. It stands in for ByteComplement where a test needs an independent result.
QByteArray complementedBytes(QByteArray bytes)
{
    for (char &c : bytes)
        c = char(255 - uchar(c));
    return bytes;
}

} // namespace

// QtTest runs initTestCase first, then the slots in order of declaration, and calls a slot once
// for each row its _data partner adds. The columns named there must match the QFETCH names and
// types. Each slot builds its own state, so none depends on another having run.
class tst_CsfContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void headerMatchesTheFormatByteForByte()
    {
        // The arguments are payload length, CRC and creation time in milliseconds.
        // encoderWritesTheContainer compares against the same fixture with the same time, so a
        // change to either value or file has to be carried over there.
        QCOMPARE(CsfHeader::build(1234, 0xCBF43926u, 1'700'000'000'123LL), fixture(QStringLiteral("header-1234.bin")));
    }

    void complementIsItsOwnInverse_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("complement");
        QTest::newRow("zero") << 0x00 << 0xFF;
        QTest::newRow("0x5A") << 0x5A << 0xA5;
        QTest::newRow("0x80") << 0x80 << 0x7F;
    }
    void complementIsItsOwnInverse()
    {
        QFETCH(int, byte);
        QFETCH(int, complement);
        QCOMPARE(int(QVCommonFileCreator::DecryptionEncryption1(quint8(byte))), complement);
        QCOMPARE(int(QVCommonFileCreator::DecryptionEncryption1(quint8(complement))), byte);
        // The bulk transform, across the 8-byte steps and the tail.
        const QByteArray run(19, char(byte));
        // 19 bytes make two steps of eight and a tail of three, so both paths of the bulk
        // transform are compared with the single-byte result.
        QCOMPARE(ByteComplement::complemented(run), QByteArray(19, char(complement)));
    }

    void decodesTheGoldenFile()
    {
        QString error;
        const std::optional<QJsonValue> value = QVCommonFileCreator::decodeCSF(fixture(QStringLiteral("golden.csf")), &error);
        // Must come before the value is dereferenced: on failure the macro leaves the slot, and an
        // empty optional is never read.
        QVERIFY2(value, qPrintable(error));
        QCOMPARE(value->toObject(), goldenDocument());
    }

    // What the header says beyond flags and length is not checked, and bytes after the
    // payload are not part of the content.
    void decoderReadsOnlyFlagsAndLength_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("decodes");
        const QByteArray golden = fixture(QStringLiteral("golden.csf"));
        QByteArray badCrc = golden;
        // Byte 30 lies inside the CRC field at 28 to 31, and XOR with a nonzero value is certain
        // to change it.
        badCrc[30] = char(badCrc[30] ^ 0x55);
        QByteArray badMagic = golden;
        badMagic.replace(0, 7, "Another");
        QByteArray payloadLonger = golden;
        // Declares one byte more than follows the header, the smallest excess. The non-const
        // data() detaches the copy, so golden itself keeps its length for the other rows.
        qToBigEndian<quint32>(quint32(golden.size() - 128 + 1), payloadLonger.data() + 22);
        QByteArray emptyZip = golden.left(128);
        // Only the header is left, still with the golden file's flags, so it announces an archive
        // of zero bytes.
        qToBigEndian<quint32>(0, emptyZip.data() + 22);
        QByteArray wrapping = golden;
        // Added to the 128 header bytes in 32-bit arithmetic, this length would wrap to 127 and
        // look as if it fitted.
        qToBigEndian<quint32>(0xFFFFFFFFu, wrapping.data() + 22);

        QTest::newRow("golden") << golden << true;
        QTest::newRow("CRC does not match") << badCrc << true;
        QTest::newRow("other magic") << badMagic << true;
        QTest::newRow("trailing bytes") << golden + QByteArray(1000, 'z') << true;
        QTest::newRow("100 bytes") << golden.left(100) << false;
        QTest::newRow("127 bytes") << golden.left(127) << false;
        QTest::newRow("length beyond the file") << payloadLonger << false;
        QTest::newRow("length near 2^32") << wrapping << false;
        QTest::newRow("zipped, length 0") << emptyZip << false;
        QTest::newRow("truncated zip") << fixture(QStringLiteral("truncated-zip.csf")) << false;
        QTest::newRow("not JSON") << fixture(QStringLiteral("not-json.csf")) << false;
        // The length field cuts the archive's end record short; the bytes it leaves out
        // follow as bytes after the payload.
        for (int shortBy : {1, 2, 3, 4}) {
            // The file keeps its full size and only the declared length shrinks, by one to four
            // bytes. A decoder that read to the end of the file instead of obeying the length
            // would find a complete archive and accept it.
            QByteArray cut = golden;
            qToBigEndian<quint32>(quint32(golden.size() - 128 - shortBy), cut.data() + 22);
            QTest::addRow("length %d short", shortBy) << cut << false;
        }
        // A zip comment follows the fixed part of the end record, so that record does not sit at a
        // constant distance from the payload's end.
        QTest::newRow("archive with a comment") << fixture(QStringLiteral("commented-zip.csf")) << true;
    }
    void decoderReadsOnlyFlagsAndLength()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, decodes);
        QString error;
        const std::optional<QJsonValue> value = QVCommonFileCreator::decodeCSF(file, &error);
        QCOMPARE(value.has_value(), decodes);
        if (decodes)
            QCOMPARE(value->toObject(), goldenDocument());
        else
            QVERIFY(!error.isEmpty());
    }

    void plainPayloadFlags_data()
    {
        const QByteArray text = QByteArrayLiteral(R"({"Version": "1.0", "Records": [1, 2]})");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("zipped 0, complemented 1") << handHeader(0, 1, quint32(text.size())) + complementedBytes(text);
        QTest::newRow("zipped 0, complemented 0") << handHeader(0, 0, quint32(text.size())) + text;
        // Only the value 1 means complemented; any nonzero test in the decoder would garble this
        // payload.
        QTest::newRow("complemented 2 is plain") << handHeader(0, 2, quint32(text.size())) + text;
        QTest::newRow("fixture") << fixture(QStringLiteral("plain-json.csf"));
    }
    void plainPayloadFlags()
    {
        QFETCH(QByteArray, file);
        QString error;
        const std::optional<QJsonValue> value = QVCommonFileCreator::decodeCSF(file, &error);
        QVERIFY2(value, qPrintable(error));
        QCOMPARE(value->toObject().value(QStringLiteral("Version")).toString(), QStringLiteral("1.0"));
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("reason");
        // Member names are only compared: none is "csf.data" and there are two.
        QTest::newRow("zip-slip, two members") << "slip-two-members.csf" << false << "没有数据";
        // The only member is taken, from memory; its name leads nowhere.
        QTest::newRow("zip-slip, single member") << "slip-single-member.csf" << true << "";
        QTest::newRow("csf.data among others") << "named-among-others.csf" << true << "";
        QTest::newRow("headers declare 100 bytes") << "bomb-lying-size.csf" << false << "损坏";
        // Ending short of its declared size, the member would skip its CRC check.
        QTest::newRow("headers declare more than inflates") << "short-of-declared.csf" << false << "损坏";
    }
    void hostileArchives()
    {
        QFETCH(QString, name);
        QFETCH(bool, decodes);
        QFETCH(QString, reason);
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        // A member written under a relative name would land in this empty directory, where the
        // check below sees it. The fixture is read while the directory is switched, so
        // testDataPath must not depend on the current one.
        QDir::setCurrent(work.path());
        QString error;
        const std::optional<QJsonValue> value = QVCommonFileCreator::decodeCSF(fixture(name), &error);
        // Restored before any check, since a failing macro returns at once and would leave later
        // tests in a deleted directory.
        QDir::setCurrent(before);
        QCOMPARE(value.has_value(), decodes);
        if (decodes)
            QCOMPARE(value->toObject(), goldenDocument());
        else
            QVERIFY2(error.contains(reason), qPrintable(error));
        // Nothing is extracted anywhere.
        QVERIFY(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // Covers a name that climbs out of the working directory, which the emptiness check cannot
        // notice.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/corvane-slip.json")));
    }

    void inflatedSizeIsBounded()
    {
        const QByteArray bomb = fixture(QStringLiteral("bomb-2mib.csf"));
        QString error;
        // One text of 2 MiB is more than any of the format's texts takes.
        QVERIFY(!QVCommonFileCreator::decodeCSF(bomb, &error));
        QVERIFY2(error.contains(QStringLiteral("文本超过4096字节")), qPrintable(error));
        CsfLimits small;
        small.maxStringBytes = 4 * 1024 * 1024;
        // With the limit per text raised to 4 MiB the same file decodes, which shows that the
        // text's length alone caused the refusal above.
        QVERIFY(QVCommonFileCreator::decodeCSF(bomb, &error, small));
        // The raised text limit stays in force, so 2 MiB of content now fails on the 1 MiB
        // document bound and on nothing earlier.
        small.maxDocumentBytes = 1024 * 1024;
        QVERIFY(!QVCommonFileCreator::decodeCSF(bomb, &error, small));
        QVERIFY2(error.contains(QStringLiteral("过大")), qPrintable(error));
        // The bound holds for a payload that is not zipped as well.
        small.maxDocumentBytes = 10;
        // This text is 18 bytes long against a bound of 10.
        const QByteArray text = QByteArrayLiteral(R"({"Version": "1.0"})");
        QVERIFY(!QVCommonFileCreator::decodeCSF(handHeader(0, 0, quint32(text.size())) + text, &error, small));
    }

    // Small files whose documents would cost seconds and gigabytes to build are refused for
    // what they hold, with a reason; what they cost to refuse is measured in bench_files.
    void documentsRefusedByShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("two million bare numbers") << "shape-scalar-flood.csf" << "记录超过500000条";
        QTest::newRow("700,000 empty records") << "shape-empty-records.csf" << "记录超过";
        QTest::newRow("a million members in one record") << "shape-member-flood.csf" << "成员超过16个";
        QTest::newRow("arrays 100,000 deep") << "shape-deep-nesting.csf" << "嵌套超过";
        QTest::newRow("24 MB of padding") << "shape-padding.csf" << "空白或数字超过1024字节";
    }
    void documentsRefusedByShape()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::copy(TestSupport::testDataPath(QStringLiteral("data/files/") + name), path));
        QString error;
        QVERIFY(!QVCommonFileCreator::decodeCSFFile(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The text alone is bounded the same way.
        QVERIFY(!QVCommonFileCreator::decodeCSFText(fixture(name), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // The same bounds hold for a payload that is not zipped, and a document within them,
    // whatever its whitespace, is read.
    void plainPayloadsAreBoundedAlike()
    {
        const auto plainFile = [](const QByteArray &text) { return handHeader(0, 0, quint32(text.size())) + text; };
        QString error;
        // Builds 200,001 elements in about 400 KB. That is below the 500,000 allowed for records,
        // so the refusal has to come from the limit of 64 on ordinary arrays.
        QByteArray zeros = "[0";
        for (int i = 0; i < 200'000; ++i)
            zeros += ",0";
        zeros += "]";
        QVERIFY(!QVCommonFileCreator::decodeCSF(plainFile(zeros), &error));
        QVERIFY2(error.contains(QStringLiteral("元素超过64个")), qPrintable(error));
        const QByteArray golden = fixture(QStringLiteral("golden.json"));
        // Doubles the bytes of indentation without changing the document. The replacement does not
        // tell indentation from string contents, so golden.json must not hold four spaces in a row
        // inside a string.
        const QByteArray tabbed = QByteArray(golden).replace("    ", "\t\t\t\t\t\t\t\t");
        const std::optional<QJsonValue> read = QVCommonFileCreator::decodeCSF(plainFile(tabbed), &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->toObject(), goldenDocument());
    }

    // The encoder's file read with zlib and minizip directly.
    void encoderWritesTheContainer()
    {
        const QJsonObject document = goldenDocument();
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123LL);
        const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
        QString error;
        const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSFText(text, &error, created);
        QVERIFY2(file, qPrintable(error));

        const QByteArray header = fixture(QStringLiteral("header-1234.bin"));
        const QByteArray payload = file->mid(128);
        // The header is checked in pieces around the length at 22 and the CRC at 28, which depend
        // on how the payload was compressed. Everything else has to equal the fixture.
        QCOMPARE(file->left(22), header.left(22));
        QCOMPARE(qFromBigEndian<quint32>(file->constData() + 22), quint32(payload.size()));
        QCOMPARE(file->mid(26, 2), header.mid(26, 2));
        // The CRC covers the payload as stored, that is, after complementing, not the archive
        // underneath.
        const auto crc = quint32(::crc32(0, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size())));
        QCOMPARE(qFromBigEndian<quint32>(file->constData() + 28), crc);
        QCOMPARE(file->mid(32), header.mid(32, 96) + payload);

        QTemporaryDir dir;
        const QString zipPath = dir.filePath(QStringLiteral("payload.zip"));
        QFile zipFile(zipPath);
        QVERIFY(zipFile.open(QIODevice::WriteOnly));
        zipFile.write(complementedBytes(payload));
        // Closing flushes the bytes to disk, which has to happen before minizip opens the archive
        // by its path.
        zipFile.close();
        unzFile zip = unzOpen64(zipPath.toLocal8Bit().constData());
        QVERIFY(zip);
        unz_global_info64 global{};
        QCOMPARE(unzGetGlobalInfo64(zip, &global), UNZ_OK);
        QCOMPARE(global.number_entry, ZPOS64_T(1));
        QCOMPARE(unzGoToFirstFile(zip), UNZ_OK);
        unz_file_info64 info{};
        char name[64] = {};
        QCOMPARE(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        QCOMPARE(QByteArray(name), QByteArrayLiteral("csf.data"));
        QCOMPARE(info.compression_method, uLong(Z_DEFLATED));
        QCOMPARE(info.uncompressed_size, ZPOS64_T(text.size()));
        QCOMPARE(unzOpenCurrentFile(zip), UNZ_OK);
        QByteArray content(text.size(), '\0');
        QCOMPARE(unzReadCurrentFile(zip, content.data(), unsigned(content.size())), int(text.size()));
        // minizip compares the member's CRC on closing, and only if it was read to its end, so the
        // full read above is what gives this result its meaning.
        QCOMPARE(unzCloseCurrentFile(zip), UNZ_OK);
        unzClose(zip);
        QCOMPARE(content, text);
    }

    void encodeDecodeRoundTrip()
    {
        QString error;
        const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSF(goldenDocument(), &error);
        QVERIFY2(file, qPrintable(error));
        const std::optional<QJsonValue> value = QVCommonFileCreator::decodeCSF(*file, &error);
        QVERIFY2(value, qPrintable(error));
        QCOMPARE(value->toObject(), goldenDocument());
    }

    // JSON has no form for them; writing null instead would change the reading.
    void encoderRefusesWhatJsonCannotHold()
    {
        QJsonObject document = goldenDocument();
        QJsonObject statistics = document.value(QStringLiteral("Statistics")).toObject();
        statistics.insert(QStringLiteral("MaxTem"), std::nan(""));
        // The nested object was taken out as a copy, so it has to be put back for the NaN to reach
        // the encoder.
        document.insert(QStringLiteral("Statistics"), statistics);
        QString error;
        QVERIFY(!QVCommonFileCreator::encodeCSF(document, &error));
        QCOMPARE(error, QStringLiteral("数据序列化失败"));
        // A bare number is valid as a QJsonValue, but QJsonDocument holds only an object or an
        // array at the top.
        QVERIFY(!QVCommonFileCreator::encodeCSF(QJsonValue(5), &error));
    }
};

// The class has Q_OBJECT in a .cpp file, so moc's output is included right after; without it the
// meta-object would be missing at link time.
CORVANE_TEST_GUILESS_MAIN(tst_CsfContainer)
#include "tst_csfcontainer.moc"
