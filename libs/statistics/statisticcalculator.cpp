/*
 * Keeps running statistics along two paths, chosen by whether a window is set. addValue() feeds
 * mSum on both; without a window it updates count, squares and extremes in place, with one it
 * stores the value and evicts the oldest. The getters branch the same way, so a change to what
 * addValue() keeps has to be matched there.
 */
#include "statisticcalculator.h"

#include "statisticmath.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// Mean of two sorted values (a <= b) as T's own arithmetic would give it
// without overflow: integers truncate toward zero, floats take (a + b) * 0.5.
template<typename T>
T midpoint(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>) {
        return (a + b) * T(0.5);
    } else if constexpr (sizeof(T) < sizeof(int)) {
        return T((int(a) + int(b)) / 2);
    } else if constexpr (std::is_unsigned_v<T>) {
        return T(a + (b - a) / 2);
    } else {
        // Opposite signs cannot overflow when added; equal signs could, so those take a difference
        // instead.
        if ((a < 0) != (b < 0))
            return T((a + b) / 2);
        if (a >= 0)
            return T(a + (b - a) / 2);
        // Starting from b keeps the truncation toward zero: -7 and -4 give -4 + (-3 / 2) = -5,
        // while starting from a would give -6.
        return T(b + (a - b) / 2);
    }
}

} // namespace

// A set mWindow is above zero, so it can serve directly as a size limit.
template<typename T>
StatisticCalculator<T>::StatisticCalculator(std::optional<int> window)
    : mWindow(window && *window > 0 ? window : std::nullopt)
{
}

template<typename T>
void StatisticCalculator<T>::dropOldest(QList<T>& list) const
{
    if (list.size() > *mWindow)
        list.removeFirst();
}

template<typename T>
void StatisticCalculator<T>::addValue(T value)
{
    const double x = static_cast<double>(value);
    mSum += x;
    if (!hasWindow()) {
        ++mCount;
        mSumOfSquares += x * x;
        // The flag makes the first value both extremes; otherwise the initial 0 would stay the
        // minimum of 5 and 7.
        if (!mHasExtremes || value < mMinimum)
            mMinimum = value;
        if (!mHasExtremes || value > mMaximum)
            mMaximum = value;
        mHasExtremes = true;
        return;
    }
    mWindowValues.append(value);
    if (mWindowValues.size() > *mWindow) {
        // With a window of 3 holding 1, 2, 3, adding 6 makes the sum 12 and then 11 for 2, 3, 6.
        mSum -= static_cast<double>(mWindowValues.first());
        mWindowValues.removeFirst();
    }
    // Reached only with a window, which dropOldest() needs because it dereferences mWindow.
    if (mLogValues) {
        mValueLog.append(value);
        dropOldest(mValueLog);
    }
}

template<typename T>
void StatisticCalculator<T>::clear()
{
    mSum = 0.0;
    mCount = 0;
    mSumOfSquares = 0.0;
    mMinimum = T(0);
    mMaximum = T(0);
    mHasExtremes = false;
    mWindowValues.clear();
    mValueLog.clear();
}

template<typename T>
double StatisticCalculator<T>::getAverage() const
{
    const double n = hasWindow() ? double(mWindowValues.size()) : double(mCount);
    if (n == 0)
        return 0.0;
    return mSum / n;
}

template<typename T>
double StatisticCalculator<T>::getDeviation() const
{
    if (hasWindow()) {
        if (mWindowValues.size() < 2)
            return 0.0;
        double sum = 0.0;
        for (const T& value : mWindowValues)
            sum += static_cast<double>(value);
        return StatisticMath::populationDeviation(mWindowValues, sum / double(mWindowValues.size()));
    }
    if (mCount < 2)
        return 0.0;
    const double n = double(mCount);
    // Mean of the squares less the square of the mean: 1 and 3 give 10 / 2 - 2 * 2 = 1.
    const double mean = mSum / n;
    // rounding can make the variance of a constant series slightly negative
    const double variance = mSumOfSquares / n - mean * mean;
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
}

template<typename T>
T StatisticCalculator<T>::getMaximum() const
{
    if (!hasWindow())
        return mHasExtremes ? mMaximum : T(0);
    if (mWindowValues.isEmpty())
        return T(0);
    T maximum = mWindowValues.first();
    for (const T& value : mWindowValues) {
        if (value > maximum)
            maximum = value;
    }
    return maximum;
}

template<typename T>
T StatisticCalculator<T>::getMinimum() const
{
    if (!hasWindow())
        return mHasExtremes ? mMinimum : T(0);
    if (mWindowValues.isEmpty())
        return T(0);
    T minimum = mWindowValues.first();
    for (const T& value : mWindowValues) {
        if (value < minimum)
            minimum = value;
    }
    return minimum;
}

template<typename T>
double StatisticCalculator<T>::getMedian(QList<T> values) const
{
    // Sorting works on a copy, so mValueLog keeps the order of arrival that dropOldest() relies
    // on.
    QList<T> sorted = hasWindow() ? mValueLog : std::move(values);
    const qsizetype n = sorted.size();
    if (n < 2)
        return 0.0;
    std::sort(sorted.begin(), sorted.end(), StatisticMath::lessForSort<T>);
    if (n % 2 == 1)
        return static_cast<double>(sorted.at((n - 1) / 2));
    // Sorted ints 1, 2, 5, 9 give the midpoint of 2 and 5, which is 3; doubles give 3.5.
    return static_cast<double>(midpoint(sorted.at(n / 2 - 1), sorted.at(n / 2)));
}

template<typename T>
void StatisticCalculator<T>::setLogValues(bool on)
{
    mLogValues = on;
}

// The member bodies are visible only here, so another value type needs a line here and in the
// header's extern list.
template class DRELIX_EXPORT StatisticCalculator<signed char>;
template class DRELIX_EXPORT StatisticCalculator<unsigned char>;
template class DRELIX_EXPORT StatisticCalculator<short>;
template class DRELIX_EXPORT StatisticCalculator<unsigned short>;
template class DRELIX_EXPORT StatisticCalculator<int>;
template class DRELIX_EXPORT StatisticCalculator<unsigned int>;
template class DRELIX_EXPORT StatisticCalculator<float>;
template class DRELIX_EXPORT StatisticCalculator<double>;
template class DRELIX_EXPORT StatisticCalculator<qint64>;
template class DRELIX_EXPORT StatisticCalculator<quint64>;
