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

QStringList LineTypeInfo::pageTitles(int code, bool cia510ServerSupport)
{
    const QString stack = QStringLiteral("CANopen Stack Settings");
    const QString description = QStringLiteral("CANopen Device Description");
    const QString dictionary = QStringLiteral("CANopen Object Dictionary");
    const QStringList j1939 = {QStringLiteral("J1939 Configuration"), QStringLiteral("J1939 Signal Definition"),
                               QStringLiteral("J1939 PGN Overview")};
    const QString canIds = QStringLiteral("CAN ID Database");
    const QString output = QStringLiteral("Generator Output");
    using Type = ProjectOptions::LineType;
    switch (ProjectOptions::lineTypeOf(code)) {
    case Type::CANopen:
        return {stack, description, dictionary, output};
    case Type::J1939: {
        QStringList pages = j1939;
        if (cia510ServerSupport)
            pages << dictionary;
        return pages << output;
    }
    case Type::RawCan:
        return {canIds, output};
    case Type::CANopenJ1939:
        return QStringList{stack, description, dictionary} + j1939 + QStringList{output};
    case Type::CANopenRawCan:
        return {stack, description, dictionary, canIds, output};
    case Type::J1939RawCan:
        return j1939 + QStringList{canIds, output};
    case Type::None:
        break;
    }
    return {};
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
