#pragma once

#include "tarrow_global.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// Maximum, minimum, average, median and population standard deviation of a
// list of numbers. The combined functions run the single statistics on the
// global thread pool and keep processing the calling thread's events while
// they wait, so the caller must be ready for re-entry.
template<typename T>
class SimpleStatisticCalculator
{
public:
    SimpleStatisticCalculator() = default;
    SimpleStatisticCalculator(const SimpleStatisticCalculator&) = default;
    SimpleStatisticCalculator(SimpleStatisticCalculator&&) noexcept = default;
    SimpleStatisticCalculator& operator=(const SimpleStatisticCalculator&) = default;
    SimpleStatisticCalculator& operator=(SimpleStatisticCalculator&&) noexcept = default;

    static std::optional<T> calcMaximum(const QList<T>& values);
    static std::optional<T> calcMinimum(const QList<T>& values);
    static void calcStatistics(const QList<T>& values, T& maximum, T& minimum, double& median, double& average);
    static void calcStatistics(const QList<T>& values, T& maximum, T& minimum, double& median, double& average,
                               double& deviation);
    static double getAverage(const QList<T>& values);
    static double getDeviation(const QList<T>& values);

private:
    static double calcAverage(const QList<T>& values);
    static double calcDeviation(const QList<T>& values, double average);
    static double calcMedian(const QList<T>& values);
};

#if !defined(TARROW_LIBRARY)
extern template class TARROW_EXPORT SimpleStatisticCalculator<qint8>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<quint8>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<qint16>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<quint16>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<qint32>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<quint32>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<qint64>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<quint64>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<float>;
extern template class TARROW_EXPORT SimpleStatisticCalculator<double>;
#endif
