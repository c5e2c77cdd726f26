/*
 * Holds two constant tables keyed by service identifier and hands them out by reference. Both are
 * filled during static initialisation, so the static initialisers of other source files must not
 * read them. QMap sorts by key, so iteration follows the identifier values and not the order of
 * the lines below.
 */
#include "udssiddefinitions.h"

using namespace UDS;

// A new SID needs an entry here to be listed with a name; value() gives an empty string for a
// missing key.
const QMap<SID, QString> UDSSIDDefinitions::smSIDNameMap = {
    {DiagnosticSessionControl, QStringLiteral("Diagnostic Session Control")},
    {ECUReset, QStringLiteral("ECU Reset")},
    {ClearDiagnosticInformation, QStringLiteral("Clear Diagnostic Information")},
    {ReadDTCInformation, QStringLiteral("Read DTC Information")},
    {ReadDataByIdentifier, QStringLiteral("Read Data by Identifier")},
    {ReadMemoryByAddress, QStringLiteral("Read Memory by Address")},
    {SecurityAccess, QStringLiteral("Security Access")},
    {CommunicationControl, QStringLiteral("Communication Control")},
    {Authentication, QStringLiteral("Authentication")},
    {ReadDataByPeriodicIdentifier, QStringLiteral("Read Data by Periodic Identifier")},
    {WriteDataByIdentifier, QStringLiteral("Write Data by Identifier")},
    {IOControlByIdentifier, QStringLiteral("IO Control by Identifier")},
    {RoutineControl, QStringLiteral("Routine Control")},
    {RequestDownload, QStringLiteral("Request Download")},
    {RequestUpload, QStringLiteral("Request Upload")},
    {TransferData, QStringLiteral("Transfer Data")},
    {RequestTransferExit, QStringLiteral("Request Transfer Exit")},
    {RequestFileTransfer, QStringLiteral("Request File Transfer")},
    {WriteMemoryByAddress, QStringLiteral("Write Memory by Address")},
    {TesterPresent, QStringLiteral("Tester Present")},
    {ControlDTCSetting, QStringLiteral("Control DTC Setting")},
    {LinkControl, QStringLiteral("Link Control")},
};

// RequestFileTransfer and LinkControl are named above but have no entry here. value() returns
// false for a missing key as well as for a stored false, so contains() is needed to tell the two
// apart.
const QMap<SID, bool> UDSSIDDefinitions::smHasSIDSubServices = {
    {DiagnosticSessionControl, false},
    {ECUReset, true},
    {ClearDiagnosticInformation, false},
    {ReadDTCInformation, true},
    {ReadDataByIdentifier, false},
    {ReadMemoryByAddress, false},
    {SecurityAccess, false},
    {CommunicationControl, false},
    {Authentication, false},
    {ReadDataByPeriodicIdentifier, false},
    {WriteDataByIdentifier, false},
    {IOControlByIdentifier, false},
    {RoutineControl, true},
    {RequestDownload, false},
    {RequestUpload, false},
    {TransferData, false},
    {RequestTransferExit, false},
    {WriteMemoryByAddress, false},
    {TesterPresent, false},
    {ControlDTCSetting, false},
};

const QMap<SID, QString>& UDSSIDDefinitions::getSIDNames()
{
    return smSIDNameMap;
}

const QMap<SID, bool>& UDSSIDDefinitions::getSubServiceProperty()
{
    return smHasSIDSubServices;
}
