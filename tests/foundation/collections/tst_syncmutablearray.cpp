/*
 * Tests a shared array of reference-counted items, first on one thread and then under load from
 * several. The single-threaded cases build their own array, change it and read the order back
 * through objectEnumerator as plain sequence numbers. They pin down that a refused change leaves
 * the contents as they were and that a lookup goes by pointer, not by equal fields. The last case
 * runs appending, front-inserting and reading threads on one array, then checks the final count
 * and the order of each writer's items.
 */
#include "foundation/collections/QVSyncMutableArray.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Item
{
    int writer = 0;
    int sequence = 0;
    bool operator==(const Item &) const = default;
};

using ItemPtr = std::shared_ptr<Item>;
using Array = QVSyncMutableArray<Item>;

ItemPtr item(int sequence, int writer = 0)
{
    return std::make_shared<Item>(Item{writer, sequence});
}

// Reduces the items to their numbers so that a failed comparison shows readable values. Each
// pointer is dereferenced unchecked, which relies on the array never taking in a null.
QList<int> sequences(const Array &array)
{
    QList<int> result;
    for (const ItemPtr &i : array.objectEnumerator())
        result.append(i->sequence);
    return result;
}

} // namespace

class TestSyncMutableArray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void readsOutOfRangeGiveNothing();
    void changesThatCannotBeDoneChangeNothing();
    void changesInOrder();
    void indexOfObjectComparesIdentity();
    void concurrentReadersAndWriters();
};

void TestSyncMutableArray::readsOutOfRangeGiveNothing()
{
    Array array;
    QCOMPARE(array.count(), 0);
    QVERIFY(!array.firstObject());
    QVERIFY(!array.lastObject());
    QVERIFY(!array.objectAtIndex(0));
    array.addObject(item(1));
    QVERIFY(!array.objectAtIndex(1)); // index equal to count
    // As a signed 64-bit number this index would be -1, so a bounds check done after such a
    // conversion could let it through.
    QVERIFY(!array.objectAtIndex(std::numeric_limits<quint64>::max()));
    QCOMPARE(array.objectAtIndex(0)->sequence, 1);
}

void TestSyncMutableArray::changesThatCannotBeDoneChangeNothing()
{
    Array array;
    array.addObjectsFromArray({item(1), item(2)});
    array.insertObject(item(3), 2); // index equal to count: never appends
    array.insertObject(nullptr, 0);
    array.addObject(nullptr);
    array.replaceObjectAtIndex(0, nullptr);
    array.replaceObjectAtIndex(2, item(9));
    array.removeObjectAtIndex(2);
    array.addObjectsFromArray({});
    QCOMPARE(sequences(array), (QList<int>{1, 2}));

    Array empty;
    empty.removeLastObject();
    QCOMPARE(empty.count(), 0);
}

void TestSyncMutableArray::changesInOrder()
{
    Array array;
    array.addObject(item(1));
    array.addObject(item(3));
    array.insertObject(item(2), 1);
    // The null in the middle is skipped without stopping the call: 4 and 5 are both appended.
    array.addObjectsFromArray({item(4), nullptr, item(5)});
    QCOMPARE(sequences(array), (QList<int>{1, 2, 3, 4, 5}));
    // Traced: {0, 2, 3, 4, 5} after the replacement, {0, 3, 4, 5} after removing index 1, {0, 3,
    // 4} after removing the last.
    array.replaceObjectAtIndex(0, item(0));
    array.removeObjectAtIndex(1);
    array.removeLastObject();
    QCOMPARE(sequences(array), (QList<int>{0, 3, 4}));
    QCOMPARE(array.firstObject()->sequence, 0);
    QCOMPARE(array.lastObject()->sequence, 4);
    array.removeAllObjects();
    QCOMPARE(array.count(), 0);
}

void TestSyncMutableArray::indexOfObjectComparesIdentity()
{
    Array array;
    const ItemPtr a = item(7);
    // Equal fields but a separate allocation. A lookup by value would return 1 for it instead of
    // NotFound.
    const ItemPtr equalToA = item(7);
    QCOMPARE(*a, *equalToA);
    array.addObject(item(1));
    array.addObject(a);
    array.addObject(a);
    QCOMPARE(array.indexOfObject(a), qint64(1));
    QCOMPARE(array.indexOfObject(equalToA), Array::NotFound);
    QCOMPARE(array.indexOfObject(nullptr), Array::NotFound);
    QCOMPARE(Array::NotFound, qint64(0x7FFFFFFFFFFFFFFF));
}

void TestSyncMutableArray::concurrentReadersAndWriters()
{
    constexpr int writers = 4;
    constexpr int perWriter = 2000;
    Array array;
    array.addObject(item(-1, -1)); // a first element that nothing removes
    std::atomic<bool> done{false};
    // Worker threads only count failures and the main thread compares the totals after the joins.
    // A failing QCOMPARE returns from the function around it, which in a lambda would end just
    // that thread's work.
    std::atomic<int> ownChangeMissed{0};
    std::atomic<int> badReads{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int s = 0; s < perWriter; ++s) {
                const ItemPtr mine = item(s, w);
                array.addObject(mine);
                // A thread sees its own change at once.
                if (array.indexOfObject(mine) == Array::NotFound)
                    ++ownChangeMissed;
            }
        });
    }
    // Inserts at the front and takes the same element out again while the writers append.
    threads.emplace_back([&] {
        // Index 0 belongs to this thread alone, since the writers only append. A second thread
        // inserting at the front would break both the index check and the removal.
        for (int s = 0; s < perWriter; ++s) {
            const ItemPtr front = item(s, 99);
            array.insertObject(front, 0);
            if (array.indexOfObject(front) != 0)
                ++ownChangeMissed;
            array.removeObjectAtIndex(0);
        }
    });
    for (int r = 0; r < 3; ++r) {
        threads.emplace_back([&] {
            while (!done.load()) {
                for (const ItemPtr &i : array.objectEnumerator()) {
                    if (!i)
                        ++badReads;
                }
                if (!array.objectAtIndex(0) || !array.lastObject() || array.count() < 1)
                    ++badReads;
            }
        });
    }
    // Threads 0 to 4 are the four writers and the front inserter, in the order they were started.
    // The readers loop until done is set, so it must be set after these joins and before theirs.
    for (int w = 0; w <= writers; ++w)
        threads[w].join();
    done = true;
    for (std::size_t t = writers + 1; t < threads.size(); ++t)
        threads[t].join();

    QCOMPARE(ownChangeMissed.load(), 0);
    QCOMPARE(badReads.load(), 0);
    // 1 + 4 * 2000 = 8001; the front inserts cancel out.
    QCOMPARE(array.count(), qint64(1 + writers * perWriter));
    // Each writer's changes were applied in the order it made them.
    QList<int> next(writers, 0);
    for (const ItemPtr &i : array.objectEnumerator()) {
        if (i->writer < 0)
            continue;
        // Must come before the next line: writer 99 would index past the four entries of next.
        QCOMPARE(i->writer == 99, false);
        QCOMPARE(i->sequence, next[i->writer]++);
    }
}

CORVANE_TEST_GUILESS_MAIN(TestSyncMutableArray)
#include "tst_syncmutablearray.moc"
