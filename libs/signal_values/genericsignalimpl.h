#pragma once

#include "canopendatatype.h"
#include "canopenobjectvalue.h"
#include "genericsignal.h"
#include "j1939value.h"
#include "morvane_global.h"
#include "statisticcalculator.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <variant>

// The values of one decoded signal (T is J1939Value or CANopenObjectValue):
// each raw sample is scaled by the caller's scaling and offset according to
// the CANopen data type, kept in a history bounded by
// GenericSignal::getMaxValueCount(), and added to a running statistics
// calculator of the data type's value type.
//
// ReplaceNewest keeps only the newest value; AppendValue keeps a history and
// runs a worker thread that refreshes the cached average and deviation every
// 100 ms. Minimum, maximum, average and deviation cover every value added
// since the calculator was created, cleared or rebuilt; the median covers the
// stored history.
//
// Threads: `values` is guarded by a read-write lock, the calculator by a
// mutex (always taken after the values lock); the cached average and
// deviation are atomics read without a lock. One thread at a time feeds,
// configures and reads the object; the worker only touches the calculator and
// the caches. The destructor stops and joins the worker.
template<typename T>
class GenericSignalImpl
{
public:
    GenericSignalImpl();
    ~GenericSignalImpl();
    GenericSignalImpl(const GenericSignalImpl&) = delete;
    GenericSignalImpl& operator=(const GenericSignalImpl&) = delete;

    // Stores the sample as the value handling says, scales it and adds it to
    // the statistics; false when the handling refuses values.
    bool setNewValue(T value, double scaling, double offset);
    // Appends the samples (without trimming, whatever the handling) and
    // re-scales the whole history; the statistics stay as they are.
    void appendValues(const QList<T>& values, double scaling, double offset);
    // Computes the scaledValue of `value` from its value; takes no lock.
    void scaleAndAppendValue(T& value, double scaling, double offset);
    void updateScaledValues(double scaling, double offset);
    // Empties the history and the statistics; the cached average and
    // deviation keep their values.
    void clearValues();
    // Refills the statistics from the history and refreshes the caches.
    void rebuildStatisticsFromValues();
    void updateAverageAndDeviation();

    // A data type with a value type gets a new, empty calculator of it.
    void setDatatype(CAN::CANopenDataType type);
    CAN::CANopenDataType getDatatype() const;
    // AppendValue starts the worker, any other handling stops it.
    void setValueHandling(GenericSignal::NewValueHandlingType handling);
    GenericSignal::NewValueHandlingType getValueHandling() const;

    T getValue() const;
    // Stored value at `index` (0 = oldest); false (and `value` untouched)
    // outside the history.
    bool getValue(int index, T& value) const;
    unsigned int getValueCount() const;
    const QList<T> getValues() const;

    double getAverage() const;
    double getDeviation() const;
    double getMax() const;
    double getMin() const;
    void getValueStatistics(double& average, QVariant& maximum, QVariant& minimum, double& median,
                            double& deviation, unsigned int& count) const;
    // Seconds since the newest accepted value, -1.0 before the first.
    double getAgeInSeconds();

    // 0 (outside the band) to 100 (inside its central half) for the newest
    // stored value; 100 with fewer than two values or a data type without a
    // value type. The band is the cached average plus and minus
    // deviationFactor times the cached deviation, or the user thresholds.
    unsigned char getRating(double deviationFactor, bool useUserThresholds, double userLowerThreshold,
                            double userUpperThreshold);
    double getLowerThreshold(double deviationFactor);
    double getUpperThreshold(double deviationFactor);
    // Stored values outside the band of the cached statistics, oldest first.
    QList<T> getDeviators(double deviationFactor);

private:
    using Calculator =
        std::variant<StatisticCalculator<double>, StatisticCalculator<unsigned char>,
                     StatisticCalculator<unsigned short>, StatisticCalculator<unsigned int>,
                     StatisticCalculator<unsigned long long>, StatisticCalculator<signed char>,
                     StatisticCalculator<short>, StatisticCalculator<int>, StatisticCalculator<long long>,
                     StatisticCalculator<float>>;

    bool setNewValue(T value);
    double calcAverage() const;
    double calcDeviation() const;
    double calcAverageLocked() const;
    double calcDeviationLocked() const;
    double calcMedian() const;
    // Caller holds statisticsMutex.
    void addToCalculator(const QVariant& scaledValue);
    void setUpdatingEnabled(bool enabled);
    void updateCalculations();

    T latestValue;
    QList<T> values;
    CAN::CANopenDataType datatype = CAN::TYPE_NONE;
    QPointer<QThread> workerThread;
    std::atomic<bool> updatingEnabled{false};
    QElapsedTimer ageTimer;
    Calculator calculator{std::in_place_type<StatisticCalculator<int>>};
    // A read-write lock (standard type: thread checkers follow it with the
    // distribution's Qt, whose QReadWriteLock they cannot see into).
    mutable std::shared_mutex valuesLock;
    mutable QMutex statisticsMutex;
    // The worker's 100 ms sleep (standard types for the same reason).
    std::mutex waitMutex;
    std::condition_variable waitCondition;
    std::atomic<double> average{0.0};
    std::atomic<double> deviation{0.0};
    GenericSignal::NewValueHandlingType valueHandling = GenericSignal::ReplaceNewest;
};

#if !defined(MORVANE_LIBRARY)
extern template class MORVANE_EXPORT GenericSignalImpl<J1939Value>;
extern template class MORVANE_EXPORT GenericSignalImpl<CANopenObjectValue>;
#endif
