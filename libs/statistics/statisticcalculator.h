#pragma once

#include "drelix_global.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// Running statistics of values added one at a time: average, population
// standard deviation, minimum, maximum and median, either over every value
// since the last clear() or, with a window, over the most recent `window`
// values only. A window of 0 or less means no window.
//
// Without a window the calculator keeps only sums, counts and extremes, and
// every getter but getMedian() takes constant time. With a window it keeps
// the covered values; the average stays a running sum, the deviation and the
// extremes are computed by a pass over the window.
//
// The median is that of the value log (the last `window` values added while
// logging was on) when there is a window, otherwise that of the list passed
// in. Fewer than two values give a median of 0; an even count takes the mean
// of the two middle values in T's own arithmetic (integers truncate toward
// zero, without overflow).
//
// No locking: the owner serialises access.
template<typename T>
class StatisticCalculator
{
public:
    using ValueType = T;

    explicit StatisticCalculator(std::optional<int> window = std::nullopt);
    StatisticCalculator(const StatisticCalculator&) = default;
    StatisticCalculator(StatisticCalculator&&) noexcept = default;
    StatisticCalculator& operator=(const StatisticCalculator&) = default;
    StatisticCalculator& operator=(StatisticCalculator&&) noexcept = default;

    void addValue(T value);
    // Forgets every value; the window and the logging switch stay.
    void clear();

    // 0 when no value is covered.
    double getAverage() const;
    // 0 when fewer than two values are covered.
    double getDeviation() const;
    // 0 when no value is covered.
    T getMaximum() const;
    T getMinimum() const;
    double getMedian(QList<T> values) const;

    // Switching off keeps what was logged.
    void setLogValues(bool on);

    std::optional<int> window() const { return mWindow; }

private:
    bool hasWindow() const { return mWindow.has_value(); }
    void dropOldest(QList<T>& list) const;

    std::optional<int> mWindow;
    double mSum = 0.0;
    quint64 mCount = 0;
    double mSumOfSquares = 0.0;
    T mMinimum = T(0);
    T mMaximum = T(0);
    bool mHasExtremes = false;
    QList<T> mWindowValues;
    QList<T> mValueLog;
    bool mLogValues = false;
};

#if !defined(DRELIX_LIBRARY)
extern template class DRELIX_EXPORT StatisticCalculator<signed char>;
extern template class DRELIX_EXPORT StatisticCalculator<unsigned char>;
extern template class DRELIX_EXPORT StatisticCalculator<short>;
extern template class DRELIX_EXPORT StatisticCalculator<unsigned short>;
extern template class DRELIX_EXPORT StatisticCalculator<int>;
extern template class DRELIX_EXPORT StatisticCalculator<unsigned int>;
extern template class DRELIX_EXPORT StatisticCalculator<float>;
extern template class DRELIX_EXPORT StatisticCalculator<double>;
extern template class DRELIX_EXPORT StatisticCalculator<qint64>;
extern template class DRELIX_EXPORT StatisticCalculator<quint64>;
#endif
