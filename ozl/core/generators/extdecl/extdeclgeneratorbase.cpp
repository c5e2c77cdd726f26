/*
 * Collects the text of a C header and of its definitions file in memory and writes both at the end
 * of a job. doJob drives the run: prepareOutputFiles opens the files and puts down the heads,
 * declareAllVariables walks the lines, directions and messages of the database, and
 * declareVariable turns one record into its text. mDeclaredNames keeps a name from being declared
 * twice in a run. The definitions are held as a list of pieces, not as one string, since the size
 * of an indexed array is known only after the last record has been seen.
 */
#include "extdeclgeneratorbase.h"

#include "cohelper.h"
#include "ctext.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

constexpr quint8 kTransmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 kReceive = ObjectDataBase::DirectionReceive;

// The C type of an application variable: the type the mapping tables give
// the stack for it.
QString writtenType(const QString& typeName, bool& isString)
{
    // Widths without a C type of their own are widened: UNSIGNED5 becomes UNSIGNED8, UNSIGNED12
    // becomes UNSIGNED16 and UNSIGNED24 becomes UNSIGNED32. The lists are static, so they are
    // built once.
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
    // A string is an array of bytes: only the element type is returned, and isString tells the
    // caller to add the length.
    if (strings.contains(typeName)) {
        isString = true;
        return QStringLiteral("UNSIGNED8");
    }
    return typeName;
}

// The number between the first "[" and the next "]", when it is one.
bool arrayIndex(const QString& name, quint64& index)
{
    const int open = name.indexOf(QLatin1Char('['));
    const int close = name.indexOf(QLatin1Char(']'), open + 1);
    if (open < 0 || close < 0)
        return false;
    bool ok = false;
    // Base 0 reads the index as C would: 10 is ten, 0x10 is sixteen and 010 is eight. An empty
    // index or a macro name leaves ok false.
    index = name.mid(open + 1, close - open - 1).trimmed().toULongLong(&ok, 0);
    return ok;
}

} // namespace

ExtDeclGeneratorBase::ExtDeclGeneratorBase(bool v4)
    : mV4(v4)
{
}

ExtDeclGeneratorBase::~ExtDeclGeneratorBase() = default;

bool ExtDeclGeneratorBase::checkOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/gen_extern_decl.h").arg(mOutputDirectory));
}

int ExtDeclGeneratorBase::start()
{
    // The texts being built are members, so a second start during a run is refused.
    if (mRunning)
        return 5;
    return startJob(QStringLiteral("gen_extern_decl.h"));
}

int ExtDeclGeneratorBase::lineType(quint8 line)
{
    // toInt gives 0 for a missing or non-numeric setting. That matches no type tested below, so
    // such a line declares nothing.
    return mDatabase->getGeneralSetting(QStringLiteral("line%1type").arg(line)).toInt();
}

bool ExtDeclGeneratorBase::isJ1939Type(int type) const
{
    return type == 2 || type == 5 || (mV4 && type == 7);
}

bool ExtDeclGeneratorBase::isRawCanType(int type) const
{
    // On V4, type 7 passes this test and the J1939 one, so such a line declares its PGN variables
    // and its CAN-ID variables; on the classic stack it declares neither.
    return type == 4 || (mV4 && (type == 6 || type == 7));
}

void ExtDeclGeneratorBase::doJob()
{
    // Names left from an earlier run would suppress their declarations in this one.
    mDeclaredNames.clear();
    if (!beginJob()) {
        finishJob();
        return;
    }
    if (mV4)
        readGenerateML();
    // Affects only the line headings in the header, not which variables are declared.
    const bool multiLine = mDatabase->getNodes().size() > 1 || (mV4 && mGenerateML);

    if (!prepareOutputFiles()) {
        setGeneratorError(tr("The file gen_extern_decl.h in %1 is not writable").arg(mOutputDirectory));
        finishJob();
        return;
    }
    emit progress(25);
    declareAllVariables(multiLine);
    emit progress(90);
    mExtText += QStringLiteral("\n#endif /* GEN_EXTERN_DECL_H */\n");

    QString varText;
    // The sizes are filled in only now. A piece with the text "UNSIGNED8 abc", the base abc and a
    // recorded size of 3 gives "UNSIGNED8 abc[3];". The default of 1 serves an array for which no
    // usable index was found.
    for (const Definition& definition : qAsConst(mDefinitions)) {
        varText += definition.text;
        if (!definition.arrayBase.isEmpty())
            varText += QStringLiteral("[%1]").arg(mArraySizes.value(definition.arrayBase, 1)) + definition.rest;
    }
    mVarDeclFile->write(varText.toUtf8());
    mExtDeclFile->write(mExtText.toUtf8());
    // QSaveFile replaces its target only on commit. The second commit is tried only when the first
    // has succeeded.
    const bool written = mExtDeclFile->commit() && mVarDeclFile->commit();
    if (!written)
        setGeneratorError(tr("The file gen_extern_decl.h in %1 is not writable").arg(mOutputDirectory));
    mExtText.clear();
    mDefinitions.clear();
    mArraySizes.clear();
    finishJob();
}

bool ExtDeclGeneratorBase::prepareOutputFiles()
{
    mExtText.clear();
    mDefinitions.clear();
    mArraySizes.clear();
    mExtDeclFile = new QSaveFile(QStringLiteral("%1/gen_extern_decl.h").arg(mOutputDirectory), this);
    if (!mExtDeclFile->open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    mVarDeclFile = new QSaveFile(QStringLiteral("%1/gen_var_decl.c").arg(mOutputDirectory), this);
    if (!mVarDeclFile->open(QIODevice::WriteOnly | QIODevice::Text)) {
        // The header is already open at this point; cancelling drops its new content, so an
        // existing header stays as it was.
        mExtDeclFile->cancelWriting();
        return false;
    }

    // These texts land inside C comments, where a closing mark in a project name would end the
    // comment early, hence the pass through CText::comment.
    const QString base = CText::comment(mBaseName);
    const QString application = CText::comment(QCoreApplication::applicationName());
    const QString version = CText::comment(mAppVersion);
    const QString variant = mV4 ? QStringLiteral(" (V4)") : QString();
    const QString date = QDateTime::currentDateTime().toString(Qt::TextDate);
    // V4 takes the core header whatever the setting says, the classic stack only when it reads
    // exactly "1".
    const QString dataTypeInclude = (mV4 || mDatabase->getGeneralSetting(QStringLiteral("use_core_headers")) == QLatin1String("1"))
            ? QStringLiteral("#include <core_datatype.h>\n")
            : QStringLiteral("#include <co_datatype.h>\n");

    mExtText += QStringLiteral("/*\n");
    // One arg call with all four texts replaces the markers in a single pass, so a "%2" inside the
    // project name is left alone.
    mExtText += QStringLiteral(" *  variable declarations for %1 - generated by %2 %3%4\n").arg(base, application, version, variant);
    mExtText += QStringLiteral(" * ") + date + QLatin1Char('\n');
    mExtText += QStringLiteral(" */\n"
                               "/* protect against multiple inclusion of the file */\n"
                               "#ifndef GEN_EXTERN_DECL_H\n"
                               "#define GEN_EXTERN_DECL_H 1\n\n");

    QString varHead;
    varHead += QStringLiteral("/*\n");
    varHead += QStringLiteral(" * variable definitions for %1 - generated by %2 %3%4\n").arg(base, application, version, variant);
    varHead += QStringLiteral(" * ") + date + QLatin1Char('\n');
    varHead += QStringLiteral(" * (This file may be used optionally if variables are not defined yet by the application.)\n"
                              " */\n\n"
                              "#include <gen_define.h>\n");
    varHead += dataTypeInclude;
    varHead += QStringLiteral("\n#ifdef OZL_USE_GENERATED_VARIABLES\n");
    // The head has to be the first piece, because doJob joins the pieces in list order. It opens
    // the #ifdef that declareAllVariables closes with its last piece.
    mDefinitions.append(Definition { varHead, QString(), QString() });

    mExtText += QStringLiteral("#include <gen_define.h>\n") + dataTypeInclude + QLatin1Char('\n');
    return true;
}

void ExtDeclGeneratorBase::writeGroupComment(const QString& comment, bool toVarDecl)
{
    // The header gets the heading in either case; the definitions get it only when the group is
    // defined too, so no heading stands there without variables of its own.
    mExtText += comment;
    if (toVarDecl)
        mDefinitions.append(Definition { comment, QString(), QString() });
}

bool ExtDeclGeneratorBase::declareAllVariables(bool multiLine)
{
    if (!mDatabase)
        return true;
    mExtText += QStringLiteral("\n/* external variables */\n");

    for (const quint8 line : mDatabase->getNodes()) {
        // V4 takes lines up to 31, the classic stack up to 32. The break ends the whole walk, so
        // it relies on getNodes giving the numbers in rising order.
        if (mV4 ? line >= 32 : line > 32)
            break;
        if (multiLine)
            mExtText += QStringLiteral("\n/* line %1%2*/\n")
                            .arg(line)
                            .arg(line != 0 ? QStringLiteral(": (variables that exist in multiple lines are only declared once)")
                                           : QString());
        const int type = lineType(line);
        mDatabase->cacheAllSPNs(line);
        // Receive comes first, so a variable that a line uses in both directions is declared under
        // its received message.
        for (const quint8 direction : { kReceive, kTransmit }) {
            if (isJ1939Type(type)) {
                for (const quint32 pgn : mDatabase->getPGNs(line, direction, !mV4)) {
                    const QList<quint32> numbers = mDatabase->getSPNs(line, pgn, direction);
                    ObjectDataBase::PGN record;
                    mDatabase->getPGNData(line, pgn, direction, record);
                    QList<ObjectDataBase::SPN> spns;
                    // The records are read before anything is written: the heading must come
                    // first, and whether the PGN counts shows only after its records are read. One
                    // SPN with implementation 2 is enough.
                    bool application = false;
                    for (const quint32 number : numbers) {
                        ObjectDataBase::SPN spn;
                        mDatabase->getSPNData(line, pgn, direction, number, spn);
                        application = application || spn.implementation == 2;
                        spns.append(spn);
                    }
                    if (!application)
                        continue;
                    const bool define = !mV4 || record.issafe == 0;
                    // The hex number has at least four digits: 256 gives 0x0100 and 126996 gives
                    // 0x1f014. The name is put in last, so a "%1" inside it is not taken for a
                    // marker.
                    writeGroupComment(QStringLiteral("/* PGN %1/0x%2 %3 */\n")
                                          .arg(pgn)
                                          .arg(pgn, 4, 16, QLatin1Char('0'))
                                          .arg(CText::comment(record.name)),
                                      define);
                    // A count of 3 gives "[3]"; 0 and 1 leave a plain variable.
                    const QString suffix = (mV4 && record.multisourceaddress > 1)
                            ? QStringLiteral("[%1]").arg(record.multisourceaddress)
                            : QString();
                    for (const ObjectDataBase::SPN& spn : qAsConst(spns)) {
                        // Once the PGN is let in, an SPN needs only a value other than 0. With the
                        // values 0, 1 and 2 the last two are declared; with 0 and 1 alone the PGN
                        // was skipped above.
                        if (spn.implementation != 0)
                            declareVariable(spn, suffix, define);
                    }
                }
            }
            if (isRawCanType(type)) {
                for (const quint32 canId : mDatabase->getCANIDs(line, direction)) {
                    const QList<quint32> numbers = mDatabase->getDataElements(line, canId, direction);
                    ObjectDataBase::CANID record;
                    mDatabase->getCANIDData(line, canId, direction, record);
                    QList<ObjectDataBase::DataElement> elements;
                    bool application = false;
                    for (const quint32 number : numbers) {
                        ObjectDataBase::DataElement element;
                        mDatabase->getDataElementData(line, canId, direction, number, element);
                        application = application || element.implementation == 2;
                        elements.append(element);
                    }
                    if (!application)
                        continue;
                    // The low 29 bits are the identifier, and a bit set above them adds "ext":
                    // 0x80000123 is written as 291/0x0123 ext.
                    const quint32 masked = canId & 0x1FFFFFFFu;
                    QString id = QStringLiteral("%1/0x%2").arg(masked).arg(masked, 4, 16, QLatin1Char('0'));
                    if (masked != canId)
                        id += QStringLiteral(" ext");
                    writeGroupComment(QStringLiteral("/* CAN-ID ") + id + QLatin1Char(' ') + CText::comment(record.name)
                                          + QStringLiteral(" */\n"),
                                      true);
                    for (const ObjectDataBase::DataElement& element : qAsConst(elements)) {
                        if (element.implementation == 0)
                            continue;
                        ObjectDataBase::SPN spn;
                        spn.pos = element.pos;
                        spn.name = element.name;
                        spn.datatype = element.datatype;
                        spn.implementation = element.implementation;
                        spn.varname = element.varname;
                        // Data elements share the list of declared names with the SPNs, so a
                        // variable bound to both gets one declaration.
                        declareVariable(spn, QString(), true);
                    }
                }
            }
        }
        mExtText += QLatin1Char('\n');
    }
    mDatabase->clearSPNCache();
    mDefinitions.append(Definition { QStringLiteral("\n#endif /* OZL_USE_GENERATED_VARIABLES */\n"), QString(), QString() });
    return true;
}

void ExtDeclGeneratorBase::declareVariable(ObjectDataBase::SPN spn, const QString& arraySuffix, bool define)
{
    bool isString = false;
    const QString type = writtenType(COHelper::index2DataTypeString(spn.datatype), isString);
    QString arrayPart;
    // Bits are rounded up to whole bytes: 20 bits give 3. The lower bound of 1 avoids a
    // zero-length array, which standard C does not allow.
    if (isString)
        arrayPart = QStringLiteral("[%1]").arg(qMax(1, (int(spn.bitsize) + 7) / 8));

    const QString name = spn.varname;
    // A member, an address or a dereference cannot be the name in a plain declaration. The test
    // stands before the bracket handling, so "rec.abc[2]" is dropped too and records no size.
    if (name.contains(QLatin1Char('&')) || name.contains(QLatin1Char('.')) || name.contains(QLatin1Char('*')))
        return;
    const QString comment = spn.name.isEmpty()
            ? QString()
            : QStringLiteral("\t/* SPN%1 %2 */").arg(spn.spnnumber).arg(CText::comment(spn.name));

    if (!name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char(']'))) {
        // Only an identifier can be declared.
        if (!CText::isIdentifier(name) || mDeclaredNames.contains(name))
            return;
        const QString declaration = type + QLatin1Char('\t') + name + arrayPart + (mV4 ? arraySuffix : QString())
                + QLatin1Char(';') + comment + QLatin1Char('\n');
        mExtText += QStringLiteral("extern ") + declaration;
        if (!mV4 || define)
            mDefinitions.append(Definition { declaration, QString(), QString() });
        mDeclaredNames.append(name);
        return;
    }

    // Cuts at the first opening bracket: "abc[2]" gives abc. A name with only a closing bracket
    // stays whole and then fails the identifier test.
    const QString base = name.left(name.indexOf(QLatin1Char('[')) < 0 ? name.size() : name.indexOf(QLatin1Char('[')));
    quint64 index = 0;
    // Must run before the check for declared names: "abc[2]" followed by "abc[5]" gives one
    // declaration, but the size still has to grow from 3 to 6. Indexes from 0xFFFFFF on are not
    // counted.
    if (CText::isIdentifier(base) && arrayIndex(name, index) && index < 0xFFFFFFu)
        mArraySizes.insert(base, qMax(mArraySizes.value(base, 1), index + 1));
    if (!CText::isIdentifier(base) || mDeclaredNames.contains(base))
        return;
    // The highest index is not known yet, so the size stays open; C accepts that in an extern
    // declaration.
    mExtText += QStringLiteral("extern ") + type + QLatin1Char('\t') + base + QStringLiteral("[];") + comment + QLatin1Char('\n');
    // The text stops before the size, and the base in the second field makes doJob insert it
    // there.
    if (!mV4 || define)
        mDefinitions.append(Definition { type + QLatin1Char('\t') + base, base, QLatin1Char(';') + comment + QLatin1Char('\n') });
    // The bare name is kept, so a later "abc[5]" or plain "abc" adds no second declaration.
    mDeclaredNames.append(base);
}
