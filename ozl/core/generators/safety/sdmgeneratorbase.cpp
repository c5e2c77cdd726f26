/*
 * Holds what the writers of "gen_sdg.c" share: choosing lines and safety PGNs, producing the C
 * statements that move SPN values between variables and the message buffer, and declaring the
 * variables. beginSafetyJob has to run first, since it finds the lines and empties the PGN cache
 * and the list of declared names. For one PGN, walkSpns goes through the SPNs with a running bit
 * position and hands each accepted one to writeSignalUnpack or writeSignalPack. Both fill bytes
 * from the low bit up and put the low part of a value first, so any change to the layout has to be
 * made in both.
 */
#include "sdmgeneratorbase.h"

#include "codewriter.h"
#include "cohelper.h"
#include "ctext.h"
#include "safetytext.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// For example 3 gives 0x07. The ends are handled apart: 0 or less gives no bits, and 64 or more
// gives all ones because shifting a 64-bit value by 64 is undefined.
quint64 lowMask(int bits)
{
    if (bits <= 0)
        return 0;
    return bits >= 64 ? ~quint64(0) : ((quint64(1) << bits) - 1);
}

// Gives at least two hex digits without a prefix, 7 as "07" and 1023 as "3ff"; the templates add
// the "0x" themselves.
QString hexMask(quint64 mask)
{
    return QStringLiteral("%1").arg(qulonglong(mask), 2, 16, QLatin1Char('0'));
}

// The cast that carries every bit of a value of `bits` bits.
QString castWord(int bits)
{
    if (bits <= 8)
        return QStringLiteral("(UNSIGNED8)");
    if (bits <= 16)
        return QStringLiteral("(UNSIGNED16)");
    if (bits <= 32)
        return QStringLiteral("(UNSIGNED32)");
    return QStringLiteral("(UNSIGNED64)");
}


// Bits of a REAL data type, 0 for every other type.
int realBitsOf(quint16 dataType)
{
    const QString name = COHelper::index2DataTypeString(dataType);
    if (name == QLatin1String("REAL32"))
        return 32;
    if (name == QLatin1String("REAL64"))
        return 64;
    return 0;
}

// The union through which a REAL is packed as its IEEE bit pattern.
const QString kRealTemp = QStringLiteral("sdgReal");

// The SPN as the unsigned bit pattern of the REAL union.
ObjectDataBase::SPN realPatternSpn(const ObjectDataBase::SPN& spn, int bits)
{
    // Works on a copy, so the caller's record keeps its variable and type. The unsigned type makes
    // the recursive call take the integer path instead of opening another union.
    ObjectDataBase::SPN pattern = spn;
    pattern.varname = kRealTemp + QStringLiteral(".bits");
    pattern.datatype = bits == 32 ? CAN::TYPE_UNSIGNED32 : CAN::TYPE_UNSIGNED64;
    return pattern;
}

// A signed integer type whose width is no C type's.
bool needsSignExtension(quint16 dataType, int bits)
{
    // INTEGER24 qualifies because it is kept in a 32-bit variable whose upper eight bits must
    // repeat the sign. INTEGER16 fills its variable exactly and needs nothing.
    return COHelper::index2DataTypeString(dataType).startsWith(QLatin1String("INTEGER")) && bits < 64 && bits != 8
        && bits != 16 && bits != 32;
}

// Counts `chunk` more bits of a value of `length` bits as taken; true when
// the value goes on in the next byte.
bool takeChunk(int chunk, int length, int& taken, int& bitInByte, int& byteIndex, int& free)
{
    // For 10 bits starting at bit 6, the first chunk of 2 fills the byte, so the position moves to
    // the next byte with 8 bits free. After the second chunk of 8 the value is complete and the
    // result is false although that byte is full too. writeSignalPack relies on this to avoid
    // clearing a byte behind the value.
    taken += chunk;
    bitInByte += chunk;
    if (bitInByte % 8 != 0 || taken >= length)
        return false;
    bitInByte = 0;
    ++byteIndex;
    free = 8;
    return true;
}

} // namespace

// When walkSpns is told to skip these data types, their SPNs produce no code and take no bits, so
// the following SPNs move up.
const QList<quint16> SDMGeneratorBase::excludedSafetyDataTypes { 0, 9, 10, 12, 15, 124, 120, 121, 50, 51, 52, 53 };

bool SDMGeneratorBase::checkOutputWritable()
{
    return isFileWritable(outputPath());
}

int SDMGeneratorBase::start()
{
    return startJob(QStringLiteral("gen_sdg.c"));
}

bool SDMGeneratorBase::isSafetyLine(quint8 line) const
{
    const ProjectOptions::Line entry = options().line(line);
    return entry.isJ1939() && !entry.isRawCan();
}

QString SDMGeneratorBase::outputPath() const
{
    return QStringLiteral("%1/").arg(mOutputDirectory) + QStringLiteral("gen_sdg.c");
}

bool SDMGeneratorBase::writeOutput(const QString& text)
{
    CodeWriter writer(mOutputDirectory, QStringLiteral("gen_sdg.c"));
    // A failed open and a failed commit end in the same place, with the writer's message passed on
    // as the generator error.
    if (writer.open()) {
        writer.raw(text);
        if (writer.commit())
            return true;
    }
    setGeneratorError(writer.errorText());
    return false;
}

QString SDMGeneratorBase::informationLine(const QString& head) const
{
    // One arg call with three strings fills the markers in a single pass, so a "%2" inside the
    // base name is not taken for a marker.
    return head.arg(CText::comment(mBaseName), CText::comment(QCoreApplication::applicationName()),
                    CText::comment(mAppVersion));
}

// The lines are built before storedNumbersFit because it checks exactly those. Emptying the
// declared names lets a second run of the same object write its variables again.
bool SDMGeneratorBase::beginSafetyJob()
{
    if (!beginJob())
        return false;
    mMultiLine = false;
    buildSafetyLines();
    if (!storedNumbersFit(mSafetyLines, ProjectSnapshot::J1939))
        return false;
    mDeclaredVariables.clear();
    return true;
}

void SDMGeneratorBase::buildSafetyLines()
{
    mSafetyLines.clear();
    // The cache is keyed by line and direction only and would not notice a changed database, so it
    // goes whenever the lines are rebuilt.
    mSafetyPgnCache.clear();
    if (!mDatabase || mDatabase->getPGNs(1, 0, false).size() < 2) {
        mMultiLine = false;
        mSafetyLines << 0;
        return;
    }
    mMultiLine = true;
    for (quint8 node : mDatabase->getNodes()) {
        if (node < 32 && mDatabase->getPGNs(node, 0, false).size() >= 2)
            mSafetyLines << node;
    }
}

// The upper part of a J1939 identifier without its source address byte: the priority sits directly
// above the 18 bits of the PGN. Priority 6 and PGN 0xFEF1 give 0x18FEF1.
quint32 SDMGeneratorBase::pgnIdentifier(const ObjectDataBase::PGN& pgn)
{
    return (quint32(pgn.priority) << 18) | pgn.number;
}

QString SDMGeneratorBase::sdgTypeName(quint8 safetyType)
{
    switch (safetyType) {
    case 1: return QStringLiteral("SDG_TYPE_1");
    case 2: return QStringLiteral("SDG_TYPE_2");
    case 3: return QStringLiteral("SDG_FUSA_PROFILE_1");
    // Any other value falls back to type 0.
    default: return QStringLiteral("SDG_TYPE_0");
    }
}

int SDMGeneratorBase::receptionRecordCount()
{
    // Only the low byte of the option counts, and a zero there becomes 1, so a record table sized
    // by this is not empty.
    const quint8 count = quint8(options().j1939.sdgReceiveAddressCount & 0xFFu);
    return count == 0 ? 1 : count;
}

QList<ObjectDataBase::PGN> SDMGeneratorBase::safetyPgns(quint8 line, quint8 direction)
{
    const quint32 key = (quint32(line) << 8) | direction;
    auto it = mSafetyPgnCache.constFind(key);
    if (it != mSafetyPgnCache.constEnd())
        return it.value();
    QList<ObjectDataBase::PGN> pgns;
    if (mDatabase) {
        for (quint32 number : mDatabase->getPGNs(line, direction, false)) {
            ObjectDataBase::PGN record;
            // PGNs whose data cannot be read are dropped along with those not marked as safety
            // PGNs.
            if (mDatabase->getPGNData(line, number, direction, record) && record.issafe == 1)
                pgns << record;
        }
    }
    // An empty result is stored as well, so a line without safety PGNs is looked up in the
    // database once.
    mSafetyPgnCache.insert(key, pgns);
    return pgns;
}

// The order of getSPNs is kept and becomes the bit order of the message. A record that cannot be
// read is left out and takes no bits.
QList<ObjectDataBase::SPN> SDMGeneratorBase::spnRecords(quint8 line, quint32 pgn, quint8 direction)
{
    QList<ObjectDataBase::SPN> spns;
    if (!mDatabase)
        return spns;
    for (quint32 number : mDatabase->getSPNs(line, pgn, direction)) {
        ObjectDataBase::SPN record;
        if (mDatabase->getSPNData(line, pgn, direction, number, record)) {
            // A name that is no C variable is never written (the check
            // reports it).
            record.varname = CText::variableReference(record.varname);
            spns << record;
        }
    }
    return spns;
}

QString SDMGeneratorBase::variableTypeName(quint16 dataType)
{
    const QString name = COHelper::index2DataTypeString(dataType);
    int bits = 0;
    bool isSigned = false;
    if (name == QLatin1String("BOOLEAN")) {
        bits = 1;
    } else if (name.startsWith(QLatin1String("UNSIGNED"))) {
        bits = name.mid(8).toInt();
    } else if (name.startsWith(QLatin1String("INTEGER"))) {
        bits = name.mid(7).toInt();
        isSigned = true;
    }
    // Names without a usable width, such as REAL32, are returned unchanged.
    if (bits <= 0 || bits > 64)
        return name;
    // Rounds up to the next C width, so UNSIGNED24 is declared as UNSIGNED32 and BOOLEAN as
    // UNSIGNED8.
    const int width = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 32 ? 32 : 64;
    return (isSigned ? QStringLiteral("INTEGER%1") : QStringLiteral("UNSIGNED%1")).arg(width);
}

// ---- pack and unpack code ----------------------------------------------------

bool SDMGeneratorBase::hasVariable(const ObjectDataBase::SPN& spn)
{
    return !spn.varname.trimmed().isEmpty();
}

QString SDMGeneratorBase::packedValue(const ObjectDataBase::SPN& spn)
{
    // A constant zero keeps the bits of an SPN without a variable in the message, so the SPNs
    // behind it stay at their positions.
    return hasVariable(spn) ? spn.varname : QStringLiteral("0u");
}

// Writes the statements that gather one value from pBuffer, beginning at bit bitInByte of byte
// byteIndex. REAL types and odd signed widths are reduced to an unsigned value by a recursive
// call; that call also advances the positions, so these branches must not do it again.
void SDMGeneratorBase::writeSignalUnpack(CodeWriter& out, const ObjectDataBase::SPN& spn, int& byteIndex,
                                         int& bitInByte, int& bitPosition, const QString& suffix)
{
    const int length = COHelper::getDataLengthBits(spn.datatype);
    const QString target = spn.varname + suffix;
    int free = 8 - bitInByte;
    if (!hasVariable(spn)) {
        // Nothing to assign to: the SPN only takes its bits.
        bitPosition += length;
        byteIndex = bitPosition / 8;
        bitInByte = bitPosition % 8;
        return;
    }

    if (const int bits = realBitsOf(spn.datatype)) {
        out.line("{");
        {
            CodeWriter::Indent block(out, kCodeStep);
            writeRealUnion(out, bits);
            // The suffix stays empty here because the union is a plain local variable; only the
            // final assignment goes to the suffixed target.
            writeSignalUnpack(out, realPatternSpn(spn, bits), byteIndex, bitInByte, bitPosition, QString());
            out.print("$target$ = $real$.value;\n", { { "target", target }, { "real", kRealTemp } });
        }
        out.line("}");
        return;
    }
    if (needsSignExtension(spn.datatype, length)) {
        // The bits as those of the unsigned type of the width, then the
        // sign bit carried into the bits above the width.
        ObjectDataBase::SPN bits = spn;
        bits.datatype = quint16(COHelper::mapDataTypeString(QStringLiteral("UNSIGNED%1").arg(length)));
        writeSignalUnpack(out, bits, byteIndex, bitInByte, bitPosition, suffix);
        // For a 4-bit signed value the raw bits 0xd have the sign bit 0x08 set, so 0x10 is
        // subtracted and 13 becomes -3. A raw 0x5 has it clear and stays 5.
        out.print("if (($target$ & 0x$sign$u) != 0u) {\n"
                  "    $target$ -= ($type$)0x$range$;\n"
                  "}\n",
                  { { "target", target },
                    { "sign", hexMask(quint64(1) << (length - 1)) },
                    { "type", variableTypeName(spn.datatype) },
                    { "range", hexMask(quint64(1) << length) } });
        return;
    }

    // The value lies within one byte, so a single assignment does. A 3-bit value at bit 2 of byte
    // 1 becomes "(pBuffer[1] >> 2) & 0x07u".
    if (length <= free) {
        const char* form = bitInByte == 0 && length == 8 ? "$target$ = pBuffer[$byte$];\n"
                         : bitInByte == 0                ? "$target$ = pBuffer[$byte$] & 0x$mask$u;\n"
                                                         : "$target$ = (pBuffer[$byte$] >> $bit$) & 0x$mask$u;\n";
        out.print(form, { { "target", target },
                          { "byte", QString::number(byteIndex) },
                          { "bit", QString::number(bitInByte) },
                          { "mask", hexMask(lowMask(length)) } });
        // This may reach 8 and is not reduced, which is fine because walkSpns works out both byte
        // and bit anew from bitPosition for the next SPN.
        bitInByte += length;
        bitPosition += length;
        byteIndex = bitPosition / 8;
        return;
    }

    bitPosition += length;
    // The byte is widened before the generated shift, since C would promote it to int only, which
    // is too narrow for the upper bytes of a 64-bit value.
    const QString cast = castWord(length);
    // The chunks are combined with "|=", so the target has to start at zero.
    out.print("$target$ = 0x00u;\n", { { "target", target } });
    int taken = 0;
    bool first = true;
    while (taken < length) {
        // At most what is left in the byte or in the value. A 10-bit value from bit 6 of byte 0
        // gives "pBuffer[0] >> 6u" masked with 0x03, then "pBuffer[1] << 2u" masked with 0x3ff.
        const int chunk = std::min({ free, length - taken, 8 });
        const char* form = first && bitInByte != 0 ? "$target$ |= ($cast$pBuffer[$byte$] >> $bit$u) & 0x$mask$u;\n"
                         : first                   ? "$target$ |= ($cast$pBuffer[$byte$]);\n"
                                  : "$target$ |= ($cast$pBuffer[$byte$] << $taken$u) & 0x$mask$u;\n";
        out.print(form, { { "target", target },
                          { "cast", cast },
                          { "byte", QString::number(byteIndex) },
                          { "bit", QString::number(bitInByte) },
                          { "taken", QString::number(taken) },
                          { "mask", hexMask(lowMask(first ? chunk : length)) } });
        // Later chunks are masked to the full length instead of the chunk. A 16-bit value from bit
        // 4 ends with four bits of a third byte shifted by 12, and the mask 0xffff cuts off the
        // upper four, which belong to the next SPN.
        first = false;
        takeChunk(chunk, length, taken, bitInByte, byteIndex, free);
    }
}

// The counterpart of writeSignalUnpack with the same bit layout. It needs no sign handling,
// because masking a negative value already leaves the right low bits.
void SDMGeneratorBase::writeSignalPack(CodeWriter& out, const ObjectDataBase::SPN& spn, int& byteIndex,
                                       int& bitInByte, int& bitPosition, const QString& buffer)
{
    const int length = COHelper::getDataLengthBits(spn.datatype);
    const QString var = packedValue(spn);
    int free = 8 - bitInByte;

    // Without a variable there is no REAL to convert, so the constant zero goes through the
    // integer path at the same width.
    if (const int bits = hasVariable(spn) ? realBitsOf(spn.datatype) : 0) {
        out.line("{");
        {
            CodeWriter::Indent block(out, kCodeStep);
            writeRealUnion(out, bits);
            out.print("$real$.value = $value$;\n", { { "real", kRealTemp }, { "value", var } });
            writeSignalPack(out, realPatternSpn(spn, bits), byteIndex, bitInByte, bitPosition, buffer);
        }
        out.line("}");
        return;
    }

    // A value shorter than 8 bits is ORed in, so the first one in a byte has to clear it or old
    // buffer contents would remain. Exactly 8 bits are assigned whole.
    if (bitInByte == 0 && length != 8)
        out.print("$buffer$[$byte$] = 0x00u;\n", { { "buffer", buffer }, { "byte", QString::number(byteIndex) } });

    if (length <= free) {
        const char* form = bitInByte == 0 && length == 8 ? "$buffer$[$byte$] = $value$;\n"
                         : bitInByte == 0 ? "$buffer$[$byte$] |= (UNSIGNED8)($value$ & 0x$mask$u);\n"
                                          : "$buffer$[$byte$] |= (UNSIGNED8)(($value$ & 0x$mask$u) << $bit$u);\n";
        out.print(form, { { "buffer", buffer },
                          { "byte", QString::number(byteIndex) },
                          { "value", var },
                          { "bit", QString::number(bitInByte) },
                          { "mask", hexMask(lowMask(length)) } });
        bitInByte += length;
        bitPosition += length;
        byteIndex = bitPosition / 8;
        return;
    }

    bitPosition += length;
    int taken = 0;
    bool first = true;
    while (taken < length) {
        // The 10-bit value from bit 6 is split the same way as when unpacking: "(value & 0x03u) <<
        // 6u" into byte 0, then "(value & 0x3fcu) >> 2u" into byte 1.
        const int chunk = std::min({ free, length - taken, 8 });
        const char* form = first && bitInByte == 0 ? "$buffer$[$byte$] = (UNSIGNED8)($value$ & 0x$mask$u);\n"
                         : first ? "$buffer$[$byte$] |= (UNSIGNED8)(($value$ & 0x$mask$u) << $bit$u);\n"
                                 : "$buffer$[$byte$] |= (UNSIGNED8)(($value$ & 0x$mask$u) >> $taken$u);\n";
        out.print(form, { { "buffer", buffer },
                          { "byte", QString::number(byteIndex) },
                          { "value", var },
                          { "bit", QString::number(bitInByte) },
                          { "taken", QString::number(taken) },
                          { "mask", hexMask(lowMask(chunk) << taken) } });
        first = false;
        // Each newly entered byte is cleared before the next "|=" writes to it.
        if (takeChunk(chunk, length, taken, bitInByte, byteIndex, free))
            out.print("$buffer$[$byte$] = 0x00u;\n", { { "buffer", buffer }, { "byte", QString::number(byteIndex) } });
    }
}

// Calls step for the SPNs in order and returns the bit position behind the last one. The byte and
// bit indexes are passed as copies, so bitPosition is the only state that carries over, and step
// has to advance it by the width of the SPN.
int SDMGeneratorBase::walkSpns(CodeWriter& out, quint8 line, quint32 pgn, quint8 direction, bool skipExcluded,
                               const std::function<bool(const ObjectDataBase::SPN&, int, int, int&)>& step)
{
    int bitPosition = 0;
    for (const ObjectDataBase::SPN& spn : spnRecords(line, pgn, direction)) {
        const int byteIndex = bitPosition / 8;
        const int bitInByte = bitPosition % 8;
        // A blank line in the generated code separates SPNs that start on a new byte.
        if (bitInByte == 0 && byteIndex != 0)
            out.line();
        if (skipExcluded && excludedSafetyDataTypes.contains(spn.datatype))
            continue;
        // A step that returns false ends the walk early, and the position reached so far is
        // returned.
        if (!step(spn, byteIndex, bitInByte, bitPosition))
            break;
    }
    return bitPosition;
}

void SDMGeneratorBase::writeNewUnpackCode(CodeWriter& out, quint8 line, quint32 pgn, const QString& suffix)
{
    walkSpns(out, line, pgn, Receive, true, [&](const ObjectDataBase::SPN& spn, int byteIndex, int bitInByte, int& bitPosition) {
        writeSignalUnpack(out, spn, byteIndex, bitInByte, bitPosition, suffix);
        return true;
    });
}

void SDMGeneratorBase::writeNewPackCode(CodeWriter& out, quint8 line, quint32 pgn, const CodeForm& form)
{
    // The end position is needed by the trailer, which has to follow the last SPN because it
    // completes the byte that SPN may have left partly filled.
    const int end = walkSpns(out, line, pgn, Transmit, true,
                             [&](const ObjectDataBase::SPN& spn, int byteIndex, int bitInByte, int& bitPosition) {
                                 writeSignalPack(out, spn, byteIndex, bitInByte, bitPosition, form.packBuffer);
                                 return true;
                             });
    writeTrailer(out, end, form, false);
}

void SDMGeneratorBase::writeTrailer(CodeWriter& out, int bitPosition, const CodeForm& form, bool failed)
{
    // Bits missing to the next byte boundary, 0 if the data ends on one. At position 13 three bits
    // are missing, so byte 1 is ORed with 0xe0, its top three bits.
    const int unused = (8 - bitPosition % 8) % 8;
    static const char* const kUnusedMasks[] = { nullptr, "80", "c0", "e0", "f0", "f8", "fc", "fe" };
    if (kUnusedMasks[unused]) {
        out.print("/* set $unused$ unused bits */\n"
                  "$buffer$[$byte$] |= 0x$mask$;\n",
                  { { "unused", QString::number(unused) },
                    { "buffer", form.packBuffer },
                    { "byte", QString::number(bitPosition / 8) },
                    { "mask", QLatin1String(kUnusedMasks[unused]) } });
    }
    const int end = bitPosition + unused;
    // Either the length is reported or the rest of an 8-byte frame is filled. With the data ending
    // at bit 16, the first form writes "pgLen = 2;" and the second sets bytes 2 to 7 to 0xff.
    if (form.pgLen) {
        out.print("pgLen = $length$;\n", { { "length", QString::number(end / 8) } });
    } else {
        for (int k = 1; k <= 7; ++k) {
            if (end < 8 * (k + 1))
                out.print("$buffer$[$byte$] = 0xff;\n", { { "buffer", form.packBuffer }, { "byte", QString::number(k) } });
        }
    }
    if (form.retValLine)
        out.line(failed ? "retVal = RET_INVALID_PARAMETER;" : "retVal = RET_OK;");
}

void SDMGeneratorBase::writeRealUnion(CodeWriter& out, int bits)
{
    // Both members share their storage, so a REAL written to value can be read as an integer
    // pattern from bits, and the other way round. The callers put it into a block of its own, so
    // the name can be used again for the next SPN.
    out.print("union { REAL$bits$ value; UNSIGNED$bits$ bits; } $real$;\n",
              { { "bits", QString::number(bits) }, { "real", kRealTemp } });
}

void SDMGeneratorBase::writeTableRows(CodeWriter& out, const QStringList& rows)
{
    // The last row closes the table on its own line: "    { ... }};".
    if (rows.isEmpty()) {
        out.line("};");
        return;
    }
    CodeWriter::Indent indent(out, kCodeStep);
    for (qsizetype i = 0; i < rows.size(); ++i)
        out.line(rows.at(i) + QLatin1String(i + 1 < rows.size() ? "," : "};"));
}

// ---- variables -----------------------------------------------------------------

QHash<QString, int> SDMGeneratorBase::collectArraySizes()
{
    // Maps the name before the "[" to the element count the project needs. Indexes 0 and 3 of the
    // same array give 4.
    QHash<QString, int> sizes;
    if (!mDatabase)
        return sizes;
    for (quint8 node : mDatabase->getNodes()) {
        if (node > 32)
            break;
        if (!isSafetyLine(node))
            continue;
        mDatabase->cacheAllSPNs(node);
        for (quint8 direction : { Receive, Transmit }) {
            for (const ObjectDataBase::PGN& pgn : safetyPgns(node, direction)) {
                for (const ObjectDataBase::SPN& spn : spnRecords(node, pgn.number, direction)) {
                    const QString& name = spn.varname;
                    const int open = name.indexOf(QLatin1Char('['));
                    if (spn.implementation == 0 || open <= 0)
                        continue;
                    const int close = name.indexOf(QLatin1Char(']'), open);
                    bool ok = false;
                    const quint64 index = close > open ? CText::toUnsigned(name.mid(open + 1, close - open - 1), &ok) : 0;
                    const QString base = name.left(open);
                    // An index that is no number, or is too large for an int, is recorded as -1.
                    const int size = ok && index < 0x7fffffff ? int(index) + 1 : -1;
                    const int known = sizes.value(base, 0);
                    // Once an array has a -1 it keeps it, because the largest index can then no
                    // longer be known.
                    sizes.insert(base, (known < 0 || size < 0) ? -1 : std::max(known, size));
                }
            }
        }
    }
    return sizes;
}

void SDMGeneratorBase::writeVariables(CodeWriter& out, const QString& receiveSuffix)
{
    if (!mDatabase)
        return;
    // Has to be complete before the first declaration, since a larger index of the same array may
    // turn up at a later PGN or line.
    mArraySizes = collectArraySizes();
    for (quint8 node : mDatabase->getNodes()) {
        if (node > 32)
            break;
        mDatabase->cacheAllSPNs(node);
        if (isSafetyLine(node)) {
            for (quint8 direction : { Receive, Transmit }) {
                for (const ObjectDataBase::PGN& pgn : safetyPgns(node, direction)) {
                    out.print("/* line $line$ PGN $number$/0x$hex$ $name$ */\n",
                              { { "line", QString::number(node) },
                                { "number", QString::number(pgn.number) },
                                { "hex", QStringLiteral("%1").arg(pgn.number, 4, 16, QLatin1Char('0')) },
                                { "name", CText::comment(pgn.name) } });
                    for (const ObjectDataBase::SPN& spn : spnRecords(node, pgn.number, direction)) {
                        // SPNs with implementation 0 get no variable here, and the suffix applies
                        // to received ones only.
                        if (spn.implementation != 0)
                            writeVariableDeclaration(spn, out, direction == Receive ? receiveSuffix : QString());
                    }
                }
            }
        }
        out.line();
    }
}

void SDMGeneratorBase::writeVariableDeclaration(const ObjectDataBase::SPN& spn, CodeWriter& out,
                                                const QString& suffix)
{
    // Text with "&", "." or "*" is an expression and not a name that could be declared.
    const QString& name = spn.varname;
    if (name.contains(QLatin1Char('&')) || name.contains(QLatin1Char('.')) || name.contains(QLatin1Char('*')))
        return;
    const QString typeName = variableTypeName(spn.datatype);
    const QString comment = spn.name.isEmpty() ? QString()
                                               : CodeWriter::substitute("\t/* SPN$number$ $name$ */",
                                                                        { { "number", QString::number(spn.spnnumber) },
                                                                          { "name", CText::comment(spn.name) } });

    if (!name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char(']'))) {
        // Only C identifiers are declared; any other text is the
        // application's expression.
        if (!CText::isIdentifier(name) || mDeclaredVariables.contains(name))
            return;
        out.print("$type$\t$name$$suffix$;$comment$\n",
                  { { "type", typeName }, { "name", name }, { "suffix", suffix }, { "comment", comment } });
        // Several SPNs may share one plain variable; it is declared once, with the type and
        // comment of the first.
        mDeclaredVariables << name;
        return;
    }

    const int open = name.indexOf(QLatin1Char('['));
    const QString base = open < 0 ? name : name.left(open);
    if (!CText::isIdentifier(base) || mDeclaredVariables.contains(base))
        return;
    // Sized by the largest index the project uses, so that no element of
    // the SPNs lies outside the array.
    const int size = mArraySizes.value(base, -1);
    out.print("$type$\t$name$[$size$]$suffix$;$comment$\n",
              { { "type", typeName },
                { "name", base },
                { "size", size > 0 ? QString::number(size) : QString() },
                { "suffix", suffix },
                { "comment", comment } });
}
