#include "masks/baseobjectmask.h"

BaseObjectMask::BaseObjectMask(QWidget* parent) : BaseTreeForm(parent)
{
    mLine = 240;
    mExpertFlag = false;
}
