/*
 * Checks the numbers StatisticCalculator returns: average, deviation and extremes with and without
 * a window, and the median of a passed list or of logged values. The general cases go through
 * forEachType, which runs one generic lambda for ten number types, while list and filled turn the
 * same double literals into input of each type. Cases that depend on one type, such as integer
 * limits or NaN, build their calculators directly. The test functions share no state.
 */
#include <QTest>

#include "statisticcalculator.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Takes doubles so that one literal list serves every T. The values must fit T, since casting a
// negative or too large double to an integer type is undefined; the limit tests therefore pass
// their integers directly.
template<typename T>
QList<T> list(std::initializer_list<double> values)
{
    QList<T> result;
    for (double v : values)
        result.append(static_cast<T>(v));
    return result;
}

// Adds the values in the order given, which matters with a window: filled<T>(3, {1, 2, 3, 10})
// ends up covering 2, 3 and 10.
template<typename T>
StatisticCalculator<T> filled(std::optional<int> window, std::initializer_list<double> values)
{
    StatisticCalculator<T> calc(window);
    for (const T& v : list<T>(values))
        calc.addValue(v);
    return calc;
}

// The tolerance is relative but never below 1e-6: an expected 0.5 allows 1e-6, an expected 100
// allows 1e-4. A NaN result fails, as comparisons with NaN are false.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) <= 1e-6 * std::max(1.0, std::abs(expected));
}

template<typename T>
QString typeName()
{
    return QString::fromLatin1(QMetaType::fromType<T>().name());
}

// Needs a type named T in scope for the failure text. The expansion repeats its arguments, so they
// should have no side effects.
#define CHECK_NEAR(actual, expected)                                                                           \
    QVERIFY2(near((actual), (expected)), qPrintable(QStringLiteral("%1 for %2: %3, expected %4")                \
                                                        .arg(QLatin1String(#actual), typeName<T>())            \
                                                        .arg(double(actual), 0, 'g', 17)                       \
                                                        .arg(double(expected), 0, 'g', 17)))

// The null pointers carry only a type and are not dereferenced; the lambda gets T back with
// remove_pointer_t. A type added here is tested by every case that uses this helper.
template<typename F>
void forEachType(F&& f)
{
    f(static_cast<signed char*>(nullptr));
    f(static_cast<unsigned char*>(nullptr));
    f(static_cast<short*>(nullptr));
    f(static_cast<unsigned short*>(nullptr));
    f(static_cast<int*>(nullptr));
    f(static_cast<unsigned int*>(nullptr));
    f(static_cast<float*>(nullptr));
    f(static_cast<double*>(nullptr));
    f(static_cast<qint64*>(nullptr));
    f(static_cast<quint64*>(nullptr));
}

} // namespace

// Qt Test runs each private slot as one test function, so a new case has to be declared here as
// well as defined.
class TestStatisticCalculator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyAndSingle();
    void withoutWindow();
    void withWindow();
    void medians();
    void medianOfTheLog();
    void clearKeepsWindowAndLogging();
    void windowOfZeroOrLessIsNoWindow();
    void constantSeries();
    void evenMedianDoesNotOverflow();
    void medianWithNaN();
};

void TestStatisticCalculator::emptyAndSingle()
{
    forEachType([](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        for (std::optional<int> window : {std::optional<int>(), std::optional<int>(3)}) {
            const StatisticCalculator<T> empty(window);
            // An empty calculator has to answer 0 and not NaN, which a division by a count of zero
            // would give.
            QCOMPARE(empty.getAverage(), 0.0);
            QCOMPARE(empty.getDeviation(), 0.0);
            QCOMPARE(empty.getMaximum(), T(0));
            QCOMPARE(empty.getMinimum(), T(0));
            QCOMPARE(empty.getMedian({}), 0.0);

            const StatisticCalculator<T> single = filled<T>(window, {7});
            QCOMPARE(single.getAverage(), 7.0);
            QCOMPARE(single.getMinimum(), T(7));
            QCOMPARE(single.getMaximum(), T(7));
            QCOMPARE(single.getDeviation(), 0.0);
            QCOMPARE(single.getMedian(list<T>({7})), 0.0); // one value has no median
        }
    });
}

void TestStatisticCalculator::withoutWindow()
{
    forEachType([](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // The sum is 40 over 8 values, so the average is 5. The squared distances add up to 32,
        // and 32 / 8 = 4 has the root 2: the deviation divides by n, not by n - 1.
        const StatisticCalculator<T> calc = filled<T>(std::nullopt, {2, 4, 4, 4, 5, 5, 7, 9});
        CHECK_NEAR(calc.getAverage(), 5.0);
        CHECK_NEAR(calc.getDeviation(), 2.0);
        QCOMPARE(calc.getMinimum(), T(2));
        QCOMPARE(calc.getMaximum(), T(9));
        QCOMPARE(calc.window(), std::optional<int>());
    });
}

void TestStatisticCalculator::withWindow()
{
    forEachType([](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // The fourth value pushes out the 1, which was the minimum, so the minimum has to rise to
        // 2.
        StatisticCalculator<T> calc = filled<T>(3, {1, 2, 3, 10});
        CHECK_NEAR(calc.getAverage(), 5.0);
        QCOMPARE(calc.getMinimum(), T(2));
        QCOMPARE(calc.getMaximum(), T(10));
        CHECK_NEAR(calc.getDeviation(), std::sqrt(38.0 / 3.0)); // over 2, 3, 10

        // the window moves on: 3, 10, 1
        calc.addValue(T(1));
        CHECK_NEAR(calc.getAverage(), 14.0 / 3.0);
        QCOMPARE(calc.getMinimum(), T(1));
        QCOMPARE(calc.getMaximum(), T(10));
    });
}

void TestStatisticCalculator::medians()
{
    forEachType([](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // Without a window the median comes from the list passed in, so one calculator serves all
        // the checks.
        const StatisticCalculator<T> calc;
        const bool real = std::is_floating_point_v<T>;
        QCOMPARE(calc.getMedian(list<T>({5, 1, 3})), 3.0);
        // The middle values are 2 and 3. Floating types give 2.5, integer types cut the mean to 2.
        QCOMPARE(calc.getMedian(list<T>({4, 1, 3, 2})), real ? 2.5 : 2.0);
        QCOMPARE(calc.getMedian(list<T>({2, 4, 4, 4, 5, 5, 7, 9})), real ? 4.5 : 4.0);
        // Unsigned types are skipped because -3 has no value in them.
        if constexpr (std::is_signed_v<T>)
            QCOMPARE(calc.getMedian(list<T>({-3, -2})), real ? -2.5 : -2.0); // toward zero
        // The mean is -0.5, which only integer types cut to 0.
        if constexpr (std::is_signed_v<T> && !real)
            QCOMPARE(calc.getMedian(list<T>({-3, 2})), 0.0);

        // the list passed in stays as it was
        const QList<T> source = list<T>({9, 1, 5});
        // The copy shares its data with source until one of them is modified. Sorting the caller's
        // list in place would detach it and leave 1, 5, 9 here.
        QList<T> copy = source;
        calc.getMedian(copy);
        QCOMPARE(copy, source);
    });
}

void TestStatisticCalculator::medianOfTheLog()
{
    StatisticCalculator<double> logging(2);
    logging.setLogValues(true);
    for (double v : {7.0, 8.0, 9.0})
        logging.addValue(v);
    // The log is bounded by the window of 2, so 7 is gone and 8 and 9 give 8.5; the passed list is
    // ignored.
    QCOMPARE(logging.getMedian({100, 200, 300}), 8.5);
    QCOMPARE(logging.getMedian({}), 8.5);

    StatisticCalculator<int> intLogging(2);
    intLogging.setLogValues(true);
    for (int v : {7, 8, 9})
        intLogging.addValue(v);
    // The logged 8 and 9 average 8.5, cut to 8. The one-element list would have given 0.
    QCOMPARE(intLogging.getMedian({1}), 8.0);

    StatisticCalculator<double> notLogging(2);
    for (double v : {7.0, 8.0, 9.0})
        notLogging.addValue(v);
    // With a window set the passed list does not count even when logging is off, so the result is
    // 0 and not 2.
    QCOMPARE(notLogging.getMedian({1, 2, 3}), 0.0);

    // only values added while logging is on are logged; switching off keeps them
    StatisticCalculator<double> late(3);
    late.addValue(100);
    late.addValue(200);
    late.setLogValues(true);
    late.addValue(1);
    late.addValue(3);
    late.setLogValues(false);
    late.addValue(500);
    // The log holds just 1 and 3. Had the 500 been logged too, the median would be 3.
    QCOMPARE(late.getMedian({}), 2.0);

    // without a window the log stays empty and the list passed in counts
    StatisticCalculator<double> plain;
    plain.setLogValues(true);
    plain.addValue(50);
    QCOMPARE(plain.getMedian({1, 2, 3}), 2.0);
}

void TestStatisticCalculator::clearKeepsWindowAndLogging()
{
    StatisticCalculator<int> calc(2);
    calc.setLogValues(true);
    for (int v : {5, 6, 7})
        calc.addValue(v);
    calc.clear();
    QCOMPARE(calc.getAverage(), 0.0);
    QCOMPARE(calc.getDeviation(), 0.0);
    QCOMPARE(calc.getMaximum(), 0);
    QCOMPARE(calc.getMinimum(), 0);
    // A 0 here shows that the window survived clear(); without one the list would give 2.
    QCOMPARE(calc.getMedian({1, 2, 3}), 0.0);
    for (int v : {10, 20, 30})
        calc.addValue(v);
    // Only 20 and 30 are in the window; all three values would average 20.
    QCOMPARE(calc.getAverage(), 25.0);
    QCOMPARE(calc.getMinimum(), 20);
    QCOMPARE(calc.getMedian({}), 25.0);

    StatisticCalculator<double> plain = filled<double>(std::nullopt, {1, 2, 3});
    plain.clear();
    QCOMPARE(plain.getMinimum(), 0.0);
    // A negative value shows up a stale maximum, since a leftover 3 or a 0 would win over it.
    plain.addValue(-4);
    QCOMPARE(plain.getMaximum(), -4.0); // the extremes were forgotten
    QCOMPARE(plain.getAverage(), -4.0);
}

void TestStatisticCalculator::windowOfZeroOrLessIsNoWindow()
{
    for (int window : {0, -1, -5}) {
        StatisticCalculator<int> calc = filled<int>(window, {1, 2, 3, 10});
        calc.setLogValues(true);
        QCOMPARE(calc.window(), std::optional<int>());
        QCOMPARE(calc.getAverage(), 4.0);
        QCOMPARE(calc.getMinimum(), 1);
        QCOMPARE(calc.getMaximum(), 10);
        // The squared distances from 4 are 9, 4, 1 and 36, together 50, and 50 / 4 = 12.5.
        QVERIFY(near(calc.getDeviation(), std::sqrt(12.5)));
        QCOMPARE(calc.getMedian({1, 2, 3}), 2.0);
    }
}

void TestStatisticCalculator::constantSeries()
{
    // rounding makes the running variance of these series slightly negative
    const QList<QPair<double, int>> series = {{0.1, 3}, {0.3, 7}, {3.3, 7}, {7.7, 10}, {0.7, 7}};
    for (const auto& [value, count] : series) {
        StatisticCalculator<double> calc;
        for (int i = 0; i < count; ++i)
            calc.addValue(value);
        // Comparing with 0.0 leaves no tolerance. A negative variance must not reach the square
        // root, which would return NaN.
        QCOMPARE(calc.getDeviation(), 0.0);
        StatisticCalculator<float> floats;
        for (int i = 0; i < count; ++i)
            floats.addValue(float(value));
        QVERIFY(!std::isnan(floats.getDeviation()));
        QVERIFY(floats.getDeviation() < 1e-6);
    }
}

void TestStatisticCalculator::evenMedianDoesNotOverflow()
{
    const StatisticCalculator<int> ints;
    const int maxInt = std::numeric_limits<int>::max();
    const int minInt = std::numeric_limits<int>::min();
    // Adding the two values first would overflow int, which is undefined for signed types.
    QCOMPARE(ints.getMedian({maxInt, maxInt - 2}), double(maxInt - 1));
    QCOMPARE(ints.getMedian({minInt, minInt + 2}), double(minInt + 1));
    // Here the difference overflows as well, so halving the distance in int is no way round it.
    // The mean is -0.5, cut to 0.
    QCOMPARE(ints.getMedian({minInt, maxInt}), 0.0);

    const StatisticCalculator<qint64> longs;
    const qint64 maxLong = std::numeric_limits<qint64>::max();
    // A double has 53 significant bits, so maxLong becomes 2^63 and the results are compared at
    // that precision.
    QCOMPARE(longs.getMedian({maxLong, maxLong}), double(maxLong));
    QCOMPARE(longs.getMedian({-maxLong, -maxLong + 1}), double(-maxLong + 1)); // toward zero

    const StatisticCalculator<quint64> unsignedLongs;
    const quint64 maxULong = std::numeric_limits<quint64>::max();
    // Unsigned addition wraps: the sum would come back as 2^64 - 4, and half of that is only about
    // 2^63.
    QCOMPARE(unsignedLongs.getMedian({maxULong, maxULong - 2}), double(maxULong - 1));

    const StatisticCalculator<unsigned char> bytes;
    // The sum 508 does not fit a byte; stored in one it would be 252 and the median 126.
    QCOMPARE(bytes.getMedian({255, 253}), 254.0);
    const StatisticCalculator<signed char> signedBytes;
    QCOMPARE(signedBytes.getMedian({-128, -127}), -127.0);
}

void TestStatisticCalculator::medianWithNaN()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const StatisticCalculator<double> calc;
    // The order is 1, 2, 3, NaN, NaN, so the middle is 3. A plain less-than is no valid sort order
    // once NaN is present, as NaN would count as equal to every number.
    QCOMPARE(calc.getMedian({nan, 3, 1, nan, 2}), 3.0); // NaN sorts last
}

QTEST_GUILESS_MAIN(TestStatisticCalculator)
#include "tst_statisticcalculator.moc"
