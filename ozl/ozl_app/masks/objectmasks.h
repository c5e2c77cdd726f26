#pragma once

#include <QtGlobal>

class BaseObjectMask;
class QString;
class QWidget;

// Where the segment page gets the masks that add communication services.
// The service masks are not part of this build yet: every request gives
// none and the page works without them.
class ObjectMasks
{
public:
    static BaseObjectMask* createServiceMask(const QString& service, QWidget* parent);
};
