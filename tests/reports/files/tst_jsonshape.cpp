/*
 * Feeds small JSON texts to a JsonShape scanner through add(), then checks the counts, the excess
 * and the list slices it reports. Rows come from the _data() slots, and the slot of the same name
 * without that suffix runs once per row. Most tests repeat a row with leading spaces and with
 * several piece sizes, because the scanner carries its state from one add() to the next and the
 * answer must not depend on where a text is cut. roomyBounds() supplies limits that the rows stay
 * within unless a test lowers one or a row is built to cross one.
 */
#include "reports/files/JsonShape.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

#include <algorithm>

namespace {

// Tests that need a tight limit copy these and lower that one, so a row fails for the bound it is
// about. The 1000 byte limits for texts and gaps and the depth of 32 are used as they stand: the
// rows of textAndGapBounds(), openingMarkCountsAsRaw() and depthBound() are sized to them, and
// changing one here means resizing those rows.
JsonShape::Bounds roomyBounds()
{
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
    bounds.maxArrayEntries = 100;
    return bounds;
}

// Counted whole (64 bytes at a time), or handed over in pieces of `piece` bytes.
JsonShape counted(const QByteArray &text, qsizetype piece = 0)
{
    JsonShape shape(roomyBounds());
    if (piece <= 0) {
        shape.add(text);
        return shape;
    }
    // The last piece is usually shorter, and sliced() requires its range to lie inside the view,
    // hence the std::min. With 10 bytes and pieces of 7, the calls take 7 bytes and then 3.
    for (qsizetype at = 0; at < text.size(); at += piece)
        shape.add(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
    return shape;
}

} // namespace

class tst_JsonShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Brackets, commas and colons inside strings do not count, escaped quotes do not end a
    // string, wherever the text falls across the blocks it is read in.
    void countsWhatTheParserWouldBuild_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("values");
        QTest::addColumn<qint64>("containers");
        // The expected values are the commas, colons and opening brackets that stand outside
        // strings. Here that is 4 commas, 4 colons and 3 brackets, so 11.
        QTest::newRow("strings hiding structure")
            << QByteArray("{\"a\": [1, 2, {\"b\": \"x,y:[{\"}], \"c\\\"[\": \"\\\\\", \"d\": \"\\\"}{\"}")
            << qint64(11) << qint64(3);
        // The string holds 20 times 8 bytes, so it is still open across at least two block
        // boundaries, with escaped quotes, commas and brackets on the way.
        QTest::newRow("long string with escapes")
            << (QByteArray("[\"") + QByteArray("ab\\\"c,d[").repeated(20) + "\", 1, {\"k\": [true, null]}]")
            << qint64(7) << qint64(3);
        // The two backslashes escape each other, so the quote after them does end the string. One
        // comma and two brackets give 3; a scanner that took the quote as escaped would miss the
        // comma and the empty object.
        QTest::newRow("escaped backslash before a quote")
            << (QByteArray("[\"x") + QByteArray(70, ' ') + "\\\\\", {}]") << qint64(3) << qint64(2);
    }
    void countsWhatTheParserWouldBuild()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, values);
        QFETCH(qint64, containers);
        // With 131 offsets, the text starts at each position of a 64 byte block at least twice, so
        // a backslash and the quote it affects also fall on different sides of a boundary.
        for (int offset = 0; offset <= 130; ++offset) {
            const JsonShape shape = counted(QByteArray(offset, ' ') + text);
            QVERIFY2(shape.values() == values && shape.containers() == containers,
                     qPrintable(QStringLiteral("offset %1: %2 values, %3 containers")
                                    .arg(offset).arg(shape.values()).arg(shape.containers())));
        }
    }

    // A real document counts the same whole as byte by byte.
    void wholeAndPiecewiseAgree()
    {
        QFile file(TestSupport::testDataPath(QStringLiteral("data/files/golden.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray golden = file.readAll();
        const JsonShape whole = counted(golden);
        // Guards the comparison below: an empty or nearly empty document would agree with itself
        // in pieces whatever the scanner did.
        QVERIFY(whole.values() > 100);
        // 63 and 65 are one off the block size, so the cuts move by one byte against the blocks
        // with each piece.
        for (const qsizetype piece : {1, 7, 63, 65, 1000}) {
            const JsonShape pieces = counted(golden, piece);
            QCOMPARE(pieces.values(), whole.values());
            QCOMPARE(pieces.containers(), whole.containers());
        }
    }

    // A list is known by its member's name, however the pieces cut the name: its entries
    // may be many, an array under any other name's may not; an entry of it has few members.
    void listsAreKnownByName_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("excess");
        QTest::addColumn<qint64>("bound");
        // Ten empty objects: exactly the bound of 10 that the test gives the list, and well past
        // the 4 it allows other arrays.
        const QByteArray entries = QByteArray("{}, ").repeated(9) + "{}";
        QTest::newRow("the list") << "{\"Records\": [" + entries + "]}" << int(JsonShape::Excess::None) << qint64(0);
        QTest::newRow("one list past its bound")
            << "{\"Records\": [" + entries + ", {}]}" << int(JsonShape::Excess::Records) << qint64(10);
        QTest::newRow("a name one letter longer")
            << "{\"RecordsX\": [" + entries + "]}" << int(JsonShape::Excess::Entries) << qint64(4);
        QTest::newRow("a list's name as a value")
            << "{\"a\": \"Records\", \"b\": [" + entries + "]}" << int(JsonShape::Excess::Entries) << qint64(4);
        // The inner array has no member name of its own, so it does not inherit the list's
        // allowance and its ten entries meet the bound of 4.
        QTest::newRow("an array in the list")
            << "{\"Records\": [[" + entries + "]]}" << int(JsonShape::Excess::Entries) << qint64(4);
        QTest::newRow("an entry with too many members")
            << QByteArray("{\"Records\": [{\"a\": 1, \"b\": 2, \"c\": 3}]}") << int(JsonShape::Excess::Members)
            << qint64(2);
        QTest::newRow("after long texts") << "{\"a\": \"" + QByteArray(150, 'x') + "\", \"Records\": [" + entries + "]}"
                                         << int(JsonShape::Excess::None) << qint64(0);
        // Three members would be too many for a list entry, where the bound is 2, but the top
        // object falls under the general maxMembers of 100.
        QTest::newRow("an object that is no entry") << QByteArray("{\"a\": 1, \"b\": 2, \"c\": 3}")
                                                    << int(JsonShape::Excess::None) << qint64(0);
    }
    void listsAreKnownByName()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, excess);
        QFETCH(qint64, bound);
        JsonShape::Bounds bounds = roomyBounds();
        bounds.maxArrayEntries = 4;
        bounds.maxEntryMembers = 2;
        bounds.lists = {{QByteArrayLiteral("Records"), 10, true}};
        // Wherever the blocks of 64 bytes and the pieces cut the text.
        for (int offset = 0; offset <= 70; offset += 5) {
            const QByteArray shifted = QByteArray(offset, ' ') + text;
            // The qsizetype casts give the braced list one element type, that of shifted.size().
            // The last size hands the text over in one piece; it is never zero, which would keep
            // the loop below from advancing.
            for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(64), qsizetype(70), shifted.size()}) {
                JsonShape shape(bounds);
                // Pieces are still added after a bound is passed, so the first excess and its
                // bound must survive the rest of the text.
                for (qsizetype at = 0; at < shifted.size(); at += piece)
                    shape.add(QByteArrayView(shifted).sliced(at, std::min(piece, shifted.size() - at)));
                QVERIFY2(int(shape.excess()) == excess && shape.exceededBound() == bound,
                         qPrintable(QStringLiteral("offset %1, pieces of %2: excess %3, bound %4")
                                        .arg(offset).arg(piece).arg(int(shape.excess())).arg(shape.exceededBound())));
            }
        }
    }

    // The texts of a list's entries may have a bound of their own: the member names and
    // values of its entry objects, and nothing else.
    void entryTextsHaveTheirListsBound_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("excess");
        QTest::addColumn<qint64>("bound");
        const auto text = [](qsizetype bytes) { return '"' + QByteArray(bytes, 'x') + '"'; };
        // The member after the list makes the scanner go on past the closing bracket, back in the
        // top object.
        const auto logs = [](const QByteArray &entries) { return "{\"Logs\": [" + entries + "], \"a\": 1}"; };
        const int none = int(JsonShape::Excess::None);
        const int string = int(JsonShape::Excess::String);
        QTest::newRow("entry value at the list's bound") << logs("{\"Details\": " + text(300) + "}") << none << qint64(0);
        QTest::newRow("entry value past it") << logs("{\"Details\": " + text(301) + "}") << string << qint64(300);
        QTest::newRow("entry member name at it") << logs("{" + text(300) + ": 1}") << none << qint64(0);
        // The first entry is short, so this passes only if the list's own bound applies again
        // after the comma between entries.
        QTest::newRow("second entry past it")
            << logs("{\"a\": 1}, {\"Details\": " + text(301) + "}") << string << qint64(300);
        QTest::newRow("text in the list, no entry object") << logs(text(101)) << string << qint64(100);
        QTest::newRow("text in an object inside an entry")
            << logs("{\"x\": {\"y\": " + text(101) + "}}") << string << qint64(100);
        // Once the list has closed, the general bound of 100 must be back in force, although the
        // scanner is again directly inside an object.
        QTest::newRow("after the entry, in its object")
            << "{\"Logs\": [{\"a\": 1}], \"b\": " + text(101) + "}" << string << qint64(100);
        QTest::newRow("entry of another list") << "{\"Records\": [{\"a\": " + text(101) + "}]}" << string << qint64(100);
        QTest::newRow("outside any list") << "{\"TravelDesc\": " + text(101) + "}" << string << qint64(100);
    }
    void entryTextsHaveTheirListsBound()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, excess);
        QFETCH(qint64, bound);
        JsonShape::Bounds bounds = roomyBounds();
        bounds.maxStringBytes = 100;
        // The fourth value is the list's own text bound. Records gives none, and its entries fall
        // back to maxStringBytes.
        bounds.lists = {{QByteArrayLiteral("Records"), 10, true}, {QByteArrayLiteral("Logs"), 10, false, 300}};
        for (int offset = 0; offset <= 70; offset += 7) {
            const QByteArray shifted = QByteArray(offset, ' ') + text;
            for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(64), qsizetype(70), shifted.size()}) {
                JsonShape shape(bounds);
                for (qsizetype at = 0; at < shifted.size(); at += piece)
                    shape.add(QByteArrayView(shifted).sliced(at, std::min(piece, shifted.size() - at)));
                QVERIFY2(int(shape.excess()) == excess && shape.exceededBound() == bound,
                         qPrintable(QStringLiteral("offset %1, pieces of %2: excess %3, bound %4")
                                        .arg(offset).arg(piece).arg(int(shape.excess())).arg(shape.exceededBound())));
            }
        }
    }

    // The sliced list is noted where it is a member of the top object: its brackets, and
    // commas between its entries at least a slice apart, wherever the pieces end.
    void slicesOfTheTopList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("lists");
        QByteArray entries;
        // Each entry is 26 bytes and carries commas and a closing bracket of its own, in an array
        // and in a string, none of which may be taken for the list's.
        for (int i = 0; i < 60; ++i)
            entries += (i ? ", " : "") + QByteArray("{\"a\": [1, 2], \"b\": \"x,y]\"}");
        QTest::newRow("one list") << "{\"A\": [1, 2, 3], \"Records\": [" + entries + "], \"B\": 1}" << 1;
        QTest::newRow("deeper down, not noted") << "{\"P\": {\"Records\": [" + entries + "]}}" << 0;
        QTest::newRow("in a top array, not noted") << "[{\"Records\": [" + entries + "]}]" << 0;
        // The second list is counted even though it is empty. Positions are checked only for a
        // single list.
        QTest::newRow("twice") << "{\"Records\": [" + entries + "], \"Records\": []}" << 2;
    }
    void slicesOfTheTopList()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, lists);
        JsonShape::Bounds bounds = roomyBounds();
        bounds.lists = {{QByteArrayLiteral("Records"), 1000, true, 0, true}};
        bounds.sliceBytes = 100;
        // The array under A opens with a number, so the first match is the bracket of Records.
        const qsizetype open = text.indexOf("[{");
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(64), qsizetype(100), text.size()}) {
            JsonShape shape(bounds);
            for (qsizetype at = 0; at < text.size(); at += piece)
                shape.add(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
            const JsonShape::Slices &slices = shape.slices();
            QCOMPARE(slices.lists, lists);
            if (lists != 1)
                continue;
            QCOMPARE(slices.open, qint64(open));
            // No entry contains a closing brace followed directly by a bracket, so the first such
            // pair ends the list; adding 1 moves from the brace to the bracket.
            QCOMPARE(slices.close, qint64(text.indexOf("}]") + 1));
            QCOMPARE(slices.closer, ']');
            // Entries start 28 bytes apart, so cuts at least 100 bytes apart are at least 112
            // apart, and at most 14 fit into the 60 entries.
            QVERIFY(slices.cuts.size() > 5);
            // Starting from the opening bracket holds the first slice to the minimum length as
            // well.
            qint64 last = slices.open;
            for (const qint64 cut : slices.cuts) {
                QCOMPARE(text.at(cut), ',');
                // Only a comma between two entries is followed by a space, a brace and a quote;
                // those inside an entry fail here.
                QCOMPARE(text.mid(cut, 4), QByteArray(", {\""));
                QVERIFY(cut - last >= 100);
                last = cut;
            }
            QCOMPARE(shape.listEntries(0), qint64(60));
        }
    }

    // Texts and the bytes between tokens are bounded each, wherever the pieces end.
    void textAndGapBounds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("excess");
        QTest::newRow("text at its bound") << "[\"" + QByteArray(1000, 'x') + "\"]" << int(JsonShape::Excess::None);
        QTest::newRow("text past its bound") << "[\"" + QByteArray(1001, 'x') + "\"]" << int(JsonShape::Excess::String);
        // 501 escaped quotes are 1002 bytes as written, past the bound, though they decode to only
        // 501 characters.
        QTest::newRow("escapes count as written")
            << "[\"" + QByteArray("\\\"").repeated(501) + "\"]" << int(JsonShape::Excess::String);
        // Whitespace and the number after it form one gap: 999 + 1 = 1000.
        QTest::newRow("whitespace and a number at the bound") << "[" + QByteArray(999, ' ') + "1]" << int(JsonShape::Excess::None);
        QTest::newRow("whitespace past its bound") << "[" + QByteArray(1001, ' ') + "]" << int(JsonShape::Excess::Gap);
        QTest::newRow("a long number") << "[" + QByteArray(1001, '1') + "]" << int(JsonShape::Excess::Gap);
        // No token follows to close this gap, so it has to be noticed without one.
        QTest::newRow("trailing whitespace") << "[]" + QByteArray(1001, ' ') << int(JsonShape::Excess::Gap);
    }
    void textAndGapBounds()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, excess);
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(64), qsizetype(333)}) {
            const JsonShape shape = counted(text, piece);
            QCOMPARE(int(shape.excess()), excess);
        }
    }

    // A byte-order mark opening a text counts as the raw mark's three bytes however it is
    // written: the program writes it as the escape, and a text another program wrote raw at
    // the bound must pass again as written here. Only the opening mark, only the escape of
    // the mark; wherever the blocks and pieces cut it.
    void openingMarkCountsAsRaw_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("excess");
        QTest::addColumn<qint64>("strings");
        const int none = int(JsonShape::Excess::None);
        const int string = int(JsonShape::Excess::String);
        const QByteArray raw("\xEF\xBB\xBF");
        QTest::newRow("raw mark at the bound") << raw + QByteArray(997, 'x') << none << qint64(1000);
        // Six bytes as written, counted as three: 3 + 997 = 1000, where the written length would
        // be 1003.
        QTest::newRow("escaped mark at the bound") << "\\ufeff" + QByteArray(997, 'x') << none << qint64(1000);
        QTest::newRow("capital escape") << "\\uFEFF" + QByteArray(997, 'x') << none << qint64(1000);
        QTest::newRow("escaped mark past the bound") << "\\ufeff" + QByteArray(998, 'x') << string << qint64(0);
        QTest::newRow("marks of the bound, raw") << raw.repeated(333) + "x" << none << qint64(1000);
        QTest::newRow("the same, the first escaped") << "\\ufeff" + raw.repeated(332) + "x" << none << qint64(1000);
        // Only the first escape is reduced: 3 + 6 + 991 = 1000. One more byte, in the next row, is
        // too many.
        QTest::newRow("second mark escaped") << "\\ufeff\\ufeff" + QByteArray(991, 'x') << none << qint64(1000);
        QTest::newRow("second mark escaped, past") << "\\ufeff\\ufeff" + QByteArray(992, 'x') << string << qint64(0);
        QTest::newRow("escaped mark inside") << "x\\ufeff" + QByteArray(994, 'x') << string << qint64(0);
        QTest::newRow("escape of another character") << "\\ufefe" + QByteArray(997, 'x') << string << qint64(0);
        // The first backslash escapes the second, so no mark is written here: 7 + 994 = 1001.
        // Taking it for a mark would bring the count under the bound.
        QTest::newRow("escaped backslash, then ufeff") << "\\\\ufeff" + QByteArray(994, 'x') << string << qint64(0);
        QTest::newRow("short escaped mark") << QByteArray("\\ufeff") << none << qint64(3);
    }
    void openingMarkCountsAsRaw()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, excess);
        QFETCH(qint64, strings);
        for (int offset = 0; offset <= 130; offset += 3) {
            // The second string shows that the mark is recognised at the start of each text, not
            // just the first, and adds the 3 bytes expected below.
            const QByteArray shifted = QByteArray(offset, ' ') + "[\"" + text + "\", \"\\ufeff\"]";
            // Pieces of 5 are shorter than the six byte escape, so it is cut at every offset.
            for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(5), qsizetype(64), qsizetype(67)}) {
                const JsonShape shape = counted(shifted, piece);
                // The byte total is compared only where no bound was passed; the rows with an
                // excess carry 0 as a placeholder.
                QVERIFY2(int(shape.excess()) == excess && (excess != int(JsonShape::Excess::None) || shape.stringBytes() == strings + 3),
                         qPrintable(QStringLiteral("offset %1, pieces of %2: excess %3, %4 bytes of text")
                                        .arg(offset).arg(piece).arg(int(shape.excess())).arg(shape.stringBytes())));
            }
        }
    }

    void depthBound_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("in one block") << 0;
        // With 50 spaces in front, 14 of the opening brackets end the first block and the others
        // begin the second, so the depth has to carry over.
        QTest::newRow("across blocks") << 50;
    }
    void depthBound()
    {
        QFETCH(int, offset);
        const QByteArray pad(offset, ' ');
        JsonShape deepest(roomyBounds());
        QVERIFY(deepest.add(pad + QByteArray(32, '[') + QByteArray(32, ']')));
        JsonShape tooDeep(roomyBounds());
        // At offset 0, the first block holds 33 opening and 31 closing brackets and ends at depth
        // 2, so the deepest point inside a block has to be found, not just its end.
        QVERIFY(!tooDeep.add(pad + QByteArray(33, '[') + QByteArray(33, ']')));
        QCOMPARE(tooDeep.excess(), JsonShape::Excess::Depth);
        QCOMPARE(tooDeep.exceededBound(), qint64(32));
    }
};

// The class uses Q_OBJECT in a source file, so the moc output has to be included here, after the
// class is defined.
CORVANE_TEST_MAIN(tst_JsonShape)
#include "tst_jsonshape.moc"
