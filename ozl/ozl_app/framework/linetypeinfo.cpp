/*
 * Maps line types to display texts and passes reading and writing of a line's settings on to
 * ProjectOptions. Both text methods share one table of untranslated literals, and only the
 * indicator translates them.
 */
#include "framework/linetypeinfo.h"

#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCoreApplication>

namespace {
const char* lineTypeInfoText(LineType type)
{
    switch (type) {
    case LineType::CANopen:
        // QT_TRANSLATE_NOOP only marks the literal for extraction and returns it unchanged; its
        // context must equal the one indicatorText() passes to translate().
        return QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen");
    case LineType::J1939:
        return QT_TRANSLATE_NOOP("PxaMainWindow", "J1939");
    case LineType::RawCan:
        return QT_TRANSLATE_NOOP("PxaMainWindow", "raw CAN");
    case LineType::CANopenJ1939:
        return QT_TRANSLATE_NOOP("PxaMainWindow", "both");
    case LineType::CANopenRawCan:
        return QT_TRANSLATE_NOOP("PxaMainWindow", "CANopen + CAN");
    case LineType::J1939RawCan:
        return QT_TRANSLATE_NOOP("PxaMainWindow", "J1939 + CAN");
    // Without a default label, a compiler can warn when a new line type lacks a text; None falls
    // through to the null result, which callers turn into an empty string.
    case LineType::None:
        break;
    }
    return nullptr;
}
} // namespace

QString LineTypeInfo::selectorText(LineType type)
{
    const char* text = lineTypeInfoText(type);
    return text ? QString::fromLatin1(text) : QString();
}

QString LineTypeInfo::indicatorText(LineType type)
{
    const char* text = lineTypeInfoText(type);
    return text ? QCoreApplication::translate("PxaMainWindow", text) : QString();
}

LineType LineTypeInfo::lineType(ObjectDataBase* database, quint8 line)
{
    return ProjectOptions::readLineType(database, line);
}

void LineTypeInfo::setLineType(ObjectDataBase* database, quint8 line, LineType type)
{
    ProjectOptions::writeLineType(database, line, type);
}

bool LineTypeInfo::cia510ServerSupport(ObjectDataBase* database)
{
    return ProjectOptions::readCia510Server(database);
}
