/*
 * Checks the keyed-archive writer and reader against each other, against libplist and against
 * hand-built archives. Values go through KeyedArchiver to bytes and back through KeyedUnarchiver
 * and are compared; layout tests walk the bytes with libplist instead, so a mistake shared by
 * writer and reader still shows. Input for the reader also comes from HandArchive, working on
 * plist nodes, or from rawArchive, working on raw bytes. Many refusals are matched by a fragment
 * of the Chinese error message, so rewording those messages breaks tests here. The class registry
 * is shared state, filled in initTestCase before the other tests run.
 */
#include "foundation/archive/KeyedArchiver.h"
#include "support/ArchiveTestClasses.h"
#include "support/HandArchive.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QtTest>

#include <plist/plist.h>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using PlistPtr = std::unique_ptr<void, decltype(&plist_free)>;

// Gives the caller ownership of the whole tree. If the bytes do not parse, root stays null and the
// pointer is empty. Nodes looked up in the tree are borrowed from it, so the returned PlistPtr has
// to outlive them.
PlistPtr parse(const QByteArray &bytes)
{
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    return PlistPtr(root, &plist_free);
}

// A missing node or one of another type gives a null QString, so a wrong layout shows up as a
// failed comparison in the calling test.
QString stringOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    // libplist hands out an allocated copy of the text that the caller must release, hence the
    // free once QString has made its own copy.
    char *s = nullptr;
    plist_get_string_val(node, &s);
    const QString result = QString::fromUtf8(s);
    free(s);
    return result;
}

// Returns -1 for anything that is not a UID, because 0 is a real UID: it refers to the "$null"
// entry. A missing key therefore cannot pass for a reference to null.
qint64 uidOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_UID)
        return -1;
    uint64_t v = 0;
    plist_get_uid_val(node, &v);
    return qint64(v);
}

// A binary property list assembled byte by byte, for headers that no writer would produce:
// each object is given as its raw bytes, references are one byte wide.
QByteArray rawPlist(const QList<QByteArray> &objects)
{
    // Layout: 8 header bytes, the objects, the offset table, then the 32-byte trailer. Object 0
    // becomes the top object.
    QByteArray out("bplist00");
    QByteArray offsets;
    for (const QByteArray &object : objects) {
        // The offset is taken before the object is appended, so it points at the object's marker
        // byte; the first one is 8, just after the header. One byte per offset means the objects
        // and the header together must stay within 255 bytes.
        offsets.append(char(out.size()));
        out.append(object);
    }
    const char tableOffset = char(out.size());
    out.append(offsets);
    // The trailer starts with six bytes left at zero. With the two width bytes they make 8,
    // followed by three big-endian 64-bit numbers: object count, index of the top object, position
    // of the offset table.
    out.append(QByteArray(6, '\0'));
    out.append(char(1)); // offset width
    out.append(char(1)); // reference width
    // Seven zeros and one byte form a big-endian 64-bit number, so the count must fit in one byte,
    // as must the table position written last.
    out.append(QByteArray(7, '\0')).append(char(objects.size()));
    out.append(QByteArray(8, '\0'));
    out.append(QByteArray(7, '\0')).append(tableOffset);
    return out;
}

// Encodes an ASCII string object. The low half of the marker holds lengths up to 14; the value 15
// there means that an integer object with the length follows. So "root" starts with 54, while
// "NSKeyedArchiver", 15 characters long, starts with 5f 10 0f. The text must be shorter than 256
// characters, since the length gets one byte.
QByteArray asciiObject(const char *text)
{
    const uint length = qstrlen(text);
    const QByteArray marker = length < 15 ? QByteArray(1, char(0x50 | length)) : QByteArray("\x5f\x10") + char(length);
    return marker + QByteArray(text);
}

// A keyed archive whose "$objects" array is `objectsArray` (object 8); `entries` follow as
// objects 11, 12, ... and the root is entry 1.
QByteArray rawArchive(const QByteArray &objectsArray, const QList<QByteArray> &entries)
{
    // Object 0 is a dictionary of four pairs, keys first and then values: d4, keys 1 3 5 7, values
    // 2 4 6 8. So "$version" (3) maps to object 4, the integer 0x000186a0 = 100000, and "$top" (5)
    // to object 6. That one maps "root" (9) to object 10, whose bytes 80 01 are UID 1. Inserting
    // an object in this list shifts the references in the hex here and in the tests.
    QList<QByteArray> objects{
        QByteArray::fromHex("d4010305070204060" "8"),
        asciiObject("$archiver"), asciiObject("NSKeyedArchiver"),
        asciiObject("$version"), QByteArray::fromHex("12000186a0"),
        asciiObject("$top"), QByteArray::fromHex("d1090a"),
        asciiObject("$objects"), objectsArray,
        asciiObject("root"), QByteArray::fromHex("8001"),
    };
    return rawPlist(objects + entries);
}

// A refused archive comes back as the string "<refused>", so the comparison in the caller fails
// visibly instead of dereferencing an empty optional. The reason is then in `error`.
ArchiveValue roundTrip(const ArchiveValue &value, QString *error = nullptr)
{
    const QByteArray bytes = KeyedArchiver::archivedData(value);
    const auto decoded = KeyedUnarchiver::unarchive(bytes, error);
    return decoded.value_or(ArchiveValue::fromString(QStringLiteral("<refused>")));
}

// Takes milliseconds since 1970, while NS.time counts seconds from the start of 2001 UTC. The two
// zeros lie 978307200 seconds apart, which is why that number recurs in the date tests.
QDateTime utc(qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC); }

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class TestKeyedArchive : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. The registration has to happen here because
    // the unarchiver refuses classes that are not registered, and most tests decode objects of
    // such classes.
    void initTestCase()
    {
        TestSupport::initTestApplication();
        registerArchiveTestClasses();
    }

    // The integers sit at width boundaries: 65535 is the largest value that fits two unsigned
    // bytes, 4294967295 the largest for four, and the 64-bit extremes check the sign. Negative
    // numbers need the eight-byte form in a binary property list.
    void roundTripsEveryKind_data()
    {
        QTest::addColumn<ArchiveValue>("value");
        QTest::newRow("null") << ArchiveValue();
        QTest::newRow("true") << ArchiveValue::fromBool(true);
        QTest::newRow("false") << ArchiveValue::fromBool(false);
        QTest::newRow("zero") << ArchiveValue::fromInteger(0);
        QTest::newRow("negative") << ArchiveValue::fromInteger(-1);
        QTest::newRow("two bytes") << ArchiveValue::fromInteger(65535);
        QTest::newRow("four bytes") << ArchiveValue::fromInteger(4294967295LL);
        QTest::newRow("int64 max") << ArchiveValue::fromInteger(std::numeric_limits<qint64>::max());
        QTest::newRow("int64 min") << ArchiveValue::fromInteger(std::numeric_limits<qint64>::min());
        QTest::newRow("double") << ArchiveValue::fromReal(-12.3);
        // 1.5 is exact in 32 bits too, so a writer that chose the width by value would shrink it
        // and lose the fact that it was a double.
        QTest::newRow("double that fits a float") << ArchiveValue::fromReal(1.5);
        QTest::newRow("float") << ArchiveValue::fromReal32(1.1f);
        QTest::newRow("empty string") << ArchiveValue::fromString(QString());
        QTest::newRow("long ascii") << ArchiveValue::fromString(QString(300, QLatin1Char('x')));
        QTest::newRow("chinese") << ArchiveValue::fromString(QStringLiteral("冷链温度记录仪 °C"));
        QTest::newRow("surrogate pair") << ArchiveValue::fromString(QStringLiteral("a\U0001F321b"));
        // The text "$null" equals the content of entry 0, which stands for null. It must come back
        // as a string and not as a null value.
        QTest::newRow("string $null") << ArchiveValue::fromString(QStringLiteral("$null"));
        QTest::newRow("empty data") << ArchiveValue::fromData(QByteArray());
        // The length is explicit because the data begins with a zero byte, at which a plain C
        // string would end: 3 escaped bytes and 6 characters make 9.
        QTest::newRow("data") << ArchiveValue::fromData(QByteArray("\x00\xff\x10 bytes", 9));
        QTest::newRow("date") << ArchiveValue::fromDate(utc(1'700'000'000'123LL));
        // One day and one millisecond before 1970, so the value is negative on both time scales
        // and has a fraction of a second.
        QTest::newRow("date before 2001") << ArchiveValue::fromDate(utc(-86'400'001LL));
        QTest::newRow("empty array") << ArchiveValue::fromArray({});
        QTest::newRow("array") << ArchiveValue::fromArray({ArchiveValue::fromInteger(1), ArchiveValue(),
                                                           ArchiveValue::fromString(QStringLiteral("a")),
                                                           ArchiveValue::fromInteger(1)});
        QTest::newRow("dictionary") << ArchiveValue::fromDictionary(
            {{QStringLiteral("b"), ArchiveValue::fromReal32(2.5f)}, {QStringLiteral("a"), ArchiveValue()}});

        // The same `inner` is placed in both the array and the dictionary of `outer`, so this row
        // also covers an object reached by two paths. Between them the two objects carry integer,
        // bool, double, float and data as inline fields.
        auto inner = ArchiveObject::create(QStringLiteral("Reading"), {QStringLiteral("Reading"), QStringLiteral("Sample")});
        inner->set(QStringLiteral("temp"), ArchiveValue::fromReal(-18.5));
        inner->set(QStringLiteral("time"), ArchiveValue::fromDate(utc(978'307'200'500LL)));
        inner->set(QStringLiteral("note"), ArchiveValue());
        inner->setInline(QStringLiteral("version"), ArchiveValue::fromInteger(3));
        auto outer = ArchiveObject::create(QStringLiteral("Holder"));
        outer->set(QStringLiteral("records"), ArchiveValue::fromArray({ArchiveValue::fromObject(inner)}));
        outer->set(QStringLiteral("map"), ArchiveValue::fromDictionary({{QStringLiteral("k"), ArchiveValue::fromObject(inner)}}));
        outer->setInline(QStringLiteral("flag"), ArchiveValue::fromBool(true));
        outer->setInline(QStringLiteral("ratio"), ArchiveValue::fromReal(0.25));
        outer->setInline(QStringLiteral("gain"), ArchiveValue::fromReal32(0.5f));
        outer->setInline(QStringLiteral("raw"), ArchiveValue::fromData("ab"));
        QTest::newRow("nested objects") << ArchiveValue::fromObject(outer);
    }

    // Every kind comes back with its kind, at the root and under a key of an object.
    void roundTripsEveryKind()
    {
        QFETCH(ArchiveValue, value);
        QString error;
        QCOMPARE(roundTrip(value, &error), value);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // Wrapping the value in an object makes it pass through a keyed field as well. The key "v"
        // is accepted for Holder with values of all the kinds in the table.
        auto holder = ArchiveObject::create(QStringLiteral("Holder"));
        holder->set(QStringLiteral("v"), value);
        QCOMPARE(roundTrip(ArchiveValue::fromObject(holder), &error), ArchiveValue::fromObject(holder));
    }

    void keepsInlineFieldsInline()
    {
        auto object = ArchiveObject::create(QStringLiteral("Reading"));
        QVERIFY(object->setInline(QStringLiteral("version"), ArchiveValue::fromInteger(7)));
        // Strings cannot be stored inline: setInline returns false and leaves the object without
        // the key, as the next check shows.
        QVERIFY(!object->setInline(QStringLiteral("note"), ArchiveValue::fromString(QStringLiteral("x"))));
        QVERIFY(!object->contains(QStringLiteral("note")));
        object->set(QStringLiteral("temp"), ArchiveValue::fromReal(4.0));

        const QByteArray bytes = KeyedArchiver::archivedData(ArchiveValue::fromObject(object));
        const PlistPtr plist = parse(bytes);
        // Entry 0 of "$objects" is "$null" and the root object is entry 1. An inline field appears
        // in it as the number itself, an ordinary field as a UID pointing to another entry.
        plist_t root = plist_array_get_item(plist_dict_get_item(plist.get(), "$objects"), 1);
        plist_t version = plist_dict_get_item(root, "version");
        QCOMPARE(plist_get_node_type(version), PLIST_UINT);
        QCOMPARE(plist_get_node_type(plist_dict_get_item(root, "temp")), PLIST_UID);

        const auto decoded = KeyedUnarchiver::unarchive(bytes)->object();
        QVERIFY(decoded->isInline(QStringLiteral("version")));
        QVERIFY(!decoded->isInline(QStringLiteral("temp")));
        // Setting the key as an ordinary field again makes it an object reference.
        object->set(QStringLiteral("version"), ArchiveValue::fromInteger(7));
        QVERIFY(!object->isInline(QStringLiteral("version")));
    }

    // The layout the platform's unarchiver expects, walked with libplist.
    void writesThePlatformLayout()
    {
        auto a = ArchiveObject::create(QStringLiteral("Reading"));
        // 978307201500 ms is 1.5 s after the start of 2001, the number expected under NS.time
        // further down.
        a->set(QStringLiteral("time"), ArchiveValue::fromDate(utc(978'307'201'500LL)));
        a->set(QStringLiteral("note"), ArchiveValue());
        auto b = ArchiveObject::create(QStringLiteral("Reading"));
        b->set(QStringLiteral("temp"), ArchiveValue::fromReal32(2.5f));
        auto holder = ArchiveObject::create(QStringLiteral("Holder"));
        holder->set(QStringLiteral("list"), ArchiveValue::fromArray({ArchiveValue::fromObject(a), ArchiveValue::fromObject(b)}));
        holder->set(QStringLiteral("dict"), ArchiveValue::fromDictionary({{QStringLiteral("k"), ArchiveValue::fromInteger(5)}}));

        const QByteArray bytes = KeyedArchiver::archivedData(ArchiveValue::fromObject(holder));
        QVERIFY(bytes.startsWith("bplist00"));
        // 22 is the marker of a real with 2^2 = 4 bytes, and 40200000 is 2.5 as a 32-bit float.
        // The raw bytes are searched because libplist returns a double in either case, so the
        // width cannot be seen through its API.
        QVERIFY2(bytes.contains(QByteArray::fromHex("2240200000")), "the 32-bit real is written with 4 bytes");
        const PlistPtr plist = parse(bytes);
        plist_t top = plist.get();
        QVERIFY(top);
        QCOMPARE(plist_dict_get_size(top), 4u);
        QCOMPARE(stringOf(plist_dict_get_item(top, "$archiver")), QStringLiteral("NSKeyedArchiver"));
        uint64_t version = 0;
        plist_get_uint_val(plist_dict_get_item(top, "$version"), &version);
        QCOMPARE(version, 100000u);
        plist_t objects = plist_dict_get_item(top, "$objects");
        QCOMPARE(stringOf(plist_array_get_item(objects, 0)), QStringLiteral("$null"));
        // Follows a reference: takes the UID out of the node and looks up the entry with that
        // index in "$objects".
        const auto entry = [&](plist_t uidNode) { return plist_array_get_item(objects, uint32_t(uidOf(uidNode))); };
        // Flattens an instance's class entry to "name:chain", for example
        // "Holder:Holder,NSObject", so that one comparison covers both "$classname" and the order
        // of "$classes".
        const auto classChain = [&](plist_t instance) {
            plist_t cls = entry(plist_dict_get_item(instance, "$class"));
            QStringList chain;
            plist_t classes = plist_dict_get_item(cls, "$classes");
            for (uint32_t i = 0; i < plist_array_get_size(classes); ++i)
                chain << stringOf(plist_array_get_item(classes, i));
            return stringOf(plist_dict_get_item(cls, "$classname")) + QLatin1Char(':') + chain.join(QLatin1Char(','));
        };

        plist_t root = entry(plist_dict_get_item(plist_dict_get_item(top, "$top"), "root"));
        QCOMPARE(uidOf(plist_dict_get_item(plist_dict_get_item(top, "$top"), "root")), 1);
        QCOMPARE(classChain(root), QStringLiteral("Holder:Holder,NSObject"));

        plist_t list = entry(plist_dict_get_item(root, "list"));
        QCOMPARE(classChain(list), QStringLiteral("NSArray:NSArray,NSObject"));
        plist_t members = plist_dict_get_item(list, "NS.objects");
        QCOMPARE(plist_array_get_size(members), 2u);
        plist_t first = entry(plist_array_get_item(members, 0));
        plist_t second = entry(plist_array_get_item(members, 1));
        // The object was created with the name Reading alone; Sample and NSObject in the written
        // chain match what the registry's chainOf gives for that class.
        QCOMPARE(classChain(first), QStringLiteral("Reading:Reading,Sample,NSObject"));
        // Both readings must refer to one class entry, so the class description is not written
        // once per instance.
        QCOMPARE(uidOf(plist_dict_get_item(first, "$class")), uidOf(plist_dict_get_item(second, "$class")));
        // A null field is still written, as UID 0, so the key survives and stays distinct from a
        // missing one, for which uidOf gives -1.
        QCOMPARE(uidOf(plist_dict_get_item(first, "note")), 0);

        plist_t date = entry(plist_dict_get_item(first, "time"));
        QCOMPARE(classChain(date), QStringLiteral("NSDate:NSDate,NSObject"));
        double seconds = 0;
        plist_get_real_val(plist_dict_get_item(date, "NS.time"), &seconds);
        QCOMPARE(seconds, 1.5);

        plist_t dict = entry(plist_dict_get_item(root, "dict"));
        QCOMPARE(classChain(dict), QStringLiteral("NSDictionary:NSDictionary,NSObject"));
        QCOMPARE(stringOf(entry(plist_array_get_item(plist_dict_get_item(dict, "NS.keys"), 0))), QStringLiteral("k"));
        uint64_t five = 0;
        plist_get_uint_val(entry(plist_array_get_item(plist_dict_get_item(dict, "NS.objects"), 0)), &five);
        QCOMPARE(five, 5u);
    }

    // An object held twice must become one entry with two equal UIDs. Decoding then has to give a
    // list equal to the first one.
    void sharesRepeatedObjects()
    {
        auto shared = ArchiveObject::create(QStringLiteral("Holder"));
        shared->set(QStringLiteral("temp"), ArchiveValue::fromReal(1.0));
        const ArchiveValue list = ArchiveValue::fromArray({ArchiveValue::fromObject(shared), ArchiveValue::fromObject(shared)});
        const QByteArray bytes = KeyedArchiver::archivedData(list);
        const PlistPtr plist = parse(bytes);
        plist_t objects = plist_dict_get_item(plist.get(), "$objects");
        plist_t members = plist_dict_get_item(plist_array_get_item(objects, 1), "NS.objects");
        QCOMPARE(uidOf(plist_array_get_item(members, 0)), uidOf(plist_array_get_item(members, 1)));
        QCOMPARE(*KeyedUnarchiver::unarchive(bytes), list);
    }

    // An object that reaches itself has no finite tree of values, so the writer must stop with an
    // error and return no bytes. The expected fragment means "contains itself" and is the same one
    // the reader's cycle cases look for.
    void refusesToWriteACycle()
    {
        auto object = ArchiveObject::create(QStringLiteral("Holder"));
        object->set(QStringLiteral("self"), ArchiveValue::fromObject(object));
        QString error;
        QVERIFY(KeyedArchiver::archivedData(ArchiveValue::fromObject(object), &error).isEmpty());
        QVERIFY(error.contains(u"包含自身"_s));
        object->set(QStringLiteral("self"), ArchiveValue()); // breaks the cycle so it is freed
    }

    // Setting "$class" on the object raises no error; the refusal comes when it is written. In the
    // archive that key holds the reference to the class entry, so a field of the same name would
    // collide with it.
    void refusesToWriteReservedKeys()
    {
        auto object = ArchiveObject::create(QStringLiteral("Holder"));
        object->set(QStringLiteral("$class"), ArchiveValue::fromInteger(1));
        QString error;
        QVERIFY(KeyedArchiver::archivedData(ArchiveValue::fromObject(object), &error).isEmpty());
        QVERIFY2(error.contains(u"保留键"_s), qPrintable(error));
    }

    // The archiver refuses exactly the nesting the unarchiver would refuse.
    void writesNoDeeperThanItReads()
    {
        // Wraps an integer in `levels` arrays. The integer does not count as a level: with a limit
        // of 64, 64 arrays around it pass and 65 are refused. Testing both sides of the limit
        // catches an off-by-one in the writer or the reader.
        const auto chain = [](int levels) {
            ArchiveValue value = ArchiveValue::fromInteger(1);
            for (int i = 0; i < levels; ++i)
                value = ArchiveValue::fromArray({value});
            return value;
        };
        const int limit = UnarchiveLimits().maxDepth;
        QString error;
        const QByteArray deepest = KeyedArchiver::archivedData(chain(limit), &error);
        QVERIFY2(!deepest.isEmpty(), qPrintable(error));
        QVERIFY(KeyedUnarchiver::unarchive(deepest, &error));
        QVERIFY(KeyedArchiver::archivedData(chain(limit + 1), &error).isEmpty());
        QVERIFY2(error.contains(u"存档嵌套超过"_s), qPrintable(error));
    }

    // An archive in the platform's own form: mutable Foundation classes, inline integers,
    // NS.string / NS.data objects, an unregistered subclass of a registered class.
    void decodesThePlatformForm()
    {
        // Entries are added first and linked by index afterwards, because a reference needs the
        // index that add returned. plist_dict_set_item takes over the node it is given, so the
        // nodes created here are not freed one by one.
        HandArchive h;
        const int root = h.add(plist_new_dict()); // filled below, as the platform numbers the root 1
        // ReadingV2 is not registered but its ancestor Reading is. The object must be accepted
        // through that ancestor and still keep its own name and full chain, as checked at the end.
        const int readingClass = h.addClass({QStringLiteral("ReadingV2"), QStringLiteral("Reading"),
                                             QStringLiteral("Sample"), QStringLiteral("NSObject")});
        const int dateClass = h.addClass({QStringLiteral("NSDate"), QStringLiteral("NSObject")});
        const int date = h.add(HandArchive::instance(dateClass));
        plist_dict_set_item(h.entry(date), "NS.time", plist_new_real(-0.25));
        const int text = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSMutableString"), QStringLiteral("NSString"), QStringLiteral("NSObject")})));
        plist_dict_set_item(h.entry(text), "NS.string", plist_new_string("温度"));
        const int bytes = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSMutableData"), QStringLiteral("NSData"), QStringLiteral("NSObject")})));
        plist_dict_set_item(h.entry(bytes), "NS.data", plist_new_data("\x01\x02", 2));
        const int temp = h.add(plist_new_real(-20.5));
        const int reading = h.add(HandArchive::instance(readingClass));
        plist_dict_set_item(h.entry(reading), "temp", plist_new_uid(uint64_t(temp)));
        plist_dict_set_item(h.entry(reading), "time", plist_new_uid(uint64_t(date)));
        plist_dict_set_item(h.entry(reading), "note", plist_new_uid(uint64_t(text)));
        plist_dict_set_item(h.entry(reading), "version", plist_new_uint(2));
        plist_dict_set_item(h.entry(reading), "blob", plist_new_uid(uint64_t(bytes)));
        const int key = h.add(plist_new_string("first"));
        const int list = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), QStringLiteral("NSObject")})));
        // The 0 refers to "$null", so the list holds a reading followed by a null item.
        plist_dict_set_item(h.entry(list), "NS.objects", HandArchive::uidArray({reading, 0}));
        const int dict = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"), QStringLiteral("NSObject")})));
        plist_dict_set_item(h.entry(dict), "NS.keys", HandArchive::uidArray({key}));
        plist_dict_set_item(h.entry(dict), "NS.objects", HandArchive::uidArray({list}));
        // The root is completed last, once the dictionary it refers to has an index. Its class
        // entry is created here as well; the position of a class in "$objects" does not matter.
        plist_dict_set_item(h.entry(root), "$class", plist_new_uid(uint64_t(h.addClass({QStringLiteral("Holder"), QStringLiteral("NSObject")}))));
        plist_dict_set_item(h.entry(root), "content", plist_new_uid(uint64_t(dict)));

        QString error;
        const auto decoded = KeyedUnarchiver::unarchive(h.bytes(root), &error);
        QVERIFY2(decoded, qPrintable(error));
        // The value is kept in a named local because dictionary() returns a pointer, and the
        // checks below go on using it.
        const ArchiveValue contentValue = decoded->object()->get(QStringLiteral("content"));
        const ArchiveValue::Dictionary *content = contentValue.dictionary();
        QVERIFY(content);
        QCOMPARE(content->first().first, QStringLiteral("first"));
        const ArchiveValue::Array *items = content->first().second.array();
        QVERIFY(items);
        QCOMPARE(items->size(), 2);
        QVERIFY(items->at(1).isNull());
        const ArchiveObjectPtr r = items->at(0).object();
        QCOMPARE(r->className(), QStringLiteral("ReadingV2"));
        QCOMPARE(r->classes(), (QStringList{QStringLiteral("ReadingV2"), QStringLiteral("Reading"), QStringLiteral("Sample"), QStringLiteral("NSObject")}));
        QCOMPARE(r->get(QStringLiteral("temp")).toReal(), -20.5); // libplist picks the real's width itself
        // NS.time was -0.25, which is 250 ms before the start of 2001.
        QCOMPARE(r->get(QStringLiteral("time")).toDate(), utc(978'307'200'000LL - 250));
        QCOMPARE(r->get(QStringLiteral("note")).toString(), QStringLiteral("温度"));
        QCOMPARE(r->get(QStringLiteral("blob")).toData(), QByteArray("\x01\x02", 2));
        QCOMPARE(r->get(QStringLiteral("version")).toInteger(), 2);
        QVERIFY(r->isInline(QStringLiteral("version")));
    }

    // Runs the test for both collection kinds, because a dictionary also brings its keys into
    // "$objects" and the expected entry count differs.
    void archivesSharedCollectionsOnce_data()
    {
        QTest::addColumn<bool>("dictionaries");
        QTest::newRow("arrays") << false;
        QTest::newRow("dictionaries") << true;
    }

    // Twelve levels, each holding the level below 33 times: 33^12 leaves when expanded,
    // twelve collections when each shared one is written once.
    void archivesSharedCollectionsOnce()
    {
        QFETCH(bool, dictionaries);
        // Each round puts 33 copies of the previous `level` into a new collection, so the copies
        // must still be recognised as one collection when written. Expanded, it would be about 1.7
        // * 10^18 leaves, which could never finish.
        ArchiveValue level = ArchiveValue::fromString(QStringLiteral("leaf"));
        for (int depth = 0; depth < 12; ++depth) {
            ArchiveValue::Array items;
            ArchiveValue::Dictionary dict;
            for (int i = 0; i < 33; ++i) {
                items.append(level);
                dict.append({QString::number(i), level});
            }
            level = dictionaries ? ArchiveValue::fromDictionary(dict) : ArchiveValue::fromArray(items);
        }
        QString error;
        const QByteArray bytes = KeyedArchiver::archivedData(level, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        const PlistPtr plist = parse(bytes);
        const uint32_t entries = plist_array_get_size(plist_dict_get_item(plist.get(), "$objects"));
        // "$null", the leaf, the class, twelve collections, and for dictionaries the 33 keys.
        QCOMPARE(entries, dictionaries ? 3u + 12u + 33u : 3u + 12u);
        const auto decoded = KeyedUnarchiver::unarchive(bytes, &error);
        QVERIFY2(decoded, qPrintable(error));
        // Equal bytes from a second write mean that the decoded value still yields one entry per
        // shared collection, in the same order.
        QCOMPARE(KeyedArchiver::archivedData(*decoded), bytes);
    }

    // A structure whose naive expansion is 2^60 nodes decodes through sharing, at once.
    void decodesSharedReferencesOnce()
    {
        // Level by level, an array refers twice to the one before it, so the path count doubles:
        // 2, 4, 8 and so on up to 2^60. The nesting is 60 arrays, which stays under the depth
        // limit of 64, so a refusal for depth does not hide the result.
        HandArchive h;
        const int arrayClass = h.addClass({QStringLiteral("NSArray"), QStringLiteral("NSObject")});
        int previous = h.add(plist_new_uint(1));
        for (int level = 0; level < 60; ++level) {
            const int next = h.add(HandArchive::instance(arrayClass));
            plist_dict_set_item(h.entry(next), "NS.objects", HandArchive::uidArray({previous, previous}));
            previous = next;
        }
        QString error;
        // The root is the entry added last, not entry 1, so the reader has to follow the UID under
        // "$top" instead of assuming a position.
        const auto decoded = KeyedUnarchiver::unarchive(h.bytes(previous), &error);
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(decoded->array()->size(), 2);
        // The two items are compared in full unless equality stops at shared content; a plain
        // recursive comparison would visit 2^59 leaves.
        QCOMPARE(decoded->array()->at(0), decoded->array()->at(1));
    }

    // A row pairs damaged bytes with a fragment of the message expected for it. The fragment
    // matters: without it a row could pass because the archive was refused for some other defect.
    void refusesBadArchives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        QTest::newRow("empty") << QByteArray() << u"不是二进制属性列表"_s;
        QTest::newRow("xml plist") << QByteArray("<?xml version=\"1.0\"?><plist></plist>") << u"不是二进制属性列表"_s;

        // A valid archive whose trailer the next two rows damage. Of the last 32 bytes, the object
        // count starts 24 from the end and the offset table's position 8 from the end.
        auto validBytes = [] {
            auto object = ArchiveObject::create(QStringLiteral("Reading"));
            object->set(QStringLiteral("temp"), ArchiveValue::fromReal(3.0));
            return KeyedArchiver::archivedData(ArchiveValue::fromObject(object));
        };
        QByteArray absurdCount = validBytes();
        // numObjects in the trailer
        absurdCount.replace(absurdCount.size() - 24, 8, QByteArray::fromHex("00ffffffffffffff"));
        QTest::newRow("absurd object count") << absurdCount << u"属性列表结尾"_s;
        QByteArray badOffset = validBytes();
        // This is the largest signed 64-bit number, so a bounds check that adds the table's size
        // to it would overflow.
        badOffset.replace(badOffset.size() - 8, 8, QByteArray::fromHex("7fffffffffffffff"));
        QTest::newRow("offset table beyond the data") << badOffset << u"属性列表结尾"_s;
        // The marker af says that the count follows, 13 introduces an eight-byte integer, and the
        // count is 2^56 - 1. The reader has to compare it with the bytes that are left before
        // reserving room for the items.
        QTest::newRow("absurd array count")
            << rawArchive(QByteArray::fromHex("af1300ffffffffffffff"), {asciiObject("$null")}) << u"被截断"_s;
        // a2 0b 0c is an array of two references, to objects 11 and 12, so entry 0 is "$null" and
        // the root is the string whose stated length is the largest signed 64-bit number.
        QTest::newRow("absurd string length")
            << rawArchive(QByteArray::fromHex("a20b0c"), {asciiObject("$null"), QByteArray::fromHex("5f137fffffffffffffff")})
            << u"被截断"_s;
        // The count is 0x40000000 = 2^30 pairs. A pair takes two one-byte references, so the size
        // needed is 2^31, one more than a signed 32-bit integer can hold.
        QTest::newRow("absurd dictionary count")
            << rawArchive(QByteArray::fromHex("a20b0c"), {asciiObject("$null"), QByteArray::fromHex("df1240000000")})
            << u"被截断"_s;
        // 7f refers to object 127, but the list has 12 objects, numbered 0 to 11.
        QTest::newRow("reference beyond the objects")
            << rawArchive(QByteArray::fromHex("a20b7f"), {asciiObject("$null")}) << u"超出范围"_s;
        // The upper half of a marker byte gives the object's type, and 7 is not assigned to any
        // type in the binary format.
        QTest::newRow("unknown object type")
            << rawArchive(QByteArray::fromHex("a20b0c"), {asciiObject("$null"), QByteArray::fromHex("70")}) << u"类型未知"_s;

        {
            HandArchive h;
            QTest::newRow("wrong archiver") << h.bytes(0, "NSSomethingElse") << u"已知版本"_s;
        }
        {
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("Holder"), QStringLiteral("NSObject")})));
            plist_dict_set_item(h.entry(root), "self", plist_new_uid(uint64_t(root)));
            QTest::newRow("cycle") << h.bytes(root) << u"包含自身"_s;
        }
        {
            // The loop here runs through collections instead of fields: `a` holds `b` and `b`
            // holds `a`. Both entries have to exist before either can be filled, as each needs the
            // other's index.
            HandArchive h;
            const int arrayClass = h.addClass({QStringLiteral("NSArray"), QStringLiteral("NSObject")});
            const int a = h.add(HandArchive::instance(arrayClass));
            const int b = h.add(HandArchive::instance(arrayClass));
            plist_dict_set_item(h.entry(a), "NS.objects", HandArchive::uidArray({b}));
            plist_dict_set_item(h.entry(b), "NS.objects", HandArchive::uidArray({a}));
            QTest::newRow("cycle through arrays") << h.bytes(a) << u"包含自身"_s;
        }
        {
            // The chain offers no registered class: Intruder is unknown, and having NSObject as an
            // ancestor is not enough.
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("Intruder"), QStringLiteral("NSObject")})));
            QTest::newRow("unregistered class") << h.bytes(root) << u"此存档不接受类Intruder"_s;
        }
        {
            // Reading is registered with the kinds of value its keys may hold, so a string under
            // "temp" is refused although the key itself is known.
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("Reading"), QStringLiteral("NSObject")})));
            plist_dict_set_item(h.entry(root), "temp", plist_new_uid(uint64_t(h.add(plist_new_string("warm")))));
            QTest::newRow("wrong kind under a key") << h.bytes(root) << u"在键“temp”下包含字符串值"_s;
        }
        {
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("Holder"), QStringLiteral("NSObject")})));
            plist_dict_set_item(h.entry(root), "$classname", plist_new_uint(1));
            QTest::newRow("reserved key") << h.bytes(root) << u"保留键"_s;
        }
        // Two string objects of the same text as keys of one object: no writer of
        // dictionaries makes them, so they are assembled by hand.
        QTest::newRow("key given twice")
            << rawArchive(QByteArray::fromHex("a30b0c0d"),
                          {asciiObject("$null"), QByteArray::fromHex("d30e0f10111112"), QByteArray::fromHex("d2131415" "17"),
                           asciiObject("a"), asciiObject("a"), asciiObject("$class"), QByteArray::fromHex("1001"),
                           QByteArray::fromHex("8002"), asciiObject("$classname"), asciiObject("$classes"),
                           asciiObject("Holder"), asciiObject("NSObject"), QByteArray::fromHex("a21516")})
            << u"的键“a”出现了两次"_s;
        {
            // Strict refuses a key it does not know, whereas Holder takes arbitrary keys in the
            // other cases.
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("Strict"), QStringLiteral("NSObject")})));
            plist_dict_set_item(h.entry(root), "b", plist_new_uint(1));
            QTest::newRow("unexpected key of a strict class") << h.bytes(root) << u"有意外的键“b”"_s;
        }
        {
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("Holder"), QStringLiteral("NSObject")})));
            plist_dict_set_item(h.entry(root), "x", plist_new_uid(999));
            QTest::newRow("UID out of range") << h.bytes(root) << u"的引用超出了存档的"_s;
        }
        {
            // Nothing is added to the archive, so a root reference of 5 already points past its
            // end, before an object is decoded.
            HandArchive h;
            QTest::newRow("root UID out of range") << h.bytes(5) << u"的引用超出了存档的"_s;
        }
        {
            HandArchive h;
            const int cls = h.addClass({QStringLiteral("Holder"), QStringLiteral("NSObject")});
            // Starting from 0 makes the innermost child null. The 100 nested objects exceed the
            // limit of 64 levels; this covers depth through object fields, while
            // writesNoDeeperThanItReads covers arrays.
            int previous = 0;
            for (int level = 0; level < 100; ++level) {
                const int next = h.add(HandArchive::instance(cls));
                plist_dict_set_item(h.entry(next), "child", plist_new_uid(uint64_t(previous)));
                previous = next;
            }
            QTest::newRow("too deep") << h.bytes(previous) << u"存档嵌套超过64层"_s;
        }
        {
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("Holder"), QStringLiteral("NSObject")})));
            // The array sits directly in the object instead of being a separate entry reached by a
            // UID. Scalars may be inline, containers may not.
            plist_dict_set_item(h.entry(root), "inline", plist_new_array());
            QTest::newRow("container stored inline") << h.bytes(root) << u"存档程序不会写入"_s;
        }
        {
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSDate"), QStringLiteral("NSObject")})));
            // 1e300 seconds is finite, so a check for infinity would miss it, yet in milliseconds
            // it lies far beyond what a 64-bit integer holds. Converting it without a range check
            // would be undefined behaviour.
            plist_dict_set_item(h.entry(root), "NS.time", plist_new_real(1e300));
            QTest::newRow("date out of range") << h.bytes(root) << u"超出范围的日期"_s;
        }
        {
            HandArchive h;
            const int root = h.add(HandArchive::instance(h.addClass({QStringLiteral("NSDictionary"), QStringLiteral("NSObject")})));
            // The key refers to the integer 1 and the value to null. Keys and values match in
            // number, so the kind of the key is the one thing wrong.
            plist_dict_set_item(h.entry(root), "NS.keys", HandArchive::uidArray({h.add(plist_new_uint(1))}));
            plist_dict_set_item(h.entry(root), "NS.objects", HandArchive::uidArray({0}));
            QTest::newRow("dictionary key not a string") << h.bytes(root) << u"不是字符串的键"_s;
        }
    }

    // The counterpart to the refusals built with rawArchive: with undamaged entries the same
    // scaffold is accepted, so those refusals come from the damage and not from the scaffold. UID
    // 1 selects the second reference, object 12, the string "x".
    void readsAHandAssembledArchive()
    {
        QString error;
        const auto decoded = KeyedUnarchiver::unarchive(rawArchive(QByteArray::fromHex("a20b0c"), {asciiObject("$null"), asciiObject("x")}), &error);
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(decoded->toString(), QStringLiteral("x"));
    }

    // Runs once per row of the table above. Checking the message as well as the refusal shows that
    // the intended check caught the input.
    void refusesBadArchives()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!KeyedUnarchiver::unarchive(bytes, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // Every cut of a valid archive is refused cleanly (the sanitizer build watches reads).
    void refusesEveryTruncation()
    {
        auto object = ArchiveObject::create(QStringLiteral("Reading"));
        // Text longer than 14 characters uses the string form with a separate length, so the cuts
        // also go through that encoding.
        object->set(QStringLiteral("note"), ArchiveValue::fromString(QStringLiteral("some note text, longer than fifteen")));
        object->set(QStringLiteral("time"), ArchiveValue::fromDate(utc(0)));
        const QByteArray bytes = KeyedArchiver::archivedData(ArchiveValue::fromObject(object));
        QVERIFY(KeyedUnarchiver::unarchive(bytes));
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            // A fresh string for each length, so a message left from the previous cut cannot
            // satisfy the check that an error was reported.
            QString error;
            QVERIFY2(!KeyedUnarchiver::unarchive(bytes.left(length), &error), qPrintable(QString::number(length)));
            QVERIFY(!error.isEmpty());
        }
    }

    // Sets one limit at a time and resets the others to their defaults, so a refusal can be traced
    // to the limit under test. The archive is first accepted with the defaults.
    void appliesTheLimits()
    {
        const ArchiveValue list = ArchiveValue::fromArray({ArchiveValue::fromArray({ArchiveValue::fromInteger(1)}),
                                                           ArchiveValue::fromInteger(2)});
        const QByteArray bytes = KeyedArchiver::archivedData(list);
        QVERIFY(KeyedUnarchiver::unarchive(bytes));
        QString error;
        UnarchiveLimits limits;
        // The archive has six entries: "$null", the outer and inner arrays, the integers 1 and 2,
        // and the shared NSArray class.
        limits.maxObjects = 3;
        QVERIFY(!KeyedUnarchiver::unarchive(bytes, &error, limits));
        QVERIFY2(error.contains(u"个对象"_s), qPrintable(error));
        limits = {};
        // One byte less than the archive's size is the largest limit that must still refuse it.
        limits.maxBytes = bytes.size() - 1;
        QVERIFY(!KeyedUnarchiver::unarchive(bytes, &error, limits));
        limits = {};
        // Two arrays are nested and the integers add no level, so 2 is just enough and 1 is too
        // little.
        limits.maxDepth = 2;
        QVERIFY(KeyedUnarchiver::unarchive(bytes, &error, limits));
        limits.maxDepth = 1;
        QVERIFY(!KeyedUnarchiver::unarchive(bytes, &error, limits));
        QVERIFY2(error.contains(u"存档嵌套超过"_s), qPrintable(error));
    }

    // Lookup goes along the chain to a class that is registered, which is what lets an unknown
    // subclass be decoded. Without one the result is null; NSObject does not count as a match, or
    // any class at all would be accepted.
    void resolvesRegisteredAncestors()
    {
        const auto &registry = ArchiveClassRegistry::instance();
        QCOMPARE(registry.resolve({QStringLiteral("Unknown"), QStringLiteral("Reading"), QStringLiteral("NSObject")})->name,
                 QStringLiteral("Reading"));
        QVERIFY(!registry.resolve({QStringLiteral("Unknown"), QStringLiteral("NSObject")}));
        QCOMPARE(registry.chainOf(QStringLiteral("Reading")),
                 (QStringList{QStringLiteral("Reading"), QStringLiteral("Sample"), QStringLiteral("NSObject")}));
    }
};

// Must stay below the class, together with the include that follows: a Q_OBJECT class defined in a
// .cpp file needs its moc output included in that file to link.
CORVANE_TEST_GUILESS_MAIN(TestKeyedArchive)
#include "tst_keyedarchive.moc"
