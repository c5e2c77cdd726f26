// The value tables of gen_objdict.c: managed variables, constants, string
// default values, application variable pointers and od_data_variables.

#include "objdictgeneratorbase.h"

#include "codewriter.h"
#include "ctext.h"
#include "helper.h"
#include "nodeidvalue.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include <cmath>
#include <cstring>

namespace {

using ValueType = ObjDictGeneratorBase::ValueType;

// Tells valueText() how a value of one type is spelled in C: either a cast, a decimal number and a
// suffix, or a macro made by formatValueMacro(). Cast and suffix are used only when macroType is
// 0.
struct ValueTypeForm
{
    const char* cast;     // before a plain number
    const char* suffix;   // after it
    int macroType;        // data type of formatValueMacro(); 0: a plain number
};

// Indexed directly by ValueType, so the rows must follow the order of the enumeration. NoValueType
// is the size of the table and must never be used as an index.
const ValueTypeForm kValueTypes[ObjDictGeneratorBase::NoValueType] = {
    { "(UNSIGNED8)", "u", 0 },   // u8
    { "(UNSIGNED16)", "u", 0 },  // u16
    { "", "", 22 },              // u24
    { "(UNSIGNED32)", "UL", 0 }, // u32
    { "", "", 24 },              // u40
    { "", "", 25 },              // u48
    { "", "", 27 },              // u64
    { "(INTEGER8)", "", 0 },     // i8
    { "(INTEGER16)", "", 0 },    // i16
    { "", "", 16 },              // i24
    { "(INTEGER32)", "L", 0 },   // i32
    { "(REAL32)", "f", 0 },      // r32
};

// The order in which the constant arrays are written.
const ValueType kConstantOrder[] = {
    ObjDictGeneratorBase::U8,  ObjDictGeneratorBase::U16, ObjDictGeneratorBase::U32, ObjDictGeneratorBase::U24,
    ObjDictGeneratorBase::U40, ObjDictGeneratorBase::U48, ObjDictGeneratorBase::U64, ObjDictGeneratorBase::I8,
    ObjDictGeneratorBase::I16, ObjDictGeneratorBase::I24, ObjDictGeneratorBase::I32, ObjDictGeneratorBase::R32,
};

// Decides the parser, the sign extension and the decimal form. R32 is not counted as signed: its
// value is carried as a bit pattern, which sign extension would spoil.
bool isSigned(ValueType type)
{
    return type == ObjDictGeneratorBase::I8 || type == ObjDictGeneratorBase::I16 || type == ObjDictGeneratorBase::I24
        || type == ObjDictGeneratorBase::I32;
}

// Width used for cutting and for choosing the parser. As I24 counts as 32 bits, 0x800000 stays
// 8388608 and does not turn into a negative number here.
int valueBits(ValueType type)
{
    switch (type) {
    case ObjDictGeneratorBase::U8: case ObjDictGeneratorBase::I8: return 8;
    case ObjDictGeneratorBase::U16: case ObjDictGeneratorBase::I16: return 16;
    case ObjDictGeneratorBase::U24: return 24;
    case ObjDictGeneratorBase::U40: return 40;
    case ObjDictGeneratorBase::U48: return 48;
    case ObjDictGeneratorBase::U64: return 64;
    default: return 32;  // U32, I24 (held in 32 bits), I32, R32
    }
}

// The bits of a value of the type: integers cut to their width (signed
// ones sign-extended), REAL32 as its bit pattern.
quint64 cutToType(ValueType type, quint64 value)
{
    const int bits = valueBits(type);
    // Shifting a 64-bit number by 64 is undefined in C++, so the full width gets its mask without
    // a shift.
    const quint64 mask = bits >= 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    value &= mask;
    // With I8 and 200 the low byte is 0xC8; bit 7 is set, so the upper bits are filled and the
    // result reads as -56 when taken as qint64.
    if (isSigned(type) && bits < 64 && (value >> (bits - 1)) & 1)
        value |= ~mask;
    return value;
}

// Turns "1.5" into 0x3FC00000. Text that is no number gives 0, because toFloat() returns 0 on
// failure. Carrying the pattern as an integer lets REAL32 share the parsing, cutting and duplicate
// search of the integer types.
quint64 realBits(const QString& text)
{
    float value = text.trimmed().toFloat();
    if (!std::isfinite(value) || value == 0.0f)
        value = 0.0f;  // no NaN or infinity in C, and -0 equals 0
    quint32 bits = 0;
    // Copying the bytes is the defined way to reinterpret a float; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The reverse of realBits(). Only the low 32 bits matter.
float realOf(quint64 bits)
{
    const quint32 pattern = quint32(bits);
    float value = 0;
    std::memcpy(&value, &pattern, sizeof value);
    return value;
}

// A default or limit text as bits of the type. Integers are read in C
// notation; `wide` reads every integer type in 64 bits before cutting it,
// otherwise the types up to 32 bits are read in 32 bits (a text that does
// not fit gives 0).
quint64 parseValue(ValueType type, const QString& text, bool wide)
{
    if (type == ObjDictGeneratorBase::R32)
        return realBits(text);
    const QString number = text.trimmed();
    bool ok = false;
    quint64 value = 0;
    // The reading width changes results at the edges. For I32 and "0xFFFFFFFF" the narrow reading
    // overflows and gives 0, while the wide one reads 4294967295 and cuts it to -1. Managed
    // variables use the narrow reading, constants and limits the wide one.
    const bool narrow = !wide && valueBits(type) <= 32;
    // Base 0 lets the prefix choose the notation: "0x10" is 16, "010" is 8 and "10" is 10.
    if (isSigned(type))
        value = narrow ? quint64(qint64(number.toInt(&ok, 0))) : quint64(number.toLongLong(&ok, 0));
    else
        value = narrow ? quint64(number.toUInt(&ok, 0)) : number.toULongLong(&ok, 0);
    // Empty or unreadable text gives 0. A readable number that is too large for its type is cut
    // instead: "0x1FF" for U8 becomes 255.
    return ok ? cutToType(type, value) : 0;
}

// "(UNSIGNED8)5u", "U24_SET(...)", "(REAL32)1.5000000f" ...
QString valueText(ValueType type, quint64 bits, int realDigits)
{
    // The type must be a real one, since it indexes kValueTypes. The bits are expected as
    // parseValue() returns them, with signed values already extended to 64 bits; otherwise the
    // conversion to qint64 below would print a negative number as a large positive one.
    const ValueTypeForm& info = kValueTypes[type];
    // The signed macro takes its value in the third argument, the unsigned ones in the second, so
    // I24 needs a call of its own.
    if (info.macroType == 16)
        return AbstractGenerator::formatValueMacro(16, 0, qint64(bits));
    if (info.macroType != 0)
        return AbstractGenerator::formatValueMacro(info.macroType, bits, 0);
    QString number;
    // The fixed notation with a positive number of digits keeps a decimal point in the text, which
    // C needs in front of the suffix f: "1.0f" is valid, "1f" is not.
    if (type == ObjDictGeneratorBase::R32)
        number = QString::number(double(realOf(bits)), 'f', realDigits);
    else if (isSigned(type))
        number = QString::number(qint64(bits));
    else
        number = QString::number(bits);
    return QLatin1String(info.cast) + number + QLatin1String(info.suffix);
}

// The C type in the heads of the managed and pointer arrays: INTEGER8 is
// followed by two blanks.
QString paddedType(ValueType type)
{
    return type == ObjDictGeneratorBase::I8 ? QStringLiteral("INTEGER8 ") : ObjDictStorage::cTypeName(type);
}

// The bytes of a string value: "|x" and hexadecimal digit pairs, or UTF-8.
QByteArray stringBytes(const QString& value, bool* hexNotation = nullptr)
{
    // "|x4142" gives the two bytes 0x41 and 0x42. The flag tells the caller which notation it was,
    // since the literal is built differently for the two.
    const bool hex = value.startsWith(QLatin1String("|x"));
    if (hexNotation)
        *hexNotation = hex;
    if (!hex)
        return value.toUtf8();
    QByteArray bytes;
    const QString digits = value.mid(2);
    // A single digit left at the end is read as a byte of its own, so "|x414" gives 0x41 and 0x04.
    // A pair that is not hexadecimal gives 0.
    for (qsizetype i = 0; i < digits.size(); i += 2)
        bytes.append(char(digits.mid(i, 2).toUInt(nullptr, 16) & 0xFF));
    return bytes;
}

// The rows of an initialiser a tab in, separated by commas, written
// straight into the file rather than joined into one text first; the
// closing brace follows on the last row's line. `laterIndent` stands in
// front of every row but the first.
void writeRows(CodeWriter& out, const QStringList& rows, const QString& laterIndent = QStringLiteral("\t"))
{
    // Commas are written in front of the later rows, so none follows the last one, and that row is
    // left without a line break for the caller to close. Rows a and b come out as a tab, "a,", a
    // new line, a tab and "b"; the caller then adds "};".
    if (rows.isEmpty())
        return;
    {
        // This indentation has to end before the one for the later rows begins, otherwise the two
        // would add up.
        CodeWriter::Indent first(out);
        out.print("$row$", { { "row", rows.first() } });
    }
    CodeWriter::Indent later(out, laterIndent);
    for (qsizetype i = 1; i < rows.size(); ++i)
        out.print(",\n$row$", { { "row", rows.at(i) } });
}

// "<head>[<rows>] = {", the rows and the closing brace.
void writeTable(CodeWriter& out, const QString& head, const QStringList& rows)
{
    // The size is taken from the row list itself, so the declared length and the number of
    // initialisers cannot differ. The callers in this file pass non-empty lists only, as C has no
    // arrays of length 0.
    out.print("$head$[$size$] = {\n", { { "head", head }, { "size", QString::number(rows.size()) } });
    writeRows(out, rows);
    out.line("};");
}

} // namespace

// ---- managed variables ----------------------------------------------------------------

QString ObjDictGeneratorBase::managedRow(ValueType type, const QString& text) const
{
    // Managed values are read narrow and shown with 7 decimals, unlike constants, which
    // addConstant() writes with 8 from a wide reading.
    return valueText(type, parseValue(type, text, false), 7);
}

bool ObjDictGeneratorBase::writeManagedVariables()
{
    // Rows are collected by type first, because the size of an array stands in its head and is
    // known only after the whole model has been walked.
    ValueArray arrays[NoValueType];
    for (const quint8 line : mModel->linesWithObjects()) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            for (const ObjDictModel::Sub& sub : object.subs) {
                const ObjDictModel::SubRecord& data = *sub.data;
                // Implementation 0 marks the variables that the generated file defines itself.
                // Service variables are left out and get no position here.
                if (data.implementation != 0 || ObjDictStorage::isServiceVariable(object.index, sub.subIndex))
                    continue;
                // Line 0's variable serves all lines.
                if (line != 0 && data.sharedlines)
                    continue;
                const ValueType type = valueTypeOf(data.datatype);
                if (type == NoValueType)
                    continue;
                const quint32 key = ObjDictModel::subKey(line, object.index, sub.subIndex);
                ValueArray& array = arrays[type];
                // The position is the size before the row is appended, so it is the index of the
                // new row. It counts within one type: the first U8 and the first U16 variable both
                // get 0.
                mVariablePosition.insert(key, int(array.rows.size()));
                array.rows << managedRow(type, data.defaultvalue) % entryComment(key).view();
            }
        }
    }

    CodeWriter& out = *mOut;
    out.print("\n"
              "/* definition of managed variables */\n");
    // Kept on the line of its declaration (the model check refuses a
    // specifier that is none).
    const QString specifier = mProject.staticMemorySpecifier.isEmpty()
                                  ? QString()
                                  : QLatin1Char(' ') + CText::directiveText(mProject.staticMemorySpecifier) + QLatin1Char(' ');
    for (int t = 0; t < NoValueType; ++t) {
        const ValueType type = ValueType(t);
        const ValueArray& array = arrays[type];
        // A type without rows has no array and is not noted in mWritten, so writeOdDataVariables()
        // puts NULL in its place.
        if (array.rows.isEmpty())
            continue;
        const QString name = QStringLiteral("od_") + valueTypeName(type);
        out.print("static $type$ $storage$\t$name$[$size$]$specifier$",
                  { { "type", paddedType(type) },
                    { "storage", mForm.storageClass() },
                    { "name", name },
                    { "size", QString::number(array.rows.size()) },
                    { "specifier", specifier } });
        // Without initialisation only the declaration is written, and the collected rows serve for
        // nothing but the size.
        if (mProject.initStaticVariables) {
            out.print("= {\n");
            // The signed 32-bit rows have a blank before their tab.
            writeRows(out, array.rows, type == I32 ? QStringLiteral(" \t") : QStringLiteral("\t"));
            out.line("};");
        } else {
            out.line(";");
        }
        // Notes that the array exists. The name must be spelled as writeOdDataVariables() builds
        // it, from "od_" and the type name.
        mWritten.insert(name);
    }
    return true;
}

// ---- constants ---------------------------------------------------------------------------

int ObjDictGeneratorBase::addConstant(ValueArray& array, ValueType type, quint64 bits)
{
    // Equal values share one row: U8 defaults 0, 5 and 0 give the positions 0, 1 and 0. This
    // relies on parseValue() having brought the bits into one form, with excess bits cut and -0
    // turned into 0. Limits go through the same search, so a limit can point to the row of a
    // default.
    const auto it = array.rowOfValue.constFind(bits);
    if (it != array.rowOfValue.constEnd())
        return *it;
    const int row = int(array.rows.size());
    array.rows << valueText(type, bits, 8);
    array.rowOfValue.insert(bits, row);
    return row;
}

bool ObjDictGeneratorBase::writeConstants()
{
    // The backslashes take "$" and "+" literally. Built once and kept, as it may be needed for
    // many strings.
    static const QRegularExpression nodeIdTerm(QStringLiteral("\\$nodeid\\+"), QRegularExpression::CaseInsensitiveOption);
    // One pass over the model fills these lists and the position maps; the arrays are written
    // afterwards. The positions are row numbers that describeRow() prints later, so rows must not
    // be sorted or removed in between.
    ValueArray arrays[NoValueType];
    QStringList visStrings;
    QStringList visLengths;
    QStringList utf8Strings;
    QStringList utf8Lengths;
    // About one entry per sub-object.
    mDefaultValuePosition.reserve(mModel->subCount());

    for (const quint8 line : mModel->linesWithObjects()) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            for (const ObjDictModel::Sub& sub : object.subs) {
                const ObjDictModel::SubRecord& data = *sub.data;
                const quint32 key = ObjDictModel::subKey(line, object.index, sub.subIndex);
                const ValueType type = valueTypeOf(data.datatype);
                // A number that names the node-ID is kept as the number the
                // stack adds the node-ID to.
                QString value = data.defaultvalue;
                // Strings are searched for "$" first, which spares most of them the regular
                // expression. A string default "$NODEID+5" becomes "5", in upper or lower case.
                if (type != NoValueType)
                    value = NodeIdValue(value).offset();
                else if (value.contains(QLatin1Char('$')))
                    value.remove(nodeIdTerm);
                if (type != NoValueType) {
                    ValueArray& array = arrays[type];
                    // Numeric defaults are stored for all implementations, not just for constants,
                    // since describeRow() prints a default position for variables too.
                    mDefaultValuePosition.insert(key, addConstant(array, type, parseValue(type, value, true)));
                    const bool limitType = type == U8 || type == U16 || type == U32 || type == I8 || type == I16
                                        || type == I24 || type == I32 || type == R32;
                    // Limits need the check to be switched on, a record that defines them and
                    // write access. For other sub-objects no entry is made, and describeRow()
                    // falls back to position 0. U24, U40, U48 and U64 get no limit positions.
                    if (limitType && mLimitCheck && data.limitineds && isWritableAccess(data.accesstype)) {
                        mLowLimitPosition.insert(key, addConstant(array, type, parseValue(type, data.lowlimit, true)));
                        mHighLimitPosition.insert(key, addConstant(array, type, parseValue(type, data.uplimit, true)));
                    }
                    continue;
                }
                // From here on only texts are left. Those of application variables (implementation
                // 2) are handled by writeStringDefaultValues().
                if (data.implementation != 1)
                    continue;
                // Types 9 and 10 share one array here, so their positions come from one common
                // count. The variables of these two types are kept in separate arrays.
                if (data.datatype == 9 || data.datatype == 10) {
                    mDefaultValuePosition.insert(key, int(visStrings.size()));
                    bool hex = false;
                    const QByteArray bytes = stringBytes(value, &hex);
                    QString literal;
                    // A C hexadecimal escape runs on over following hexadecimal digits. As all
                    // bytes are escaped here, the next backslash ends the one before: "|x4142"
                    // gives \x41\x42.
                    if (hex) {
                        for (const char byte : bytes)
                            literal += QStringLiteral("\\x%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
                    } else {
                        literal = CText::stringLiteral(value);
                    }
                    visStrings << QLatin1Char('"') + literal + QLatin1Char('"');
                    // The length is the declared size of the record, not the length of the text.
                    // Strings are not searched for duplicates, so text and length stay on the same
                    // row of their two arrays.
                    visLengths << QString::number(data.size);
                } else if (data.datatype == 124) {
                    // Counted on its own, separate from the strings above; the length list again
                    // grows in step with the texts.
                    mDefaultValuePosition.insert(key, int(utf8Strings.size()));
                    utf8Strings << Helper::UTF8String2ArrayString(value);
                    utf8Lengths << QString::number(data.size);
                }
            }
        }
    }

    CodeWriter& out = *mOut;
    out.print("\n"
              "/* definition of constants */\n");
    // The head is put together first and then handed to writeTable() as a finished text, which
    // adds the size and the rows.
    auto writeArray = [&](const QString& type, const QString& name, const QStringList& rows) {
        writeTable(out,
                   CodeWriter::substitute(QStringLiteral("static $const$ $type$ $storage$\t$name$"),
                                          { { "const", mForm.constQualifier() },
                                            { "type", type },
                                            { "storage", mForm.constStorageClass() },
                                            { "name", name } }),
                   rows);
    };
    // The order affects only the layout of the file, since positions count within one array. A
    // type missing from kConstantOrder would still get positions but no array, so a new type has
    // to be added there too.
    for (const ValueType type : kConstantOrder) {
        const ValueArray& array = arrays[type];
        if (array.rows.isEmpty())
            continue;
        const QString name = QStringLiteral("od_const_") + valueTypeName(type);
        writeArray(cTypeName(type), name, array.rows);
        mWritten.insert(name);
    }
    if (!visStrings.isEmpty()) {
        writeArray(QStringLiteral("VIS_STRING"), QStringLiteral("od_const_vis_string"), visStrings);
        writeArray(QStringLiteral("UNSIGNED32"), QStringLiteral("od_const_vis_string_len"), visLengths);
        // Only the name of the text array is noted. Its length array is written together with it
        // and is looked up under the same name.
        mWritten.insert(QStringLiteral("od_const_vis_string"));
    }
    if (!utf8Strings.isEmpty()) {
        writeArray(QStringLiteral("UTF8_STRING"), QStringLiteral("od_const_utf8_string"), utf8Strings);
        writeArray(QStringLiteral("UNSIGNED32"), QStringLiteral("od_const_utf8_string_len"), utf8Lengths);
        mWritten.insert(QStringLiteral("od_const_utf8_string"));
    }
    return true;
}

// ---- string default values -----------------------------------------------------------------

bool ObjDictGeneratorBase::writeStringDefaultValues()
{
    // writeUserOverwriteStringDefaultValues() reads both maps later, so entries of an earlier run
    // must not remain, even when no string is found this time.
    mStringDefaultOffset.clear();
    mStringDefaultLength.clear();
    quint32 offset = 0;
    // Gives places in one common byte array. The offset is the sum of the sizes so far: strings of
    // 4, 10 and 3 bytes start at 0, 4 and 14.
    for (const quint8 line : mModel->linesWithObjects(2)) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            for (const ObjDictModel::Sub& sub : object.subs) {
                const ObjDictModel::SubRecord& data = *sub.data;
                if (data.implementation != 2 || (data.datatype != 9 && data.datatype != 10))
                    continue;
                const quint32 key = ObjDictModel::subKey(line, object.index, sub.subIndex);
                mStringDefaultOffset.insert(key, offset);
                mStringDefaultLength.insert(key, data.size);
                offset += data.size;
            }
        }
    }
    // Without strings there is no array. That is no failure: the copy function then has no entry
    // that would refer to it.
    if (mStringDefaultOffset.isEmpty())
        return true;

    CodeWriter& out = *mOut;
    out.print("\n"
              "/* definition of string default values for variables */\n"
              "static $const$ char stringDefaultValues[] = {\n",
              { { "const", mForm.constQualifier() } });
    // The bytes are written in the order of this map, while the offsets were given in the order of
    // the model. The two must agree, with keys rising by line, index and subindex, or the copies
    // would start at the wrong bytes.
    for (auto it = mStringDefaultLength.constBegin(); it != mStringDefaultLength.constEnd(); ++it) {
        const quint32 key = it.key();
        const ObjDictModel::SubRecord* data = mModel->sub(quint8(key >> 24), quint16(key >> 8), quint8(key));
        const QString value = data ? data->defaultvalue : QString();
        // Each value takes exactly its declared size, so that the offsets
        // of the later values stay right.
        QByteArray bytes = stringBytes(value);
        // Shorter values are filled with zero bytes and longer ones are cut. "abc" with size 5
        // becomes 61 62 63 00 00.
        bytes.resize(qsizetype(it.value()), '\0');
        // The comment shows the value as entered, only without the "|x" mark; CText::comment()
        // prepares it for its place inside a C comment.
        const QString shown = value.startsWith(QLatin1String("|x")) ? value.mid(2) : value;
        out.print("/* $value$ */ \n", { { "value", CText::comment(shown) } });
        int column = 0;
        for (const char byte : std::as_const(bytes)) {
            out << "0x";
            out.hex(quint8(byte), 2) << ", ";
            // One byte takes six characters, as in "0x41, ". The line is broken once the count
            // exceeds 72, which is after 13 bytes (78).
            column += 6;
            if (column > 72) {
                out.line();
                column = 0;
            }
        }
        out.line();
    }
    // The rows end with a comma and a blank, and this last zero completes the list. It makes the
    // array one byte longer than the sum of the sizes; no offset or length counts it.
    out.print("0x00}; \n"
              "\n");
    return true;
}

bool ObjDictGeneratorBase::writeUserOverwriteStringDefaultValues()
{
    // Works from the offsets and lengths that writeStringDefaultValues() stored, so it must run
    // after it. The function is written even without strings and then just returns RET_OK.
    CodeWriter& out = *mOut;
    out.print("\n"
              "\n"
              "RET_T userOverwriteStringDefaultvalues(void)\n"
              "{\n");
    {
        CodeWriter::Indent statements(out, QStringLiteral("    "));
        for (auto it = mStringDefaultLength.constBegin(); it != mStringDefaultLength.constEnd(); ++it) {
            const quint32 key = it.key();
            const quint8 line = quint8(key >> 24);
            const quint16 index = quint16(key >> 8);
            const quint8 subIndex = quint8(key);
            const ObjDictModel::SubRecord* data = mModel->sub(line, index, subIndex);
            // The variable the pointer table names.
            const QString name =
                data ? CText::variableReference(Helper::substituteVariables(data->varname, index, subIndex, line), true)
                     : QString();
            // A variable without a usable name gets no copy. Its bytes stay in the array, so the
            // offsets of the others are unaffected.
            if (name.isEmpty())
                continue;
            // Copies the full declared size including the filling zeros, so the application's
            // variable must have room for that many bytes. With sizes 4 and 10, the second copy
            // takes 10 bytes from offset 4.
            out.print("/* $line$: $index$ - $sub$ */\n"
                      "memcpy($name$, &stringDefaultValues[$offset$], $length$);\n",
                      { { "line", QString::number(line) },
                        { "index", QString::number(index, 16).rightJustified(4, QLatin1Char('0')) },
                        { "sub", QString::number(subIndex) },
                        { "name", name },
                        { "offset", QString::number(mStringDefaultOffset.value(key)) },
                        { "length", QString::number(it.value()) } });
        }
        out.print("\n"
                  "return(RET_OK);\n");
    }
    out.line("}");
    return true;
}

// ---- application variables -------------------------------------------------------------------

QString ObjDictGeneratorBase::variableName(const ApplicationVariable& variable)
{
    // A name that is no C variable is never written (the check reports
    // it): the entry points nowhere. A plain identifier, as most names
    // are, holds nothing to substitute.
    const QString& name = variable.data->varname;
    // The short way must give the same text as the long one, which holds as long as substitution
    // leaves plain identifiers unchanged.
    if (CText::isIdentifier(name))
        return CText::variableReference(name, true);
    return CText::variableReference(Helper::substituteVariables(name, variable.index, variable.subIndex, variable.line),
                                    true);
}

QList<ObjDictGeneratorBase::ApplicationVariable> ObjDictGeneratorBase::applicationVariables(
    const ObjDictModel& model, const std::function<bool(const ApplicationVariable&)>& skip, bool names)
{
    // The list keeps the order of the model: by line, then object, then sub. Positions in the
    // pointer tables are later counted along this list, so its order decides the rows.
    QList<ApplicationVariable> variables;
    for (const quint8 line : model.linesWithObjects()) {
        for (const ObjDictModel::Object& object : model.objects(line)) {
            for (const ObjDictModel::Sub& sub : object.subs) {
                if (sub.data->implementation != 2)
                    continue;
                ApplicationVariable variable;
                variable.line = line;
                variable.index = object.index;
                variable.subIndex = sub.subIndex;
                variable.data = sub.data;
                // The filter is asked before the name is made, so a skipped variable costs no
                // substitution. It must not look at the name, which is still empty here.
                if (skip && skip(variable))
                    continue;
                if (names)
                    variable.name = variableName(variable);
                variables << variable;
            }
        }
    }
    return variables;
}

std::shared_ptr<const ObjDictModel> ObjDictGeneratorBase::readModel(ObjectDataBase& db)
{
    // Gives null when the database cannot be read, so callers have to test the result. The model
    // is handed out as const because several users may share it.
    auto model = std::make_shared<ObjDictModel>();
    if (!model->read(db))
        return nullptr;
    return model;
}

std::shared_ptr<const ObjDictGeneratorBase::NamedVariables>
ObjDictGeneratorBase::nameVariables(std::shared_ptr<const ObjDictModel> model)
{
    auto named = std::make_shared<NamedVariables>();
    // The list has to be made before the model is moved away, as the pointer is empty afterwards.
    // The result keeps the model because the entries refer to its records through their data
    // member.
    named->list = applicationVariables(*model);
    named->model = std::move(model);
    return named;
}

// Stops at the first hit and makes no names, which is cheaper than building the list just to see
// whether it is empty.
bool ObjDictGeneratorBase::hasApplicationVariables(const ObjDictModel& model)
{
    for (const quint8 line : model.linesWithObjects()) {
        for (const ObjDictModel::Object& object : model.objects(line)) {
            for (const ObjDictModel::Sub& sub : object.subs) {
                if (sub.data->implementation == 2)
                    return true;
            }
        }
    }
    return false;
}

bool ObjDictGeneratorBase::writeApplicationVariables()
{
    // Collecting comes first because it decides the row of every variable written; the two writers
    // then emit the rows in exactly that order.
    ApplicationVariableTables tables;
    collectApplicationVariables(tables);
    writeApplicationPointers(tables);
    writeApplicationStrings(tables);
    return true;
}

// The pointer rows of the numeric variables by type, and the names and
// sizes of the strings, octet strings and domains.
void ObjDictGeneratorBase::collectApplicationVariables(ApplicationVariableTables& tables)
{
    // The filter is applied here and not while the list is made, since the list is shared with
    // other jobs. Skipped variables get no position and leave no gap in the rows.
    const auto srdoMapped = [this](const ApplicationVariable& variable) {
        return isStaticSrdoMapped(variable.line, variable.index, variable.subIndex);
    };
    // The names as the run's other jobs see them, made once.
    const std::shared_ptr<const NamedVariables> named =
            shared<NamedVariables>(SharedVariables, [this]() { return nameVariables(mModel); });
    // The map already holds the managed variables. Their keys do not meet the new ones, since a
    // sub-object has just one implementation.
    mVariablePosition.reserve(mVariablePosition.size() + named->list.size());
    for (const ApplicationVariable& variable : named->list) {
        if (srdoMapped(variable))
            continue;
        const ObjDictModel::SubRecord& data = *variable.data;
        const quint32 key = ObjDictModel::subKey(variable.line, variable.index, variable.subIndex);
        const ValueType type = valueTypeOf(data.datatype);
        if (type != NoValueType) {
            QList<ApplicationVariable>& pointers = tables.pointers[type];
            // Taken before the append, so it is the index of the row. The count runs separately
            // for each type.
            mVariablePosition.insert(key, int(pointers.size()));
            pointers << variable;
            continue;
        }
        const QString& name = variable.name;
        VariableGroup* group = nullptr;
        // Texts and domains have no value type and are sorted by data type instead. Types 9 and 10
        // go to different groups here, although their constants share an array.
        switch (data.datatype) {
        case 9: group = &tables.visStrings; break;
        case 124: group = &tables.utf8Strings; break;
        case 10: group = &tables.octetStrings; break;
        case 15: group = &tables.domains; break;
        default: break;
        }
        // Other data types have no table; such a variable gets neither a row nor a position.
        if (!group)
            continue;
        mVariablePosition.insert(key, int(group->names.size()));
        // Names and sizes are parallel lists: row n of the pointer table belongs to row n of the
        // length tables. Variables with an empty name are added too, or the later rows would
        // shift.
        group->names << name;
        group->sizes << data.size;
    }
}

void ObjDictGeneratorBase::writeApplicationPointers(const ApplicationVariableTables& tables)
{
    CodeWriter& out = *mOut;
    out.print("\n"
              "/* definition of application variables */\n");
    for (int t = 0; t < NoValueType; ++t) {
        const ValueType type = ValueType(t);
        const QList<ApplicationVariable>& pointers = tables.pointers[type];
        // Types without variables are not written or noted, and their member of od_data_variables
        // becomes NULL.
        if (pointers.isEmpty())
            continue;
        const QString name = QStringLiteral("od_ptr_") + valueTypeName(type);
        out.print("static $type$ $storage$ * $const$ \t$name$[$size$] = {\n",
                  { { "type", paddedType(type) },
                    { "storage", mForm.constStorageClass() },
                    { "const", mForm.constQualifier() },
                    { "name", name },
                    { "size", QString::number(pointers.size()) } });
        // The rows as writeTable() writes them, each made as it is written.
        {
            CodeWriter::Indent rows(out);
            for (qsizetype i = 0; i < pointers.size(); ++i) {
                const ApplicationVariable& variable = pointers.at(i);
                const QString& reference = variable.name;
                // The row before ends inside its line: the separator takes
                // no indentation.
                if (i > 0)
                    out << ",\n";
                // Each row starts with a template piece (which takes the
                // indentation); the rest holds no line break. A name with a
                // call stays as it is (it yields the pointer).
                if (reference.isEmpty()) {
                    // The row is kept although it points nowhere. Leaving it out would move the
                    // following rows away from the positions stored for them.
                    out.print("NULL");
                } else if (reference.contains(QLatin1Char('(')) && type != U24) {
                    // A call such as getSpeed() is written as it stands. For U24 it still goes the
                    // other way and becomes &(getSpeed()); a plain name such as speed becomes
                    // &(speed).
                    out.print("$name$", { { "name", reference } });
                } else {
                    out.print("&(");
                    out << reference << ')';
                }
                out << entryComment(ObjDictModel::subKey(variable.line, variable.index, variable.subIndex)).view();
            }
        }
        out.line("};");
        mWritten.insert(name);
    }
}

void ObjDictGeneratorBase::writeApplicationStrings(const ApplicationVariableTables& tables)
{
    CodeWriter& out = *mOut;
    auto table = [&out](const QString& head, const QStringList& rows) { writeTable(out, head, rows); };
    // Gives rows such as "20ul". With zero set the declared size is ignored and the rows are
    // "0ul", but their number stays that of the group.
    auto sizeRows = [](const VariableGroup& group, bool zero) {
        QStringList rows;
        for (const quint32 size : group.sizes)
            rows << QString::number(zero ? 0u : size) + QLatin1String("ul");
        return rows;
    };
    // The address of element 0 works for an array as well as for a pointer: name gives &(name[0]).
    // An empty name becomes NULL so that the row count still matches the length tables.
    auto pointerRows = [](const VariableGroup& group) {
        QStringList rows;
        for (const QString& name : group.names)
            rows << (name.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("&(%1[0])").arg(name));
        return rows;
    };
    // Only the octet string and domain lengths carry the storage class; the heads of the other two
    // groups are written without it.
    const QString lengthStorage = QStringLiteral("static UNSIGNED32 %1\t").arg(mForm.storageClass());
    // The three arrays have the same number of rows, so one position serves for pointer, declared
    // length and actual length. The actual length starts out as the declared size.
    if (!tables.visStrings.names.isEmpty()) {
        table(QStringLiteral("static VIS_STRING\tod_vis_string"), pointerRows(tables.visStrings));
        table(QStringLiteral("static UNSIGNED32\tod_vis_string_len"), sizeRows(tables.visStrings, false));
        table(QStringLiteral("static UNSIGNED32\tod_vis_string_actLen"), sizeRows(tables.visStrings, false));
        mWritten.insert(QStringLiteral("od_vis_string"));
    }
    if (!tables.utf8Strings.names.isEmpty()) {
        table(QStringLiteral("static VIS_STRING\tod_utf8_string"), pointerRows(tables.utf8Strings));
        table(QStringLiteral("static UNSIGNED32\tod_utf8_string_len"), sizeRows(tables.utf8Strings, false));
        table(QStringLiteral("static UNSIGNED32\tod_utf8_string_actLen"), sizeRows(tables.utf8Strings, false));
        mWritten.insert(QStringLiteral("od_utf8_string"));
    }
    if (!tables.octetStrings.names.isEmpty()) {
        table(QStringLiteral("static OCTET_STRING\t*od_octet_string"), pointerRows(tables.octetStrings));
        table(lengthStorage + QStringLiteral("od_octet_string_len"), sizeRows(tables.octetStrings, false));
        table(lengthStorage + QStringLiteral("od_octet_string_actLen"), sizeRows(tables.octetStrings, false));
        mWritten.insert(QStringLiteral("od_octet_string"));
    }
    if (!tables.domains.names.isEmpty()) {
        // Domains start with NULL and length 0, whatever name and size the record gives. The names
        // serve only for the number of rows.
        const QStringList nulls(tables.domains.names.size(), QStringLiteral("NULL"));
        table(QStringLiteral("static CO_DOMAIN_PTR\tod_domain"), nulls);
        table(lengthStorage + QStringLiteral("od_domain_len"), sizeRows(tables.domains, true));
        table(lengthStorage + QStringLiteral("od_domain_actLen"), sizeRows(tables.domains, true));
        mWritten.insert(QStringLiteral("od_domain"));
    }
}

// ---- the table of all variables -----------------------------------------------------------------

void ObjDictGeneratorBase::writeDataVariableMember(CodeWriter& out, const QString& name, const QString& mark,
                                                   bool first) const
{
    // The member is written in any case, as the address of the array or as NULL, because the
    // initialiser is filled by position and a missing line would shift all later ones. For a
    // numeric array, mark equals name; for "od_domain_len" it is "od_domain".
    out.print(mWritten.contains(mark) ? "$lead$&$name$[0]\n" : "$lead$NULL\n",
              { { "lead", first ? QStringLiteral("   ") : QStringLiteral("    , ") }, { "name", name } });
}

bool ObjDictGeneratorBase::writeOdDataVariables()
{
    // Must run after the methods that write the arrays, since mWritten tells which exist; an array
    // written later would appear as NULL. The order of the calls below has to follow the members
    // of CO_OD_DATA_VARIABLES_T.
    CodeWriter& out = *mOut;
    out.print("\n"
              "/**********************************************************************/\n"
              "/* Structure for all OD variables */\n"
              "$const$ CO_OD_DATA_VARIABLES_T od_data_variables = {\n",
              { { "const", mForm.constQualifier() } });
    // Walks a list up to its closing nullptr, which therefore must not be left out. Only the first
    // name of a call marked as first goes without the leading comma.
    auto members = [&](const char* prefix, const char* const* names, bool first = false) {
        for (int i = 0; names[i]; ++i) {
            const QString name = QLatin1String(prefix) + QLatin1String(names[i]);
            writeDataVariableMember(out, name, name, first && i == 0);
        }
    };
    // The members of a string, octet string or domain array, present when the array is.
    auto group = [&](const char* array, const char* const* suffixes) {
        const QString name = QLatin1String(array);
        for (int i = 0; suffixes[i]; ++i)
            writeDataVariableMember(out, name + QLatin1String(suffixes[i]), name);
    };
    // The types are split into several lists because the members do not follow one simple order:
    // r32 stands with the unsigned constants and variables but after the signed pointers.
    static const char* const numeric[] = { "u8", "u16", "u32", "r32", nullptr };
    static const char* const extendedTypes[] = { "u24", "u40", "u48", "u64", nullptr };
    static const char* const signedTypes[] = { "i8", "i16", "i32", nullptr };
    static const char* const pointers[] = { "u8", "u16", "u32", nullptr };
    static const char* const signedPointers[] = { "i8", "i16", "i32", "r32", nullptr };
    static const char* const constString[] = { "", "_len", nullptr };
    static const char* const variableString[] = { "", "_len", "_actLen", nullptr };
    // These members depend on a macro of the C compilation. As the commas lead the lines, the
    // whole block can drop out without leaving a stray comma behind.
    auto extended = [&](const char* prefix) {
        out.print("#ifdef CO_EXTENDED_DATA_TYPES\n");
        members(prefix, extendedTypes);
        out.print("#endif /* CO_EXTENDED_DATA_TYPES */\n");
    };

    // The only call marked as first, so it must stay at the top: its u8 line opens the initialiser
    // without a comma. It also stands outside the conditional blocks, so that this opening line is
    // always compiled.
    members("od_const_", numeric, true);
    extended("od_const_");
    members("od_", numeric);
    extended("od_");
    members("od_const_", signedTypes);
    members("od_", signedTypes);
    members("od_ptr_", pointers);
    extended("od_ptr_");
    members("od_ptr_", signedPointers);
    group("od_const_vis_string", constString);
    group("od_vis_string", variableString);
    out.print("#ifdef CO_UTF8_DATA_TYPE\n");
    group("od_const_utf8_string", constString);
    group("od_utf8_string", variableString);
    out.print("#endif\n");
    group("od_octet_string", variableString);
    group("od_domain", variableString);
    out.print("};\n"
              "\n");
    return true;
}

