#pragma once

// Header-only pieces shared by Tarrow's SimpleStatisticCalculator and
// Drelix's StatisticCalculator.

#include <QList>

#include <cmath>
#include <type_traits>

namespace StatisticMath {

// Strict weak order also for NaN (sorted last), so sorting a floating-point
// list that holds NaN stays well defined.
template<typename T>
bool lessForSort(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        return a < b || (std::isnan(b) && !std::isnan(a));
    else
        return a < b;
}

// Population standard deviation (division by n) around `average`; 0 for
// fewer than two values.
template<typename T>
double populationDeviation(const QList<T>& values, double average)
{
    const qsizetype count = values.size();
    if (count < 2)
        return 0.0;
    double sum = 0.0;
    for (const T& value : values) {
        const double difference = static_cast<double>(value) - average;
        sum += difference * difference;
    }
    return std::sqrt(sum / double(count));
}

} // namespace StatisticMath
