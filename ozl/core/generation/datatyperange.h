#pragma once

#include <QString>

// The numbers a CANopen data type holds, for the default values, limits
// and sub-index 0 counts of sub-objects: the model check refuses, the
// importers note and gen_objdict.c names what a type cannot hold, so that
// no number is cut on the way into the C.
//
// Integers are read in C notation with an optional sign ("0x1FF", "-5");
// a node-ID sum ("$NODEID+0x180") by the number the stack adds the node-ID
// to. REAL32 takes every finite number up to the largest float. A text
// that is no number is not outside (the value conversion check names it,
// gen_objdict.c asks noNumber()); the types without a numeric range
// (strings, DOMAIN, REAL64, the time types) are not judged here.
class DataTypeRange
{
public:
    // Whether `text` is a number outside the range of `dataType`.
    static bool outside(quint16 dataType, const QString& text);
    // Whether `text` is no number of `dataType` at all (gen_objdict.c would
    // write 0 for it): not empty, naming no node-ID and neither an integer
    // in C notation (integer types) nor a decimal number (REAL32). The
    // types without a range here take every text.
    static bool noNumber(quint16 dataType, const QString& text);
    // Both of the above from one reading of `text`.
    struct Verdict
    {
        bool noNumber = false;
        bool outside = false;
    };
    static Verdict judge(quint16 dataType, const QString& text);
    // "0 to 255", "-128 to 127"; empty for a type without a range here.
    static QString rangeText(quint16 dataType);
    // "The default value '256' does not fit the data type UNSIGNED8 (0 to
    // 255)" when `text` is outside the range, else empty; `what` names the
    // field ("default value", "low limit", "high limit").
    static QString misfit(quint16 dataType, const QString& what, const QString& text);
};
