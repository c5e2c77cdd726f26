#pragma once

#include <QtGlobal>

class BaseObjectMask;
class QWidget;

// Where the index and segment pages get the dedicated editors of objects
// and communication services. The masks are not part of this build yet:
// every request gives none and the pages work without them.
class ObjectMasks
{
public:
    static BaseObjectMask* createMask(quint8 line, quint16 index, quint16 deviceProfile, QWidget* parent);
    static BaseObjectMask* createServiceMask(const QString& service, QWidget* parent);
};
