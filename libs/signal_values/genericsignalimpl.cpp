/*
 * Stores the samples of a signal, scales them by the signal's data type and keeps running
 * statistics of the scaled values. A sample goes through setNewValue() into the list, gets its
 * scaledValue there and is then added to the calculator, a variant whose value type follows
 * setDatatype(). In AppendValue mode a worker thread copies average and deviation from the
 * calculator into two atomics, which the rating and threshold methods read. valuesLock guards the
 * list, statisticsMutex the calculator and waitMutex the worker's stop flag; where the first two
 * are held together, valuesLock is taken first.
 */
#include "genericsignalimpl.h"

#include "canopenobjectvalue.h"
#include "j1939value.h"

#include <QMutexLocker>

#include <chrono>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Hands a type to a generic lambda as an argument, without needing a value of that type.
template<typename V>
struct TypeTag
{
    using Type = V;
};

// Calls f(TypeTag<V>) with the value type of the data type; false when the
// data type has none.
template<typename F>
bool visitValueType(CAN::CANopenDataType type, F&& f)
{
    switch (type) {
    case CAN::TYPE_NONE:
    case CAN::TYPE_REAL64:
        f(TypeTag<double>{});
        return true;
    case CAN::TYPE_INTEGER8:
        f(TypeTag<signed char>{});
        return true;
    case CAN::TYPE_INTEGER16:
        f(TypeTag<short>{});
        return true;
    // Widths without a C++ type of their own use the next larger one: 24 bits an int, 40 and 48
    // bits a 64-bit integer.
    case CAN::TYPE_INTEGER32:
    case CAN::TYPE_INTEGER24:
        f(TypeTag<int>{});
        return true;
    case CAN::TYPE_UNSIGNED8:
        f(TypeTag<unsigned char>{});
        return true;
    case CAN::TYPE_UNSIGNED16:
        f(TypeTag<unsigned short>{});
        return true;
    case CAN::TYPE_UNSIGNED32:
    case CAN::TYPE_UNSIGNED24:
        f(TypeTag<unsigned int>{});
        return true;
    case CAN::TYPE_REAL32:
        f(TypeTag<float>{});
        return true;
    case CAN::TYPE_INTEGER40:
    case CAN::TYPE_INTEGER64:
        f(TypeTag<long long>{});
        return true;
    case CAN::TYPE_UNSIGNED40:
    case CAN::TYPE_UNSIGNED48:
    case CAN::TYPE_UNSIGNED64:
        f(TypeTag<unsigned long long>{});
        return true;
    default:
        return false;
    }
}

template<typename V>
V variantTo(const QVariant& variant)
{
    // QVariant gives a default-constructed value, 0 for the number types, when it cannot convert.
    return variant.value<V>();
}

// Truncation toward zero into 64 bits; NaN gives 0 and values out of range
// the nearest limit (a plain cast would be undefined there).
qint64 truncToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    // As a double this constant is 2^63, the first value that no longer fits, hence >= and not >.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// As truncToInt64 for unsigned 64 bits; negative values wrap like an integer
// conversion of their 64-bit signed form.
quint64 truncToUInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 18446744073709551615.0)
        return std::numeric_limits<quint64>::max();
    // -1.0 becomes 18446744073709551615, while -0.5 is truncated to 0 first.
    if (v < 0)
        return quint64(truncToInt64(v));
    return quint64(v);
}

// The scaledValue of a sample whose raw value is x, for value type V.
template<typename V>
QVariant scaled(const GenericValue& sample, double scaling, double offset)
{
    // The integer branches truncate twice, after the scaling and after the offset: raw 7 with
    // scaling 0.5 and offset 0.5 gives 3.5, cut to 3, then 3.5 again, cut to 3. The floating-point
    // branches keep the fraction.
    if constexpr (std::is_same_v<V, double>) {
        return QVariant(scaling * variantTo<double>(sample.value) + offset);
    } else if constexpr (std::is_same_v<V, float>) {
        const float f = sample.valueToFloat(false);
        const float g = float(double(f) * scaling);
        return QVariant(float(double(g) + offset));
    } else if constexpr (std::is_same_v<V, unsigned long long>) {
        const quint64 y = truncToUInt64(double(variantTo<V>(sample.value)) * scaling);
        return QVariant(qulonglong(truncToUInt64(double(y) + offset)));
    } else if constexpr (std::is_same_v<V, long long>) {
        const qint64 y = truncToInt64(double(variantTo<V>(sample.value)) * scaling);
        return QVariant(qlonglong(truncToInt64(double(y) + offset)));
    } else if constexpr (std::is_same_v<V, unsigned int>) {
        // A negative product wraps and the offset can wrap it back: raw 1 with scaling -1 gives
        // 4294967295, and offset 1 then leads to 0.
        const quint32 y = quint32(truncToInt64(double(variantTo<V>(sample.value)) * scaling));
        return QVariant(uint(quint32(truncToInt64(double(y) + offset))));
    } else {
        // int and the 8/16-bit types: 32-bit arithmetic, wrapped into V
        const V y = V(qint32(truncToInt64(double(variantTo<V>(sample.value)) * scaling)));
        // For signed char, raw 100 with scaling 2 is 200, which has already wrapped to -56 in y
        // when the offset is added.
        const V z = V(qint32(truncToInt64(double(y) + offset)));
        return QVariant(int(z));
    }
}

} // namespace

template<typename T>
GenericSignalImpl<T>::GenericSignalImpl() = default;

template<typename T>
GenericSignalImpl<T>::~GenericSignalImpl()
{
    // The worker uses the members of this object, so it must be stopped and joined before they are
    // destroyed.
    setUpdatingEnabled(false);
}

// Stores the raw sample only; scaling, statistics and latestValue are left to the overload with
// scaling. Returns false, and drops the sample, for a handling other than the two cases.
template<typename T>
bool GenericSignalImpl<T>::setNewValue(T value)
{
    std::unique_lock<std::shared_mutex> locker(valuesLock);
    switch (valueHandling) {
    case GenericSignal::ReplaceNewest:
        if (!values.isEmpty())
            values.removeLast();
        values.append(std::move(value));
        return true;
    case GenericSignal::AppendValue: {
        values.append(std::move(value));
        const qsizetype limit = qsizetype(GenericSignal::getMaxValueCount());
        // Trimming waits until the list is a tenth over the limit, so the remaining samples are
        // not moved on each append: with limit 1000 the 1101st sample cuts the list back to 1000.
        // A limit of 0 means no limit. The calculator is not told about the removed samples.
        if (limit != 0 && values.size() > limit + limit / 10)
            values.remove(0, values.size() - limit);
        return true;
    }
    default:
        return false;
    }
}

template<typename T>
bool GenericSignalImpl<T>::setNewValue(T value, double scaling, double offset)
{
    if (!setNewValue(std::move(value)))
        return false;
    // The scaled sample is copied out, so that valuesLock is free again before statisticsMutex is
    // taken.
    T newest;
    {
        std::unique_lock<std::shared_mutex> locker(valuesLock);
        // The lock was released after the append, so clearValues() may have emptied the list in
        // between.
        if (values.isEmpty())
            return true;
        scaleAndAppendValue(values.last(), scaling, offset);
        newest = values.last();
    }
    {
        QMutexLocker locker(&statisticsMutex);
        addToCalculator(newest.scaledValue);
    }
    latestValue = newest;
    ageTimer.start();
    return true;
}

// Bulk append that rescales the whole list. It applies no count limit and touches neither the
// calculator nor latestValue; rebuildStatisticsFromValues() brings those two up to date.
template<typename T>
void GenericSignalImpl<T>::appendValues(const QList<T>& newValues, double scaling, double offset)
{
    {
        std::unique_lock<std::shared_mutex> locker(valuesLock);
        values.append(newValues);
    }
    updateScaledValues(scaling, offset);
}

// Appends nothing: it writes scaledValue in place. The caller must hold valuesLock exclusively
// when the sample is in the list. keepScaled protects an existing scaledValue, except for a data
// type without a value type, where the raw value is always taken over.
template<typename T>
void GenericSignalImpl<T>::scaleAndAppendValue(T& value, double scaling, double offset)
{
    const bool hasValueType = visitValueType(datatype, [&](auto tag) {
        using V = typename decltype(tag)::Type;
        if (!value.keepScaled)
            value.scaledValue = scaled<V>(value, scaling, offset);
    });
    if (!hasValueType)
        value.scaledValue = value.value;
}

// Needed after a change of scaling, offset or data type. The calculator keeps the old figures
// until rebuildStatisticsFromValues() runs.
template<typename T>
void GenericSignalImpl<T>::updateScaledValues(double scaling, double offset)
{
    std::unique_lock<std::shared_mutex> locker(valuesLock);
    for (T& value : values)
        scaleAndAppendValue(value, scaling, offset);
}

// Empties the list and the calculator while holding both locks. latestValue and the age timer stay
// as they are.
template<typename T>
void GenericSignalImpl<T>::clearValues()
{
    std::unique_lock<std::shared_mutex> locker(valuesLock);
    values.clear();
    values.squeeze();
    QMutexLocker statisticsLocker(&statisticsMutex);
    std::visit([](auto& calc) { calc.clear(); }, calculator);
}

// Recomputes the statistics from the stored samples, for example after appendValues(). The shared
// lock keeps the list unchanged from the clearing to the last added sample.
template<typename T>
void GenericSignalImpl<T>::rebuildStatisticsFromValues()
{
    {
        std::shared_lock<std::shared_mutex> locker(valuesLock);
        QMutexLocker statisticsLocker(&statisticsMutex);
        std::visit([](auto& calc) { calc.clear(); }, calculator);
        for (const T& value : values)
            addToCalculator(value.scaledValue);
        if (!values.isEmpty())
            latestValue = values.last();
    }
    // Outside the block on purpose: calcAverage() locks statisticsMutex itself, and a second lock
    // by the same thread would block forever.
    updateAverageAndDeviation();
}

template<typename T>
void GenericSignalImpl<T>::updateAverageAndDeviation()
{
    average.store(calcAverage());
    deviation.store(calcDeviation());
}

template<typename T>
void GenericSignalImpl<T>::setDatatype(CAN::CANopenDataType type)
{
    datatype = type;
    QMutexLocker locker(&statisticsMutex);
    visitValueType(type, [&](auto tag) {
        using V = typename decltype(tag)::Type;
        // Replacing the calculator discards the statistics gathered so far. A data type without a
        // value type keeps the old calculator.
        calculator.template emplace<StatisticCalculator<V>>(std::nullopt);
    });
}

template<typename T>
CAN::CANopenDataType GenericSignalImpl<T>::getDatatype() const
{
    return datatype;
}

template<typename T>
void GenericSignalImpl<T>::setValueHandling(GenericSignal::NewValueHandlingType handling)
{
    valueHandling = handling;
    // Only AppendValue needs the worker; a change to another handling blocks here until the worker
    // has ended.
    setUpdatingEnabled(handling == GenericSignal::AppendValue);
}

template<typename T>
GenericSignal::NewValueHandlingType GenericSignalImpl<T>::getValueHandling() const
{
    return valueHandling;
}

// Returns the newest sample that went through the scaling overload of setNewValue() or was found
// by a rebuild, so it stays available after clearValues().
template<typename T>
T GenericSignalImpl<T>::getValue() const
{
    return latestValue;
}

template<typename T>
bool GenericSignalImpl<T>::getValue(int index, T& value) const
{
    std::shared_lock<std::shared_mutex> locker(valuesLock);
    // An index out of range leaves value unchanged.
    if (index < 0 || index >= values.size())
        return false;
    value = values.at(index);
    return true;
}

template<typename T>
unsigned int GenericSignalImpl<T>::getValueCount() const
{
    std::shared_lock<std::shared_mutex> locker(valuesLock);
    return static_cast<unsigned int>(values.size());
}

template<typename T>
const QList<T> GenericSignalImpl<T>::getValues() const
{
    std::shared_lock<std::shared_mutex> locker(valuesLock);
    // QList shares its data, so this copy is cheap, and later changes to the member do not show in
    // it.
    return values;
}

template<typename T>
double GenericSignalImpl<T>::getAverage() const
{
    // The figure of the last worker pass or rebuild, read without waiting for statisticsMutex;
    // getMax() and getMin() ask the calculator itself.
    return average.load();
}

template<typename T>
double GenericSignalImpl<T>::getDeviation() const
{
    return deviation.load();
}

template<typename T>
double GenericSignalImpl<T>::getMax() const
{
    QMutexLocker locker(&statisticsMutex);
    return std::visit([](const auto& calc) { return static_cast<double>(calc.getMaximum()); }, calculator);
}

template<typename T>
double GenericSignalImpl<T>::getMin() const
{
    QMutexLocker locker(&statisticsMutex);
    return std::visit([](const auto& calc) { return static_cast<double>(calc.getMinimum()); }, calculator);
}

// Takes fresh figures from the calculator, not the atomics. Each call locks for itself, so samples
// arriving meanwhile may be in some figures and not in others.
template<typename T>
void GenericSignalImpl<T>::getValueStatistics(double& averageOut, QVariant& maximum, QVariant& minimum,
                                              double& median, double& deviationOut, unsigned int& count) const
{
    count = getValueCount();
    averageOut = calcAverage();
    deviationOut = calcDeviation();
    maximum = QVariant(getMax());
    minimum = QVariant(getMin());
    median = calcMedian();
}

template<typename T>
double GenericSignalImpl<T>::getAgeInSeconds()
{
    // The timer starts with the first sample that is scaled on arrival; until then the age is -1.
    if (!ageTimer.isValid())
        return -1.0;
    return double(ageTimer.elapsed()) / 1000.0;
}

// Rates the newest sample from 0 to 100 by its place in the band between the thresholds. The
// middle half gives 100, outside gives 0, and in the outer quarters the rating falls in a straight
// line to 0 at the edge. With average 10, deviation 2 and factor 2 the band is 6 to 14: 8 to 12
// rate 100, 13 rates (14 - 13) / 2 = 50 percent, and 15 rates 0.
template<typename T>
unsigned char GenericSignalImpl<T>::getRating(double deviationFactor, bool useUserThresholds,
                                              double userLowerThreshold, double userUpperThreshold)
{
    T newest;
    {
        std::shared_lock<std::shared_mutex> locker(valuesLock);
        // A single sample has no spread to be judged by, so it counts as good.
        if (values.size() < 2)
            return 100;
        newest = values.last();
    }
    const double a = average.load();
    const double d = deviation.load();
    double lower = a - deviationFactor * d;
    double upper = deviationFactor * d + a;
    if (useUserThresholds) {
        lower = userLowerThreshold;
        upper = userUpperThreshold;
    }

    double v = 0.0;
    const bool hasValueType = visitValueType(datatype, [&](auto tag) {
        using V = typename decltype(tag)::Type;
        v = static_cast<double>(variantTo<V>(newest.scaledValue));
    });
    if (!hasValueType)
        return 100;

    if (v < lower || v > upper)
        return 0;
    const double quarter = (upper - lower) * 0.25;
    if (lower + quarter <= v && v <= upper - quarter)
        return 100;
    double ratio = 0.0;
    if (v > upper - quarter) {
        const double width = upper - (upper - quarter);
        // Avoids a division by nearly 0 when the thresholds almost coincide.
        if (std::abs(width) <= 1e-12)
            return 100;
        ratio = (upper - v) / width;
    } else {
        const double width = (lower + quarter) - lower;
        if (std::abs(width) <= 1e-12)
            return 100;
        ratio = (v - lower) / width;
    }
    const double percent = std::clamp(100.0 * ratio, 0.0, 100.0);
    // Adding 0.5 rounds to the nearest whole number instead of cutting off; the clamp above keeps
    // the result within 0 to 100.
    return static_cast<unsigned char>(percent + 0.5);
}

template<typename T>
double GenericSignalImpl<T>::getLowerThreshold(double deviationFactor)
{
    return average.load() - deviation.load() * deviationFactor;
}

template<typename T>
double GenericSignalImpl<T>::getUpperThreshold(double deviationFactor)
{
    return deviation.load() * deviationFactor + average.load();
}

// Returns copies of the samples strictly outside the band around the average. With average 10,
// deviation 2 and factor 2, 14 is not included and 14.5 is. The band comes from the atomics, so it
// may lag behind the newest samples.
template<typename T>
QList<T> GenericSignalImpl<T>::getDeviators(double deviationFactor)
{
    const double a = average.load();
    const double d = deviation.load();
    QList<T> deviators;
    std::shared_lock<std::shared_mutex> locker(valuesLock);
    for (const T& value : values) {
        const double v = value.scaledValue.toDouble();
        if (v > d * deviationFactor + a || v < a - d * deviationFactor)
            deviators.append(value);
    }
    return deviators;
}

template<typename T>
double GenericSignalImpl<T>::calcAverage() const
{
    QMutexLocker locker(&statisticsMutex);
    return calcAverageLocked();
}

template<typename T>
double GenericSignalImpl<T>::calcDeviation() const
{
    QMutexLocker locker(&statisticsMutex);
    return calcDeviationLocked();
}

// The caller must hold statisticsMutex, here and in calcDeviationLocked().
template<typename T>
double GenericSignalImpl<T>::calcAverageLocked() const
{
    return std::visit([](const auto& calc) { return calc.getAverage(); }, calculator);
}

template<typename T>
double GenericSignalImpl<T>::calcDeviationLocked() const
{
    return std::visit([](const auto& calc) { return calc.getDeviation(); }, calculator);
}

// The median needs the samples themselves, so they are copied into a list of the calculator's
// value type under both locks; the cost grows with the sample count. Other handlings than
// AppendValue give 0.
template<typename T>
double GenericSignalImpl<T>::calcMedian() const
{
    if (valueHandling != GenericSignal::AppendValue)
        return 0.0;
    std::shared_lock<std::shared_mutex> locker(valuesLock);
    QMutexLocker statisticsLocker(&statisticsMutex);
    return std::visit(
        [this](const auto& calc) {
            using V = typename std::decay_t<decltype(calc)>::ValueType;
            QList<V> list;
            list.reserve(values.size());
            for (const T& value : values)
                list.append(variantTo<V>(value.scaledValue));
            return calc.getMedian(std::move(list));
        },
        calculator);
}

// The caller must hold statisticsMutex. The value is converted to the calculator's value type
// first.
template<typename T>
void GenericSignalImpl<T>::addToCalculator(const QVariant& scaledValue)
{
    std::visit(
        [&scaledValue](auto& calc) {
            using V = typename std::decay_t<decltype(calc)>::ValueType;
            calc.addValue(variantTo<V>(scaledValue));
        },
        calculator);
}

// Starts or stops the worker. Stopping waits for the thread, which needs statisticsMutex and
// waitMutex to finish its pass, so a caller must hold neither.
template<typename T>
void GenericSignalImpl<T>::setUpdatingEnabled(bool enabled)
{
    {
        // Changing the flag under waitMutex means the worker cannot check it, miss the
        // notification and still go to sleep.
        std::lock_guard<std::mutex> locker(waitMutex);
        updatingEnabled.store(enabled);
    }
    waitCondition.notify_all();
    {
        QMutexLocker locker(&statisticsMutex);
        std::visit([enabled](auto& calc) { calc.setLogValues(enabled); }, calculator);
    }
    if (enabled) {
        // A worker that is already running just goes on.
        if (!workerThread.isNull())
            return;
        QThread* thread = QThread::create([this] { updateCalculations(); });
        workerThread = thread;
        thread->start(QThread::InheritPriority);
        return;
    }
    if (QThread* thread = workerThread.data()) {
        thread->wait();
        // pairs with the worker's last unlock, so that thread checkers (which
        // do not see into QThread::wait) know the worker is done
        { std::lock_guard<std::mutex> joined(waitMutex); }
        // Allowed only after wait(): destroying a QThread that still runs ends the program.
        delete thread;
        workerThread = nullptr;
    }
}

// Body of the worker thread: refreshes the two atomics about every 100 ms until updatingEnabled is
// false.
template<typename T>
void GenericSignalImpl<T>::updateCalculations()
{
    std::unique_lock<std::mutex> locker(waitMutex, std::defer_lock);
    for (;;) {
        average.store(calcAverage());
        deviation.store(calcDeviation());
        locker.lock();
        // Checked before the wait too, because a stop during the calculation has already sent its
        // notification.
        if (!updatingEnabled.load())
            break;
        // A stop ends the wait early; a spurious wake-up merely brings the next pass forward.
        waitCondition.wait_for(locker, std::chrono::milliseconds(100));
        if (!updatingEnabled.load())
            break;
        locker.unlock();
    }
    // leaves holding waitMutex: setUpdatingEnabled takes it after the join
}

// The member definitions are in this source file, so each sample type in use needs its
// instantiation here to link.
template class MORVANE_EXPORT GenericSignalImpl<J1939Value>;
template class MORVANE_EXPORT GenericSignalImpl<CANopenObjectValue>;
