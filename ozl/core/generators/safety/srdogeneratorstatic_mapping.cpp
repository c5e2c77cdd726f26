// The mapping code of "gen_srdo.c": packing of the normal and the inverted
// frame of transmitted SRDOs, unpacking and comparison of received ones.

#include "srdogeneratorstatic.h"

#include "codewriter.h"
#include "cohelper.h"
#include "objectdatabase.h"

#include <QDebug>

#include <functional>

namespace {

// Bytes of the type groups the mapping code knows; 0 for any other type.
int groupBytes(quint16 dataType)
{
    switch (dataType) {
    case 2: case 5: return 1;
    case 3: case 6: return 2;
    case 4: case 7: case 8: return 4;
    case 27: return 8;
    default: return 0;
    }
}

} // namespace

bool SrdoGeneratorStatic::mapsReal32(quint8 line, quint16 commIndex)
{
    const quint16 mapping = commIndex + 0x80;
    for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1)) {
        if (mappedEntry(line, mapping, sub).dataType == 8)
            return true;
    }
    return false;
}

void SrdoGeneratorStatic::writeSrdoSwitch(CodeWriter& out, const char* srdoSwitch,
                                          const std::function<void(quint8, quint16)>& writeCase,
                                          const QString& srdoDefault, const QString& lineEnd, const QString& lineDefault)
{
    const QString I = indent();
    if (mMultiLine)
        out << "\tswitch(" << mLineSelector << ") {\n";
    for (quint8 line : loopLines()) {
        if (mMultiLine)
            out << "\tcase " << int(line) << ":\n";
        out << I << srdoSwitch;
        for (quint16 comm : mappedSrdos(line)) {
            out << I << "\tcase " << comm - 0x1300 << ":\n";
            writeCase(line, comm);
        }
        out << srdoDefault;
        if (mMultiLine)
            out << lineEnd;
    }
    if (mMultiLine)
        out << lineDefault;
}

void SrdoGeneratorStatic::createTransmitMapping()
{
    const QString I = indent();
    CodeWriter out;
    auto writeCase = [&](quint8 line, quint16 comm) {
        const bool real32 = mapsReal32(line, comm);
        if (real32)
            out << I << "\t\t{\n" << I << "\t\tUNSIGNED32 tmp;\n";
        writeTransmitMapping(out, line, comm, I);
        if (real32)
            out << I << "\t\t}\n";
        out << I << "\t\tbreak;\n" << "\n";
    };
    const QString srdoDefault = I + QStringLiteral("\tdefault:\n") + I
                              + (mCoreHeaders ? QStringLiteral("\t\treturn(RET_PARAMETER_INVALID);\n")
                                              : QStringLiteral("\t\treturn(RET_INVALID_PARAMETER);\n"))
                              + I + QStringLiteral("\t}\n");
    const QString lineEnd = I + QStringLiteral("\tbreak;\n\n");
    writeSrdoSwitch(out, "\tswitch (srdoNr) {\n", writeCase, srdoDefault, lineEnd,
                    QStringLiteral("\tdefault:\n\t\tbreak;\n\t}\n"));
    out << "\n";
    const QString text = out.text();
    replace(QStringLiteral("__GEN_SRDO_TRANSMIT_MAPPING__"), text);
}

void SrdoGeneratorStatic::writeTransmitMapping(CodeWriter& out, quint8 line, quint16 commIndex, const QString& I)
{
    const quint16 mapping = commIndex + 0x80;
    int normalPosition = 0;
    int invertedPosition = 0;
    for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1)) {
        const MappedEntry entry = mappedEntry(line, mapping, sub);
        const QString& V = entry.variable;
        const bool normal = sub % 2 == 1;
        const char* buffer = normal ? "\t\tpBufferNormal[" : "\t\tpBufferInverted[";
        int& k = normal ? normalPosition : invertedPosition;
        // One byte line: the buffer with its byte and the closing piece, then
        // the value and the end, each piece after the indent.
        auto byte = [&](int index, const char* closing, const QString& value, const char* end) {
            out << I << buffer << index << closing << I << value << end;
        };
        const QString wide16 = QStringLiteral("(UNSIGNED16)") + V;
        const QString wide32 = QStringLiteral("(UNSIGNED32)") + V;
        const QString tmp = QStringLiteral("tmp");
        switch (entry.dataType) {
        case 5:
            byte(k, normal ? "]   = (UNSIGNED8)(" : "] = (UNSIGNED8)(", V, " & 0xffu);\n");
            k += 1;
            break;
        case 2:
            byte(k, normal ? "]   = (" : "] = (", QStringLiteral("(UNSIGNED8)") + V, " & 0xffu);\n");
            k += 1;
            break;
        case 6:
            byte(k, "]   = (UNSIGNED8)(", V, " & 0xffu);\n");
            byte(k + 1, "] = (UNSIGNED8)((", V, " >> 8u) & 0xffu);\n");
            k += 2;
            break;
        case 3:
            byte(k, "]   = (UNSIGNED8)", wide16, " & 0xffu;\n");
            byte(k + 1, "] = (UNSIGNED8)(", wide16, " >> 8u) & 0xffu;\n");
            k += 2;
            break;
        case 7:
        case 4: {
            const QString& value = entry.dataType == 7 ? V : wide32;
            byte(k, "]   = (UNSIGNED8)(", value, " & 0xffu);\n");
            byte(k + 1, "] = (UNSIGNED8)((", value, " >> 8u) & 0xffu);\n");
            byte(k + 2, "] = (UNSIGNED8)((", value, " >> 16u) & 0xffu);\n");
            byte(k + 3, "] = (UNSIGNED8)((", value, " >> 24u) & 0xffu);\n");
            k += 4;
            break;
        }
        case 8:
            out << I << "\t\t/* rule 11.4 cast from pointer to pointer \n";
            out << I << "\t\t * rule 1.2 Unusual pointer cast (incompatible indirect types) */\n";
            out << I << "\t\ttmp = *(UNSIGNED32 *)&" << V << "; /*lint !e929 !e740 */\n";
            out << I << "\t\t/* rule 12.12 bit representation of a floating point type used */\n";
            byte(k, "]   = (UNSIGNED8)(", tmp, " & 0xffu);\t/*lint !e960 */\n");
            byte(k + 1, "] = (UNSIGNED8)(", tmp, " >> 8u) & 0xffu;\t/*lint !e960 */\n");
            byte(k + 2, "] = (UNSIGNED8)(", tmp, " >> 16u) & 0xffu;\t/*lint !e960 */\n");
            byte(k + 3, "] = (UNSIGNED8)(", tmp, " >> 24u) & 0xffu;\t/*lint !e960 */\n");
            k += 4;
            break;
        case 27:
            // UNSIGNED64 is an integer of the stack: its bytes by shifts.
            for (int j = 0; j < 8; ++j)
                byte(j, "]   = (UNSIGNED8)(", QStringLiteral("(%1 >> %2u)").arg(V).arg(8 * j), " & 0xffu);\n");
            k = 8;
            break;
        default:
            break;
        }
    }
}

void SrdoGeneratorStatic::createReceiveMapping1()
{
    const QString I = indent();
    CodeWriter out;
    auto writeCase = [&](quint8 line, quint16 comm) {
        out << I << "\t\t/* Note pointer arithmetic other than array indexing used */\n";
        writeReceiveMapping(out, line, comm, true, I);
        out << I << "\t\tbreak;\n" << I << "\n";
    };
    const QString srdoDefault = I + QStringLiteral("\tdefault:\n") + I + QStringLiteral("\t\tbreak;\n") + I
                              + QStringLiteral("\t}\n");
    writeSrdoSwitch(out, "\tswitch (srdoNr) {\n", writeCase, srdoDefault, QStringLiteral("\t\tbreak;\n\n"),
                    QStringLiteral("\tdefault:\n\t\tbreak;\n\t}\n"));
    const QString text = out.text();
    replace(QStringLiteral("__GEN_SRDO_RECEIVE_MAPPING1__"), text);
    replace(QStringLiteral("__GEN_SRDO_RECEICE_MAPPING1__"), text);
}

void SrdoGeneratorStatic::createReceiveMapping2()
{
    if (mLines.isEmpty())
        mLines << 0;
    const QString I = indent();
    CodeWriter out;

    bool groups[4] = { false, false, false, false };
    for (quint8 line : mLines) {
        for (quint16 mapping : mDatabase->getIndices(line, 0x1381, 0x13C0)) {
            const int count = entryCount(line, mapping);
            for (int k = 1; k <= count; ++k) {
                switch (groupBytes(mappedEntry(line, mapping, quint8(k)).dataType)) {
                case 1: groups[0] = true; break;
                case 2: groups[1] = true; break;
                case 4: groups[2] = true; break;
                case 8: groups[3] = true; break;
                default: break;
                }
            }
        }
    }
    if (groups[0])
        out << "UNSIGNED8 tmpU8;\n";
    if (groups[1])
        out << "UNSIGNED16 tmpU16;\n";
    if (groups[2])
        out << "UNSIGNED32 tmpU32;\n";
    if (groups[3])
        out << "UNSIGNED64 tmpU64;\n";
    out << "\n";

    auto writeCase = [&](quint8 line, quint16 comm) {
        out << I << "\t\t/* Note pointer arithmetic other than array indexing used */\n";
        writeReceiveMapping(out, line, comm, false, I);
        out << I << "\t\tbreak;\n" << I << "\n";
    };
    const QString srdoDefault = I + QStringLiteral("\tdefault:\n") + I + QStringLiteral("\t\tretVal = RET_PARAMETER_INVALID;\n")
                              + I + QStringLiteral("\t\tbreak;\n") + I + QStringLiteral("\t}\n");
    writeSrdoSwitch(out, "\tswitch (srdoNr)  {\n", writeCase, srdoDefault, QStringLiteral("\t\tbreak;\n\n"),
                    QStringLiteral("\tdefault:\n\t\tretVal = RET_PARAMETER_INVALID;\n\t\tbreak;\n\t}\n"));
    const QString text = out.text();
    replace(QStringLiteral("__GEN_SRDO_RECEIVE_MAPPING2__"), text);
    replace(QStringLiteral("__GEN_SRDO_RECEICE_MAPPING2__"), text);
}

void SrdoGeneratorStatic::writeReceiveMapping(CodeWriter& out, quint8 line, quint16 commIndex, bool normal,
                                              const QString& I)
{
    const quint16 mapping = commIndex + 0x80;
    int k = 0;
    for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1)) {
        if ((sub % 2 == 1) != normal)
            continue;
        const MappedEntry entry = mappedEntry(line, mapping, sub);
        const int bytes = groupBytes(entry.dataType);
        QString target;
        if (normal)
            target = entry.variable + QStringLiteral("_temp");
        else
            target = bytes == 1 ? QStringLiteral("tmpU8")
                   : bytes == 2 ? QStringLiteral("tmpU16")
                   : bytes == 4 ? QStringLiteral("tmpU32")
                   : bytes == 8 ? QStringLiteral("tmpU64")
                                : entry.variable;
        const QString lead = I + QStringLiteral("\t\t") + target;
        switch (bytes) {
        case 1:
            out << lead << " = (UNSIGNED8)pData[" << k << "]; /*lint !e960 */\n";
            k += 1;
            break;
        case 2:
            out << lead << " = (UNSIGNED16)pData[" << k << "]; /*lint !e960 */\n";
            out << lead << " |= (UNSIGNED16)pData[" << k + 1 << "] << 8u; /*lint !e960 */\n";
            k += 2;
            break;
        case 4:
            out << lead << " = (UNSIGNED32)pData[" << k << "]; /*lint !e960 */\n";
            out << lead << " |= (UNSIGNED32)pData[" << k + 1 << "] << 8u; /*lint !e960 */\n";
            out << lead << " |= (UNSIGNED32)pData[" << k + 2 << "] << 16u; /*lint !e960 */\n";
            out << lead << " |= (UNSIGNED32)pData[" << k + 3 << "] << 24u; /*lint !e960 */\n";
            k += 4;
            break;
        case 8:
            // UNSIGNED64 is an integer of the stack: assembled by shifts.
            out << lead << " = (UNSIGNED64)pData[0]; /*lint !e960 */\n";
            for (int j = 1; j < 8; ++j)
                out << lead << " |= (UNSIGNED64)pData[" << j << "] << " << 8 * j << "u; /*lint !e960 */\n";
            k = 8;
            break;
        default:
            qDebug() << COHelper::index2DataTypeString(entry.dataType) + QStringLiteral("not supported");
            break;
        }
        if (!normal)
            writeInvertedCheck(out, line, mapping, sub, I);
    }
}

void SrdoGeneratorStatic::writeInvertedCheck(CodeWriter& out, quint8 line, quint16 mappingIndex, quint8 evenSub,
                                             const QString& I)
{
    const MappedEntry inverted = mappedEntry(line, mappingIndex, evenSub);
    const MappedEntry normal = mappedEntry(line, mappingIndex, quint8(evenSub - 1));
    const QString& VI = inverted.variable;
    const QString& VN = normal.variable;
    const quint16 D = normal.dataType;

    QString tmp = QStringLiteral("tmp") + COHelper::index2DataTypeShortString(D).toUpper();
    tmp.replace(QLatin1Char('R'), QLatin1Char('U'));
    tmp.replace(QLatin1Char('I'), QLatin1Char('U'));
    const QString signedCast = D == 2 ? QStringLiteral("(INTEGER8)")
                             : D == 3 ? QStringLiteral("(INTEGER16)")
                             : D == 4 ? QStringLiteral("(INTEGER32)")
                                      : QString();
    const QString unsignedCast = (D == 2 || D == 5) ? QStringLiteral("(UNSIGNED8)")
                               : (D == 3 || D == 6) ? QStringLiteral("(UNSIGNED16)")
                               : (D == 4 || D == 7) ? QStringLiteral("(UNSIGNED32)")
                                                    : QString();
    if (D != 8) {
        out << I << "\t\t" << VN << " = " << signedCast << VN << "_temp;\n";
        out << I << "\t\t" << VI << " = " << signedCast << tmp << ";\n";
    } else {
        out << I << "\t\t/* cast from pointer to pointer,\n";
        out << I << "\t\t * Unusual pointer cast (incompatible indirect types)*/\n";
        out << I << "\t\t" << VN << " = *(REAL32 *)&" << VN << "_temp; /*lint !e929 !e740 */\n";
        out << I << "\t\t" << VI << " = * (REAL32 *)&" << tmp << "; /*lint !e929 !e740 */\n";
    }
    // A value narrower than int is compared with its inverse in its own
    // width: every bit of the two differs (a complement would be that of
    // the promoted value).
    const QString narrowMask = (D == 2 || D == 5) ? QStringLiteral("0xffu")
                             : (D == 3 || D == 6) ? QStringLiteral("0xffffu")
                                                  : QString();
    if (!narrowMask.isEmpty())
        out << I << "\t\tif (" << unsignedCast << "(" << VN << "_temp ^ " << tmp << ") != " << narrowMask << ") {\n";
    else
        out << I << "\t\tif (" << VN << "_temp != " << unsignedCast << "~" << tmp << ") {\n";
    out << I << (mCoreHeaders ? "\t\t\tretVal = RET_CO_MAP_ERROR;\n" : "\t\t\tretVal = RET_MAP_ERROR;\n");
    out << I << "\t\t}\n";
}
