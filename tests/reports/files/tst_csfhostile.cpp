#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "reports/files/QVCommonFileCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QTest>

// Small CSF files whose documents hold more than any reading, each in a few lines: refused
// with the bound they pass named, or imported whole when they keep within every bound.
// What they cost is measured in bench_files.

namespace {

// A document of a logger the program knows, `parameter` and `records` in their places.
QByteArray hostileCsf(const QByteArray &parameter, const QByteArray &records, bool recordsFirst = false)
{
    const QByteArray device = R"("Device": {"Model": 4116, "SerialNum": "EF1"})";
    const QByteArray parameters = R"("Parameter": {)" + parameter + "}";
    const QByteArray list = R"("Records": [)" + records + "]";
    return "{" + device + ", " + (recordsFirst ? list + ", " + parameters : parameters + ", " + list) + "}";
}

// `count` copies of `item`, comma separated.
QByteArray hostileItems(const QByteArray &item, qsizetype count)
{
    QByteArray text;
    text.reserve((item.size() + 2) * count);
    for (qsizetype i = 0; i < count; ++i) {
        if (i)
            text += ", ";
        text += item;
    }
    return text;
}

QByteArray hostileText(qsizetype bytes)
{
    return '"' + QByteArray(bytes, 'x') + '"';
}

// A record with `members` members: the nine of the format, then more.
QByteArray hostileRecord(int members)
{
    QByteArray r = R"({"Id": 1, "Time": "2024-05-01T08:00:00", "P1": 5.5, "P2": 40, "Mark": 0, "Pause": 0, "Stop": 0, "Lux": 0, "Acc": 0)";
    for (int i = 9; i < members; ++i)
        r += ", \"X" + QByteArray::number(i) + "\": 0";
    return r + "}";
}

// Three arrays deep, 60 wide at each level: 216,000 copies of `leaf` in arrays no list may be.
QByteArray hostileCube(const QByteArray &leaf)
{
    return "[" + hostileItems("[" + hostileItems("[" + hostileItems(leaf, 60) + "]", 60) + "]", 60) + "]";
}

} // namespace

class tst_CsfHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void hostileDocuments_data()
    {
        const CsfLimits limits;
        QTest::addColumn<QByteArray>("document");
        // Empty when the file imports; else what the refusal must say.
        QTest::addColumn<QString>("refusal");
        // Records the import holds when it imports.
        QTest::addColumn<int>("records");

        const QByteArray one = hostileRecord(9);
        QTest::newRow("text at its bound") << hostileCsf("\"TravelDesc\": " + hostileText(limits.maxStringBytes), one)
                                           << QString() << 1;
        QTest::newRow("one huge text") << hostileCsf("\"TravelDesc\": " + hostileText(limits.maxStringBytes + 1), one)
                                       << "4096字节" << 0;
        // Cheap arrays early on do not pay for a long text later.
        QTest::newRow("many small arrays, then a long text")
            << hostileCsf("\"Pad\": " + hostileCube("0") + ", \"TravelDesc\": " + hostileText(64 * 1024), one) << "4096字节" << 0;
        // The texts of audit entries and signatures carry what users type, whole.
        const QByteArray longest = hostileText(limits.maxEntryStringBytes);
        QTest::newRow("audit entry's text at its bound")
            << hostileCsf("\"Logs\": [{\"Details\": " + longest + "}], \"Signs\": [{\"Fullname\": " + longest + "}]", one)
            << QString() << 1;
        QTest::newRow("audit entry's text past it")
            << hostileCsf("\"Logs\": [{\"Details\": " + hostileText(limits.maxEntryStringBytes + 1) + "}]", one)
            << QStringLiteral("%1字节").arg(limits.maxEntryStringBytes) << 0;
        QTest::newRow("a record's text past the bound of the reading's texts")
            << hostileCsf({}, R"({"Id": 1, "Time": )" + hostileText(limits.maxStringBytes + 1) + "}") << "4096字节" << 0;
        QTest::newRow("record of the most members")
            << hostileCsf({}, hostileItems(hostileRecord(int(limits.maxEntryMembers)), 3)) << QString() << 3;
        QTest::newRow("many members in one record")
            << hostileCsf({}, hostileRecord(int(limits.maxEntryMembers) + 1)) << "成员超过16个" << 0;
        QTest::newRow("long array that is no list")
            << hostileCsf("\"UpperLimitTemp\": [" + hostileItems("8", limits.maxArrayEntries + 1) + "]", one)
            << "元素超过64个" << 0;
        QTest::newRow("padding between two values")
            << hostileCsf("\"Interval\":" + QByteArray(2000, ' ') + "60", one) << "1024字节" << 0;
        // Objects enough without a single record: the bound passed is named, not records.
        QTest::newRow("many objects, no records")
            << hostileCsf("\"A\": " + hostileCube("{}") + ", \"B\": " + hostileCube("{}") + ", \"C\": " + hostileCube("{}"), {})
            << "对象和数组超过600000个" << 0;
        QTest::newRow("one record over the bound")
            << hostileCsf({}, hostileItems("{}", limits.maxRecords + 1)) << "记录超过500000条" << 0;
        // More than a mebibyte of values before the records, and after them: one verdict.
        const QByteArray pads = "\"Pad\": " + hostileCube("0") + ", \"Pad2\": " + hostileCube("0");
        QTest::newRow("values before the records") << hostileCsf(pads, hostileItems("{}", 12'000)) << QString() << 12'000;
        QTest::newRow("values after the records")
            << hostileCsf(pads, hostileItems("{}", 12'000), true) << QString() << 12'000;
    }
    void hostileDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, refusal);
        QFETCH(int, records);
        StoreTestProfile profile;
        QString error;
        const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSFText(document, &error);
        QVERIFY2(file, qPrintable(error));
        const std::optional<QJsonValue> decoded = QVCommonFileCreator::decodeCSF(*file, &error);
        const std::shared_ptr<Device> device =
            decoded ? QVCommonFileCreator().convertToModelWithDictionary(decoded, &error) : nullptr;
        if (refusal.isEmpty()) {
            QVERIFY2(device, qPrintable(error));
            QCOMPARE(device->RecordList.size(), records);
        } else {
            // Refused for what the text holds, before any document is built.
            QVERIFY(!decoded);
            QVERIFY2(error.contains(refusal), qPrintable(error));
        }
    }

    // The imported text is the file's, whole, at its bound.
    void textAtTheBoundIsKept()
    {
        StoreTestProfile profile;
        const QByteArray description(CsfLimits().maxStringBytes, 'd');
        const QByteArray document = hostileCsf("\"TravelDesc\": \"" + description + "\"", hostileRecord(9));
        QString error;
        const std::shared_ptr<Device> device = QVCommonFileCreator().convertToModelWithDictionary(
            QVCommonFileCreator::decodeCSF(*QVCommonFileCreator::encodeCSFText(document), &error), &error);
        QVERIFY2(device, qPrintable(error));
        QCOMPARE(device->config->TravelDesc, QString::fromLatin1(description));
    }
};

CORVANE_TEST_MAIN(tst_CsfHostile)
#include "tst_csfhostile.moc"
