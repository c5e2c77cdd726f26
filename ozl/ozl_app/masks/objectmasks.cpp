#include "masks/objectmasks.h"

BaseObjectMask* ObjectMasks::createServiceMask(const QString&, QWidget*)
{
    return nullptr;
}
