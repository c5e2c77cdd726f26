/*
 * Computes maximum, minimum, average, median and population deviation of a list on pool threads,
 * while the calling thread goes on processing events. The calc functions do the arithmetic;
 * calcStatistics and the get functions start them as tasks and collect the results. The deviation
 * runs last because it needs the finished average. Lists that are too short give fixed values
 * instead of errors.
 */
#include "simplestatisticcalculator.h"

#include "statisticmath.h"

#include <QCoreApplication>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Events are delivered inside this loop, so slots of the caller's thread can run, and even call in
// here again, before the result is there.
template<typename T>
void waitProcessingEvents(const QFuture<T>& future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents();
}

} // namespace

template<typename T>
std::optional<T> SimpleStatisticCalculator<T>::calcMaximum(const QList<T>& values)
{
    if (values.isEmpty())
        return std::nullopt;
    // lowest() and not min(), which for floating-point types is the smallest positive number and
    // would hide a maximum below zero. NaN fails the comparison and is passed over.
    T maximum = std::numeric_limits<T>::lowest();
    for (const T& value : values) {
        if (value > maximum)
            maximum = value;
    }
    return maximum;
}

template<typename T>
std::optional<T> SimpleStatisticCalculator<T>::calcMinimum(const QList<T>& values)
{
    if (values.isEmpty())
        return std::nullopt;
    T minimum = std::numeric_limits<T>::max();
    for (const T& value : values) {
        if (value < minimum)
            minimum = value;
    }
    return minimum;
}

// An empty list gives maximum and minimum 0, average 0 and median -1. A single 7 gives maximum and
// minimum 7, but still average 0 and median -1, as those two need at least two values.
template<typename T>
void SimpleStatisticCalculator<T>::calcStatistics(const QList<T>& values, T& maximum, T& minimum, double& median,
                                                  double& average)
{
    // Each task holds its own QList, which shares the data with the caller's list, so the values
    // are not copied four times.
    QFuture<std::optional<T>> maximumTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcMaximum, values);
    QFuture<std::optional<T>> minimumTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcMinimum, values);
    QFuture<double> averageTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcAverage, values);
    QFuture<double> medianTask = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcMedian, values);

    while (!maximumTask.isFinished() || !minimumTask.isFinished() || !medianTask.isFinished())
        QCoreApplication::processEvents();

    // The loop above does not wait for the average; result() blocks until it is there.
    average = averageTask.result();
    maximum = maximumTask.result().value_or(T(0));
    minimum = minimumTask.result().value_or(T(0));
    median = medianTask.result();
}

template<typename T>
void SimpleStatisticCalculator<T>::calcStatistics(const QList<T>& values, T& maximum, T& minimum, double& median,
                                                  double& average, double& deviation)
{
    calcStatistics(values, maximum, minimum, median, average);
    QFuture<double> deviationTask =
        QtConcurrent::run(&SimpleStatisticCalculator<T>::calcDeviation, values, average);
    waitProcessingEvents(deviationTask);
    deviation = deviationTask.result();
}

template<typename T>
double SimpleStatisticCalculator<T>::getAverage(const QList<T>& values)
{
    QFuture<double> task = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcAverage, values);
    waitProcessingEvents(task);
    return task.result();
}

template<typename T>
double SimpleStatisticCalculator<T>::getDeviation(const QList<T>& values)
{
    // Computed right here in the calling thread, since the task takes the average as an argument.
    const double average = calcAverage(values);
    QFuture<double> task = QtConcurrent::run(&SimpleStatisticCalculator<T>::calcDeviation, values, average);
    waitProcessingEvents(task);
    return task.result();
}

template<typename T>
double SimpleStatisticCalculator<T>::calcAverage(const QList<T>& values)
{
    const qint32 count = static_cast<qint32>(values.size());
    if (count < 2)
        return 0.0;
    double average = 0.0;
    // Dividing before adding keeps the running sum in the range of the values: 2, 4 and 9 add up
    // as 0.67 + 1.33 + 3 = 5.
    for (const T& value : values)
        average += static_cast<double>(value) / count;
    return average;
}

// For 2, 4 and 9 with average 5 the squares 9, 1 and 16 sum to 26, and the root of 26 / 3 is about
// 2.94.
template<typename T>
double SimpleStatisticCalculator<T>::calcDeviation(const QList<T>& values, double average)
{
    return StatisticMath::populationDeviation(values, average);
}

template<typename T>
double SimpleStatisticCalculator<T>::calcMedian(const QList<T>& values)
{
    const qint32 count = static_cast<qint32>(values.size());
    // For signed and floating-point types -1 can also be a real median, so the result alone does
    // not show that the list was too short.
    if (count < 2)
        return -1.0;
    QList<T> sorted = values;
    // The plain < is no valid order for std::sort once a NaN is in the list; this one puts NaN at
    // the end, where it still counts as a value.
    std::sort(sorted.begin(), sorted.end(), StatisticMath::lessForSort<T>);
    // Of 2, 4, 9 the element at index 1 is taken, giving 4; of 1, 2, 4, 9 those at 1 and 2 are
    // averaged to 3. Converting to double before adding avoids integer overflow.
    if (count % 2 == 1)
        return static_cast<double>(sorted.at((count - 1) / 2));
    return (static_cast<double>(sorted.at(count / 2 - 1)) + static_cast<double>(sorted.at(count / 2))) * 0.5;
}

// The member templates are defined in this source file, so other files can link only against the
// types instantiated here; a new element type needs its own line.
template class TARROW_EXPORT SimpleStatisticCalculator<qint8>;
template class TARROW_EXPORT SimpleStatisticCalculator<quint8>;
template class TARROW_EXPORT SimpleStatisticCalculator<qint16>;
template class TARROW_EXPORT SimpleStatisticCalculator<quint16>;
template class TARROW_EXPORT SimpleStatisticCalculator<qint32>;
template class TARROW_EXPORT SimpleStatisticCalculator<quint32>;
template class TARROW_EXPORT SimpleStatisticCalculator<qint64>;
template class TARROW_EXPORT SimpleStatisticCalculator<quint64>;
template class TARROW_EXPORT SimpleStatisticCalculator<float>;
template class TARROW_EXPORT SimpleStatisticCalculator<double>;
