/*
 * Sets up a blank page with a default name, size and title.
 */
#include "framework/emtytreeform.h"

EmtyTreeForm::EmtyTreeForm(QWidget* parent) : BaseTreeForm(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EmtyTreeForm"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
}
