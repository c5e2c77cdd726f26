#pragma once

#include "fennix_global.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>

class DebugCrashHandler;

// Application object of the GUI program.
//
// Construction attaches to the console of the parent process (Windows),
// sets the application name and version, creates the DebugCrashHandler
// (crash reporter, message route, debug log file) and reads the debug
// switches, each a whole, case-sensitive argument, in this order:
// "--debug-log", "--with-debug", "--debug-detailed", "--debug-standard",
// "--instrument-functions". Each present switch replaces the mode, so the
// last of them in this order decides; without any the mode is NoDebug.
//
// notify() guards every event delivery: an exception that escapes an event
// handler frees the emergency memory reserve (200 MiB taken when the library
// loads), runs the stop function, shows the "Out of memory" box and ends the
// event loop, so that exec() returns 1 (std::bad_alloc), 2 (another
// std::exception) or 3 (anything else).
//
// Destruction finishes the debug handler: the log file stays only with
// "--debug-log".
class FENNIX_EXPORT BrisalBaseApplication : public QApplication
{
public:
    BrisalBaseApplication(int& argc, char** argv, QString appName, QString appVersion);
    ~BrisalBaseApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Helper::initSettings of the utility library.
    void initSettings(quint8 versionParts);

    // Target of the main window's sigInstrumentFunctions(bool); changes nothing.
    void onInstrumentFunctionChanged(bool enabled);

    // Logs every event delivery that takes more than 10 ms.
    void setProcessingTime(bool on);
    // Called once the reserve is freed after a caught exception.
    void setStopFunction(const std::function<void()>& stop);

    DebugCrashHandler* debugHandler() const;

private:
    void releaseEmergencyMemory();
    void showMessageBox();
    void handleEscapedException(const QString& warning, int exitCode);

    DebugCrashHandler* mDebugHandler = nullptr;
    QElapsedTimer mEventTimer;
    bool mTimingOn = false;
    std::function<void()> mStopFunction;
};
