#pragma once

#include <QFrame>
#include <QObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

// Pieces the forms of the import dialogs are built from.
namespace ImportFormParts {

template <typename T>
T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The horizontal spacer between a row's fields and its buttons.
inline QSpacerItem* expandingSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A push button that Return in a line edit does not press.
inline QPushButton* pushButton(QWidget* parent, const char* name)
{
    auto* button = named(new QPushButton(parent), name);
    button->setAutoDefault(false);
    return button;
}

// The sunken horizontal line named "line" that parts a form.
inline QFrame* sunkenLine(QWidget* parent)
{
    auto* line = named(new QFrame(parent), "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace ImportFormParts
