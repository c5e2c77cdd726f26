/*
 * Turns a line's stored type code into what the program shows for it: its texts, the protocols it
 * covers and the titles of its pages. lineType and cia510ServerSupport read the database; the
 * other functions take such results as arguments and touch no project data.
 */
#include "linetypeinfo.h"

#include "objectdatabase.h"
#include "projectoptions.h"

#include <QCoreApplication>

namespace {
const char* const kTexts[] = {nullptr, "CANopen", "J1939", nullptr, "raw CAN", "both", "CANopen + CAN", "J1939 + CAN"};
}

// Keeps selectorText and indicatorText inside kTexts: 0 and 3 are null entries there, and a code
// outside 0 to 7 would index past the array.
bool LineTypeInfo::isKnown(int code)
{
    return code == 1 || code == 2 || code == 4 || code == 5 || code == 6 || code == 7;
}

// The codes are a plain list, not a bit mask: 5 is CANopen with J1939, although 1 | 4 would
// suggest CANopen with raw CAN, which is 6.
bool LineTypeInfo::includesCANopen(int code)
{
    return code == 1 || code == 5 || code == 6;
}

bool LineTypeInfo::includesJ1939(int code)
{
    return code == 2 || code == 5 || code == 7;
}

bool LineTypeInfo::includesRawCan(int code)
{
    return code == 4 || code == 6 || code == 7;
}

QString LineTypeInfo::selectorText(int code)
{
    return isKnown(code) ? QString::fromLatin1(kTexts[code]) : QString();
}

QString LineTypeInfo::indicatorText(int code)
{
    return isKnown(code) ? QCoreApplication::translate("PxaMainWindow", kTexts[code]) : QString();
}

// The flag counts for code 2 alone, where it puts the dictionary page before the output; codes 1,
// 5 and 6 have that page anyway.
QStringList LineTypeInfo::pageTitles(int code, bool cia510ServerSupport)
{
    const QString stack = QStringLiteral("CANopen Stack Settings");
    const QString description = QStringLiteral("CANopen Device Description");
    const QString dictionary = QStringLiteral("CANopen Object Dictionary");
    const QStringList j1939 = {QStringLiteral("J1939 Configuration"), QStringLiteral("J1939 Signal Definition"),
                               QStringLiteral("J1939 PGN Overview")};
    const QString canIds = QStringLiteral("CAN ID Database");
    const QString output = QStringLiteral("Generator Output");
    switch (code) {
    case 1:
        return {stack, description, dictionary, output};
    case 2: {
        QStringList pages = j1939;
        if (cia510ServerSupport)
            pages << dictionary;
        return pages << output;
    }
    case 4:
        return {canIds, output};
    case 5:
        return QStringList{stack, description, dictionary} + j1939 + QStringList{output};
    case 6:
        return {stack, description, dictionary, canIds, output};
    case 7:
        return j1939 + QStringList{canIds, output};
    default:
        return {};
    }
}

int LineTypeInfo::lineType(ObjectDataBase* database, quint8 line)
{
    if (!database)
        return 0;
    bool ok = false;
    // Base 10 only: "0x5" does not parse and gives 0, as an empty text does. A number without a
    // meaning, such as 3, is returned as it is, so callers still need isKnown.
    const int code = database->getGeneralSetting(QStringLiteral("line%1type").arg(line)).trimmed().toInt(&ok, 10);
    return ok ? code : 0;
}

bool LineTypeInfo::cia510ServerSupport(ObjectDataBase* database)
{
    if (!database)
        return false;
    ProjectOptions::Value value;
    value.text = database->getJ1939Setting(QStringLiteral("cia510serversupport"));
    value.present = true;
    return value.toUnsigned() == 1;
}
