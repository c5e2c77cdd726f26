#pragma once

#include "fennix_global.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class QFile;
class QTextStream;
class SentryHandler;

// Route of every Qt message of the GUI program. Creating the handler starts
// the crash reporter (which installs the process's message handler and
// forwards every message to the most recently created DebugCrashHandler)
// and opens the debug log file
// "<Documents>/brisal/<application name without blanks>/<yyMMdd_hhmmss>_DebugLog.dbo".
//
// The mode decides what happens to a message:
//   DebugLog         one line "yyyy.MM.dd<TAB>hh:mm:ss:zzz<TAB><TAB><text>" in the log file
//   DebugStandard,   "Time: hh:mm:ss.zzz: <text>" on standard error (with both bits the
//   WithDebug        line is printed twice)
//   DebugDetailed    "Time: hh:mm:ss.zzz: QtDebugMsg: <text> (<file>:<line>, <function>)"
//   NoDebug, InstrumentFunctions: nothing (warnings still become breadcrumbs)
// finish() closes the log file and removes it unless the mode holds DebugLog.
//
// handleDebugOut may run in any thread; the log file is touched only under
// the log mutex.
class FENNIX_EXPORT DebugCrashHandler : public QObject
{
    Q_OBJECT

public:
    enum DebugHandlingType : quint32 {
        WithDebug = 1,
        NoDebug = 2,
        DebugStandard = 4,
        DebugLog = 8,
        InstrumentFunctions = 16,
        DebugDetailed = 32,
    };

    explicit DebugCrashHandler(QObject* parent = nullptr);
    ~DebugCrashHandler() override;

    void handleDebugOut(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Replaces the mode.
    void setDebugHandlingType(DebugHandlingType type);
    // Adds the bits of type to the mode.
    void updateLogType(DebugHandlingType type);
    quint32 debugHandlingType() const;

    // Path of the debug log file; empty when it could not be opened.
    QString logFilePath() const;

    void finish();

private:
    void initDebugLogfile();
    void logDebugOutput(QtMsgType type, const QString& message);
    void printDebugOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void printDebugOutputDetailed(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void closeDebugLogfile();
    void removeDebugLogfile();

    QFile* mLogFile = nullptr;
    QTextStream* mLogStream = nullptr;
    std::atomic<quint32> mMode{NoDebug};
    mutable QMutex mLogMutex;
    QPointer<SentryHandler> mSentry;
};
