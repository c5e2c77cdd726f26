/*
 * Prepares console output, debug handling and a memory reserve, then stands between Qt and the
 * receivers of events. Each delivery passes through notify(), which times it on request and turns
 * an escaping exception into a message and an orderly end of the event loop. The reserve is a
 * file-level object, so it exists before the application object and can be given up once.
 */
#include "brisalbaseapplication.h"

#include "debugcrashhandler.h"
#include "dialogrunner.h"

#include <helper.h>

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <exception>
#include <new>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Taken when the library loads and freed after an out-of-memory failure, so
// that the message box and the shutdown still find memory. The pages are not
// touched: on systems that commit memory lazily only the address range is
// held until then.
struct EmergencyReserve
{
    static constexpr size_t size = 0xC800000; // 200 MiB
    // With nothrow a failed allocation leaves null; a throw during static initialisation would end
    // the process before main().
    char* block = new (std::nothrow) char[size];
    ~EmergencyReserve() { delete[] block; }
    // Returns true just for the call that frees the block. Later calls find null, and so does the
    // destructor, so nothing is freed twice.
    bool release()
    {
        if (!block)
            return false;
        delete[] block;
        block = nullptr;
        return true;
    }
};

EmergencyReserve emergencyReserve;

QString translated(const char* text)
{
    // The class has no Q_OBJECT, so an inherited tr() would look in another context; this one is
    // therefore spelled out and must match the translation files.
    return QCoreApplication::translate("BrisalBaseApplication", text);
}

} // namespace

BrisalBaseApplication::BrisalBaseApplication(int& argc, char** argv, QString appName, QString appVersion)
    : QApplication(argc, argv)
{
#ifdef Q_OS_WIN
    // Succeeds only when the parent process has a console; otherwise stdout and stderr stay as
    // they were.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE* stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
    }
#endif
    setApplicationName(appName);
    setApplicationVersion(appVersion);

    mDebugHandler = new DebugCrashHandler(this);

    struct Switch
    {
        const char* text;
        DebugCrashHandler::DebugHandlingType type;
    };
    static const Switch switches[] = {
        {"--debug-log", DebugCrashHandler::DebugLog},
        {"--with-debug", DebugCrashHandler::WithDebug},
        {"--debug-detailed", DebugCrashHandler::DebugDetailed},
        {"--debug-standard", DebugCrashHandler::DebugStandard},
        {"--instrument-functions", DebugCrashHandler::InstrumentFunctions},
    };
    const QStringList args = arguments();
    // The loop follows the table, not the command line: "--debug-standard --debug-log" still ends
    // in DebugStandard.
    for (const Switch& s : switches) {
        if (args.contains(QLatin1String(s.text), Qt::CaseSensitive))
            mDebugHandler->setDebugHandlingType(s.type);
    }
}

BrisalBaseApplication::~BrisalBaseApplication()
{
    mDebugHandler->finish();
    // The handler is also a child of this object; deleting it here takes it off the child list, so
    // the base destructor does not delete it again.
    delete mDebugHandler;
    mDebugHandler = nullptr;
    mStopFunction = nullptr;
}

bool BrisalBaseApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        if (!mTimingOn)
            return QApplication::notify(receiver, event);

        // The receiver may be gone after the delivery (deferred delete).
        const int type = event ? static_cast<int>(event->type()) : 0;
        const QByteArray name = receiver ? receiver->objectName().toLocal8Bit() : QByteArray();
        mEventTimer.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 elapsed = mEventTimer.elapsed();
        // A delivery of exactly 10 ms is not logged; 11 ms is.
        if (elapsed > 10)
            qDebug("processing event type %d for object %s took %dms", type, name.constData(),
                   static_cast<int>(elapsed));
        return result;
    } catch (const std::bad_alloc& e) {
        // This handler has to precede the one for std::exception, the base class of bad_alloc, or
        // the exit code would be 2.
        handleEscapedException(QStringLiteral("bad_alloc exception: ") + QString::fromLocal8Bit(e.what()), 1);
    } catch (const std::exception& e) {
        handleEscapedException(QStringLiteral("exception: ") + QString::fromLocal8Bit(e.what()), 2);
    } catch (...) {
        handleEscapedException(QStringLiteral("exception"), 3);
    }
    // Reached only after a caught exception; the event counts as handled, and the loop ends once
    // control is back in it.
    return true;
}

void BrisalBaseApplication::handleEscapedException(const QString& warning, int exitCode)
{
    qWarning().noquote() << warning;
    // The order matters: memory is freed before the stop function and the box need it, and exit()
    // follows when the box call has returned.
    releaseEmergencyMemory();
    showMessageBox();
    QCoreApplication::exit(exitCode);
}

void BrisalBaseApplication::initSettings(quint8 versionParts)
{
    Helper::initSettings(versionParts);
}

void BrisalBaseApplication::onInstrumentFunctionChanged(bool enabled)
{
    Q_UNUSED(enabled)
}

void BrisalBaseApplication::setProcessingTime(bool on)
{
    mTimingOn = on;
}

void BrisalBaseApplication::setStopFunction(const std::function<void()>& stop)
{
    mStopFunction = stop;
}

DebugCrashHandler* BrisalBaseApplication::debugHandler() const
{
    return mDebugHandler;
}

void BrisalBaseApplication::releaseEmergencyMemory()
{
    // The result is ignored, so the stop function runs after each caught exception, even if the
    // block is already gone, and must bear repeated calls.
    emergencyReserve.release();
    if (mStopFunction)
        mStopFunction();
}

void BrisalBaseApplication::showMessageBox()
{
    QMessageBox box(QMessageBox::Critical, translated("Out of memory"),
                    QStringLiteral("The application run out of memory.\n"
                                   "This could occure when handling a large amount of data.\n"
                                   "Please check the performance settings in the settings dialog.\n\n"
                                   "The application will close now."));
    box.addButton(translated("OK"), QMessageBox::RejectRole);
    DialogRunner::exec(&box);
}
