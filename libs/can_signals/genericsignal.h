#pragma once

#include "candefinitions.h"
#include "canopendatatype.h"
#include "quellis_global.h"

#include <QMultiMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>

// Abstract base of a decoded signal: display and rating parameters, a
// process-wide limit on the number of values a signal keeps and a table of
// callbacks keyed by the object that registered them.
//
// A concrete signal calls enableNotifications() when it received a value; the
// SignalManager then calls its processCallbacks() once at its next tick, in
// the manager's thread. runCallbacks() invokes the table outside the callback
// mutex. The parameters belong to the thread that owns the signal.
//
// A concrete signal whose processCallbacks() uses its own members calls
// disableNotifications() first in its destructor: it waits for a running
// dispatch and keeps later ticks away.
class QUELLIS_EXPORT GenericSignal
{
    Q_GADGET

public:
    enum NewValueHandlingType : quint8 {
        IgnoreValue = 0,   // new values are refused
        ReplaceNewest = 1, // a new value replaces the newest stored value
        AppendValue = 2    // a new value is appended to the history
    };

    using Callback = std::function<void()>;

    GenericSignal();
    GenericSignal(const GenericSignal& other);
    GenericSignal& operator=(const GenericSignal& other);
    virtual ~GenericSignal();

    bool getIsRelevant() const { return mRelevant; }
    void setIsRelevant(bool relevant) { mRelevant = relevant; }
    double getScaling() const { return mScaling; }
    void setScaling(double scaling) { mScaling = scaling; }
    double getOffset() const { return mOffset; }
    void setOffset(double offset) { mOffset = offset; }
    double getUpperLimit() const { return mUpperLimit; }
    void setUpperLimit(double limit) { mUpperLimit = limit; }
    double getLowerLimit() const { return mLowerLimit; }
    void setLowerLimit(double limit) { mLowerLimit = limit; }
    double getDeviationFactor() const { return mDeviationFactor; }
    void setDeviationFactor(double factor) { mDeviationFactor = factor; }
    bool getUseUserThresholds() const { return mUseUserThresholds; }
    void setUseUserThresholds(bool use) { mUseUserThresholds = use; }
    double getUserUpperThreshold() const { return mUserUpperThreshold; }
    void setUserUpperThreshold(double threshold) { mUserUpperThreshold = threshold; }
    double getUserLowerThreshold() const { return mUserLowerThreshold; }
    void setUserLowerThreshold(double threshold) { mUserLowerThreshold = threshold; }
    CAN::OccurrenceType getOcurrence() const { return mOccurrence; }
    void setOccurrence(CAN::OccurrenceType occurrence) { mOccurrence = occurrence; }

    // computeRating(), remembered as the signal's rating.
    uchar getRating();
    NewValueHandlingType getValueHandling() const;
    void setValueHandling(NewValueHandlingType handling);

    static uint getMaxValueCount();
    static void setMaxValueCount(uint count);

    // Display name of the signal.
    virtual QString getName() const = 0;
    // Unit of the scaled values.
    virtual QString getUnit() const = 0;
    virtual CAN::CANopenDataType getDataType() const = 0;
    virtual uint getValueCount() const = 0;
    // Newest value, raw or scaled; invalid when there is none.
    virtual QVariant getLatestValue(bool scaled) const = 0;
    virtual double getAverage() const = 0;
    virtual double getDeviation() const = 0;
    // Runs the callbacks; called by the SignalManager. Empty in the base.
    virtual void processCallbacks();
    virtual void clearValues() = 0;

    void registerCallback(void* instance, Callback callback);
    // Removes every callback registered under `instance`.
    void unregisterAllForInstance(void* instance);

protected:
    // 0 (bad) to 100 (good).
    virtual quint8 computeRating() = 0;
    virtual NewValueHandlingType valueHandling() const = 0;
    virtual void changeValueHandling(NewValueHandlingType handling) = 0;

    void enableNotifications();
    void disableNotifications();
    // Calls every registered callback, outside the callback mutex.
    void runCallbacks();

private:
    bool mRelevant = false;
    double mScaling = 1.0;
    double mOffset = 0.0;
    double mUpperLimit = 0.0;
    double mLowerLimit = 0.0;
    double mDeviationFactor = 3.0;
    bool mUseUserThresholds = false;
    double mUserUpperThreshold = 0.0;
    double mUserLowerThreshold = 0.0;
    quint8 mRating = 100;
    mutable QMutex mCallbackMutex;
    QMultiMap<void*, Callback> mCallbacks;
    CAN::OccurrenceType mOccurrence = CAN::OccurrenceType::Undefined;

    static std::atomic<uint> sMaxValueCount;
};
