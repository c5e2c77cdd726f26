#pragma once

#include <QCoreApplication>

// The segments of the object dictionary tree, in tree order: the item text
// (translated in the context "ObjectDictionaryForm") and the index range.
struct OdSegment
{
    const char* text;
    quint16 first;
    quint16 last;
};

inline constexpr OdSegment kOdSegments[] = {
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Communication Segment"), 0x1000, 0x1FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Manufacturer Segment"), 0x2000, 0x5FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Device Profile Segment"), 0x6000, 0x9FFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "Network Variable Segment"), 0xA000, 0xAFFF},
    {QT_TRANSLATE_NOOP("ObjectDictionaryForm", "CANopen Gateway Variable Segment"), 0xB000, 0xBFFF},
};
