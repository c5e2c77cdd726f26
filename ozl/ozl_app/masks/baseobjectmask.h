#pragma once

#include "framework/basetreeform.h"

// Base of the dedicated editors of communication and profile objects. In
// service mode a mask adds the objects of its service to its line instead
// of editing one existing object.
class BaseObjectMask : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit BaseObjectMask(QWidget* parent = nullptr);

    void setServiceMode(bool on) { mServiceMode = on; }
    bool serviceMode() const { return mServiceMode; }
    void setObjectIndex(quint16 index) { mObjectIndex = index; }

protected:
    bool mServiceMode = false;
    quint16 mObjectIndex = 0;
};
