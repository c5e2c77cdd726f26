/*
 * Generates a C file with two linked tables for the virtual sub-objects of a project: one row per
 * described sub-object, and one row per object that points to its first description row. doJob()
 * reads the model, refuses unsupported data types, numbers the virtual sub-objects and then writes
 * the tables in that order. The order matters, because description rows print the numbers, and the
 * assignment table uses the row positions recorded while the descriptions were written. What
 * differs between stacks (banner, macro prefix, type columns) comes from the CodeForm given to the
 * constructor. collectVirtualObjects() works without the model and can be asked beforehand whether
 * a file is needed at all.
 */
#include "vobjdictgeneratorbase.h"

#include "codewriter.h"
#include "ctext.h"
#include "objdict/objdictgeneratorbase.h"
#include "objdict/objdictmodel.h"
#include "pdomapping.h"
#include "projectsnapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <iterator>

namespace {

// The value of a record's `implementation` that marks it as virtual; sub-objects with any other
// value get neither a number nor a description row.
constexpr quint8 kVobjVirtual = 3;

// Reduces a model object to the sub-index and record pairs descriptionRows() takes, which keeps
// that function independent of the model. The order of the sub-indices is preserved.
QList<VobjDictGeneratorBase::SubObject> subObjectsOf(const ObjDictModel::Object& object)
{
    QList<VobjDictGeneratorBase::SubObject> subs;
    subs.reserve(object.subs.size());
    for (const ObjDictModel::Sub& sub : object.subs)
        subs.append({ sub.subIndex, sub.data });
    return subs;
}

// Four lower-case hex digits without a prefix, padded with zeros: 0x1F becomes "001f". Callers add
// the "0x" themselves.
QString hex4(quint16 index)
{
    return QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
}

} // namespace

VobjDictGeneratorBase::VobjDictGeneratorBase(bool compactArrayDescription, const CodeForm& form)
    : mForm(form)
    , mCompactArrayDescription(compactArrayDescription)
{
}

VobjDictGeneratorBase::~VobjDictGeneratorBase() = default;

// Selects the sub-objects that get a row. The list has to be sorted by sub-index, because its last
// element is taken as the highest one. With compact arrays and virtual sub-indices 0, 1 and 2 of
// an array, the rows are 0, 1 and 2, and the last is marked compact.
QList<VobjDictGeneratorBase::DescriptionRow> VobjDictGeneratorBase::descriptionRows(quint8 line, int objectCode,
                                                                                  const QList<SubObject>& subs,
                                                                                  bool compactArrays)
{
    // The sub-index whose row, with compact arrays, describes the rest.
    int highest = 0;
    if (objectCode == CANopen::Array || objectCode == CANopen::Record) {
        // At least 1 for arrays and records, even with an empty list. Sub-index 255 does not count
        // as the highest; other object codes stay at 0.
        highest = 1;
        if (!subs.isEmpty() && subs.last().subIndex >= 1 && subs.last().subIndex != 255)
            highest = subs.last().subIndex;
    }
    QList<DescriptionRow> rows;
    for (const SubObject& sub : subs) {
        if (sub.data->implementation != kVobjVirtual || (line != 0 && sub.data->sharedlines))
            continue;
        const bool compact = compactArrays && sub.subIndex == highest;
        rows.append({ sub.subIndex, compact });
        // The compact row stands for what follows, so nothing may come after it.
        if (compact)
            break;
    }
    return rows;
}

// Data types in the same group draw their numbers from one counter; -1 means the type is not
// numbered. A BOOLEAN followed by an UNSIGNED8 therefore gets 0 and the UNSIGNED8 gets 1.
int VobjDictGeneratorBase::numberingGroup(quint16 dataType)
{
    switch (dataType) {
    case 1: // BOOLEAN counts with UNSIGNED8
        return 5;
    case 12: // TIME_OF_DAY counts with UNSIGNED48
        return 25;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 16: case 22: case 24: case 25: case 27:
        return dataType;
    default:
        return -1;
    }
}

// Joins the attribute macros of a row. A mappable UNSIGNED8 with access "rww" gives "CO_ATTR_NUM |
// CO_ATTR_READ | CO_ATTR_WRITE | CO_ATTR_MAP_REC | CO_ATTR_DYNOD". The data type is expected as
// writeDescriptionRow() passes it, with 12 already turned into 25.
QString VobjDictGeneratorBase::attributeMacros(quint16 dataType, const QString& accessType, const PDOMapping& mapping,
                                               bool compact)
{
    QStringList attributes;
    if ((dataType >= 1 && dataType <= 8) || dataType == 22 || dataType == 24 || dataType == 25 || dataType == 27)
        attributes.append(QStringLiteral("CO_ATTR_NUM"));
    // From here on the two flags only decide the mapping direction. Access "rwr" clears `writable`
    // although CO_ATTR_WRITE has been added, since the object stays writable apart from the
    // mapping.
    bool readable = true;
    bool writable = true;
    if (accessType == QLatin1String("const") || accessType == QLatin1String("ro")) {
        attributes.append(QStringLiteral("CO_ATTR_READ"));
        writable = false;
    } else if (accessType == QLatin1String("wo")) {
        attributes.append(QStringLiteral("CO_ATTR_WRITE"));
        readable = false;
    } else {
        attributes.append({ QStringLiteral("CO_ATTR_READ"), QStringLiteral("CO_ATTR_WRITE") });
        // Mapped in one direction only.
        if (accessType == QLatin1String("rwr"))
            writable = false;
        else if (accessType == QLatin1String("rww"))
            readable = false;
    }
    // Readable objects can be sent and writable ones received, so a "ro" object gets
    // CO_ATTR_MAP_TR alone and a "wo" object CO_ATTR_MAP_REC alone.
    if (!mapping.isEqualToType(PDOMapping::NotMappable)) {
        if (readable)
            attributes.append(QStringLiteral("CO_ATTR_MAP_TR"));
        if (writable)
            attributes.append(QStringLiteral("CO_ATTR_MAP_REC"));
    }
    attributes.append(QStringLiteral("CO_ATTR_DYNOD"));
    if (compact)
        attributes.append(QStringLiteral("CO_ATTR_COMPACT"));
    return attributes.join(QStringLiteral(" | "));
}

// Tests the same path that doJob() opens later; both build it from mOutputDirectory and
// fileName().
bool VobjDictGeneratorBase::checkOutputWritable()
{
    return isFileWritable(mOutputDirectory + QLatin1Char('/') + fileName());
}

int VobjDictGeneratorBase::start()
{
    return startJob(fileName());
}

// Builds a new model for this job. Everything that goes through mModel, qualifyingLines()
// included, may run only after this has succeeded. A missing database is reported like a failed
// read.
bool VobjDictGeneratorBase::readModel()
{
    mModel = std::make_unique<ObjDictModel>();
    if (!mDatabase || !mModel->read(*mDatabase)) {
        setGeneratorError(tr("The objects of the project could not be read."));
        return false;
    }
    return true;
}

QList<quint8> VobjDictGeneratorBase::qualifyingLines() const
{
    return mModel->linesWithObjects(2);
}

// Stops at the first virtual sub-object found. False has two meanings: no virtual object exists,
// or reading failed; only in the second case is a generator error set.
bool VobjDictGeneratorBase::collectVirtualObjects()
{
    // Asked before the run decides on the file: the rows are looked at where
    // they are (the run's snapshot), the model is read only by the job.
    const auto failed = [this]() {
        setGeneratorError(tr("The objects of the project could not be read."));
        return false;
    };
    if (!mDatabase)
        return failed();
    for (const quint8 line : mDatabase->getNodes()) {
        if (line >= ObjDictModel::MaxLines)
            continue;
        ProjectSnapshot rows;
        if (!mDatabase->getLineRows(line, ProjectSnapshot::Objects, rows))
            return failed();
        const ProjectSnapshot::Line& records = rows.line(line);
        // Without this flag the object rows were not loaded, and an empty list would be mistaken
        // for a line without objects.
        if (!(records.loaded & ProjectSnapshot::Objects))
            return failed();
        // The lines qualifyingLines() gives: two objects from 0x1000 on.
        const auto first = records.objects.lowerBound(0x1000);
        // The end has to be tested first, as std::next() must not be called on the end iterator.
        if (first == records.objects.cend() || std::next(first) == records.objects.cend())
            continue;
        for (auto object = first; object != records.objects.cend(); ++object) {
            for (const auto sub : records.subsOf(object.key())) {
                if (sub->implementation == kVobjVirtual)
                    return true;
            }
        }
    }
    return false;
}

// Runs before the output is opened and stops at the first refused type, whose text becomes the
// generator error. Only virtual sub-objects are looked at, because no others reach the tables.
bool VobjDictGeneratorBase::checkDataTypes()
{
    for (const quint8 line : qualifyingLines()) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            for (const ObjDictModel::Sub& sub : object.subs) {
                if (sub.data->implementation != kVobjVirtual)
                    continue;
                const QString refusal = ObjDictGeneratorBase::dataTypeRefusal(line, object.index, sub.subIndex,
                                                                              sub.data->datatype, false);
                if (!refusal.isEmpty()) {
                    setGeneratorError(refusal);
                    return false;
                }
            }
        }
    }
    return true;
}

// The three steps of the first condition depend on each other from left to right: the type check
// needs the model that readModel() has built. Each way out calls finishJob(), so a new early
// return has to do so too.
void VobjDictGeneratorBase::doJob()
{
    if (!beginJob() || !readModel() || !checkDataTypes()) {
        finishJob();
        return;
    }
    mMultiLine = mModel->objects(1).size() >= 2;
    mLimitCheck = options().canopen.limitCheck > 0;

    CodeWriter out(mOutputDirectory, fileName());
    // A size estimate of 128 per project row, to save reallocations while the text grows.
    out.reserve(projectRowCount() * 128);
    if (!out.open()) {
        setGeneratorError(out.errorText());
        finishJob();
        return;
    }
    writeHead(out);
    // Has to come before the descriptions, since a sub-object that has no number yet would be
    // printed with 0.
    numberVirtualObjects();
    emit progress(25);
    writeObjectDescription(out);
    emit progress(50);
    writeVodAssign(out);
    emit progress(75);
    if (!out.commit())
        setGeneratorError(out.errorText());
    finishJob();
}

// The banner of the form stands inside the comment opened here and closed after the date, so it
// must not close it itself. The macro defaults follow the includes and are guarded by #ifndef, so
// definitions from those headers take precedence.
void VobjDictGeneratorBase::writeHead(CodeWriter& out) const
{
    out.print("/*\n", {});
    out.print(mForm.banner, { { "base", CodeWriter::commentText(mBaseName) },
                              { "application", CodeWriter::commentText(QCoreApplication::applicationName()) },
                              { "version", CodeWriter::commentText(mAppVersion) } });
    out.print(" * $date$\n"
              " */\n"
              "#include <stdlib.h>\n\n"
              "#include <gen_define.h>\n"
              "#include <co_canopen.h>\n"
              "\n",
              { { "date", QDateTime::currentDateTime().toString(Qt::TextDate) } });

    // Header names are separated by blanks; only names an include can
    // carry are written (the model check reports the others).
    const QString& headers = options().applicationHeaders;
    // A list of nothing but blanks counts as empty; otherwise the heading would stand without any
    // include.
    if (!headers.trimmed().isEmpty()) {
        out.line("/* application header file(s) */");
        for (const QString& header : CText::includeNames(headers))
            out.print("#include \"$header$\"\n", { { "header", header } });
        out.line();
    }
    out.print("/* definition of memory specifier */\n"
              "#ifndef $prefix$_CONST\n"
              "#define $prefix$_CONST const\n"
              "#endif\n\n"
              "/* definition of compiler-specific storage classes */\n"
              "#ifndef CO_STORAGE_CLASS\n"
              "#define CO_STORAGE_CLASS\n"
              "#endif\n"
              "#ifndef $prefix$_CONST_STORAGE_CLASS\n"
              "#define $prefix$_CONST_STORAGE_CLASS\n"
              "#endif\n\n"
              "\n",
              { { "prefix", QLatin1String(mForm.constPrefix) } });
}

// Gives each virtual sub-object a number within its numbering group. The counters start at 0 and
// run on over all lines. BOOLEAN, UNSIGNED16 and UNSIGNED8 in this order get 0, 0 and 1. The
// numbers depend on the order of the walk, so changing it renumbers the generated file.
void VobjDictGeneratorBase::numberVirtualObjects()
{
    QMap<int, quint16> counters;
    auto number = [this, &counters](quint8 line, const ObjDictModel::Object& object) {
        for (const ObjDictModel::Sub& sub : object.subs) {
            if (sub.data->implementation != kVobjVirtual)
                continue;
            const int group = numberingGroup(sub.data->datatype);
            // Types without a group are not entered; virtualObjectNumber() then yields 0 for them.
            if (group < 0)
                continue;
            mVirtualObjectNumbers.insert(ObjDictModel::subKey(line, object.index, sub.subIndex), counters[group]);
            ++counters[group];
        }
    };
    for (const quint8 line : qualifyingLines()) {
        // Virtual sub-objects below 0x1000 take numbers too.
        for (quint16 index = 0; index < 0x1000; ++index) {
            if (const ObjDictModel::Object* object = mModel->object(line, index))
                number(line, *object);
        }
        for (const ObjDictModel::Object& object : mModel->objects(line))
            number(line, object);
    }
}

quint16 VobjDictGeneratorBase::virtualObjectNumber(quint8 line, quint16 index, quint8 subIndex) const
{
    const Record* sub = mModel->sub(line, index, subIndex);
    const quint8 keyLine = sub && sub->sharedlines ? 0 : line;
    return mVirtualObjectNumbers.value(ObjDictModel::subKey(keyLine, index, subIndex), 0);
}

void VobjDictGeneratorBase::writeDescriptionRow(CodeWriter& out, quint8 line, quint16 index, const Record& sub,
                                                quint8 subIndex, bool compact) const
{
    // With special virtual objects this column carries the object index instead of the running
    // number, for example 0x2100, and the compact attribute is left out below.
    const QString number = mSpecialVirtualObjects ? QStringLiteral("0x%1").arg(hex4(index))
                                                  : QString::number(virtualObjectNumber(line, index, subIndex));
    // TIME_OF_DAY takes the attributes of UNSIGNED48, in line with its numbering group. The type
    // column is still made from the unchanged record.
    const quint16 dataType = sub.datatype == 12 ? 25 : sub.datatype;
    // With limit checking a row has three trailing zero columns instead of one. The comment names
    // the object as "0x2000:1", or "1-0x2000:1" when there are several lines.
    out.print(mLimitCheck ? "{ (UNSIGNED8)$sub$u, $type$, (UNSIGNED16)$number$u, $attributes$, "
                            " (UNSIGNED16)0u, (UNSIGNED16)0u, (UNSIGNED16)0u},/* $object$:$sub$*/ \n"
                          : "{ (UNSIGNED8)$sub$u, $type$, (UNSIGNED16)$number$u, $attributes$, "
                            " (UNSIGNED16)0u},/* $object$:$sub$*/ \n",
              { { "sub", QString::number(subIndex) },
                { "type", mForm.typeColumns(sub, index, subIndex) },
                { "number", number },
                { "attributes",
                  attributeMacros(dataType, sub.accesstype, sub.pdomapping, compact && !mSpecialVirtualObjects) },
                { "object", mMultiLine ? QStringLiteral("%1-0x%2").arg(line).arg(hex4(index))
                                       : QStringLiteral("0x") + hex4(index) } });
}

// Writes the rows and records for each object where they start and how many there are, which
// writeVodAssign() reads afterwards. If the first object has three rows, it starts at 0 and the
// next one with rows starts at 3.
void VobjDictGeneratorBase::writeObjectDescription(CodeWriter& out)
{
    out.print("\n/* description of the objects */\n"
              "$prefix$_CONST CO_OBJECT_DESC_T $prefix$_CONST_STORAGE_CLASS vod_description[CO_VOBJ_DESC_CNT] = {\n",
              { { "prefix", QLatin1String(mForm.constPrefix) } });
    // Runs on over all objects and lines, because the generated table is a single array.
    quint16 row = 0;
    for (const quint8 line : qualifyingLines()) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            const quint32 key = ObjDictModel::objectKey(line, object.index);
            const QList<DescriptionRow> rows = descriptionRows(line, object.objectCode, subObjectsOf(object),
                                                               mCompactArrayDescription);
            // Recorded before the rows are written, while `row` is still the position of the first
            // one. Objects without rows get no start entry.
            if (!rows.isEmpty())
                mDescriptionStart.insert(key, row);
            mDescriptionCount.insert(key, quint16(rows.size()));
            for (const DescriptionRow& entry : rows) {
                CodeWriter::Indent indent(out);
                // The pointer can be dereferenced because the entries were selected from this same
                // model just above.
                writeDescriptionRow(out, line, object.index, *mModel->sub(line, object.index, entry.subIndex),
                                    entry.subIndex, entry.compact);
                ++row;
            }
        }
    }
    out.line("};");
}

// Writes one row for each object with at least one virtual sub-object. It relies on the positions
// recorded by writeObjectDescription() and must run after it.
void VobjDictGeneratorBase::writeVodAssign(CodeWriter& out) const
{
    out.print("\n/* object dictionary assignment */\n"
              "$prefix$_CONST CO_OD_ASSIGN_T $prefix$_CONST_STORAGE_CLASS vod_assign[CO_VOD_ASSIGN_CNT] = {\n",
              { { "prefix", QLatin1String(mForm.constPrefix) } });
    for (const quint8 line : qualifyingLines()) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            bool isVirtual = false;
            int highest = 0;
            for (const ObjDictModel::Sub& sub : object.subs) {
                isVirtual = isVirtual || sub.data->implementation == kVobjVirtual;
                // The highest sub-index is taken over all sub-objects, including those that are
                // not virtual.
                highest = qMax(highest, int(sub.subIndex));
            }
            if (!isVirtual)
                continue;
            QString type;
            switch (object.objectCode) {
            case CANopen::Domain: type = QStringLiteral("CO_ODTYPE_DOM"); break;
            case CANopen::Variable: type = QStringLiteral("CO_ODTYPE_VAR"); break;
            case CANopen::Array: type = QStringLiteral("CO_ODTYPE_ARRAY"); break;
            case CANopen::Record: type = QStringLiteral("CO_ODTYPE_STRUCT"); break;
            default: break;
            }
            // A shared object is described by line 0's rows.
            const ObjDictModel::SubRecord* zero = object.subZero();
            const quint32 key = ObjDictModel::objectKey(line, object.index);
            const quint32 startKey = zero && zero->sharedlines ? ObjDictModel::objectKey(0, object.index) : key;
            CodeWriter::Indent row(out);
            out.print("{ 0x$index$u, $rows$u, $highest$u, $type$, $start$u },\n",
                      { { "index", hex4(object.index) },
                        { "rows", QString::number(mDescriptionCount.value(key, 0)) },
                        { "highest", QString::number(highest) },
                        { "type", type },
                        { "start", QString::number(mDescriptionStart.value(startKey, 0)) } });
        }
    }
    out.line("};");
}
