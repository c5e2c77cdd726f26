/*
 * Runs SimpleStatisticCalculator over a table of value lists and compares maximum, minimum,
 * average, median and deviation with worked-out results. The rows store their values as double
 * together with the name of an element type; the test slot turns that name into a template
 * instantiation of check(), which converts the list and calls the calculator through its
 * single-result functions and both calcStatistics() overloads. Comparison goes through near(), so
 * infinities and NaN can be expected results like ordinary numbers.
 */
#include <QTest>

#include "simplestatisticcalculator.h"

#include <cmath>
#include <cstring>
#include <limits>

using Values = QList<double>;

class TestStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statistics_data();
    void statistics();
};

// Equality is tested first because infinity minus infinity is NaN, which would fail the tolerance
// test; two NaN values count as a match too. The slack is 1e-9 for expected values up to 1 in size
// and grows with them above that: expecting 2.5 allows 2.5e-9.
static bool near(double actual, double expected)
{
    if (actual == expected || (std::isnan(actual) && std::isnan(expected)))
        return true;
    return std::abs(actual - expected) <= 1e-9 * std::max(1.0, std::abs(expected));
}

// A macro rather than a function, so that a failure shows the caller's expression and line and
// returns from the calling function. The arguments appear more than once in the expansion, so they
// must have no side effects. With 17 significant digits two different doubles print differently.
#define VERIFY_NEAR(actual, expected)                                                                          \
    QVERIFY2(near((actual), (expected)),                                                                       \
             qPrintable(QStringLiteral("%1: %2, expected %3")                                                  \
                            .arg(QLatin1String(#actual))                                                       \
                            .arg(actual, 0, 'g', 17)                                                           \
                            .arg(expected, 0, 'g', 17)))

template<typename T>
static void check(const Values& input, bool hasValue, double maximum, double minimum, double average,
                  double median, double deviation)
{
    using Calc = SimpleStatisticCalculator<T>;
    QList<T> values;
    for (double v : input)
        values << static_cast<T>(v);
    const QList<T> original = values;

    // For an empty list the optionals are empty, while calcStatistics() below has to report 0 for
    // both; hasValue tells the two cases apart.
    const std::optional<T> max = Calc::calcMaximum(values);
    const std::optional<T> min = Calc::calcMinimum(values);
    QCOMPARE(max.has_value(), hasValue);
    QCOMPARE(min.has_value(), hasValue);
    if (hasValue) {
        VERIFY_NEAR(static_cast<double>(*max), maximum);
        VERIFY_NEAR(static_cast<double>(*min), minimum);
    }

    // The start values differ from what an empty list must give (0, 0, -1, 0), so an output that
    // calcStatistics() leaves unwritten is noticed there.
    T outMax = T(1);
    T outMin = T(1);
    double outMedian = 99;
    double outAverage = 99;
    double outDeviation = 99;
    Calc::calcStatistics(values, outMax, outMin, outMedian, outAverage);
    VERIFY_NEAR(static_cast<double>(outMax), maximum);
    VERIFY_NEAR(static_cast<double>(outMin), minimum);
    VERIFY_NEAR(outMedian, median);
    VERIFY_NEAR(outAverage, average);

    // Reset, so that results left by the shorter overload cannot satisfy the checks of the longer
    // one.
    outMax = outMin = T(1);
    outMedian = outAverage = 99;
    Calc::calcStatistics(values, outMax, outMin, outMedian, outAverage, outDeviation);
    VERIFY_NEAR(static_cast<double>(outMax), maximum);
    VERIFY_NEAR(static_cast<double>(outMin), minimum);
    VERIFY_NEAR(outMedian, median);
    VERIFY_NEAR(outAverage, average);
    VERIFY_NEAR(outDeviation, deviation);

    VERIFY_NEAR(Calc::getAverage(values), average);
    VERIFY_NEAR(Calc::getDeviation(values), deviation);

    // the caller's list keeps its order (NaN never equals itself: compare bits)
    QCOMPARE(values.size(), original.size());
    QVERIFY(values.isEmpty()
            || std::memcmp(values.constData(), original.constData(), sizeof(T) * size_t(values.size())) == 0);
}

void TestStatistics::statistics_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("average");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("deviation");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double two63 = 9223372036854775808.0;         // 2^63
    // The largest double below 2^64, as doubles are 2048 apart in this range; the cast to quint64
    // therefore stays in range.
    const double nearTwo64 = 18446744073709549568.0;    // 2^64 - 2048

    QTest::newRow("empty") << QStringLiteral("double") << Values{} << false << 0.0 << 0.0 << 0.0 << -1.0 << 0.0;
    QTest::newRow("empty qint32") << QStringLiteral("qint32") << Values{} << false << 0.0 << 0.0 << 0.0 << -1.0 << 0.0;
    // With fewer than two values average and deviation are expected as 0 and the median as -1,
    // although maximum and minimum are already real.
    QTest::newRow("one value") << QStringLiteral("qint32") << Values{7} << true << 7.0 << 7.0 << 0.0 << -1.0 << 0.0;
    // The deviation divides by the number of values: the squares 2.25 + 0.25 + 0.25 + 2.25 make 5,
    // and 5 / 4 = 1.25.
    QTest::newRow("1 2 3 4") << QStringLiteral("double") << Values{1, 2, 3, 4} << true << 4.0 << 1.0 << 2.5 << 2.5
                             << std::sqrt(1.25);
    QTest::newRow("3 1 2 unsorted") << QStringLiteral("qint16") << Values{3, 1, 2} << true << 3.0 << 1.0 << 2.0 << 2.0
                                    << std::sqrt(2.0 / 3.0);
    // The median of an even count is the mean of the middle two, here -1 / 2 = -0.5; integer
    // division would give 0.
    QTest::newRow("qint8 extremes") << QStringLiteral("qint8") << Values{-128, 127} << true << 127.0 << -128.0 << -0.5 << -0.5
                                    << 127.5;
    QTest::newRow("quint8 extremes") << QStringLiteral("quint8") << Values{255, 0, 255} << true << 255.0 << 0.0 << 170.0
                                     << 255.0 << std::sqrt(2 * 85.0 * 85.0 / 3 + 170.0 * 170.0 / 3);
    QTest::newRow("quint16 zeros") << QStringLiteral("quint16") << Values{0, 0} << true << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // The sum 4294967296 no longer fits in 32 bits, so adding up in the element type would wrap to
    // 0.
    QTest::newRow("quint32 large") << QStringLiteral("quint32") << Values{4294967295.0, 1} << true << 4294967295.0 << 1.0
                                   << 2147483648.0 << 2147483648.0 << 2147483647.0;
    QTest::newRow("qint64 negative") << QStringLiteral("qint64") << Values{-6, -2, -4, -8} << true << -2.0 << -8.0 << -5.0
                                     << -5.0 << std::sqrt(5.0);
    QTest::newRow("quint64 above 2^63") << QStringLiteral("quint64") << Values{two63, nearTwo64} << true << nearTwo64 << two63
                                        << (two63 + nearTwo64) / 2 << (two63 + nearTwo64) / 2
                                        << (nearTwo64 - two63) / 2;
    // The expected maximum is the lowest finite float, not the -infinity in the list; the minimum
    // does report -infinity.
    QTest::newRow("float minus infinity only") << QStringLiteral("float") << Values{-inf} << true
                                               << double(std::numeric_limits<float>::lowest()) << -inf << 0.0
                                               << -1.0 << 0.0;
    QTest::newRow("float halves") << QStringLiteral("float") << Values{0.5, 1.5} << true << 1.5 << 0.5 << 1.0 << 1.0 << 0.5;
    // NaN is sorted behind all numbers; maximum and minimum skip it
    QTest::newRow("double with NaN") << QStringLiteral("double") << Values{nan, 1, 2} << true << 2.0 << 1.0 << nan << 2.0 << nan;
}

void TestStatistics::statistics()
{
    QFETCH(QString, type);
    QFETCH(Values, values);
    QFETCH(bool, hasValue);
    QFETCH(double, maximum);
    QFETCH(double, minimum);
    QFETCH(double, average);
    QFETCH(double, median);
    QFETCH(double, deviation);

    // A template argument must be known at compile time, so the type name is mapped by hand. A row
    // with a new type name needs a branch here, otherwise it ends in QFAIL.
    if (type == QLatin1String("qint8"))
        check<qint8>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("quint8"))
        check<quint8>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("qint16"))
        check<qint16>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("quint16"))
        check<quint16>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("qint32"))
        check<qint32>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("quint32"))
        check<quint32>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("qint64"))
        check<qint64>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("quint64"))
        check<quint64>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("float"))
        check<float>(values, hasValue, maximum, minimum, average, median, deviation);
    else if (type == QLatin1String("double"))
        check<double>(values, hasValue, maximum, minimum, average, median, deviation);
    else
        QFAIL("unknown type");
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
