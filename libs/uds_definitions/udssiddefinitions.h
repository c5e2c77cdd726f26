#pragma once

#include "pyrrhe_global.h"

#include <QMap>
#include <QString>

namespace UDS {

// Service identifiers of the UDS (ISO 14229) diagnostic services.
enum SID : quint8 {
    DiagnosticSessionControl = 0x10,
    ECUReset = 0x11,
    ClearDiagnosticInformation = 0x14,
    ReadDTCInformation = 0x19,
    ReadDataByIdentifier = 0x22,
    ReadMemoryByAddress = 0x23,
    SecurityAccess = 0x27,
    CommunicationControl = 0x28,
    Authentication = 0x29,
    ReadDataByPeriodicIdentifier = 0x2A,
    WriteDataByIdentifier = 0x2E,
    IOControlByIdentifier = 0x2F,
    RoutineControl = 0x31,
    RequestDownload = 0x34,
    RequestUpload = 0x35,
    TransferData = 0x36,
    RequestTransferExit = 0x37,
    RequestFileTransfer = 0x38,
    WriteMemoryByAddress = 0x3D,
    TesterPresent = 0x3E,
    ControlDTCSetting = 0x85,
    LinkControl = 0x87,
};

} // namespace UDS

// Constant tables of the known UDS services, in ascending identifier order.
class PYRRHE_EXPORT UDSSIDDefinitions
{
public:
    // Display name of every known service.
    static const QMap<UDS::SID, QString>& getSIDNames();
    // Whether the sub-services of a service are configured one by one.
    // Services without an entry have no such setting.
    static const QMap<UDS::SID, bool>& getSubServiceProperty();

private:
    static const QMap<UDS::SID, QString> smSIDNameMap;
    static const QMap<UDS::SID, bool> smHasSIDSubServices;
};
