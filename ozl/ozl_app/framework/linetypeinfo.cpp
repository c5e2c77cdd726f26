#include "framework/linetypeinfo.h"

#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCoreApplication>

namespace {
const char* const kTexts[] = {nullptr, "CANopen", "J1939", nullptr, "raw CAN", "both", "CANopen + CAN", "J1939 + CAN"};

ProjectOptions::Line lineOf(int code)
{
    return ProjectOptions::Line { 0, ProjectOptions::lineTypeOf(code) };
}
} // namespace

bool LineTypeInfo::isKnown(int code)
{
    return ProjectOptions::lineTypeOf(code) != ProjectOptions::LineType::None;
}

bool LineTypeInfo::includesCANopen(int code)
{
    return lineOf(code).isCANopen();
}

bool LineTypeInfo::includesJ1939(int code)
{
    return lineOf(code).isJ1939();
}

bool LineTypeInfo::includesRawCan(int code)
{
    return lineOf(code).isRawCan();
}

bool LineTypeInfo::isJ1939Only(int code)
{
    return ProjectOptions::lineTypeOf(code) == ProjectOptions::LineType::J1939;
}

QString LineTypeInfo::selectorText(int code)
{
    return isKnown(code) ? QString::fromLatin1(kTexts[code]) : QString();
}

QString LineTypeInfo::indicatorText(int code)
{
    return isKnown(code) ? QCoreApplication::translate("PxaMainWindow", kTexts[code]) : QString();
}

int LineTypeInfo::lineType(ObjectDataBase* database, quint8 line)
{
    return int(ProjectOptions::readLineType(database, line));
}

void LineTypeInfo::setLineType(ObjectDataBase* database, quint8 line, int code)
{
    ProjectOptions::writeLineType(database, line, ProjectOptions::lineTypeOf(code));
}

bool LineTypeInfo::cia510ServerSupport(ObjectDataBase* database)
{
    return ProjectOptions::readCia510Server(database);
}
