// The static PDO mapping tables of gen_objdict.c.

#include "objdictgeneratorbase.h"

#include "codewriter.h"
#include "cohelper.h"
#include "ctext.h"
#include "helper.h"

namespace {

// Writes the C tables that tell the CANopen stack which variables each statically mapped PDO
// carries. writePdoMappingTables drives the run: it first fixes one row count for every table and
// whether receive rows need routing columns, then writes the transmit and receive tables line by
// line. Each 32-bit mapping value is split into index, sub-index and bit length, and the first two
// are resolved to a pointer into arrays written earlier. The names and numbers of the tables stay
// in mMapTables and mReceiveTableOf, where the PDO initialisation looks them up. No table gets
// more than kMaxEntries rows.
constexpr int kMaxEntries = 64;

// Both ranges are inclusive: 0x1600 to 0x17FF map receive PDOs, 0x1A00 to 0x1BFF map transmit
// PDOs.
bool isMappingObject(quint16 index)
{
    return (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

// Base 0 lets the prefix choose the notation, so "0x10" reads as 16 and "10" as 10. Text that is
// empty, malformed or beyond 32 bits gives 0, which callers cannot tell from a real zero.
quint32 toUInt32(const QString& text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 0);
    return ok ? value : 0;
}

// Pads with zeros to eight digits, so 0x20 becomes 0x00000020UL.
QString pdoHexValue(quint32 value)
{
    return QStringLiteral("0x%1UL").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

QString ObjDictGeneratorBase::lineLetter(quint8 line) const
{
    if (!multiLineMode())
        return QString();
    if (line <= 25)
        return QString(QChar(u'a' + line));
    return QString(QChar(char16_t(line + 40)));
}

// The mapping object lies 0x200 above its communication object: 0x1800 leads to 0x1A00 and 0x1400
// to 0x1600. A sub-index 0 with access "rw" lets the mapping change at run time, so such a PDO
// gets no constant table. A missing sub-index 0 counts as static.
bool ObjDictGeneratorBase::isStaticMapping(quint8 line, quint16 commIndex) const
{
    const ObjDictModel::SubRecord* count = mModel->sub(line, quint16(commIndex + 0x200), 0);
    return !count || count->accesstype != QLatin1String("rw");
}

// Missing or unreadable text gives 0, and a larger number keeps its low byte. The result is not
// limited to kMaxEntries; callers limit the rows they read, while the table prints this count as
// it is.
quint8 ObjDictGeneratorBase::mappedCount(quint8 line, quint16 mapIndex) const
{
    const ObjDictModel::SubRecord* count = mModel->sub(line, mapIndex, 0);
    bool ok = false;
    const int value = count ? count->defaultvalue.trimmed().toInt(&ok, 0) : 0;
    return ok ? quint8(value & 0xFF) : 0;
}

// The value holds the index in the upper 16 bits, then the sub-index, then the length in bits:
// 0x60000108 is index 0x6000, sub-index 1, 8 bits. A missing entry gives 0.
quint32 ObjDictGeneratorBase::mappingValue(quint8 line, quint16 mapIndex, quint8 subIndex) const
{
    const ObjDictModel::SubRecord* entry = mModel->sub(line, mapIndex, subIndex);
    return entry ? toUInt32(entry->defaultvalue) : 0;
}

// A length of 16 bits is written as 16u with bitwise mapping and as 2u, in bytes, without it.
QString ObjDictGeneratorBase::lengthColumn(quint8 bits) const
{
    return QString::number(mProject.canopen.bitwiseMapping != 0 ? bits : bits / 8) + QLatin1Char('u');
}

QString ObjDictGeneratorBase::mappingError(quint8 line, quint16 mapIndex, quint16 index, quint8 subIndex) const
{
    return ObjDictStorage::unmappableText(line, mapIndex, index, subIndex);
}

// Returns the C expression for the address of a mapped object. There are two kinds of "nothing":
// the text NULL for an entry the model does not have, which callers write as it stands, and an
// empty string for an entry that exists but has no place in the tables, which callers report as an
// error. The position maps and mWritten must be filled before this runs, otherwise existing
// objects look unmappable.
QString ObjDictGeneratorBase::mappedVariablePointer(quint8 line, quint16 index, quint8 subIndex)
{
    const ObjDictModel::SubRecord* sub = mModel->sub(line, index, subIndex);
    if (!sub)
        return QStringLiteral("NULL");
    const ValueType type = valueTypeOf(sub->datatype);
    const QString typeName = type != NoValueType ? valueTypeName(type)
                                                 : COHelper::index2DataTypeShortString(sub->datatype).toLower();
    switch (sub->implementation) {
    case 0: {
        const quint32 key = ObjDictModel::subKey(sub->sharedlines ? 0 : line, index, subIndex);
        const QString array = QStringLiteral("od_") + typeName;
        // A value the tables do not hold (a service variable, a string)
        // would be a reference to nothing.
        if (!mVariablePosition.contains(key) || !mWritten.contains(array))
            return QString();
        return QStringLiteral("&%1[%2]").arg(array).arg(mVariablePosition.value(key));
    }
    case 1: {
        // Constants are looked up under the mapping line itself, without the shared-line case of
        // the variables.
        const quint32 key = ObjDictModel::subKey(line, index, subIndex);
        const QString array = QStringLiteral("od_const_") + typeName;
        if (!mDefaultValuePosition.contains(key) || !mWritten.contains(array))
            return QString();
        return QStringLiteral("&%1[%2]").arg(array).arg(mDefaultValuePosition.value(key));
    }
    case 2: {
        const QString name = Helper::substituteVariables(sub->varname, index, subIndex, line);
        // A name with a parenthesis is taken as a finished expression and stays as it is. A plain
        // name such as speed becomes &(speed).
        return name.contains(QLatin1Char('(')) ? name : QStringLiteral("&(%1)").arg(name);
    }
    default:
        return QStringLiteral("0");
    }
}

// Finds the TPDO of a line that carries exactly this mapping value, length bits included. The
// search does not stop at a hit, so with several TPDOs the last one in the model's order wins. 0
// means that none carries it.
quint16 ObjDictGeneratorBase::routingTpdoNumber(quint8 line, quint32 value) const
{
    quint16 number = 0;
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index < 0x1A00 || object.index > 0x1BFF)
            continue;
        for (const ObjDictModel::Sub& sub : object.subs) {
            // Sub-index 0 is the entry count and must not be compared as a mapping value. 0x1A00
            // belongs to TPDO 1, hence the subtraction of 0x19FF.
            if (sub.subIndex >= 1 && toUInt32(sub.data->defaultvalue) == value)
                number = quint16(object.index - 0x19FF);
        }
    }
    return number;
}

QList<quint8> ObjDictGeneratorBase::mappingLines() const
{
    // Single-line code initialises the generator's line only; tables of
    // other lines would be unused.
    if (!multiLineMode())
        return mModel->objects(mNode).size() > 1 ? QList<quint8> { mNode } : QList<quint8>();
    return mModel->linesWithObjects(2);
}

// Collects the rows of a receive table without writing them, so that whole tables can be compared
// before anything is printed. The count keeps its full value even where the entries stop at
// kMaxEntries.
ObjDictGeneratorBase::PdoMappingTable ObjDictGeneratorBase::receiveTable(quint8 line, quint16 mapIndex)
{
    PdoMappingTable table;
    table.mappedCount = mappedCount(line, mapIndex);
    const int count = qMin(int(table.mappedCount), kMaxEntries);
    // Entries start at sub-index 1, since sub-index 0 holds the count.
    for (int i = 1; i <= count; ++i) {
        PdoMappingEntry entry;
        entry.value = mappingValue(line, mapIndex, quint8(i));
        const quint16 index = quint16(entry.value >> 16);
        const quint8 sub = quint8((entry.value >> 8) & 0xFF);
        entry.pointer = mappedVariablePointer(line, index, sub);
        // The error is recorded and the entry is still added, so the rows keep the order and
        // number of the mapping.
        if (entry.pointer.isEmpty())
            setGeneratorError(mappingError(line, mapIndex, index, sub));
        entry.length = quint8(entry.value & 0xFF);
        table.entries << entry;
    }
    return table;
}

bool ObjDictGeneratorBase::rpdoMapTableReference(quint8 line, quint16 commIndex, QString& reference) const
{
    const auto it = mReceiveTableOf.constFind((quint32(line) << 16) | commIndex);
    if (it != mReceiveTableOf.constEnd())
        reference = QStringLiteral("&mapTableRPDO") + lineLetter(line) + QString::number(*it);
    return true;
}

// What every mapping table of the file has: its rows, the filler of an
// unused row and the routing column of a filler (empty without routing).
struct ObjDictGeneratorBase::MappingTableShape
{
    int rows = 0;
    QString fillerType;
    QString routingZeros;
};

// The row count and the routing decision come from all lines together, because every table is
// declared with the same type and must have the same number of rows. That is why the model is read
// once completely before the first table is printed.
bool ObjDictGeneratorBase::writePdoMappingTables()
{
    const QList<quint8> lines = mappingLines();
    // Rows of every table: the largest mapping object.
    MappingTableShape shape;
    shape.fillerType = fillerTypeColumn();
    bool routing = false;
    for (const quint8 line : lines) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            if (isMappingObject(object.index))
                shape.rows = qMax(shape.rows, int(object.subs.size()) - 1);
        }
        // A single entry of 0x1F2C beyond sub-index 0, on any line, switches routing on for the
        // receive tables of all lines.
        if (const ObjDictModel::Object* routes = mModel->object(line, 0x1F2C)) {
            for (const ObjDictModel::Sub& sub : routes->subs)
                routing = routing || sub.subIndex >= 1;
        }
    }
    shape.rows = qMin(shape.rows, kMaxEntries);
    QStringList zeros;
    // One zero per line, so two lines give ",{0,0}". Filler rows then have as many routing columns
    // as the mapped rows.
    for (int i = 0; i < lines.size(); ++i)
        zeros << QStringLiteral("0");
    const QString routingZeros = QStringLiteral(",{") + zeros.join(QLatin1Char(',')) + QLatin1Char('}');

    // Table numbers and names of an earlier run must go, otherwise the PDO initialisation could
    // refer to tables that this output does not contain.
    mReceiveTables.clear();
    mReceiveTableOf.clear();
    mMapTables.clear();
    mOut->print("\n/* static PDO mapping tables */\n");
    for (const quint8 line : lines) {
        writeTransmitMappingTables(line, shape);
        if (routing) {
            // A copy takes the routing zeros, so the transmit tables, which have no routing
            // column, keep their plain filler.
            MappingTableShape routed = shape;
            routed.routingZeros = routingZeros;
            writeRoutedReceiveMappingTables(line, routed, lines);
        } else {
            writeSharedReceiveMappingTables(line, shape);
        }
    }
    mOut->line();
    return true;
}

// The table of `count` mapped entries: the rows `rows` writes (it returns
// how many), then the filler rows up to the size of every table.
void ObjDictGeneratorBase::writeMappingTable(const char* type, const QString& name, quint8 count,
                                             const MappingTableShape& shape, const std::function<int()>& rows)
{
    CodeWriter& out = *mOut;
    out.print("static $p$_CONST $type$ $p$_CONST_STORAGE_CLASS\t$name$ = {\n",
              { { "p", mForm.prefix }, { "type", QLatin1String(type) }, { "name", name } });
    {
        CodeWriter::Indent body(out);
        out.print("(UNSIGNED8)$count$u,\n"
                  "{\n",
                  { { "count", QString::number(count) } });
        {
            CodeWriter::Indent entries(out);
            // The callback prints straight to the writer, so it must run here, between the opening
            // brace and the filler rows.
            const int used = rows();
            // With 8 rows and 3 used, rows 4 to 8 are filler and the last has no comma. Without
            // filler the last mapped row ends in a comma, which C accepts in an initialiser.
            for (int row = used + 1; row <= shape.rows; ++row)
                out.print("{NULL, (UNSIGNED8)0u, $type$, 0ul$routes$}$separator$\n",
                          { { "type", shape.fillerType },
                            { "routes", shape.routingZeros },
                            { "separator", row < shape.rows ? QStringLiteral(",") : QString() } });
        }
        out.line("}");
    }
    out.line("};");
    // The initialisation code passes a table's address when its name is found here, and NULL
    // otherwise.
    mMapTables.insert(name);
}

// "{pointer, length, type, value<routes> },"
void ObjDictGeneratorBase::writeMappingRow(const QString& pointer, const QString& length, const QString& type,
                                           quint32 value, const QString& routes)
{
    mOut->print("{$pointer$, $length$, $type$, $value$$routes$ },\n",
                { { "pointer", pointer }, { "length", length }, { "type", type }, { "value", pdoHexValue(value) }, { "routes", routes } });
}

// Writes a table for each static TPDO with mapped entries. Rows are resolved and printed in one
// go, since transmit tables are never shared. A TPDO with count 0 leaves just its heading comment,
// and its initialisation then passes NULL.
void ObjDictGeneratorBase::writeTransmitMappingTables(quint8 line, const MappingTableShape& shape)
{
    const QString letter = lineLetter(line);
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index < 0x1800 || object.index > 0x19FF || !isStaticMapping(line, object.index))
            continue;
        // 0x1800 is TPDO 1. The number becomes part of the table name, which writeTpdoInit builds
        // in the same way.
        const QString number = QString::number(object.index - 0x17FF);
        const quint16 mapIndex = quint16(object.index + 0x200);
        mOut->print("/* Mapping table TPDO $number$*/\n", { { "number", number } });
        const quint8 count = mappedCount(line, mapIndex);
        if (count == 0)
            continue;
        const QString name = QStringLiteral("mapTableTPDO") + letter + number;
        writeMappingTable("PDO_TR_MAP_TABLE_T", name, count, shape, [&] {
            const int used = qMin(int(count), kMaxEntries);
            for (int i = 1; i <= used; ++i) {
                const quint32 value = mappingValue(line, mapIndex, quint8(i));
                const quint16 index = quint16(value >> 16);
                const quint8 sub = quint8((value >> 8) & 0xFF);
                const QString pointer = mappedVariablePointer(line, index, sub);
                if (pointer.isEmpty())
                    setGeneratorError(mappingError(line, mapIndex, index, sub));
                writeMappingRow(pointer, lengthColumn(quint8(value & 0xFF)), mappingTypeColumn(line, index, sub, true), value,
                                QString());
            }
            return used;
        });
    }
}

// One table per RPDO, with the TPDOs of every line that route the same
// mapping value.
void ObjDictGeneratorBase::writeRoutedReceiveMappingTables(quint8 line, const MappingTableShape& shape,
                                                           const QList<quint8>& lines)
{
    const QString letter = lineLetter(line);
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index < 0x1400 || object.index > 0x15FF || !isStaticMapping(line, object.index))
            continue;
        const QString number = QString::number(object.index - 0x13FF);
        const quint16 mapIndex = quint16(object.index + 0x200);
        mOut->print("/* Mapping table RPDO $number$*/\n", { { "number", number } });
        const quint8 count = mappedCount(line, mapIndex);
        if (count == 0)
            continue;
        // Here the name carries the RPDO number. mReceiveTableOf stays empty with routing, so
        // writeRpdoInit falls back to this same name.
        const QString name = QStringLiteral("mapTableRPDO") + letter + number;
        const PdoMappingTable table = receiveTable(line, mapIndex);
        writeMappingTable("PDO_REC_MAP_TABLE_T", name, count, shape, [&] {
            for (const PdoMappingEntry& entry : table.entries) {
                const quint16 index = quint16(entry.value >> 16);
                const quint8 sub = quint8((entry.value >> 8) & 0xFF);
                QStringList routes;
                for (const quint8 other : lines) {
                    const ObjDictModel::SubRecord* shared = mModel->sub(other, index, sub);
                    routes << QString::number(shared && shared->sharedlines ? routingTpdoNumber(other, entry.value) : 0);
                }
                writeMappingRow(entry.pointer, lengthColumn(entry.length), mappingTypeColumn(line, index, sub, false),
                                entry.value, QStringLiteral(", {") + routes.join(QLatin1Char(',')) + QLatin1Char('}'));
            }
            return int(table.entries.size());
        });
    }
}

// RPDOs with the same mapping share one table.
void ObjDictGeneratorBase::writeSharedReceiveMappingTables(quint8 line, const MappingTableShape& shape)
{
    const QString letter = lineLetter(line);
    // The position in this list is the number in the table name. It counts from 0 and is not the
    // RPDO number.
    QList<PdoMappingTable>& tables = mReceiveTables[line];
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index < 0x1400 || object.index > 0x15FF || !isStaticMapping(line, object.index))
            continue;
        const PdoMappingTable table = receiveTable(line, quint16(object.index + 0x200));
        // If RPDO 1 and 3 map the same and RPDO 2 differs, tables 0 and 1 are written and RPDO 3
        // refers to table 0.
        int number = int(tables.indexOf(table));
        if (number < 0) {
            number = int(tables.size());
            tables << table;
        }
        mReceiveTableOf.insert((quint32(line) << 16) | object.index, number);
    }
    // Writing waits until all RPDOs are sorted into tables. A count of 0 is not skipped here: such
    // a table consists of filler rows and its RPDOs still get a pointer to it.
    for (int number = 0; number < tables.size(); ++number) {
        const PdoMappingTable& table = tables.at(number);
        const QString name = QStringLiteral("mapTableRPDO") + letter + QString::number(number);
        mOut->print("/* unique rpdo defintion */\n");
        writeMappingTable("PDO_REC_MAP_TABLE_T", name, table.mappedCount, shape, [&] {
            for (const PdoMappingEntry& entry : table.entries) {
                const quint16 index = quint16(entry.value >> 16);
                const quint8 sub = quint8((entry.value >> 8) & 0xFF);
                writeMappingRow(entry.pointer, lengthColumn(entry.length), mappingTypeColumn(line, index, sub, false),
                                entry.value, QString());
            }
            return int(table.entries.size());
        });
    }
}
