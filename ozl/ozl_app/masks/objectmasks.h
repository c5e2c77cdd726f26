#pragma once

#include <QtGlobal>

class BaseObjectMask;
class QString;
class QWidget;

// Where the segment page gets the masks that add communication services.
class ObjectMasks
{
public:
    // The service mask of a name of the "Add CANopen service" combo ("PDO",
    // "Heartbeat", "SYNC", "SDO Client", "Node Guarding", "Time Stamp",
    // "Emergency", "NMT master inhibit time", "SRDO"); null for another name.
    static BaseObjectMask* createServiceMask(const QString& service, QWidget* parent);
};
