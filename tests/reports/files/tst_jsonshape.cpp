#include "reports/files/JsonShape.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

#include <algorithm>

namespace {

JsonShape::Bounds roomyBounds()
{
    JsonShape::Bounds bounds;
    bounds.maxContainers = 1'000'000;
    bounds.valueAllowance = 1'000'000;
    bounds.valuesPerContainer = 100;
    bounds.byteAllowance = 1LL << 30;
    bounds.bytesPerValue = 1000;
    bounds.maxDepth = 32;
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
        QTest::newRow("strings hiding structure")
            << QByteArray("{\"a\": [1, 2, {\"b\": \"x,y:[{\"}], \"c\\\"[\": \"\\\\\", \"d\": \"\\\"}{\"}")
            << qint64(11) << qint64(3);
        QTest::newRow("long string with escapes")
            << (QByteArray("[\"") + QByteArray("ab\\\"c,d[").repeated(20) + "\", 1, {\"k\": [true, null]}]")
            << qint64(7) << qint64(3);
        QTest::newRow("escaped backslash before a quote")
            << (QByteArray("[\"x") + QByteArray(70, ' ') + "\\\\\", {}]") << qint64(3) << qint64(2);
    }
    void countsWhatTheParserWouldBuild()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, values);
        QFETCH(qint64, containers);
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
        QVERIFY(whole.values() > 100);
        for (const qsizetype piece : {1, 7, 63, 65, 1000}) {
            const JsonShape pieces = counted(golden, piece);
            QCOMPARE(pieces.values(), whole.values());
            QCOMPARE(pieces.containers(), whole.containers());
        }
    }

    void depthBound_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("in one block") << 0;
        QTest::newRow("across blocks") << 50;
    }
    void depthBound()
    {
        QFETCH(int, offset);
        const QByteArray pad(offset, ' ');
        JsonShape deepest(roomyBounds());
        QVERIFY(deepest.add(pad + QByteArray(32, '[') + QByteArray(32, ']')));
        JsonShape tooDeep(roomyBounds());
        QVERIFY(!tooDeep.add(pad + QByteArray(33, '[') + QByteArray(33, ']')));
        QCOMPARE(tooDeep.excess(), JsonShape::Excess::Depth);
        QCOMPARE(tooDeep.exceededBound(), qint64(32));
    }
};

CORVANE_TEST_MAIN(tst_JsonShape)
#include "tst_jsonshape.moc"
