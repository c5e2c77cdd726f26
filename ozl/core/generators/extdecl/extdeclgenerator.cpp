/*
 * Writes a pair of C files from the project database: extern declarations of the application
 * variables, and their definitions inside an #ifdef block. Declarations go to their writer as they
 * are made, while definitions gather in mVarText, because the size of an array is known only after
 * its last element has been seen. doJob() clears the state, opens both files, runs writeHeads()
 * and declareAllVariables(), and ends with writeVarDecl(), which puts the array sizes into the
 * gathered text. PGN, CAN-ID and object variables all end in declareName(); the names it remembers
 * hold for the whole run, so a variable used in several places is declared once.
 */
#include "extdeclgenerator.h"

#include "codewriter.h"
#include "cohelper.h"
#include "ctext.h"
#include "mp/multiprowriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringBuilder>

#include <charconv>

namespace {

constexpr quint8 kExtDeclTransmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 kExtDeclReceive = ObjectDataBase::DirectionReceive;

// The row order matters, as form() picks by position: 1 for V4, 0 otherwise. The limit is
// exclusive: 33 lets line numbers up to 32 through, and 32 those up to 31.
const ExtDeclGenerator::StackForm kForms[] = {
    // stack                        tag       ML     limit  core   safety multi-source
    { ProjectOptions::Stack::Classic, "",       false, 33,    false, false, false },
    { ProjectOptions::Stack::V4,      " (V4)",  true,  32,    true,  true,  true },
};

const QString kExtDeclFileName = QStringLiteral("gen_extern_decl.h");
const QString kVarFileName = QStringLiteral("gen_var_decl.c");

// The C type of an application variable: the type the mapping tables give
// the stack for it.
QString writtenType(const QString& typeName, bool& isString)
{
    // Widths without a C type of their own go to the next larger one: UNSIGNED5 becomes UNSIGNED8
    // and UNSIGNED24 becomes UNSIGNED32.
    static const QStringList to8 { QStringLiteral("BOOLEAN"), QStringLiteral("UNSIGNED2"), QStringLiteral("UNSIGNED3"),
                                   QStringLiteral("UNSIGNED4"), QStringLiteral("UNSIGNED5"), QStringLiteral("UNSIGNED6"),
                                   QStringLiteral("UNSIGNED7"), QStringLiteral("UNSIGNED8") };
    static const QStringList to16 { QStringLiteral("UNSIGNED9"), QStringLiteral("UNSIGNED10"), QStringLiteral("UNSIGNED11"),
                                    QStringLiteral("UNSIGNED12"), QStringLiteral("UNSIGNED13"), QStringLiteral("UNSIGNED14"),
                                    QStringLiteral("UNSIGNED15") };
    static const QStringList to32 { QStringLiteral("UNSIGNED18"), QStringLiteral("UNSIGNED19"), QStringLiteral("UNSIGNED21"),
                                    QStringLiteral("UNSIGNED24"), QStringLiteral("UNSIGNED29") };
    static const QStringList strings { QStringLiteral("OCTET_STRING"), QStringLiteral("VIS_STRING_NULL"),
                                       QStringLiteral("VISIBLE_STRING"), QStringLiteral("VIS_STRING_ASTERIKS"),
                                       QStringLiteral("UTF8_STRING") };
    isString = false;
    if (to8.contains(typeName))
        return QStringLiteral("UNSIGNED8");
    if (to16.contains(typeName))
        return QStringLiteral("UNSIGNED16");
    if (to32.contains(typeName))
        return QStringLiteral("UNSIGNED32");
    // A string is an array of bytes. Only the element type is returned here; isString tells the
    // caller to add the length, which depends on the row and not on the type.
    if (strings.contains(typeName)) {
        isString = true;
        return QStringLiteral("UNSIGNED8");
    }
    // Names in none of the lists, such as UNSIGNED16, are used as they are.
    return typeName;
}

// The number between the first "[" and the next "]", when it is one.
bool arrayIndex(const QString& name, quint64& index)
{
    // Without a "[" the search for "]" starts at position 0 and may still find one, so both
    // positions are tested.
    const int open = name.indexOf(QLatin1Char('['));
    const int close = name.indexOf(QLatin1Char(']'), open + 1);
    if (open < 0 || close < 0)
        return false;
    bool ok = false;
    // Base 0 follows the C prefixes, so "a[0x10]" gives 16. An empty or symbolic index, as in
    // "a[N]", fails, and the caller then records no size for it.
    index = name.mid(open + 1, close - open - 1).trimmed().toULongLong(&ok, 0);
    return ok;
}

// The digits of a number, for texts put together at once.
class Digits
{
public:
    explicit Digits(quint64 value, int base = 10, int width = 0)
    {
        // A 64-bit value has at most 20 decimal or 16 hexadecimal digits, so 24 places are enough
        // for the two bases used here. A much smaller base would need more.
        char digits[24];
        const qsizetype length = std::to_chars(digits, digits + sizeof digits, value, base).ptr - digits;
        mSize = 0;
        // The zeros go in front of the digits: value 0x1A with base 16 and width 4 gives "001a". A
        // number longer than the width is not cut.
        for (qsizetype pad = length; pad < width; ++pad)
            mText[mSize++] = '0';
        for (qsizetype i = 0; i < length; ++i)
            mText[mSize++] = digits[i];
    }
    // The view points into this object. A temporary Digits lives to the end of the full
    // expression, so the view must be used up there, as the append() calls do.
    QLatin1String view() const { return QLatin1String(mText, mSize); }

private:
    // Holds the padding as well, so a width must not exceed 48; the callers here ask for 4.
    char mText[48];
    qsizetype mSize;
};

} // namespace

const ExtDeclGenerator::StackForm& ExtDeclGenerator::form(ProjectOptions::Stack stack)
{
    return kForms[stack == ProjectOptions::Stack::V4 ? 1 : 0];
}

ExtDeclGenerator::ExtDeclGenerator(ProjectOptions::Stack stack)
    : mForm(form(stack))
{
}

ExtDeclGenerator::~ExtDeclGenerator() = default;

bool ExtDeclGenerator::checkOutputWritable()
{
    return isFileWritable(mOutputDirectory + QLatin1Char('/') + kExtDeclFileName);
}

int ExtDeclGenerator::start()
{
    // A second job would share mVarText and the tables of names and sizes with the running one, so
    // it is refused with 5.
    if (mRunning)
        return 5;
    return startJob(kExtDeclFileName);
}

void ExtDeclGenerator::doJob()
{
    // Names left from an earlier run would count as declared and be missing from the new files;
    // old sizes would make arrays too large.
    mDeclaredNames.clear();
    mVarText.cancel();
    mArrayDefinitions.clear();
    mArraySizes.clear();
    mWrittenTypes.clear();
    // Each way out of this method, failed or not, goes through finishJob().
    if (!beginJob()) {
        finishJob();
        return;
    }
    if (mForm.projectMultiLine)
        readGenerateML();
    const bool multiLine = options().multiLineCode(mForm.projectMultiLine);
    // gen_mp.c points to the application variables of the objects too.
    // The run's object dictionary job reads the same objects and names.
    mObjectVariables.reset();
    std::shared_ptr<const ObjDictModel> objects = shared<ObjDictModel>(
            ObjDictGeneratorBase::SharedModel, [this]() { return ObjDictGeneratorBase::readModel(*mDatabase); });
    // When this condition fails, mObjectVariables stays null and declareObjectVariables() writes
    // nothing.
    if (objects && MultiProWriter::hasObjectDictionary(options(), *objects, mForm.stack))
        mObjectVariables = shared<ObjDictGeneratorBase::NamedVariables>(
                ObjDictGeneratorBase::SharedVariables,
                [&objects]() { return ObjDictGeneratorBase::nameVariables(objects); });
    // Drops this method's reference to the model; the steps below need only mObjectVariables.
    objects.reset();

    CodeWriter ext(mOutputDirectory, kExtDeclFileName);
    CodeWriter var(mOutputDirectory, kVarFileName);
    // About one declaration per row.
    const qsizetype rows = projectRowCount();
    ext.reserve(rows * 80);
    var.reserve(rows * 64);
    mVarText.reserve(rows * 48);
    mDeclaredNames.reserve(rows + 4, rows * 16);
    // The two files are one pair: when one of them cannot be written the
    // other is not either, and both are named.
    auto pairFailed = [this](const CodeWriter& failed, CodeWriter& other, const QString& otherName) {
        other.cancel();
        setGeneratorError(tr("%1; %2 is not written either").arg(failed.errorText(), otherName));
    };
    if (!ext.open()) {
        pairFailed(ext, var, kVarFileName);
        finishJob();
        return;
    }
    if (!var.open()) {
        pairFailed(var, ext, kExtDeclFileName);
        finishJob();
        return;
    }
    emit progress(25);
    // Must come before declareAllVariables(): it also begins mVarText with the #ifdef that the
    // other call closes.
    writeHeads(ext);
    declareAllVariables(ext, multiLine);
    emit progress(90);
    mObjectVariables.reset();
    mComment = QString();
    ext.print("\n#endif /* GEN_EXTERN_DECL_H */\n");
    // Runs only now because any row up to the last may have raised the size of an array.
    writeVarDecl(var);
    // The definitions are committed only after the header has succeeded, so a header that fails
    // does not leave new definitions beside an old header.
    if (!ext.commit())
        pairFailed(ext, var, kVarFileName);
    else if (!var.commit())
        setGeneratorError(var.errorText());
    // Freed here, in the worker, rather than by whoever deletes the generator.
    mVarText.cancel();
    mArrayDefinitions = {};
    mArraySizes = {};
    mDeclaredNames.clear();
    mWrittenTypes = {};
    finishJob();
}

void ExtDeclGenerator::writeHeads(CodeWriter& ext)
{
    // One set of values serves both heads, so the two files carry the same date and include the
    // same types header.
    const CodeWriter::Variables head = {
        { "base", CText::comment(mBaseName) },
        { "application", CText::comment(QCoreApplication::applicationName()) },
        { "version", CText::comment(mAppVersion) },
        { "variant", QString::fromLatin1(mForm.variantTag) },
        { "date", QDateTime::currentDateTime().toString(Qt::TextDate) },
        { "types", (mForm.coreDataTypes || options().coreDataTypeHeader) ? QStringLiteral("core_datatype.h")
                                                                          : QStringLiteral("co_datatype.h") },
    };
    ext.print("/*\n"
              " *  variable declarations for $base$ - generated by $application$ $version$$variant$\n"
              " * $date$\n"
              " */\n"
              "/* protect against multiple inclusion of the file */\n"
              "#ifndef GEN_EXTERN_DECL_H\n"
              "#define GEN_EXTERN_DECL_H 1\n"
              "\n"
              "#include <gen_define.h>\n"
              "#include <$types$>\n"
              "\n",
              head);
    const QString varHead = CodeWriter::substitute(
            QStringLiteral("/*\n"
                           " * variable definitions for $base$ - generated by $application$ $version$$variant$\n"
                           " * $date$\n"
                           " * (This file may be used optionally if variables are not defined yet by the application.)\n"
                           " */\n"
                           "\n"
                           "#include <gen_define.h>\n"
                           "#include <$types$>\n"
                           "\n"
                           "#ifdef OZL_USE_GENERATED_VARIABLES\n"),
            head);
    // The head joins the gathered text instead of going to the file, since writeVarDecl() later
    // writes that text from its first byte.
    mVarText << varHead;
}

// Copies mVarText in pieces and puts "[size]" in at each recorded position. One forward pass is
// enough because declareName() records the positions while the text grows, so they rise. If "a[2]"
// and "a[5]" were seen, the gathered "a;" comes out as "a[6];".
void ExtDeclGenerator::writeVarDecl(CodeWriter& var) const
{
    const QByteArrayView text = mVarText.utf8();
    qsizetype written = 0;
    for (const ArraySize& array : mArrayDefinitions) {
        // The positions count UTF-8 bytes, not characters, so they are applied to the byte view.
        // fromRawData() makes no copy: the text must stay unchanged while it is written.
        var.bytes(QByteArray::fromRawData(text.data() + written, array.at - written));
        // The size is 1 when no element of the array had a readable number, for example if only
        // "a[N]" was seen.
        var << '[' << mArraySizes.value(array.base, 1) << ']';
        written = array.at;
    }
    var.bytes(QByteArray::fromRawData(text.data() + written, text.size() - written));
}

// Keeps the result for each data type, so the name lists are searched once per type and run. The
// reference points into mWrittenTypes; use it before the next call, which may insert and move the
// entries.
const ExtDeclGenerator::WrittenType& ExtDeclGenerator::writtenTypeOf(quint16 dataType)
{
    auto known = mWrittenTypes.constFind(dataType);
    if (known == mWrittenTypes.cend()) {
        WrittenType type;
        type.name = writtenType(COHelper::index2DataTypeString(dataType), type.isString);
        known = mWrittenTypes.insert(dataType, type);
    }
    return *known;
}

void ExtDeclGenerator::writeGroupComment(CodeWriter& ext, const QString& comment, bool toVarDecl)
{
    ext.raw(comment);
    if (toVarDecl)
        mVarText << comment;
}

void ExtDeclGenerator::declareAllVariables(CodeWriter& ext, bool multiLine)
{
    ext.print("\n/* external variables */\n");
    for (const quint8 id : mDatabase->getNodes()) {
        // Ends the loop instead of skipping one line, which relies on getNodes() giving the
        // numbers in rising order.
        if (id >= mForm.lineLimit)
            break;
        if (multiLine)
            ext.print("\n/* line $line$$note$*/\n",
                      { { "line", QString::number(id) },
                        { "note", id != 0 ? QStringLiteral(": (variables that exist in multiple lines are only declared once)")
                                          : QString() } });
        const ProjectOptions::Line line = options().line(id);
        const bool j1939 = line.isJ1939(mForm.stack);
        const bool rawCan = line.isRawCan(mForm.stack);
        // Rows are read only for the protocol the line uses. Otherwise the snapshot stays empty,
        // and the same flag keeps the loop below from using it.
        const ProjectSnapshot pgns = j1939 ? lineRows(id, ProjectSnapshot::J1939) : ProjectSnapshot();
        const ProjectSnapshot canIds = rawCan ? lineRows(id, ProjectSnapshot::RawCan) : ProjectSnapshot();
        // The first declaration of a name wins, so a variable found in both directions normally
        // gets the type and comment of its receive row.
        for (const quint8 direction : { kExtDeclReceive, kExtDeclTransmit }) {
            if (j1939)
                declarePgnVariables(ext, pgns.line(id), direction);
            if (rawCan)
                declareCanIdVariables(ext, canIds.line(id), direction);
        }
        declareObjectVariables(ext, id);
        ext.line();
    }
    // Closes the #ifdef that writeHeads() began; no definition may be added to mVarText after
    // this.
    mVarText << "\n#endif /* OZL_USE_GENERATED_VARIABLES */\n";
}

void ExtDeclGenerator::declarePgnVariables(CodeWriter& ext, const ProjectSnapshot::Line& rows, quint8 direction)
{
    // Default records stand in for numbers that have no record, so the code below needs no null
    // tests.
    static const ObjectDataBase::PGN noPgn;
    static const ObjectDataBase::SPN noSpn;
    QList<const ObjectDataBase::SPN*> spns;
    for (const quint32 pgn : rows.pgnNumbers(direction, !mForm.safetyPgns)) {
        const ObjectDataBase::PGN* found = rows.pgn(pgn, direction);
        const ObjectDataBase::PGN& record = found ? *found : noPgn;
        spns.clear();
        bool application = false;
        for (const quint32 number : rows.spnNumbers(pgn, direction)) {
            const ObjectDataBase::SPN* spn = rows.spn(pgn, direction, number);
            if (!spn)
                spn = &noSpn;
            application = application || spn->implementation == 2;
            spns.append(spn);
        }
        // The records are gathered first because one of them decides for the whole group. With
        // implementations 0 and 1 nothing is written, not even the heading; with 0, 1 and 2 the
        // last two are declared.
        if (!application)
            continue;
        // Where the stack form has safety PGNs, the variables of such a PGN are only declared
        // extern, and its heading is left out of the definitions too.
        const bool define = record.issafe == 0 || !mForm.safetyPgns;
        QString& comment = mComment;
        comment.truncate(0);
        comment.append(QLatin1String("/* PGN ")).append(Digits(pgn).view()).append(QLatin1String("/0x"));
        // PGN 65262 reads "PGN 65262/0xfeee".
        comment.append(Digits(pgn, 16, 4).view()).append(QLatin1Char(' ')).append(CText::comment(record.name));
        // The heading must be written before the loop below, because declareVariable() refills the
        // same mComment buffer.
        writeGroupComment(ext, comment.append(QLatin1String(" */\n")), define);
        // With several source addresses the variable has one element for each: 3 gives "[3]". A
        // count of 0 or 1 leaves it a plain variable.
        const QString suffix = (mForm.multiSourceArrays && record.multisourceaddress > 1)
                ? QStringLiteral("[%1]").arg(record.multisourceaddress)
                : QString();
        for (const ObjectDataBase::SPN* spn : qAsConst(spns)) {
            if (spn->implementation != 0)
                declareVariable(ext, *spn, suffix, define);
        }
    }
}

void ExtDeclGenerator::declareCanIdVariables(CodeWriter& ext, const ProjectSnapshot::Line& rows, quint8 direction)
{
    static const ObjectDataBase::CANID noCanId;
    static const ObjectDataBase::DataElement noElement;
    QList<const ObjectDataBase::DataElement*> elements;
    for (const quint32 canId : rows.canIdNumbers(direction)) {
        const ObjectDataBase::CANID* found = rows.canId(canId, direction);
        const ObjectDataBase::CANID& record = found ? *found : noCanId;
        elements.clear();
        bool application = false;
        for (const quint32 number : rows.elementNumbers(canId, direction)) {
            const ObjectDataBase::DataElement* element = rows.element(canId, direction, number);
            if (!element)
                element = &noElement;
            application = application || element->implementation == 2;
            elements.append(element);
        }
        // As for PGNs, one element with implementation 2 brings in the group, and then the
        // elements with any value but 0 are declared.
        if (!application)
            continue;
        // Keeps the 29 bits of a CAN identifier. Any higher bit set marks it as extended in the
        // comment: 0x98FEEE00 is shown as 0x18feee00 with "ext", and 0x181 as 385/0x0181.
        const quint32 masked = canId & 0x1FFFFFFFu;
        QString& comment = mComment;
        comment.truncate(0);
        comment.append(QLatin1String("/* CAN-ID ")).append(Digits(masked).view()).append(QLatin1String("/0x"));
        comment.append(Digits(masked, 16, 4).view()).append(masked != canId ? QLatin1String(" ext") : QLatin1String());
        comment.append(QLatin1Char(' ')).append(CText::comment(record.name));
        writeGroupComment(ext, comment.append(QLatin1String(" */\n")), true);
        // One record for all elements: each sets every field it uses.
        ObjectDataBase::SPN spn;
        for (const ObjectDataBase::DataElement* element : qAsConst(elements)) {
            if (element->implementation == 0)
                continue;
            spn.pos = element->pos;
            spn.name = element->name;
            spn.datatype = element->datatype;
            spn.implementation = element->implementation;
            spn.varname = element->varname;
            // A string is as long as the element's bits.
            spn.bitsize = element->bitsize;
            declareVariable(ext, spn, QString(), true);
        }
    }
}

void ExtDeclGenerator::declareVariable(CodeWriter& ext, const ObjectDataBase::SPN& spn, const QString& arraySuffix,
                                       bool define)
{
    const WrittenType& type = writtenTypeOf(spn.datatype);
    QString arrayPart;
    // Bits are rounded up to whole bytes: 20 bits give "[3]". A size of 0 still gives "[1]", since
    // a C array needs at least one element.
    if (type.isString)
        arrayPart = QLatin1Char('[') % Digits(quint64(qMax(1, (int(spn.bitsize) + 7) / 8))).view() % QLatin1Char(']');

    QString& comment = mComment;
    comment.truncate(0);
    if (!spn.name.isEmpty()) {
        comment.append(QLatin1String("\t/* SPN")).append(Digits(spn.spnnumber).view()).append(QLatin1Char(' '));
        comment.append(CText::comment(spn.name)).append(QLatin1String(" */"));
    }
    declareName(ext, type.name, spn.varname, arraySuffix.isEmpty() ? arrayPart : arrayPart + arraySuffix, comment, define);
}

void ExtDeclGenerator::declareObjectVariables(CodeWriter& ext, quint8 line)
{
    bool first = true;
    // The C type names of the value types, made once.
    QString typeNames[ObjDictStorage::NoValueType];
    if (!mObjectVariables)
        return;
    for (const ObjDictGeneratorBase::ApplicationVariable& variable : mObjectVariables->list) {
        // A name with "(" is a call or a cast expression and not something that can be declared.
        if (variable.line != line || variable.name.isEmpty() || variable.name.contains(QLatin1Char('(')))
            continue;
        const quint16 dataType = variable.data->datatype;
        const ObjDictStorage::ValueType valueType = ObjDictStorage::valueTypeOf(dataType);
        // The types the pointer tables give the stack: a number of the
        // array's type, strings as arrays of their size (the tables point
        // to their first character); domains are not pointed to.
        QString type;
        QString arrayPart;
        // A string without a size is declared without one: the
        // application's array may have any.
        QString externArrayPart;
        if (valueType != ObjDictStorage::NoValueType) {
            if (typeNames[valueType].isNull())
                typeNames[valueType] = ObjDictStorage::cTypeName(valueType);
            type = typeNames[valueType];
        } else if (dataType == 9 || dataType == 10 || dataType == 124) {
            // declareName() would take "texts[2]" for an element and declare "texts" without the
            // string's own length, so only plain names go on.
            if (!CText::isIdentifier(variable.name))
                continue;
            type = dataType == 10 ? QStringLiteral("UNSIGNED8") : QStringLiteral("char");
            // Size 20 gives "[20]" in both files. Size 0 gives "[1]" in the definition, which
            // needs a length, and "[]" in the extern declaration.
            arrayPart = QStringLiteral("[%1]").arg(qMax<quint32>(1, variable.data->size));
            externArrayPart = variable.data->size == 0 ? QStringLiteral("[]") : arrayPart;
        } else {
            continue;
        }
        // The heading waits for the first variable of a usable type, so a line without one gets no
        // heading.
        if (first) {
            writeGroupComment(ext, QStringLiteral("/* variables of the objects */\n"), true);
            first = false;
        }
        QString& comment = mComment;
        comment.truncate(0);
        comment.append(QLatin1String("\t/* 0x")).append(Digits(variable.index, 16, 4).view()).append(QLatin1Char(':'));
        comment.append(Digits(variable.subIndex).view());
        if (!variable.data->name.isEmpty())
            comment.append(QLatin1Char(' ')).append(CText::comment(variable.data->name));
        comment.append(QLatin1String(" */"));
        // For numbers externArrayPart is still empty here, which declareName() treats as not
        // given.
        declareName(ext, type, variable.name, arrayPart, comment, true, &externArrayPart);
    }
}

void ExtDeclGenerator::declareName(CodeWriter& ext, const QString& type, const QString& name, const QString& arrayPart,
                                   const QString& comment, bool define, const QString* externArrayPart)
{
    // One pass over the name: a reference ('&', '.', '*', "->") is not
    // declared, an element ('[', ']') declares its array.
    bool indexed = false;
    const qsizetype size = name.size();
    const QChar* chars = name.constData();
    for (qsizetype i = 0; i < size; ++i) {
        switch (chars[i].unicode()) {
        case '&':
        case '.':
        case '*':
            // Such a name, for example "&x" or "motor.speed", leads to an object that has to be
            // declared as a whole elsewhere.
            return;
        // Only "->" ends the scan here; a name with a lone "-" is turned away by the identifier
        // tests below.
        case '-':
            if (i + 1 < size && chars[i + 1] == QLatin1Char('>'))
                return;
            break;
        case '[':
        case ']':
            indexed = true;
            break;
        default:
            break;
        }
    }

    if (!indexed) {
        // Only an identifier can be declared.
        if (!CText::isIdentifier(name))
            return;
        // Marked declared at once: one look-up.
        bool entered = false;
        // entered stays false for a name that is already known. The first caller's type and
        // comment therefore stand, and later ones are dropped without a message.
        mDeclaredNames.get(name, &entered);
        if (!entered)
            return;
        // Streamed: the files are not indented.
        const bool ownExternPart = externArrayPart && !externArrayPart->isEmpty() && *externArrayPart != arrayPart;
        if (define && !ownExternPart) {
            // The declaration is "extern " and the definition's line.
            const qsizetype at = mVarText.utf8().size();
            mVarText << type << '\t' << name << arrayPart << ';' << comment << '\n';
            const QByteArrayView line = mVarText.utf8().sliced(at);
            // The bytes are those just added to mVarText, not a copy, so nothing may be appended
            // there until they have been written to the header.
            ext << "extern " << QByteArray::fromRawData(line.data(), line.size());
            return;
        }
        ext << "extern " << type << '\t' << name << (ownExternPart ? *externArrayPart : arrayPart) << ';' << comment
            << '\n';
        if (define)
            mVarText << type << '\t' << name << arrayPart << ';' << comment << '\n';
        return;
    }

    // With a "]" but no "[" the whole name becomes the base and then fails the identifier test.
    const QString base = name.left(name.indexOf(QLatin1Char('[')) < 0 ? name.size() : name.indexOf(QLatin1Char('[')));
    quint64 index = 0;
    // Done before the test for known names, so later elements can still raise the size: "a[2]"
    // records 3, and "a[7]" then raises it to 8. Indices from 0xFFFFFF up are not counted.
    if (CText::isIdentifier(base) && arrayIndex(name, index) && index < 0xFFFFFFu)
        mArraySizes.insert(base, qMax(mArraySizes.value(base, 1), index + 1));
    if (!CText::isIdentifier(base) || mDeclaredNames.contains(base))
        return;
    // The length stays open in the header because a higher index may still follow.
    ext.print("extern $type$\t$name$[];$comment$\n", { { "type", type }, { "name", base }, { "comment", comment } });
    if (define) {
        mVarText << type << '\t' << base;
        // The position must be taken right here, between the name and the semicolon, as
        // writeVarDecl() inserts the size at exactly this byte.
        mArrayDefinitions.append(ArraySize { mVarText.utf8().size(), base });
        mVarText << ';' << comment << '\n';
    }
    // Enters the base name without an index, so a later plain "a" is not declared again as a
    // single variable beside the array "a".
    mDeclaredNames.get(base);
}
