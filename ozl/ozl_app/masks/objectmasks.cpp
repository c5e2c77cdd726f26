#include "masks/objectmasks.h"

BaseObjectMask* ObjectMasks::createMask(quint8, quint16, quint16, QWidget*)
{
    return nullptr;
}

BaseObjectMask* ObjectMasks::createServiceMask(const QString&, QWidget*)
{
    return nullptr;
}
