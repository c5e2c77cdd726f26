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
    // Case values are CANopen data type indices: 2, 3, 4 are INTEGER8/16/32, 5, 6, 7 are
    // UNSIGNED8/16/32, 8 is REAL32 and 27 is UNSIGNED64. Sign and float make no difference here
    // because the receive code assembles raw bytes in an unsigned integer of the same width.
    switch (dataType) {
    case 2: case 5: return 1;
    case 3: case 6: return 2;
    case 4: case 7: case 8: return 4;
    case 27: return 8;
    default: return 0;
    }
}

} // namespace

// Tells createTransmitMapping() whether a case needs the variable tmp. It walks the same
// sub-indices as writeTransmitMapping(), so tmp is declared exactly when that method writes code
// using it; a change to one walk has to be made in the other as well.
bool SrdoGeneratorStatic::mapsReal32(quint8 line, quint16 commIndex)
{
    // A mapping object lies 0x80 above its communication object: 0x1301 belongs to 0x1381, 0x1340
    // to 0x13C0.
    const quint16 mapping = commIndex + 0x80;
    for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1)) {
        if (mappedEntry(line, mapping, sub).dataType == 8)
            return true;
    }
    return false;
}

// The callback has to write into the same CodeWriter that is passed as `out`, since its text lands
// between the case label and the next one. It also has to end its case with a break itself;
// nothing is added after it here. The Indent objects are scoped, so each label returns to the
// level of its switch once the body is done.
void SrdoGeneratorStatic::writeSrdoSwitch(CodeWriter& out, const char* srdoSwitch,
                                          const std::function<void(quint8, quint16)>& writeCase,
                                          const char* srdoDefault, const char* lineDefault)
{
    CodeWriter::Indent body(out);
    if (mMultiLine)
        out.print("switch($selector$) {\n", { { "selector", mLineSelector } });
    for (quint8 line : loopLines()) {
        if (mMultiLine)
            out.print("case $line$:\n", { { "line", QString::number(line) } });
        // In the single-line form indent() is empty, so the SRDO switch stays at the level of the
        // surrounding body.
        CodeWriter::Indent lineBlock(out, indent());
        out.line(srdoSwitch);
        // Only SRDOs with direction 0, 1 or 2 get a case; the number of any other one runs into
        // the default branch of the generated switch.
        for (quint16 comm : mappedSrdos(line)) {
            // The label is the SRDO number, counted from 1: 0x1301 gives case 1, 0x1340 gives case
            // 64.
            out.print("case $srdo$:\n", { { "srdo", QString::number(comm - 0x1300) } });
            CodeWriter::Indent caseBody(out);
            writeCase(line, comm);
        }
        // This text also carries the closing brace of the SRDO switch, so a caller passing a
        // default without it would leave the generated C unbalanced. The same holds for
        // lineDefault, which is dropped in the single-line form because no line switch was opened.
        out.print(srdoDefault);
        if (mMultiLine)
            out.print("break;\n"
                      "\n");
    }
    if (mMultiLine)
        out.print(lineDefault);
}

void SrdoGeneratorStatic::writeCaseEnd(CodeWriter& out)
{
    out.line("break;");
    // The multi-line form keeps the indentation of its line block on the
    // empty line.
    out.raw(mMultiLine ? "\t\n" : "\n");
}

// Each case copies the mapped variables into two buffers, the normal and the inverted one. An
// unknown SRDO number leaves the generated function at once with an error code, whose name depends
// on mCoreHeaders.
void SrdoGeneratorStatic::createTransmitMapping()
{
    CodeWriter out;
    auto writeCase = [&](quint8 line, quint16 comm) {
        const bool real32 = mapsReal32(line, comm);
        // The braces are needed because a C case label cannot portably be followed directly by a
        // declaration, and they keep the tmp of one case apart from that of the next. The closing
        // brace comes before the break.
        if (real32)
            out.print("{\n"
                      "UNSIGNED32 tmp;\n");
        writeTransmitMapping(out, line, comm);
        if (real32)
            out.line("}");
        out.line("break;");
        out.line();
    };
    writeSrdoSwitch(out, "switch (srdoNr) {", writeCase,
                    mCoreHeaders ? "default:\n\treturn(RET_PARAMETER_INVALID);\n}\n"
                                 : "default:\n\treturn(RET_INVALID_PARAMETER);\n}\n",
                    "default:\n\tbreak;\n}\n");
    out.line();
    replace(QStringLiteral("__GEN_SRDO_TRANSMIT_MAPPING__"), out.text());
}

// Odd sub-indices of the mapping fill the normal frame, even ones the inverted frame. The two
// frames have their own byte positions: with UNSIGNED16 entries at sub-indices 1 and 2, both start
// at byte 0 of their buffer, and the entry at sub-index 3 continues at byte 2 of the normal one.
// Multi-byte values go out lowest byte first.
void SrdoGeneratorStatic::writeTransmitMapping(CodeWriter& out, quint8 line, quint16 commIndex)
{
    const quint16 mapping = commIndex + 0x80;
    int normalPosition = 0;
    int invertedPosition = 0;
    for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1)) {
        // An entry whose object does not exist comes back with data type 5 and so still takes one
        // byte in the frame.
        const MappedEntry entry = mappedEntry(line, mapping, sub);
        const QString& V = entry.variable;
        const bool normal = sub % 2 == 1;
        const QString buffer = normal ? QStringLiteral("pBufferNormal") : QStringLiteral("pBufferInverted");
        // A reference, so that advancing k below moves the position of the frame this entry
        // belongs to.
        int& k = normal ? normalPosition : invertedPosition;
        // One byte: the buffer with its byte and the closing piece, then the
        // value and the end. The multi-line form puts its line indentation
        // before the value as well.
        auto byte = [&](int index, const char* closing, const QString& value, const char* end) {
            // For index 0 and a variable x the pieces join to "pBufferNormal[0]   = (UNSIGNED8)(x
            // & 0xffu);". The brackets opened in `closing` have to be closed in `end`, which is
            // why the two strings are always changed together.
            out.print("$buffer$[$index$$closing$$gap$$value$$end$",
                      { { "buffer", buffer },
                        { "index", QString::number(index) },
                        { "closing", QLatin1String(closing) },
                        { "gap", indent() },
                        { "value", value },
                        { "end", QLatin1String(end) } });
        };
        // Signed values are cast to the unsigned type of their width before shifting, because
        // right-shifting a negative value is implementation-defined in C.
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
            // INTEGER32 shares the code of UNSIGNED32 and differs only in the cast in front of the
            // variable.
            const QString& value = entry.dataType == 7 ? V : wide32;
            byte(k, "]   = (UNSIGNED8)(", value, " & 0xffu);\n");
            byte(k + 1, "] = (UNSIGNED8)((", value, " >> 8u) & 0xffu);\n");
            byte(k + 2, "] = (UNSIGNED8)((", value, " >> 16u) & 0xffu);\n");
            byte(k + 3, "] = (UNSIGNED8)((", value, " >> 24u) & 0xffu);\n");
            k += 4;
            break;
        }
        // A float cannot be shifted, so its bit pattern is first read into tmp through a pointer
        // cast; a plain assignment would convert the number instead. The declaration of tmp comes
        // from createTransmitMapping().
        case 8:
            out.print("/* rule 11.4 cast from pointer to pointer \n"
                      " * rule 1.2 Unusual pointer cast (incompatible indirect types) */\n"
                      "tmp = *(UNSIGNED32 *)&$variable$; /*lint !e929 !e740 */\n"
                      "/* rule 12.12 bit representation of a floating point type used */\n",
                      { { "variable", V } });
            byte(k, "]   = (UNSIGNED8)(", tmp, " & 0xffu);\t/*lint !e960 */\n");
            byte(k + 1, "] = (UNSIGNED8)(", tmp, " >> 8u) & 0xffu;\t/*lint !e960 */\n");
            byte(k + 2, "] = (UNSIGNED8)(", tmp, " >> 16u) & 0xffu;\t/*lint !e960 */\n");
            byte(k + 3, "] = (UNSIGNED8)(", tmp, " >> 24u) & 0xffu;\t/*lint !e960 */\n");
            k += 4;
            break;
        // Eight bytes are a whole CAN frame, so the positions are fixed at 0 to 7 and do not start
        // from k. Byte 2, for example, is "(x >> 16u)" masked with 0xff.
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

// First half of reception: the normal frame is only unpacked into the "_temp" variables. The code
// of createReceiveMapping2() later compares them with the inverted frame and takes the values
// over.
void SrdoGeneratorStatic::createReceiveMapping1()
{
    CodeWriter out;
    auto writeCase = [&](quint8 line, quint16 comm) {
        out.line("/* Note pointer arithmetic other than array indexing used */");
        writeReceiveMapping(out, line, comm, true);
        writeCaseEnd(out);
    };
    writeSrdoSwitch(out, "switch (srdoNr) {", writeCase, "default:\n\tbreak;\n}\n", "default:\n\tbreak;\n}\n");
    const QString text = out.text();
    // The text is offered to both spellings of the placeholder, RECEIVE and RECEICE; the second
    // mapping does the same.
    replace(QStringLiteral("__GEN_SRDO_RECEIVE_MAPPING1__"), text);
    replace(QStringLiteral("__GEN_SRDO_RECEICE_MAPPING1__"), text);
}

// Second half of reception: the inverted frame is unpacked into temporaries and checked against
// the "_temp" values that the code of createReceiveMapping1() has filled. An unknown SRDO number
// or line sets retVal here, whereas the first mapping just breaks.
void SrdoGeneratorStatic::createReceiveMapping2()
{
    if (mLines.isEmpty())
        mLines << 0;
    CodeWriter out;

    // One flag per width of 1, 2, 4 and 8 bytes. Only the temporaries of widths that occur in a
    // mapping are declared, and they stand before the switch, so all cases share them.
    bool groups[4] = { false, false, false, false };
    for (quint8 line : mLines) {
        for (quint16 mapping : mDatabase->getIndices(line, 0x1381, 0x13C0)) {
            const int count = entryCount(line, mapping);
            // The counter is an int, not a quint8, so a count of 255 still ends the loop instead
            // of wrapping to 0.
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
    static const char* const kTemporaries[] = { "UNSIGNED8 tmpU8;", "UNSIGNED16 tmpU16;", "UNSIGNED32 tmpU32;",
                                                "UNSIGNED64 tmpU64;" };
    for (int i = 0; i < 4; ++i) {
        if (groups[i])
            out.line(kTemporaries[i]);
    }
    out.line();

    auto writeCase = [&](quint8 line, quint16 comm) {
        out.line("/* Note pointer arithmetic other than array indexing used */");
        writeReceiveMapping(out, line, comm, false);
        writeCaseEnd(out);
    };
    const char* const invalid = "default:\n"
                                "\tretVal = RET_PARAMETER_INVALID;\n"
                                "\tbreak;\n"
                                "}\n";
    writeSrdoSwitch(out, "switch (srdoNr)  {", writeCase, invalid, invalid);
    const QString text = out.text();
    replace(QStringLiteral("__GEN_SRDO_RECEIVE_MAPPING2__"), text);
    replace(QStringLiteral("__GEN_SRDO_RECEICE_MAPPING2__"), text);
}

// Writes one frame of a received SRDO, the odd sub-indices when `normal` is set, else the even
// ones. k counts bytes within this frame only. For an UNSIGNED16 variable x at the start of the
// normal frame it gives "x_temp = (UNSIGNED16)pData[0];" and then "x_temp |= (UNSIGNED16)pData[1]
// << 8u;".
void SrdoGeneratorStatic::writeReceiveMapping(CodeWriter& out, quint8 line, quint16 commIndex, bool normal)
{
    const quint16 mapping = commIndex + 0x80;
    int k = 0;
    for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1)) {
        // Entries of the other frame are passed over before k is touched, since they take no bytes
        // in this one.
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
        if (bytes == 0) {
            qDebug() << COHelper::index2DataTypeString(entry.dataType) + QStringLiteral("not supported");
        } else {
            // The bytes from the first, each shifted to its place.
            const QString cast = QStringLiteral("(UNSIGNED%1)").arg(8 * bytes);
            for (int j = 0; j < bytes; ++j) {
                // UNSIGNED64 is an integer of the stack: assembled by shifts
                // of the bytes from the start.
                const int byte = bytes == 8 ? j : k + j;
                // The first byte is assigned and the others are or-ed in. This order clears
                // whatever the target held from an earlier frame or, for the shared temporaries,
                // from the preceding entry.
                out.print(j == 0 ? "$target$ = $cast$pData[$byte$]; /*lint !e960 */\n"
                                 : "$target$ |= $cast$pData[$byte$] << $shift$u; /*lint !e960 */\n",
                          { { "target", target },
                            { "cast", cast },
                            { "byte", QString::number(byte) },
                            { "shift", QString::number(8 * j) } });
            }
            k = bytes == 8 ? 8 : k + bytes;
        }
        // The check follows each entry directly, because the next entry of the same width reuses
        // the temporary.
        if (!normal)
            writeInvertedCheck(out, line, mapping, sub);
    }
}

// Expects an even sub-index of 2 or more: sub-index 2 is compared with 1, 4 with 3. The data type
// of the normal entry decides on the casts and on the name of the temporary.
void SrdoGeneratorStatic::writeInvertedCheck(CodeWriter& out, quint8 line, quint16 mappingIndex, quint8 evenSub)
{
    const MappedEntry inverted = mappedEntry(line, mappingIndex, evenSub);
    const MappedEntry normal = mappedEntry(line, mappingIndex, quint8(evenSub - 1));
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
    // A value narrower than int is compared with its inverse in its own
    // width: every bit of the two differs (a complement would be that of
    // the promoted value).
    const QString narrowMask = (D == 2 || D == 5) ? QStringLiteral("0xffu")
                             : (D == 3 || D == 6) ? QStringLiteral("0xffffu")
                                                  : QString();
    // The "_temp" variables and temporaries hold raw bits. Integers reach the variable through a
    // cast to their signed type, while REAL32 is read through a pointer cast so that the bits are
    // kept and not converted as a number.
    const char* const assignment = D != 8 ? "$normal$ = $signedCast$$normal$_temp;\n"
                                            "$inverted$ = $signedCast$$tmp$;\n"
                                          : "/* cast from pointer to pointer,\n"
                                            " * Unusual pointer cast (incompatible indirect types)*/\n"
                                            "$normal$ = *(REAL32 *)&$normal$_temp; /*lint !e929 !e740 */\n"
                                            "$inverted$ = * (REAL32 *)&$tmp$; /*lint !e929 !e740 */\n";
    // A normal byte 0x35 belongs to an inverted 0xCA: the exclusive or is 0xFF and retVal stays as
    // it is, while 0xCB gives 0xFE and sets the error. Wider values are compared with the
    // complement, so 0x00000001 needs 0xFFFFFFFE. REAL32 is compared by its bits as well, never as
    // a float.
    const char* const check = !narrowMask.isEmpty() ? "if ($unsignedCast$($normal$_temp ^ $tmp$) != $narrowMask$) {\n"
                                                    : "if ($normal$_temp != $unsignedCast$~$tmp$) {\n";
    out.print(assignment, { { "normal", normal.variable },
                            { "inverted", inverted.variable },
                            { "signedCast", signedCast },
                            { "tmp", tmp } });
    out.print(check, { { "normal", normal.variable },
                       { "unsignedCast", unsignedCast },
                       { "narrowMask", narrowMask },
                       { "tmp", tmp } });
    out.print("\tretVal = $error$;\n"
              "}\n",
              { { "error", mCoreHeaders ? QStringLiteral("RET_CO_MAP_ERROR") : QStringLiteral("RET_MAP_ERROR") } });
}
