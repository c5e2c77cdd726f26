#pragma once

#include "framework/basetreeform.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

// Base of the dedicated editors of communication and profile objects: the
// object index, the service mode and what the masks share for reading and
// writing sub-object values.
//
// A mask edits one object of its line. The hosting page sets line and
// database and calls loadData on every load of the page, so loadData
// replaces everything the mask shows. saveData writes a value only where
// it differs from the stored one: a save without an edit leaves the
// project as it was, spelling of the stored texts included.
//
// In service mode a mask adds the objects of its service to its line
// instead of editing one existing object, and asks confirmOverwrite before
// it replaces one.
class BaseObjectMask : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit BaseObjectMask(QWidget* parent = nullptr);

    bool setIndex(quint16 index);
    quint16 index() const { return mObjectIndex; }
    void setServiceMode(bool on) { mServiceMode = on; }
    bool serviceMode() const { return mServiceMode; }
    bool expertFlag() const { return mExpertFlag; }

    // Whether the caller may write the object: true without asking when the
    // line lacks it, else the answer to "The existing index ... must be
    // overwritten. Proceed?" (Cancel and Escape give false).
    bool confirmOverwrite(quint8 line, quint16 index);
    // A warning titled with the application name, answered with OK.
    void warn(const QString& text);

    // Selects the first entry whose user-role data, read as an integer,
    // equals value. *row gets the selected row, or the entry count when none
    // matched. False (nothing changed) when none matched or combo is null.
    static bool selectComboItemByValue(QComboBox* combo, int value, int* row = nullptr);

    // Stored value texts as numbers: "0x" hexadecimal, a leading 0 octal,
    // else decimal; white space around is ignored; anything else gives 0.
    static quint32 parseNumber(const QString& text);
    static quint64 parseNumber64(const QString& text);
    // "0x" and the value in lower-case hexadecimal, at least `digits` wide.
    static QString hexText(quint64 value, int digits);

public slots:
    void setExpertFlag(bool flag);

protected:
    // The frame of a mask's form: window title "Form", size and the vertical
    // layout "verticalLayout".
    QVBoxLayout* setUpForm(int width, int height);
    // A bold title label (object name `name`) added to `layout`.
    QLabel* addTitle(QVBoxLayout* layout, const QString& text, int pointSize, bool italic = false,
                     bool underline = false, const char* name = "label");
    template <typename Widget>
    static Widget* named(Widget* widget, const char* name)
    {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // Writes `text` into the sub-object of the mask's object unless the
    // stored text reads as `value` already (parseNumber64: a text that is
    // no number reads as 0). False when the write was refused.
    bool writeNumber(quint8 sub, quint64 value, const QString& text);
    // Deletes every sub-object of the mask's object above `highest`, the
    // sparse ones included, connections with them.
    void deleteSubIndicesAbove(quint8 highest);
    // Writes the entry count into sub-index 0 (decimal) unless it holds it
    // already, and deletes the entries above it.
    void writeEntryCount(int count);

    bool mServiceMode = false;
    quint16 mObjectIndex = 0;
};
