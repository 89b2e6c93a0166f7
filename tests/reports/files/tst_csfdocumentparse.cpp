// A CSF document parsed a slice of its records at a time is the document the whole text
// parses to, or the same refusal at the same place; the parse reports how far it is and
// stops at a cancel.

#include "reports/files/CsfDocumentParse.h"
#include "reports/files/JsonShape.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>

namespace {

// The slices the counting notes, at most `sliceBytes` apart.
JsonShape::Slices slicesOf(const QByteArray &text, qint64 sliceBytes)
{
    // The bounds lie well above what the texts of these tests hold, so that none of them ends the
    // counting early. The one that varies is sliceBytes.
    JsonShape::Bounds bounds;
    bounds.maxContainers = 1'000'000;
    bounds.maxValues = 1'000'000;
    bounds.maxBytes = 1LL << 30;
    bounds.maxDepth = 32;
    bounds.maxStringBytes = 1000;
    bounds.maxStringTotal = 1LL << 30;
    bounds.maxGapBytes = 1000;
    bounds.maxMembers = 100;
    bounds.maxEntryMembers = 100;
    bounds.maxArrayEntries = 1000;
    // Records is the one list named here. The rows with records deeper down or under a top array
    // expect no cuts, although their lists are just as long.
    bounds.lists = {{QByteArrayLiteral("Records"), 100'000, true, 0, true}};
    bounds.sliceBytes = sliceBytes;
    JsonShape shape(bounds);
    // The slices are returned whatever the counting finds, because the rows with broken JSON need
    // their cuts as well.
    shape.add(text);
    return shape.slices();
}

// Gives the inside of an array, without its brackets, so that rows can add faults after it. Ids
// run from 1 to count. The minutes stay between 10 and 59 and so have two digits: record 50 has 59
// and record 51 starts again at 10. The note holds commas and brackets inside a string, where a
// cut would break the record.
QByteArray parseRecords(int count)
{
    QByteArray records;
    for (int i = 0; i < count; ++i)
        records += (i ? ", " : "") + QByteArray(R"({"Id": )") + QByteArray::number(i + 1)
                   + R"(, "Time": "2024-05-01T08:)" + QByteArray::number(10 + i % 50) + R"(:00", "P1": 5.5, "Note": "a,b]}[{"})";
    return records;
}

} // namespace

class tst_CsfDocumentParse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void sameAsTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("cut"); // whether the counting notes cuts in the records
        const QByteArray records = parseRecords(40);
        const QByteArray device = R"("Device": {"Model": 4116})";
        QTest::newRow("records among the sections")
            << "{" + device + R"(, "Records": [)" + records + R"(], "Statistics": {"MarkRecords": [{"Id": 1}]}})"
            << true;
        QTest::newRow("records first, indented")
            << "{\n    \"Records\": [\n        " + records + "\n    ],\n    " + device + "\n}" << true;
        QTest::newRow("no records") << "{" + device + R"(, "Records": []})" << false;
        QTest::newRow("blank records") << "{" + device + R"(, "Records": [  ]})" << false;
        // The whole text is 53 bytes, less than one slice of 64, so no cut is expected.
        QTest::newRow("records of every kind") << QByteArray(R"({"Records": [1, "x", null, [2, 3], {"a": [4]}, true]})")
                                               << false;
        // When a name occurs twice QJsonDocument keeps the last member, so records already parsed
        // in slices have to give way to the 5. The next two rows try the reverse order and two
        // lists.
        QTest::newRow("a later member of the name wins") << "{\"Records\": [" + records + "], \"Records\": 5}" << true;
        QTest::newRow("an earlier member of the name loses") << "{\"Records\": 5, \"Records\": [" + records + "]}" << true;
        QTest::newRow("two lists of records") << "{\"Records\": [" + records + "], \"Records\": [{\"Id\": 1}]}" << true;
        QTest::newRow("records deeper down") << "{\"Parameter\": {\"Records\": [" + records + "]}}" << false;
        QTest::newRow("a top array") << "[{\"Records\": [" + records + "]}]" << false;
        // Texts that are no JSON: the same fault, at the same place.
        QTest::newRow("trailing comma") << "{\"Records\": [" + records + ", ]}" << true;
        QTest::newRow("two commas") << "{\"Records\": [" + records + ",, {\"Id\": 9}]}" << true;
        QTest::newRow("a fault in a record") << "{\"Records\": [" + records + ", {\"Id\": 9,}]}" << true;
        QTest::newRow("a fault after the records") << "{\"Records\": [" + records + "], \"A\": tru}" << true;
        // Cuts are expected although the fault comes first: the counting goes on past the bad
        // literal, and the parse has to report it at its own place.
        QTest::newRow("a fault before the records") << "{\"A\": tru, \"Records\": [" + records + "]}" << true;
        QTest::newRow("a list closed as an object") << "{\"Records\": [" + records + "}}" << true;
        QTest::newRow("unterminated") << "{\"Records\": [" + records << true;
    }
    // QJsonDocument::fromJson on the whole text is the reference, so the table needs no expected
    // documents or error offsets.
    void sameAsTheWholeText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, cut);
        const JsonShape::Slices slices = slicesOf(text, 64);
        // Makes sure that a row really takes the path it is meant for. Without this, a text that
        // was never cut could pass as a test of joining slices.
        QCOMPARE(!slices.cuts.empty(), cut);
        qint64 last = 0;
        CsfDocumentParse::Control control;
        control.progress = [&last, &text](qint64 parsed, qint64 total) {
            // Progress must grow with each report. A failed check here leaves only the lambda, but
            // Qt Test still records the failure.
            QVERIFY(parsed > last);
            QCOMPARE(total, qint64(text.size()));
            last = parsed;
        };
        const CsfDocumentParse::Result result = CsfDocumentParse::parse(text, slices, control);
        QJsonParseError error{};
        const QJsonDocument whole = QJsonDocument::fromJson(text, &error);
        // fromJson gives a null document when the text is refused. The return then skips the
        // checks below, including the one that progress reached the end.
        if (whole.isNull()) {
            QCOMPARE(int(result.outcome), int(CsfDocumentParse::Outcome::Invalid));
            QCOMPARE(result.error.error, error.error);
            QCOMPARE(result.error.offset, error.offset);
            return;
        }
        QCOMPARE(int(result.outcome), int(CsfDocumentParse::Outcome::Parsed));
        // The result holds a QJsonValue, so the reference is wrapped to match. The array branch
        // serves the row with a top array.
        QCOMPARE(result.document, whole.isObject() ? QJsonValue(whole.object()) : QJsonValue(whole.array()));
        QCOMPARE(last, qint64(text.size()));
    }

    // A cancel is seen before the next slice, and gives nothing.
    void cancelStopsBetweenSlices()
    {
        const QByteArray text = "{\"Records\": [" + parseRecords(200) + "]}";
        const JsonShape::Slices slices = slicesOf(text, 256);
        // Enough cuts that a cancel at the third report leaves slices unparsed. With too few, the
        // parse could finish before the cancel mattered.
        QVERIFY(slices.cuts.size() > 10);
        std::atomic<bool> cancel{false};
        int reports = 0;
        CsfDocumentParse::Control control;
        control.cancel = &cancel;
        control.progress = [&](qint64, qint64) {
            // Set from within the report, so the parse must look at the flag again before it goes
            // on. A fourth report would mean that another slice was parsed after the cancel.
            if (++reports == 3)
                cancel = true;
        };
        const CsfDocumentParse::Result result = CsfDocumentParse::parse(text, slices, control);
        QCOMPARE(int(result.outcome), int(CsfDocumentParse::Outcome::Cancelled));
        QCOMPARE(reports, 3);
        QVERIFY(result.document.isNull());
    }
};

CORVANE_TEST_MAIN(tst_CsfDocumentParse)
#include "tst_csfdocumentparse.moc"
