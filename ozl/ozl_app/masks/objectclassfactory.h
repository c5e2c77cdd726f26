#pragma once

#include <QObject>
#include <QString>

class BaseObjectMask;
class QWidget;

// Picks the mask that edits an object by its index (and, for 0x6000, the
// device profile: the low 16 bits of 0x1000 sub-index 0).
class ObjectClassFactory : public QObject
{
    Q_OBJECT

public:
    // A new mask with `parent`, its index set; null for an object without
    // a mask, and for one whose mask class is not part of this build.
    static BaseObjectMask* createMask(quint16 index, quint16 deviceProfile, QWidget* parent);
    // The class name of the mask that edits the object; empty for none.
    static QString maskClassName(quint16 index, quint16 deviceProfile);
};
