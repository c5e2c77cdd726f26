#pragma once

// Constant tables shared by the programs and the CAN libraries. Every
// translation unit that includes this header gets its own copy.

#include <QList>
#include <QMap>
#include <QString>

namespace CAN {

// Names of the CAN error kinds reported by a CAN controller.
static const QMap<int, QString> canErrorNames = {
    {1, QStringLiteral("Stuff error")},
    {2, QStringLiteral("Form error")},
    {3, QStringLiteral("Acknowledgment error")},
    {4, QStringLiteral("Bit error")},
    {5, QStringLiteral("Fast data bit error")},
    {6, QStringLiteral("CRC error")},
    {7, QStringLiteral("Data length error")},
    {8, QStringLiteral("unspecified error")},
};

// Payload lengths of the CAN FD length codes 9 to 15.
static const QList<quint8> canFdDataLengths = {12, 16, 20, 24, 32, 48, 64};

#ifndef CAN_HEADER_NO_CANOPEN_TABLE
// Names of the CANopen message kinds.
static const QMap<int, QString> canopenMessageTypeNames = {
    {0, QStringLiteral("UNKNOWN")},
    {1, QStringLiteral("SDO_REQ")},
    {2, QStringLiteral("SDO_RES")},
    {3, QStringLiteral("SDO_SEGSTARTSTOP")},
    {4, QStringLiteral("SDO_ABORT")},
    {5, QStringLiteral("SYNC")},
    {6, QStringLiteral("SRDO")},
    {7, QStringLiteral("PDO")},
    {8, QStringLiteral("NMT")},
    {9, QStringLiteral("EMCY")},
    {10, QStringLiteral("NMT_EC")},
    {11, QStringLiteral("NMT_EC_BOOTUP")},
    {12, QStringLiteral("TIME")},
    {9, QStringLiteral("EMCY")},
    {13, QStringLiteral("LSS_REQ")},
    {14, QStringLiteral("LSS_RES")},
    {15, QStringLiteral("SDO_DYN_REQ")},
    {16, QStringLiteral("FLYMA")},
    {17, QStringLiteral("INFO")},
    {18, QStringLiteral("Sleep")},
    {19, QStringLiteral("GFC")},
    {9, QStringLiteral("EMCY")},
};
#endif

} // namespace CAN
