// The frame of the object dictionary generators: the job, the plan of the
// description rows and the look-ups the section writers share.

#include "objdictgeneratorbase.h"

#include "codewriter.h"
#include "edition.h"
#include "cohelper.h"
#include "ctext.h"
#include "datatyperange.h"
#include "helper.h"
#include "nodeidvalue.h"
#include "objectdatabase.h"
#include "stacktypemacro.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringBuilder>

#include <charconv>
#include <cstring>

// Stores only the code form and the compact-array choice. The project options, the model, the line
// list and the row plan are filled by prepareJob(), so the look-ups in this class give useful
// answers only after it has succeeded.
ObjDictGeneratorBase::ObjDictGeneratorBase(bool compactArrayDescription, const CodeForm& form)
    : mForm(form)
    , mCompactArrays(compactArrayDescription)
{
}

ObjDictGeneratorBase::~ObjDictGeneratorBase() = default;

// Asks about the same path that doJob() later writes, so the file name here and the one given to
// the CodeWriter have to change together.
bool ObjDictGeneratorBase::checkOutputWritable()
{
    return isFileWritable(mOutputDirectory + QStringLiteral("/gen_objdict.c"));
}

int ObjDictGeneratorBase::start()
{
    return startJob(QStringLiteral("gen_objdict.c"));
}

// The writer is created only once prepareJob() has accepted the project, so a refused project
// never gets as far as opening gen_objdict.c. finishJob() runs on every path, whether the job was
// refused, failed while writing or succeeded.
void ObjDictGeneratorBase::doJob()
{
    if (beginJob() && prepareJob()) {
        CodeWriter out(mOutputDirectory, QStringLiteral("gen_objdict.c"));
        out.reserve(projectRowCount() * 128);
        if (!out.open()) {
            setGeneratorError(out.errorText());
        } else {
            // mOut points to a local writer. It is set back to null before the block ends, because
            // the writer is destroyed there and the section writers must not keep using it.
            mOut = &out;
            writeSections();
            mOut = nullptr;
            // The section writers report failure through the generator error rather than through a
            // return value that is looked at here. One error in any section therefore discards the
            // whole output instead of committing part of it.
            if (hasGeneratorError())
                out.cancel();
            else if (!out.commit())
                setGeneratorError(out.errorText());
        }
    }
    finishJob();
}

// The order is a dependency, not just the layout of the C file: the writers of the values record
// where each value went, and the later sections look these positions up, as tablePosition() does
// with mVariablePosition. Moving od_description before the value tables would make it print
// positions that are not yet known.
void ObjDictGeneratorBase::writeSections()
{
    prepareOutputFile();
    if (hasGeneratorError())
        return;
    writeManagedVariables();
    writeConstants();
    if (mProject.stringDefaults >= 1)
        writeStringDefaultValues();
    writeApplicationVariables();
    progressStep(25);
    writeObjectDescription();
    progressStep(50);
    writeOdAssign();
    progressStep(75);
    // The CAM11/CAM21 server variant gets no PDO mapping tables and, further down, neither the
    // COB-ID overwrite nor the user overwrite of string defaults.
    if (!mCamServer)
        writePdoMappingTables();
    writeOdDataVariables();
    writeStackInitialisation();
    if (!mCamServer)
        writeCobIdOverwrite();
    if (mProject.stringDefaults >= 1 && !mCamServer)
        writeUserOverwriteStringDefaultValues();
}

void ObjDictGeneratorBase::progressStep(quint8 percent)
{
    emit progress(percent);
}

// ---- settings and the project --------------------------------------------------

void ObjDictGeneratorBase::takeOptions()
{
    mProject = options();
    mLimitCheck = mProject.canopen.limitCheck >= 1;
    mOverwritePredefined = mProject.overwritesPredefinedConnectionSet() ? 1 : 0;
    // Names an include cannot carry are left out (the model check reports
    // them).
    mApplicationHeaders = CText::includeNames(mProject.applicationHeaders);
    mApplicationName = EditionInfo::current().displayName();
    mEnergyBus = EditionInfo::current().energyBus;
}

// The steps build on each other. The options tell whether static SRDO data is wanted, the line
// list tells which lines are searched for SRDO mappings, and the planned rows are what the two
// checks walk over. Both checks set the generator error themselves before they return false.
bool ObjDictGeneratorBase::prepareJob()
{
    if (!mDatabase) {
        setGeneratorError(tr("No project database."));
        return false;
    }
    readGenerateML();
    // decideCanopenLines() only ever sets this flag to true, so it has to be cleared for each job.
    mMultiLine = false;
    takeOptions();
    mModel = shared<ObjDictModel>(SharedModel, [this]() { return readModel(*mDatabase); });
    if (!mModel) {
        // model() and the look-ups dereference mModel without a test. An empty model in place of
        // the null pointer keeps them valid after a failed read.
        mModel = std::make_shared<const ObjDictModel>();
        setGeneratorError(QStringLiteral("The objects of the project cannot be read."));
        return false;
    }
    decideCanopenLines();
    collectSrdoMappedSubObjects();
    planDescription();
    return checkObjectCodes() && checkDataTypes();
}

void ObjDictGeneratorBase::decideCanopenLines()
{
    mCanopenLines.clear();
    if (mModel->objects(1).isEmpty()) {
        if (mGenerateML)
            mCanopenLines << 0;
        return;
    }
    mMultiLine = true;
    for (const quint8 node : mDatabase->getNodes()) {
        if (node < ObjDictModel::MaxLines && mModel->objects(node).size() > 1)
            mCanopenLines << node;
    }
}

void ObjDictGeneratorBase::collectSrdoMappedSubObjects()
{
    mSrdoMapped.clear();
    mStaticSrdo = mProject.staticSrdoData;
    if (!mStaticSrdo)
        return;
    // Every SRDO mapping object, 0x1381 to 0x13C0; an entry holds the mapped
    // index in bits 16 to 31 and the sub-index in bits 8 to 15.
    for (const quint8 line : std::as_const(mCanopenLines)) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            if (object.index < 0x1381 || object.index > 0x13C0)
                continue;
            for (const ObjDictModel::Sub& sub : object.subs) {
                // Sub-index 0 holds the number of entries and not a mapping, so it must not be
                // split into an index and a sub-index.
                if (sub.subIndex == 0)
                    continue;
                // For example, the default value 0x20000108 gives index 0x2000 from the upper 16
                // bits and sub-index 0x01 from the next 8. The lowest 8 bits, here 0x08, are the
                // length and are dropped.
                const quint32 value = quint32(CText::toUnsigned(sub.data->defaultvalue.trimmed()));
                mSrdoMapped.insert(ObjDictModel::subKey(line, quint16(value >> 16), quint8((value >> 8) & 0xFF)));
            }
        }
    }
}

bool ObjDictGeneratorBase::isStaticSrdoMapped(quint8 line, quint16 index, quint8 subIndex) const
{
    return mStaticSrdo && mSrdoMapped.contains(ObjDictModel::subKey(line, index, subIndex));
}

// ---- the description plan ------------------------------------------------------------

namespace {

// One compact row speaks for a whole run of sub-objects, so two entries are alike only if all of
// these fields match. Default values and limits are compared as text, so "1" and "0x1" count as
// different. Variable names are compared after simplified(), so extra blanks do not split a run.
bool alike(const ObjDictModel::SubRecord& a, const ObjDictModel::SubRecord& b)
{
    return a.datatype == b.datatype && a.accesstype == b.accesstype && a.pdomapping == b.pdomapping
        && a.lowlimit == b.lowlimit && a.uplimit == b.uplimit && a.size == b.size && a.defaultineds == b.defaultineds
        && a.limitineds == b.limitineds && a.implementation == b.implementation
        && a.varname.simplified() == b.varname.simplified() && a.nvstorage == b.nvstorage
        && a.defaultvalue == b.defaultvalue && a.writedefaulttoeds == b.writedefaulttoeds;
}

} // namespace

// Walks backwards from the last sub-object and extends the run while the entries are alike and
// their numbers have no gap. With sub-indices 0 to 5 of which 3, 4 and 5 are alike, the result is
// 3. If 4 already differs from 5 there is no run, and the result stays 255. The walk relies on the
// sub-objects being in ascending order.
quint8 ObjDictGeneratorBase::compactStartSubIndex(quint8 line, quint16 index) const
{
    // Objects below 0x1200 are written out in full even when compact arrays are switched on.
    if (!mCompactArrays || index < 0x1200)
        return 255;
    const ObjDictModel::Object* object = mModel->object(line, index);
    if (!object || object->subs.size() < 3)
        return 255;
    QList<const ObjDictModel::Sub*> entries;
    for (const ObjDictModel::Sub& sub : object->subs) {
        if (sub.subIndex >= 1)
            entries << &sub;
    }
    if (entries.isEmpty())
        return 255;
    const ObjDictModel::Sub* reference = entries.last();
    quint8 result = 255;
    int previous = reference->subIndex;
    for (int i = int(entries.size()) - 2; i >= 0; --i) {
        const ObjDictModel::Sub* sub = entries.at(i);
        // A gap rejects the run altogether, also when a part of it was already found: the
        // sub-indices 0, 1, 3, 4 with equal entries give 255. A gap below the first differing
        // entry does not matter, because the walk has returned by then.
        if (sub->subIndex != previous - 1)
            return 255;
        // Each entry is compared with the last one and not with its neighbour, so the whole run
        // matches one single record.
        if (!alike(*sub->data, *reference->data))
            return result;
        result = sub->subIndex;
        previous = sub->subIndex;
    }
    return result;
}

// Lays out the rows of od_description once, so that the checks, the row counts and the section
// writers work from the same plan. An object with sub-indices 0 to 5 and a compact start of 3 gets
// the four rows 0, 1, 2 and 3, the last one marked compact; 4 and 5 have no row of their own.
void ObjDictGeneratorBase::planDescription()
{
    mDescriptionRows.clear();
    mObjectRows.clear();
    mObjectRowsOf.clear();
    mFirstRow.clear();
    mCompactStart.clear();
    for (const quint8 line : mModel->linesWithObjects()) {
        for (const ObjDictModel::Object& object : mModel->objects(line)) {
            const quint8 compactStart = compactStartSubIndex(line, object.index);
            ObjectRows rows;
            rows.line = line;
            // The plan keeps pointers into mModel instead of copies, so it has to be rebuilt
            // whenever the model is replaced.
            rows.object = &object;
            // The first row is where the object's rows begin, also for an
            // object without sub-index 0.
            rows.first = int(mDescriptionRows.size());
            for (const ObjDictModel::Sub& sub : object.subs) {
                // Leaving the loop here, instead of skipping one entry, is right only because the
                // sub-objects are in ascending order.
                if (compactStart != 255 && sub.subIndex > compactStart)
                    break;
                // A sub-object shared by all lines is described on line 0.
                if ((line != 0 && sub.data->sharedlines) || sub.data->implementation == 3)
                    continue;
                DescriptionRow row;
                row.line = line;
                row.index = object.index;
                row.sub = &sub;
                row.compact = compactStart != 255 && sub.subIndex == compactStart;
                mDescriptionRows << row;
            }
            // The count can be 0 when every sub-object was skipped, for instance when all of them
            // are shared and the line is not 0. The object keeps its entry in mObjectRows even
            // then.
            rows.count = int(mDescriptionRows.size()) - rows.first;
            const ObjDictModel::SubRecord* subZero = object.subZero();
            // Only sub-index 0 decides on the od_assign row. An object without sub-index 0 still
            // gets one, while implementation 3 on sub-index 0 takes it away even if other
            // sub-objects have description rows.
            rows.assigned = !subZero || subZero->implementation != 3;
            mFirstRow.insert(ObjDictModel::objectKey(line, object.index), rows.first);
            mCompactStart.insert(ObjDictModel::objectKey(line, object.index), compactStart);
            mObjectRowsOf.insert(ObjDictModel::objectKey(line, object.index), int(mObjectRows.size()));
            mObjectRows << rows;
        }
    }
}

int ObjDictGeneratorBase::assignRowCount() const
{
    int count = 0;
    for (const ObjectRows& rows : mObjectRows)
        count += rows.assigned ? 1 : 0;
    return count;
}

// Stops at the first object that is refused, unlike checkDataTypes(), which collects its refusals.
// Objects without an od_assign row are passed over whatever their code is.
bool ObjDictGeneratorBase::checkObjectCodes()
{
    for (const ObjectRows& rows : std::as_const(mObjectRows)) {
        const int code = rows.object->objectCode;
        if (!rows.assigned || code == 2 || code == 7 || code == 8 || code == 9)
            continue;
        setGeneratorError(QStringLiteral("Object 0x%1 of line %2 has the object code %3, which the object dictionary "
                                         "cannot describe.")
                              .arg(rows.object->index, 4, 16, QLatin1Char('0'))
                              .arg(rows.line)
                              .arg(code));
        return false;
    }
    return true;
}

// An empty result means that the type is accepted. An unknown type is reported as unknown even
// when storage is asked for as well, since the storage question makes sense only for a known type.
QString ObjDictGeneratorBase::dataTypeRefusal(quint8 line, quint16 index, quint8 subIndex, quint16 dataType,
                                              bool needsStorage)
{
    // The message is put together only for a refusal: the check runs once
    // per sub-object.
    const bool known = COHelper::isKnownDataType(dataType);
    if (known && (!needsStorage || hasStorage(dataType)))
        return QString();
    const QString object = QStringLiteral("Object 0x%1 sub-index %2 of line %3")
                               .arg(index, 4, 16, QLatin1Char('0'))
                               .arg(subIndex)
                               .arg(line);
    if (!known)
        return object + QStringLiteral(" has the unknown data type 0x%1; the object dictionary cannot describe it.")
                            .arg(dataType, 4, 16, QLatin1Char('0'));
    return object + QStringLiteral(" has the data type %1, for which the object dictionary has no storage.")
                        .arg(COHelper::index2DataTypeString(dataType));
}

// Gathers the refusals of all rows into one message, so that the user can correct them in one go.
// A row refused for its type, its node-ID form or a text that is no number gets just that one
// refusal; only rows past these tests are checked for range, and they can add up to three.
bool ObjDictGeneratorBase::checkDataTypes()
{
    // Every row of od_description points to its value in a table, and a
    // number that names the node-ID is one the stack can add it to (or an
    // SRDO COB-ID, which the SRDO code computes).
    QStringList refusals;
    for (const DescriptionRow& row : std::as_const(mDescriptionRows)) {
        const ObjDictModel::SubRecord& data = *row.sub->data;
        QString refusal = dataTypeRefusal(row.line, row.index, row.sub->subIndex, data.datatype, true);
        const NodeIdValue value(data.defaultvalue);
        // Types without a numeric value table keep their default as text or data, so the node-ID,
        // number and range tests do not apply to them.
        const bool numeric = valueTypeOf(data.datatype) != NoValueType;
        if (refusal.isEmpty() && numeric && !value.acceptedAt(row.index, row.sub->subIndex))
            refusal = QStringLiteral("Object 0x%1 sub-index %2 of line %3 has the default value \"%4\", which names the "
                                     "node-ID in a form the stack cannot hold.")
                          .arg(row.index, 4, 16, QLatin1Char('0'))
                          .arg(row.sub->subIndex)
                          .arg(row.line)
                          .arg(data.defaultvalue);
        // A text that is no number of the type would be written as 0. The
        // default value is read once for both of its verdicts.
        const DataTypeRange::Verdict defaultValue =
                numeric ? DataTypeRange::judge(data.datatype, data.defaultvalue) : DataTypeRange::Verdict();
        if (refusal.isEmpty() && defaultValue.noNumber)
            refusal = QStringLiteral("Object 0x%1 sub-index %2 of line %3 has the default value \"%4\", which is no "
                                     "number of the data type %5 (%6).")
                          .arg(row.index, 4, 16, QLatin1Char('0'))
                          .arg(row.sub->subIndex)
                          .arg(row.line)
                          .arg(data.defaultvalue.trimmed(), COHelper::index2DataTypeString(data.datatype),
                               DataTypeRange::rangeText(data.datatype));
        if (!refusal.isEmpty()) {
            refusals << refusal;
            continue;
        }
        // A number that the data type cannot hold is not cut to it. The
        // limits count where the tables hold them; the high limit 0x7FFFFF
        // stands for no limit.
        const bool limits = mLimitCheck && data.limitineds && isWritableAccess(data.accesstype);
        // The text member is a reference into the model record, which outlives this table, so no
        // strings are copied for the rows that pass.
        const struct
        {
            const char* what;
            const QString& text;
            bool outside;
        } numbers[] = {{"default value", data.defaultvalue, defaultValue.outside},
                       {"low limit", data.lowlimit,
                        limits && numeric && DataTypeRange::outside(data.datatype, data.lowlimit)},
                       {"high limit", data.uplimit,
                        limits && numeric && CText::toUnsigned(data.uplimit) != 0x7FFFFF
                                && DataTypeRange::outside(data.datatype, data.uplimit)}};
        for (const auto& number : numbers) {
            if (number.outside)
                refusals << QStringLiteral("Object 0x%1 sub-index %2 of line %3 has the %4 \"%5\", which the data type "
                                           "%6 cannot hold (%7).")
                                .arg(row.index, 4, 16, QLatin1Char('0'))
                                .arg(row.sub->subIndex)
                                .arg(row.line)
                                .arg(QLatin1String(number.what), number.text.trimmed(),
                                     COHelper::index2DataTypeString(data.datatype),
                                     DataTypeRange::rangeText(data.datatype));
        }
    }
    if (refusals.isEmpty())
        return true;
    setGeneratorError(refusals.join(QLatin1Char(' ')));
    return false;
}

// ---- shared look-ups ----------------------------------------------------------------

ObjDictGeneratorBase::ShortText ObjDictGeneratorBase::entryComment(quint32 key) const
{
    // " /* [line-]0x<index, 4 hex digits>:<sub-index> */" in one text of
    // its own size: one comment per managed value.
    // At most 3 digits for each number.
    ShortText comment;
    char* const text = comment.text;
    char* out = text;
    const auto put = [&out](const char* part, qsizetype size) {
        std::memcpy(out, part, size_t(size));
        out += size;
    };
    put(" /* ", 4);
    if (mMultiLine || mGenerateML) {
        // Three characters always suffice for a quint8, so the conversion cannot fail and its
        // error code is not looked at.
        out = std::to_chars(out, out + 3, quint8(key >> 24)).ptr;
        *out++ = '-';
    }
    put("0x", 2);
    // The hex digits are padded to exactly four, which is why the write position can be moved on
    // by a fixed 4.
    Helper::putLowerHex(out, (key >> 8) & 0xFFFF, 4);
    out += 4;
    *out++ = ':';
    out = std::to_chars(out, out + 3, quint8(key & 0xFF)).ptr;
    put(" */", 3);
    // The text has no terminating zero. Readers have to go by the size, as view() does.
    comment.size = out - text;
    return comment;
}

// The comparison is exact and case-sensitive, and any other text counts as not writable.
// attributeFlags() differs here: it treats an access type it does not know as readable and
// writable.
bool ObjDictGeneratorBase::isWritableAccess(const QString& accessType)
{
    return accessType == QLatin1String("rw") || accessType == QLatin1String("rwr")
        || accessType == QLatin1String("rww") || accessType == QLatin1String("wo");
}

ObjDictGeneratorBase::ShortText ObjDictGeneratorBase::attributeFlags(quint16 dataType, const QString& accessType,
                                                                     const PDOMapping& mapping, bool defaultInEds,
                                                                     bool limitInEds, bool nvStorage, bool compact)
{
    // Put together in bytes; at most 144 of them.
    ShortText flags;
    char* const text = flags.text;
    char* out = text;
    // Takes the length from the array type and leaves out the terminating zero, so it works for
    // string literals but not for a char pointer, whose sizeof would be that of the pointer.
    const auto add = [&out](const auto& part) {
        std::memcpy(out, part, sizeof part - 1);
        out += sizeof part - 1;
    };
    if (dataType <= 8 || dataType == 22)
        add("CO_ATTR_NUM | ");
    // Both directions start as allowed and the access type takes away what it rules out. A
    // mappable "rwr" sub-object of data type 5 ends up with "CO_ATTR_NUM | CO_ATTR_READ |
    // CO_ATTR_WRITE | CO_ATTR_MAP_TR": it can be written by SDO, but it is not mapped for
    // reception.
    bool transmit = true;
    bool receive = true;
    if (accessType == QLatin1String("const") || accessType == QLatin1String("ro")) {
        add("CO_ATTR_READ");
        receive = false;
    } else if (accessType == QLatin1String("wo")) {
        add("CO_ATTR_WRITE");
        transmit = false;
    } else {
        add("CO_ATTR_READ | CO_ATTR_WRITE");
        if (accessType == QLatin1String("rwr"))
            receive = false;
        else if (accessType == QLatin1String("rww"))
            transmit = false;
    }
    // The access type alone does not make a sub-object mappable. With mapping type 0 neither of
    // the two map flags is written.
    if (!mapping.isEqualToType(PDOMapping::PDOMappingType(0))) {
        if (transmit)
            add(" | CO_ATTR_MAP_TR");
        if (receive)
            add(" | CO_ATTR_MAP_REC");
    }
    if (defaultInEds)
        add(" | CO_ATTR_DEFVAL");
    if (limitInEds)
        add(" | CO_ATTR_LIMIT");
    if (nvStorage)
        add(" | CO_ATTR_STORE");
    if (compact)
        add(" | CO_ATTR_COMPACT");
    flags.size = out - text;
    return flags;
}

namespace {

bool inRange(quint16 index, quint16 first, quint16 last)
{
    return index >= first && index <= last;
}

} // namespace

QString ObjDictGeneratorBase::serviceSuffix(quint16 index, quint8 sub)
{
    // The single indices come first and return at once, also with an empty suffix for a sub-index
    // that the service does not own. The ranges below are reached only by indices without a case
    // here.
    switch (index) {
    case 0x1005: case 0x1006: case 0x1019:
        return QStringLiteral("_SYNC");
    case 0x1003: case 0x1014: case 0x1015: case 0x1032:
        return QStringLiteral("_EMCY");
    case 0x1028:
        return sub != 0 ? QStringLiteral("_EMCY") : QString();
    case 0x100C: case 0x100D: case 0x1017:
        return QStringLiteral("_ERRCTRL");
    case 0x1016:
        return sub != 0 ? QStringLiteral("_ERRCTRL") : QString();
    case 0x1029:
        return sub == 1 ? QStringLiteral("_ERRCTRL") : QString();
    case 0x1010: case 0x1011:
        return sub != 0 ? QStringLiteral("_STORE") : QString();
    case 0x1012:
        return QStringLiteral("_TIME");
    case 0x102A:
        return QStringLiteral("_NMT");
    case 0x1300:
        return QStringLiteral("_GFC");
    case 0x13FE: case 0x13FF:
        return QStringLiteral("_SRDO");
    case 0x1F10: case 0x1F11:
        return QStringLiteral("_SRD");
    case 0x1F2C:
        return sub != 0 ? QStringLiteral("_NETWORK") : QString();
    case 0x1F90:
        return QStringLiteral("_FLYMA");
    default:
        break;
    }
    // The ranges down to the test for sub-index 0 apply to every sub-index, those after it only to
    // the others. So 0x1A00 sub-index 0 yields "_TMAP", whereas 0x1800 yields nothing for
    // sub-index 0 and "_TPDO" for sub-index 1.
    if (inRange(index, 0x1F80, 0x1F82))
        return QStringLiteral("_NMT");
    if (inRange(index, 0x1600, 0x17FF))
        return QStringLiteral("_RMAP");
    if (inRange(index, 0x1A00, 0x1BFF))
        return QStringLiteral("_TMAP");
    if (sub == 0)
        return QString();
    if (inRange(index, 0x1200, 0x127F))
        return QStringLiteral("_SDO_SERVER");
    if (inRange(index, 0x1280, 0x12FF))
        return QStringLiteral("_SDO_CLIENT");
    if (inRange(index, 0x1301, 0x13F0))
        return QStringLiteral("_SRDO");
    if (inRange(index, 0x1400, 0x15FF))
        return QStringLiteral("_RPDO");
    if (inRange(index, 0x1800, 0x19FF))
        return QStringLiteral("_TPDO");
    return QString();
}

// The first rule that fits wins, so the order of the tests is the priority. A constant 0x1017 is
// "_CONST" and not "_ERRCTRL", and a variable mapped into a static SRDO is "_SRDO" and not "_VAR".
QString ObjDictGeneratorBase::kindSuffix(const ObjDictModel::SubRecord& sub, quint8 line, quint16 index,
                                         quint8 subIndex, bool v4) const
{
    if (sub.implementation == 1)
        return QStringLiteral("_CONST");
    const QString service = serviceSuffix(index, subIndex);
    if (!service.isEmpty())
        return service;
    if (isStaticSrdoMapped(line, index, subIndex))
        return QStringLiteral("_SRDO");
    // In the classic codes data type 15 carries no storage suffix, while the V4 rules go on to
    // tell "_VAR" from "_PTR". The tests above still apply to it in both cases.
    if (!v4 && sub.datatype == 15)
        return QString();
    if (sub.implementation == 0)
        return QStringLiteral("_VAR");
    if (sub.implementation == 2)
        return QStringLiteral("_PTR");
    return QString();
}

QString ObjDictGeneratorBase::typeCodeName(quint16 dataType)
{
    return StackTypeMacro::word(dataType, StackTypeMacro::Table::ObjectDescription);
}

// Yields one of three kinds of number: the object index itself, the number of an SDO or PDO
// counted from 1, or the row recorded in mVariablePosition. The last kind needs the value tables
// to have been written before.
int ObjDictGeneratorBase::tablePosition(quint8 line, quint16 index, quint8 subIndex) const
{
    switch (index) {
    case 0x1003: case 0x1005: case 0x1006: case 0x100C: case 0x100D: case 0x1014: case 0x1015: case 0x1017:
    case 0x1019: case 0x102A: case 0x1032:
        return index;
    case 0x1010: case 0x1011: case 0x1016: case 0x1028: case 0x1F2C: case 0x1F90:
        if (subIndex != 0)
            return index;
        break;
    case 0x1029:
        if (subIndex == 1)
            return index;
        break;
    default:
        break;
    }
    if (inRange(index, 0x1301, 0x13FF) || inRange(index, 0x1F80, 0x1F82))
        return index;
    // The subtracted number is one less than the start of the range, so counting begins at 1:
    // 0x1200 gives 1 and 0x1201 gives 2. The PDO ranges work alike, with 0x1400 and 0x1600 both
    // giving 1. Sub-index 0 of the SDO and PDO communication objects falls through to the variable
    // positions, but that of the mapping objects does not.
    if (subIndex != 0 && inRange(index, 0x1200, 0x127F))
        return index - 0x11FF;
    if (subIndex != 0 && inRange(index, 0x1280, 0x12FF))
        return index - 0x127F;
    if (subIndex != 0 && inRange(index, 0x1400, 0x15FF))
        return index - 0x13FF;
    if (inRange(index, 0x1600, 0x17FF))
        return index - 0x15FF;
    if (subIndex != 0 && inRange(index, 0x1800, 0x19FF))
        return index - 0x17FF;
    if (inRange(index, 0x1A00, 0x1BFF))
        return index - 0x19FF;
    // Has to come before the variable look-up, because a sub-object mapped into a static SRDO is
    // found by its index and not by a row among the variables.
    if (isStaticSrdoMapped(line, index, subIndex))
        return index;
    const ObjDictModel::SubRecord* sub = mModel->sub(line, index, subIndex);
    const quint8 keyLine = sub && sub->sharedlines ? 0 : line;
    // A sub-object without a recorded position also yields 0, which the caller cannot tell from a
    // real row 0.
    return mVariablePosition.value(ObjDictModel::subKey(keyLine, index, subIndex), 0);
}
