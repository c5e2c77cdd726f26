/*
 * Tests GenericSignalImpl with CANopenObjectValue and J1939Value: history, running statistics,
 * cached average and deviation, worker thread and rating. setNewValue scales a sample, stores it
 * and feeds the statistics, whereas appendValues fills the history alone, and many cases rest on
 * that split. The caches lag behind until updateAverageAndDeviation, rebuildStatisticsFromValues
 * or the worker of AppendValue refreshes them. The history limit is static and shared by the
 * stores, so cleanup puts it back after each case.
 */
#include <QTest>

#include "canopenobjectvalue.h"
#include "genericsignal.h"
#include "genericsignalimpl.h"
#include "j1939value.h"

#include <QDir>

#include <cstring>
#include <thread>

using Store = GenericSignalImpl<CANopenObjectValue>;

namespace {

template<typename T = CANopenObjectValue>
T raw(const QVariant& value)
{
    T sample;
    sample.value = value;
    return sample;
}

// A REAL32 sample carries the bit pattern of the float in an unsigned integer. A plain conversion
// would turn 2.5 into 2 and lose the pattern, hence the memcpy.
QVariant floatBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return QVariant(bits);
}

template<typename T = CANopenObjectValue>
QList<T> raws(std::initializer_list<double> values)
{
    QList<T> list;
    for (double v : values)
        list.append(raw<T>(QVariant(v)));
    return list;
}

// A REAL64 store whose cached average and deviation come from `basis` and
// whose history then holds `history`.
void prepare(Store& store, std::initializer_list<double> basis, std::initializer_list<double> history)
{
    // setDatatype comes first because it empties the calculator. With basis {8, 12} the rebuild
    // caches average 10 and deviation 2. clearValues then drops the history and the running
    // statistics but not the caches, and the last append leaves them alone too.
    store.setDatatype(CAN::TYPE_REAL64);
    store.appendValues(raws(basis), 1.0, 0.0);
    store.rebuildStatisticsFromValues();
    store.clearValues();
    store.appendValues(raws(history), 1.0, 0.0);
}

// Linux lists one directory per thread here; where the path does not exist the list is empty and
// the result is 0.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Threads that earlier cases joined may still be leaving the process (the
// threads of QThread are detached): the count once it holds still.
int settledThreadCount()
{
    // Two equal counts 50 ms apart end the wait. After 40 rounds, about two seconds, the last
    // count is returned even if it still moves.
    int count = threadCount();
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const int now = threadCount();
        if (now == count)
            break;
        count = now;
    }
    return count;
}

// The history may exceed its limit by a tenth before it is cut: with limit 10 the eleventh value
// stays, the twelfth brings it back to 10, and the oldest left is 3. A failing check returns from
// this helper only, so the next call in appendTrimsHistory still runs.
template<typename T>
void checkTrimming()
{
    GenericSignal::setMaxValueCount(10);
    GenericSignalImpl<T> store;
    store.setDatatype(CAN::TYPE_INTEGER32);
    store.setValueHandling(GenericSignal::AppendValue);
    for (int i = 1; i <= 11; ++i)
        QVERIFY(store.setNewValue(raw<T>(QVariant(i)), 1.0, 0.0));
    QCOMPARE(store.getValueCount(), 11u);
    store.setNewValue(raw<T>(QVariant(12)), 1.0, 0.0);
    QCOMPARE(store.getValueCount(), 10u);
    T oldest;
    QVERIFY(store.getValue(0, oldest));
    QCOMPARE(oldest.scaledValue.toInt(), 3);
    QCOMPARE(store.getMin(), 1.0); // trimmed values stay in the statistics

    // Limit 0 turns trimming off: 30 values on top of the 10 give 40.
    GenericSignal::setMaxValueCount(0);
    for (int i = 0; i < 30; ++i)
        store.setNewValue(raw<T>(QVariant(i)), 1.0, 0.0);
    QCOMPARE(store.getValueCount(), 40u);
    GenericSignal::setMaxValueCount(10000);
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data fills the
// rows for its namesake, which then runs once per row.
class TestSignalValueStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void newStore();
    void replaceNewest();
    void appendTrimsHistory();
    void refusedHandling();
    void scaling_data();
    void scaling();
    void statisticsAndMedian();
    void setDatatypeEmptiesCalculator();
    void indexAccess();
    void appendRebuildAndClear();
    void worker();
    void rating_data();
    void rating();
    void ratingSpecialCases();
    void thresholdsAndDeviators();
    void concurrentUse();
};

// Qt Test calls this after each test function and data row, also when a check failed, so a limit
// of 10 or 500 left by an early return does not reach the next case.
void TestSignalValueStore::cleanup()
{
    GenericSignal::setMaxValueCount(10000);
}

void TestSignalValueStore::newStore()
{
    Store store;
    QCOMPARE(store.getValueCount(), 0u);
    QCOMPARE(store.getAgeInSeconds(), -1.0);
    QCOMPARE(store.getAverage(), 0.0);
    QCOMPARE(store.getDeviation(), 0.0);
    QCOMPARE(int(store.getDatatype()), 0);
    QCOMPARE(store.getValueHandling(), GenericSignal::ReplaceNewest);
    QVERIFY(!store.getValue().value.isValid());
}

void TestSignalValueStore::replaceNewest()
{
    Store store;
    store.setDatatype(CAN::TYPE_UNSIGNED16);
    for (int v : {5, 9, 7})
        QVERIFY(store.setNewValue(raw(QVariant(v)), 1.0, 0.0));
    // One value is kept, but the statistics have seen all three: maximum 9, minimum 5 and, once
    // refreshed, average 21 / 3 = 7.
    QCOMPARE(store.getValueCount(), 1u);
    QCOMPARE(store.getValue().scaledValue.toInt(), 7);
    QCOMPARE(store.getMax(), 9.0);
    QCOMPARE(store.getMin(), 5.0);
    QVERIFY(store.getAgeInSeconds() >= 0.0);
    QCOMPARE(store.getAverage(), 0.0); // the caches wait for the worker or a refresh
    store.updateAverageAndDeviation();
    QCOMPARE(store.getAverage(), 7.0);

    // values from appendValues stay in front of the newest one
    store.appendValues(raws({1, 2}), 1.0, 0.0);
    // The append has brought the history to three entries; the new value replaces one of them
    // instead of adding a fourth.
    store.setNewValue(raw(QVariant(3)), 1.0, 0.0);
    QCOMPARE(store.getValueCount(), 3u);

    // before any setDatatype the values are scaled as double, counted as int
    Store untyped;
    untyped.setNewValue(raw(QVariant(2.25)), 1.0, 0.0);
    QCOMPARE(untyped.getValue().scaledValue.toDouble(), 2.25);
    QCOMPARE(untyped.getMax(), 2.0);
}

void TestSignalValueStore::appendTrimsHistory()
{
    checkTrimming<CANopenObjectValue>();
    checkTrimming<J1939Value>();
}

void TestSignalValueStore::refusedHandling()
{
    Store store;
    // A handling that setNewValue does not know, forced here by a cast, has to act like
    // IgnoreValue: return false and leave history, age and statistics untouched.
    store.setValueHandling(GenericSignal::NewValueHandlingType(7));
    QVERIFY(!store.setNewValue(raw(QVariant(1)), 1.0, 0.0));
    store.setValueHandling(GenericSignal::IgnoreValue);
    QVERIFY(!store.setNewValue(raw(QVariant(1)), 1.0, 0.0));
    QCOMPARE(store.getValueCount(), 0u);
    QCOMPARE(store.getAgeInSeconds(), -1.0);
    QCOMPARE(store.getMax(), 0.0);
}

void TestSignalValueStore::scaling_data()
{
    QTest::addColumn<int>("datatype");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("scaling");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("keepScaled");
    QTest::addColumn<QVariant>("expected");

    // The result is value * scaling + offset, cut to an integer and wrapped to the width of the
    // type: 200 * 2 = 400, less 256, is 144, and 100 + 50 = 150, less 256, is -106. Results of 8
    // and 16 bits are expected as int, the unsigned ones too.
    QTest::newRow("UNSIGNED8 wraps") << 5 << QVariant(200) << 2.0 << 0.0 << false << QVariant(int(144));
    QTest::newRow("INTEGER8 wraps") << 2 << QVariant(100) << 1.0 << 50.0 << false << QVariant(int(-106));
    QTest::newRow("INTEGER16 wraps") << 3 << QVariant(30000) << 2.0 << 0.0 << false << QVariant(int(-5536));
    QTest::newRow("UNSIGNED16") << 6 << QVariant(1000) << 0.5 << 3.7 << false << QVariant(int(503));
    // Fractions are cut towards zero, not rounded: -13.3 becomes -13, and 13.8 in the next row
    // becomes 13.
    QTest::newRow("INTEGER32 truncates") << 4 << QVariant(-7) << 1.9 << 0.0 << false << QVariant(int(-13));
    QTest::newRow("INTEGER24") << 16 << QVariant(7) << 1.9 << 0.5 << false << QVariant(int(13));
    // 8000000000 does not fit 32 bits; less 4294967296 it leaves 3705032704.
    QTest::newRow("UNSIGNED32 low bits") << 7 << QVariant(4000000000u) << 2.0 << 0.0 << false
                                         << QVariant(uint(3705032704u));
    QTest::newRow("UNSIGNED24") << 22 << QVariant(10) << 3.0 << 1.0 << false << QVariant(uint(31));
    QTest::newRow("INTEGER64") << 21 << QVariant(qlonglong(-4000000000LL)) << 2.0 << 1.0 << false
                               << QVariant(qlonglong(-7999999999LL));
    QTest::newRow("INTEGER40") << 18 << QVariant(5) << 1.0 << -10.0 << false << QVariant(qlonglong(-5));
    QTest::newRow("UNSIGNED64") << 27 << QVariant(qulonglong(1) << 40) << 4.0 << 0.0 << false
                                << QVariant(qulonglong(1) << 42);
    QTest::newRow("UNSIGNED48") << 25 << QVariant(qulonglong(6)) << 0.5 << 0.0 << false << QVariant(qulonglong(3));
    QTest::newRow("REAL64") << 17 << QVariant(1.5) << 2.0 << 0.25 << false << QVariant(3.25);
    QTest::newRow("no type is double") << 0 << QVariant(1.5) << 2.0 << 0.25 << false << QVariant(3.25);
    QTest::newRow("REAL32 from its bits") << 8 << floatBits(2.5f) << 2.0 << 1.0 << false << QVariant(6.0f);
    // BOOLEAN has no value type to calculate in, so the raw value is copied and scaling and offset
    // have no effect.
    QTest::newRow("BOOLEAN copies") << 1 << QVariant(true) << 2.0 << 1.0 << false << QVariant(true);
    QTest::newRow("keep scaled") << 5 << QVariant(200) << 2.0 << 0.0 << true << QVariant(QStringLiteral("kept"));
    // Without a value type the copy wins over keepScaled: the "kept" that scaling() fills in is
    // replaced by the raw text.
    QTest::newRow("keep scaled without value type") << 9 << QVariant(QStringLiteral("text")) << 2.0 << 0.0 << true
                                                    << QVariant(QStringLiteral("text"));
    // Text that is no number counts as 0, so only the offset is left: 0 * 2 + 3 = 3.
    QTest::newRow("not a number") << 4 << QVariant(QStringLiteral("x")) << 2.0 << 3.0 << false << QVariant(int(3));
    // 2e30 exceeds even 64 bits. The low 32 bits of a 64-bit maximum are all ones, which an int
    // reads as -1; saturating at 32 bits would give 2147483647.
    QTest::newRow("out of range saturates") << 4 << QVariant(2) << 1e30 << 0.0 << false << QVariant(int(-1));
}

void TestSignalValueStore::scaling()
{
    QFETCH(int, datatype);
    QFETCH(QVariant, value);
    QFETCH(double, scaling);
    QFETCH(double, offset);
    QFETCH(bool, keepScaled);
    QFETCH(QVariant, expected);

    Store store;
    store.setDatatype(CAN::CANopenDataType(datatype));
    CANopenObjectValue sample = raw(value);
    sample.keepScaled = keepScaled;
    if (keepScaled)
        sample.scaledValue = QVariant(QStringLiteral("kept"));
    store.scaleAndAppendValue(sample, scaling, offset);
    // The types are compared separately because QVariant converts between numeric types: int 31
    // and uint 31 would pass the next line as equal.
    QCOMPARE(sample.scaledValue.typeId(), expected.typeId());
    QCOMPARE(sample.scaledValue, expected);
    // scaleAndAppendValue writes its result into the sample passed by reference and adds nothing
    // to the history.
    QCOMPARE(store.getValueCount(), 0u);

    // setNewValue stores the same scaled value
    sample.scaledValue = keepScaled ? QVariant(QStringLiteral("kept")) : QVariant();
    // scaledValue was reset just above, since the first call had written to it and an old result
    // could hide a setNewValue that does not scale.
    QVERIFY(store.setNewValue(sample, scaling, offset));
    QCOMPARE(store.getValue().scaledValue, expected);
    QCOMPARE(store.getValues().last().scaledValue, expected);
}

void TestSignalValueStore::statisticsAndMedian()
{
    Store store;
    store.setDatatype(CAN::TYPE_UNSIGNED8);
    for (int v : {1, 2, 3, 4})
        store.setNewValue(raw(QVariant(v)), 1.0, 0.0);
    double average = -1;
    double median = -1;
    double deviation = -1;
    QVariant maximum;
    QVariant minimum;
    unsigned int count = 99;
    // The count is that of the history, while average and extremes cover all four samples. The
    // deviation divides by n, not n - 1: (2.25 + 0.25 + 0.25 + 2.25) / 4 = 1.25.
    store.getValueStatistics(average, maximum, minimum, median, deviation, count);
    QCOMPARE(count, 1u);
    QCOMPARE(median, 0.0); // ReplaceNewest keeps no history to take a median of
    QCOMPARE(average, 2.5);
    QCOMPARE(maximum, QVariant(4.0));
    QCOMPARE(minimum, QVariant(1.0));
    QVERIFY(qAbs(deviation - std::sqrt(1.25)) < 1e-12);

    Store history;
    history.setDatatype(CAN::TYPE_UNSIGNED8);
    history.setValueHandling(GenericSignal::AppendValue);
    history.setNewValue(raw(QVariant(9)), 1.0, 0.0);
    history.getValueStatistics(average, maximum, minimum, median, deviation, count);
    QCOMPARE(median, 0.0); // one value
    for (int v : {1, 2, 4})
        history.setNewValue(raw(QVariant(v)), 1.0, 0.0);
    // The samples came as 9, 1, 2, 4, so the median needs them sorted: the middle pair of 1, 2, 4,
    // 9 is 2 and 4. One more 2 makes the count odd, and the middle value is taken as it is.
    history.getValueStatistics(average, maximum, minimum, median, deviation, count);
    QCOMPARE(count, 4u);
    QCOMPARE(median, 3.0); // (2 + 4) / 2 in the value type
    history.setNewValue(raw(QVariant(2)), 1.0, 0.0);
    history.getValueStatistics(average, maximum, minimum, median, deviation, count);
    QCOMPARE(median, 2.0);
    QCOMPARE(average, 18.0 / 5.0);
}

void TestSignalValueStore::setDatatypeEmptiesCalculator()
{
    Store store;
    store.setDatatype(CAN::TYPE_INTEGER16);
    store.setNewValue(raw(QVariant(-40)), 1.0, 0.0);
    store.setNewValue(raw(QVariant(12)), 1.0, 0.0);
    QCOMPARE(store.getMin(), -40.0);
    // Setting the same type again still empties the calculator: the minimum falls from -40 to 0,
    // and the next sample starts the statistics anew.
    store.setDatatype(CAN::TYPE_INTEGER16);
    QCOMPARE(store.getMin(), 0.0);
    QCOMPARE(store.getValueCount(), 1u); // the history stays
    store.setNewValue(raw(QVariant(5)), 1.0, 0.0);
    QCOMPARE(store.getMax(), 5.0);
    // a type without a value type keeps the calculator
    store.setDatatype(CAN::TYPE_BOOLEAN);
    QCOMPARE(store.getMax(), 5.0);
}

void TestSignalValueStore::indexAccess()
{
    Store store;
    store.setDatatype(CAN::TYPE_INTEGER32);
    store.setValueHandling(GenericSignal::AppendValue);
    for (int v : {10, 20, 30})
        store.setNewValue(raw(QVariant(v)), 1.0, 0.0);
    // The -1 shows that a refused index, below zero or equal to the count, leaves the output
    // argument as it was.
    CANopenObjectValue value = raw(QVariant(-1));
    QVERIFY(!store.getValue(-1, value));
    QVERIFY(!store.getValue(int(store.getValueCount()), value));
    QCOMPARE(value.value.toInt(), -1);
    QVERIFY(store.getValue(0, value));
    QCOMPARE(value.scaledValue.toInt(), 10);
    QCOMPARE(store.getValues().size(), 3);
}

void TestSignalValueStore::appendRebuildAndClear()
{
    Store store;
    store.setDatatype(CAN::TYPE_REAL64);
    store.setNewValue(raw(QVariant(100.0)), 1.0, 0.0);
    // The scaling given here applies to every entry, so the history becomes 200, 2, 4, 6. The
    // value behind getValue() is held apart from it and keeps its 100.
    store.appendValues(raws({1, 2, 3}), 2.0, 0.0);
    QCOMPARE(store.getValueCount(), 4u);
    QCOMPARE(store.getValues().at(0).scaledValue.toDouble(), 200.0); // the whole history is re-scaled
    QCOMPARE(store.getValues().at(3).scaledValue.toDouble(), 6.0);
    QCOMPARE(store.getMax(), 100.0); // the statistics do not see appended values
    QCOMPARE(store.getValue().scaledValue.toDouble(), 100.0);

    // Scaling starts from the raw values again, so factors do not pile up: raw 1 gives 1 * 1 + 1 =
    // 2, not 2 * 1 + 1 = 3.
    store.updateScaledValues(1.0, 1.0);
    QCOMPARE(store.getValues().at(1).scaledValue.toDouble(), 2.0);

    // The rebuild counts the history as it is scaled now: 101, 2, 3, 4. It also refreshes the
    // caches and makes the last entry the newest value.
    store.rebuildStatisticsFromValues();
    QCOMPARE(store.getMax(), 101.0);
    QCOMPARE(store.getMin(), 2.0);
    QCOMPARE(store.getAverage(), (101.0 + 2 + 3 + 4) / 4);
    QVERIFY(store.getDeviation() > 0);
    QCOMPARE(store.getValue().scaledValue.toDouble(), 4.0);

    const double cachedAverage = store.getAverage();
    // The cached average and the newest value survive the clearing; prepare() depends on this.
    store.clearValues();
    QCOMPARE(store.getValueCount(), 0u);
    QCOMPARE(store.getMax(), 0.0);
    QCOMPARE(store.getAverage(), cachedAverage);
    QCOMPARE(store.getValue().scaledValue.toDouble(), 4.0);
}

// Generous: the worker runs on a loaded machine too.
static constexpr int kWorkerWait = 10000;

void TestSignalValueStore::worker()
{
    const int baseline = settledThreadCount();
    {
        Store store;
        store.setDatatype(CAN::TYPE_INTEGER32);
        store.setValueHandling(GenericSignal::AppendValue);
        store.setValueHandling(GenericSignal::AppendValue); // no second worker
        QCOMPARE(threadCount(), baseline + 1);
        // The sum is 40, so the average is 5; the squared distances add up to 32, and the root of
        // 32 / 8 is 2. The worker refreshes in its own time, so the checks poll.
        for (int v : {2, 4, 4, 4, 5, 5, 7, 9})
            store.setNewValue(raw(QVariant(v)), 1.0, 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(store.getAverage(), 5.0, kWorkerWait);
        QTRY_COMPARE_WITH_TIMEOUT(store.getDeviation(), 2.0, kWorkerWait);

        store.setValueHandling(GenericSignal::ReplaceNewest);
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), baseline, kWorkerWait);
        // This moves the true average to 1040 / 9, about 115.6, while the cache stays at 5 until
        // AppendValue starts a worker again.
        store.setNewValue(raw(QVariant(1000)), 1.0, 0.0);
        QTest::qWait(250);
        QCOMPARE(store.getAverage(), 5.0); // nobody refreshes the caches now

        store.setValueHandling(GenericSignal::AppendValue);
        QTRY_VERIFY_WITH_TIMEOUT(store.getAverage() > 5.0, kWorkerWait);
    } // the destructor stops and joins the worker
    QTRY_COMPARE_WITH_TIMEOUT(threadCount(), baseline, kWorkerWait);
}

// The rows fit 100 times the distance to the nearer limit over a quarter of the band width, capped
// at 100 and rounded: 13 gives 1 / 2, so 50, and 13.5 gives 0.5 / 2, so 25. On a limit or outside
// the rating is 0.
void TestSignalValueStore::rating_data()
{
    QTest::addColumn<double>("newest");
    QTest::addColumn<bool>("useUser");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("rating");

    // cached average 10, deviation 2, factor 2: band 6 to 14
    QTest::newRow("8") << 8.0 << false << 0.0 << 0.0 << 100;
    QTest::newRow("10") << 10.0 << false << 0.0 << 0.0 << 100;
    QTest::newRow("12") << 12.0 << false << 0.0 << 0.0 << 100;
    QTest::newRow("13") << 13.0 << false << 0.0 << 0.0 << 50;
    QTest::newRow("7") << 7.0 << false << 0.0 << 0.0 << 50;
    QTest::newRow("13.5") << 13.5 << false << 0.0 << 0.0 << 25;
    QTest::newRow("6.5") << 6.5 << false << 0.0 << 0.0 << 25;
    QTest::newRow("6") << 6.0 << false << 0.0 << 0.0 << 0;
    QTest::newRow("14") << 14.0 << false << 0.0 << 0.0 << 0;
    QTest::newRow("14.5") << 14.5 << false << 0.0 << 0.0 << 0;
    // A quarter of the band 0 to 400 is 100, so 0.5 rates 0.5 and rounds up to 1, while 0.4 rounds
    // down to 0.
    QTest::newRow("user 0.5") << 0.5 << true << 0.0 << 400.0 << 1;
    QTest::newRow("user 0.4") << 0.4 << true << 0.0 << 400.0 << 0;
    QTest::newRow("user 399.5") << 399.5 << true << 0.0 << 400.0 << 1;
    QTest::newRow("user limits crossed") << 7.0 << true << 10.0 << 5.0 << 0;
    QTest::newRow("user point band") << 5.0 << true << 5.0 << 5.0 << 100;
}

void TestSignalValueStore::rating()
{
    QFETCH(double, newest);
    QFETCH(bool, useUser);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(int, rating);
    Store store;
    // The last value is the one rated. The 10 in front is needed because a history of fewer than
    // two values rates 100 whatever the band.
    prepare(store, {8, 12}, {10, newest});
    QCOMPARE(store.getAverage(), 10.0);
    QCOMPARE(store.getDeviation(), 2.0);
    QCOMPARE(int(store.getRating(2.0, useUser, lower, upper)), rating);
}

void TestSignalValueStore::ratingSpecialCases()
{
    {
        Store single;
        prepare(single, {8, 12}, {1000});
        QCOMPARE(int(single.getRating(2.0, false, 0, 0)), 100); // fewer than two values
        Store empty;
        QCOMPARE(int(empty.getRating(2.0, true, 5, 6)), 100);
    }
    {
        Store point; // deviation 0: the band is the average alone
        prepare(point, {10, 10}, {3, 10});
        QCOMPARE(int(point.getRating(2.0, false, 0, 0)), 100);
        point.appendValues(raws({10.001}), 1.0, 0.0);
        QCOMPARE(int(point.getRating(2.0, false, 0, 0)), 0);
    }
    {
        Store boolean;
        prepare(boolean, {8, 12}, {1, 1000});
        boolean.setDatatype(CAN::TYPE_BOOLEAN);
        QCOMPARE(int(boolean.getRating(2.0, false, 0, 0)), 100);
    }
    {
        Store real32;
        real32.setDatatype(CAN::TYPE_REAL32);
        // User limits need no cached average, so the append is enough. In the band 2 to 6, 3.5
        // reaches the cap, and 5.5 is 0.5 from a limit, which gives 50.
        real32.appendValues({raw(floatBits(1.0f)), raw(floatBits(3.5f))}, 1.0, 0.0);
        QCOMPARE(int(real32.getRating(2.0, true, 2.0, 6.0)), 100);
        real32.appendValues({raw(floatBits(5.5f))}, 1.0, 0.0);
        QCOMPARE(int(real32.getRating(2.0, true, 2.0, 6.0)), 50);
    }
    {
        // the rating converts to the value type of the data type first
        Store bytes;
        prepare(bytes, {8, 12}, {1, 13.4});
        // The caches outlive setDatatype, so the band is still 6 to 14. Unconverted, 13.4 would
        // rate 0.6 / 2, so 30.
        bytes.setDatatype(CAN::TYPE_UNSIGNED8);
        QCOMPARE(int(bytes.getRating(2.0, false, 0, 0)), 50); // 13.4 read as 13
    }
}

void TestSignalValueStore::thresholdsAndDeviators()
{
    Store store;
    prepare(store, {8, 12}, {5, 6, 10, 14, 15});
    QCOMPARE(store.getLowerThreshold(0), 10.0);
    QCOMPARE(store.getUpperThreshold(0), 10.0);
    QCOMPARE(store.getLowerThreshold(2), 6.0);
    QCOMPARE(store.getUpperThreshold(2), 14.0);
    // Values on a limit are no deviators, so 6 and 14 stay out although they would rate 0. Factor
    // 10 widens the band to -10 to 30, which holds all five.
    const QList<CANopenObjectValue> deviators = store.getDeviators(2);
    QCOMPARE(deviators.size(), 2);
    QCOMPARE(deviators.at(0).scaledValue.toDouble(), 5.0);
    QCOMPARE(deviators.at(1).scaledValue.toDouble(), 15.0);
    QCOMPARE(store.getDeviators(10).size(), 0);

    GenericSignalImpl<J1939Value> j1939;
    j1939.setDatatype(CAN::TYPE_REAL64);
    j1939.appendValues(raws<J1939Value>({8, 12}), 1.0, 0.0);
    j1939.rebuildStatisticsFromValues();
    j1939.appendValues(raws<J1939Value>({20}), 1.0, 0.0);
    QCOMPARE(j1939.getDeviators(2).size(), 1);
    QCOMPARE(int(j1939.getRating(2.0, false, 0, 0)), 0);
}

void TestSignalValueStore::concurrentUse()
{
    // one thread feeds while another reads and the worker refreshes
    Store store;
    store.setDatatype(CAN::TYPE_UNSIGNED16);
    store.setValueHandling(GenericSignal::AppendValue);
    GenericSignal::setMaxValueCount(500);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // The feeder stops at value 1500 until the reader has finished a round, so the two overlap on
    // any schedule. The reader loops until done is set and so cannot leave the feeder waiting.
    std::thread feeder([&] {
        for (int i = 0; i < 3000; ++i) {
            store.setNewValue(raw(QVariant(i % 100)), 1.0, 0.0);
            // the second half is fed while the reader is at work
            while (i == 1500 && reads.load() == 0)
                std::this_thread::yield();
        }
        done = true;
    });
    unsigned int largestCount = 0;
    // No check macro stands in this loop: a failing one would return with the feeder still
    // joinable, and destroying such a std::thread terminates the program.
    while (!done) {
        double average;
        double median;
        double deviation;
        QVariant maximum;
        QVariant minimum;
        unsigned int count;
        store.getValueStatistics(average, maximum, minimum, median, deviation, count);
        largestCount = qMax(largestCount, count);
        store.getRating(3.0, false, 0, 0);
        store.getDeviators(1.0);
        ++reads;
    }
    feeder.join();
    QVERIFY(largestCount <= 550);
    // The worker may not have refreshed since the last sample. The statistics cover all 3000
    // samples, thirty rounds of 0 to 99, though trimming keeps the history at 550 or fewer.
    store.updateAverageAndDeviation();
    QCOMPARE(store.getAverage(), 49.5);
    QCOMPARE(store.getMax(), 99.0);
    QVERIFY(store.getValueCount() <= 550u);
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included below
// it.
QTEST_GUILESS_MAIN(TestSignalValueStore)
#include "tst_signalvaluestore.moc"
