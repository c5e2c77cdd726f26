/*
 * Builds the C source gen_srdo.c from a template by replacing its placeholders with text derived
 * from the project's object dictionary. The job first settles which CAN lines take part, because
 * that decides the template, the name suffixes and the switch statements of the later steps. The
 * create methods then work one after another on the shared template text, and a COB-ID that cannot
 * be expressed in C is collected as a refusal instead of stopping the run. Refusals end the job
 * before the output is written. The scan for the object dictionary tables also sets the flags by
 * which unused template blocks are cut out just before writing.
 */
#include "srdogeneratorstatic.h"

#include "codewriter.h"
#include "cohelper.h"
#include "ctext.h"
#include "nodeidvalue.h"
#include "objectdatabase.h"
#include "safetytext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <iterator>

namespace {

// A value of the project as a 32-bit number: "0x" hexadecimal, "0b"
// binary, a leading 0 octal, else decimal; 0 when it is no number.
quint32 toUnsigned32(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Parsed with 64 bits, so a number wider than 32 bits does not count as a failure. The "0b"
    // prefix is stripped by hand and the rest read in base 2, so "0b101" gives 5.
    quint64 value = 0;
    if (t.startsWith(QLatin1String("0b")) || t.startsWith(QLatin1String("0B")))
        value = t.mid(2).toULongLong(&ok, 2);
    else
        value = t.toULongLong(&ok, 0);
    // The cast keeps the low 32 bits: 0x100000001 becomes 1.
    return ok ? quint32(value) : 0;
}

// A project number as a C constant with the suffix "u": the text when it
// is a constant, else the number it converts to (0 for no number).
QString unsignedText(const QString& text)
{
    QString t = text.trimmed();
    if (CText::isUnsignedLiteral(t)) {
        // An existing suffix is removed first so that it is not doubled; "0x20U" comes out as
        // "0x20u" and keeps its hexadecimal notation.
        if (t.endsWith(QLatin1Char('u')) || t.endsWith(QLatin1Char('U')))
            t.chop(1);
        return t + QLatin1Char('u');
    }
    return QString::number(toUnsigned32(t)) + QLatin1Char('u');
}

// Lower-case digits without prefix or padding (0x1301 gives "1301"); the callers write the "0x"
// themselves.
QString hex(quint32 value)
{
    return QString::number(value, 16);
}

} // namespace

SrdoGeneratorStatic::SrdoGeneratorStatic() = default;

SrdoGeneratorStatic::~SrdoGeneratorStatic() = default;

bool SrdoGeneratorStatic::checkOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/gen_srdo.c").arg(mOutputDirectory));
}

int SrdoGeneratorStatic::start()
{
    // The return comes before any member is changed, so a second call does not disturb a job in
    // progress.
    if (mRunning)
        return 5;
    mSingleLine = 0;
    return startJob(QStringLiteral("gen_srdo.c"));
}

void SrdoGeneratorStatic::doJob()
{
    if (!beginJob()) {
        // finishJob() is called on every way out of this method, also when the job could not
        // begin.
        finishJob();
        return;
    }
    // The results of an earlier run are dropped here; otherwise its lines and refusals would be
    // carried into this one.
    mMultiLine = false;
    mLines.clear();
    mRefusals.clear();
    if (mDatabase->getIndices(1, 0x1000, 0xFFFF).size() <= 1) {
        mLines << 0;
    } else {
        mMultiLine = true;
        for (quint8 node : mDatabase->getNodes()) {
            if (node < 32 && mDatabase->getIndices(node, 0x1000, 0xFFFF).size() >= 2)
                mLines << node;
        }
    }
    mCoreHeaders = options().isV4() ? 1 : 0;

    // Must come after the line scan, because the template is chosen by mMultiLine.
    if (!readTemplate()) {
        setGeneratorError(tr("Template file not found."));
        finishJob();
        return;
    }
    emit progress(25);

    createInformation();
    createIncludes();
    createInitValues();
    createDataDefinition();
    createOdVariables();
    if (mStaticData)
        createOdEntryTables();
    else
        replace(QStringLiteral("__GEN_SRDO_OD_ENTRY__"), QStringLiteral("\n"));
    createSetDefaultValue();
    createTransmitMapping();
    createReceiveMapping1();
    createReceiveMapping2();
    createGetDataPtr();
    // Checked only after all texts are built, so one message lists every refused COB-ID and the
    // output file is left alone.
    if (!mRefusals.isEmpty()) {
        setGeneratorError(mRefusals.join(QLatin1Char(' ')));
        finishJob();
        return;
    }

    // The blocks of the entry types that have no table are dropped before
    // the file is written, so the file is written once and whole.
    const struct { quint8 flag; const char* name; } blocks[] = {
        { mI8Entries, "SRDO_OD_ENTRY_I8_CNT" },
        { mI16Entries, "SRDO_OD_ENTRY_I16_CNT" },
        { mI32Entries, "SRDO_OD_ENTRY_I32_CNT" },
        { mR32Entries, "SRDO_OD_ENTRY_R32_CNT" },
    };
    // The blocks are cut from a copy; mTemplate keeps them.
    QString text = mTemplate;
    for (const auto& block : blocks) {
        if (block.flag == 0)
            text = removeUnusedBlock(text, QLatin1String(block.name));
    }

    CodeWriter writer(mOutputDirectory, QStringLiteral("gen_srdo.c"));
    if (writer.open())
        writer.raw(text);
    // commit() is also reached when open() failed, so success is judged in this one place and the
    // error text is taken from the writer.
    if (!writer.commit())
        setGeneratorError(writer.errorText());
    finishJob();
}

// Finds the stack folder and loads the template into mTemplate. The path from the options wins; if
// it is empty, the user settings are tried in list order until one gives a path.
bool SrdoGeneratorStatic::readTemplate()
{
    const QString key = QStringLiteral("General/costackpath");
    QString path = options().stackPath;
    for (const char* application : { "CANopenHalvoren_2.5", "CANopenHalvoren_2.4" }) {
        if (!path.isEmpty())
            break;
        QSettings settings(QSettings::UserScope, QStringLiteral("brisal"), QLatin1String(application));
        path = settings.value(key).toString();
    }
    qDebug() << "coPath: " + path;
    if (path.isEmpty())
        return false;
    // A relative path is meant from the output directory, not from the working directory of the
    // process.
    if (QDir::isRelativePath(path)) {
        path = QFileInfo(mOutputDirectory + QLatin1Char('/') + path).canonicalFilePath();
        // A folder that does not exist must not turn the name into a path
        // from the root folder.
        if (path.isEmpty())
            return false;
    }
    path += mMultiLine ? QStringLiteral("/co_lib_ml/src/gen_srdo.tpl") : QStringLiteral("/co_lib_sl/src/gen_srdo.tpl");
    // The C expression on which the generated line switches work. createSetDefaultValue() and
    // createGetDataPtr() insert it, so they need a successful readTemplate() before them.
    mLineSelector = QStringLiteral("CAN_LINE");

    return SafetyText::readFile(path, mTemplate);
}

void SrdoGeneratorStatic::replace(const QString& placeholder, const QString& text)
{
    // Replaces every occurrence, and a placeholder the template does not have is passed over
    // silently. Text inserted earlier is searched again by later calls, so it must not contain a
    // later placeholder.
    mTemplate.replace(placeholder, text);
}

// Copies the text line by line and leaves out everything from the "#ifdef" of the name to its
// "#endif", both included. The end is recognised by the name in the comment behind "#endif", so
// conditionals nested inside do not end the block early, and the template must carry that comment
// on the closing line.
QString SrdoGeneratorStatic::removeUnusedBlock(const QString& text, const QString& name)
{
    const QString open = QStringLiteral("#ifdef ") + name;
    const QString close = QStringLiteral("#endif /* ") + name;
    QString kept;
    bool inside = false;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        if (!inside) {
            if (piece.contains(open)) {
                inside = true;
                continue;
            }
            kept += piece + QLatin1Char('\n');
        } else if (piece.contains(close)) {
            inside = false;
        }
    }
    return kept;
}

// ---- project ---------------------------------------------------------------

QList<quint8> SrdoGeneratorStatic::loopLines() const
{
    return mMultiLine ? mLines : QList<quint8> { mSingleLine };
}

QList<quint16> SrdoGeneratorStatic::srdos(quint8 line)
{
    // The communication objects of up to 64 SRDOs. Throughout this code, SRDO n has its
    // communication object at 0x1300 + n and its mapping object 0x80 higher: 0x1302 belongs with
    // 0x1382 and gives the name "srdo2".
    return mDatabase->getIndices(line, 0x1301, 0x1340);
}

QList<quint16> SrdoGeneratorStatic::mappedSrdos(quint8 line)
{
    QList<quint16> result;
    for (quint16 index : srdos(line)) {
        // Only the low byte of sub-index 1 counts. A text that is no number converts to 0 and
        // therefore keeps its SRDO in the list.
        const quint8 direction = quint8(toUnsigned32(mDatabase->getSubIndexValue(line, index, 1)) & 0xFFu);
        if (direction <= 2)
            result << index;
    }
    return result;
}

int SrdoGeneratorStatic::entryCount(quint8 line, quint16 mappingIndex)
{
    // Several callers walk the sub-indices from 1 to this count, which relies on the mapping
    // entries being numbered without gaps from 1. The mask keeps the count within the range of a
    // sub-index.
    return mDatabase->getSubIndices(line, mappingIndex, 1).size() & 0xFF;
}

QString SrdoGeneratorStatic::lineSuffix(quint8 line) const
{
    // Keeps the C names of different lines apart, as in "srdo2_line3". The definitions, the
    // defaults and the pointer lookup must all use the same form, or the generated names no longer
    // match.
    return mMultiLine ? QStringLiteral("_line%1").arg(int(line)) : QString();
}

QString SrdoGeneratorStatic::indent() const
{
    return mMultiLine ? QStringLiteral("\t") : QString();
}

SrdoGeneratorStatic::MappedEntry SrdoGeneratorStatic::mappedEntry(quint8 line, quint16 mappingIndex, quint8 subIndex)
{
    MappedEntry entry;
    // A mapping value holds the index in its upper 16 bits, then the sub-index and the bit length
    // in one byte each: 0x20010110 is object 0x2001, sub-index 1, 16 bits. Data type and variable
    // name are then looked up at the mapped object, not at the mapping object.
    const quint32 value = toUnsigned32(mDatabase->getSubIndexValue(line, mappingIndex, subIndex));
    entry.index = quint16(value >> 16);
    entry.subIndex = quint8((value >> 8) & 0xFFu);
    entry.bits = quint8(value & 0xFFu);
    ObjectDataBase::SUBINDEX_DATA_T record;
    mDatabase->getSubIndexData(line, entry.index, entry.subIndex, record);
    entry.dataType = record.datatype;
    entry.variable = CText::variableReference(record.varname);
    return entry;
}

// ---- small texts -------------------------------------------------------------

void SrdoGeneratorStatic::createInformation()
{
    // The names go through CText::comment() because this text lands inside a C comment, which the
    // " * " of its second line continues.
    const QString text = QStringLiteral("SRDO definitions for %1 - generated by %2 %3\n")
                                 .arg(CText::comment(mBaseName), CText::comment(QCoreApplication::applicationName()),
                                      CText::comment(mAppVersion))
                       + QStringLiteral(" * ") + SafetyText::dateText();
    replace(QStringLiteral("__GEN_SRDO_PXA_INFORMATION__"), text);
}

void SrdoGeneratorStatic::createIncludes()
{
    QString text;
    // With static data the variables are private to the generated file, so the placeholder is
    // simply emptied and no application header is included.
    if (!mStaticData)
        text = SafetyText::includeLines(options().applicationHeaders);
    replace(QStringLiteral("__GEN_SRDO_INCLUDES__"), text);
}

void SrdoGeneratorStatic::createInitValues()
{
    // One initialiser for a single line, otherwise a braced list with one element per entry of
    // mLines: two lines turn "0u" into "{ 0u, 0u }". The elements follow the position in mLines,
    // not the line number. The chop removes the last separator.
    auto value = [this](const QString& single) {
        if (!mMultiLine)
            return single;
        QString list = QStringLiteral("{ ");
        for (int i = 0; i < mLines.size(); ++i)
            list += single + QStringLiteral(", ");
        list.chop(2);
        return list + QStringLiteral(" }");
    };
    replace(QStringLiteral("__GEN_SRDO_INIT_CONFIG_VALID__"), value(QStringLiteral("0u")));
    replace(QStringLiteral("__GEN_SRDO_INIT_NMT_STATE__"), value(QStringLiteral("CO_NMT_STATE_PREOP")));
    replace(QStringLiteral("__GEN_SRDO_INIT_CONFIG_READY__"), value(QStringLiteral("0u")));
    replace(QStringLiteral("__GEN_SRDO_INIT_SRDO_TIMER__"), value(QStringLiteral("NULL")));
}

// ---- data, defaults and object dictionary texts --------------------------------

void SrdoGeneratorStatic::createDataDefinition()
{
    CodeWriter out;
    for (quint8 line : loopLines()) {
        const QString suffix = lineSuffix(line);
        for (quint16 comm : srdos(line)) {
            const quint16 mapping = comm + 0x80;
            const int count = entryCount(line, mapping);
            QStringList values;
            for (int k = 1; k <= count; ++k)
                values << unsignedText(mDatabase->getSubIndexValue(line, mapping, quint8(k)));
            // Defines the record and the mapping table that writeDefaultValues() fills in and
            // links at run time; createGetDataPtr() refers to the same record names.
            out.print("static CO_SRDO_DATA_T\tsrdo$n$$suffix$;\n"
                      "static const UNSIGNED32\tmapTable$n$$suffix$[$count$] = {$values$ };\n",
                      { { "n", QString::number(comm - 0x1300) },
                        { "suffix", suffix },
                        { "count", QString::number(count) },
                        { "values", values.join(QStringLiteral(", ")) } });
        }
    }
    replace(QStringLiteral("__GEN_SRDO_DATA_DEFINITION__"), out.text());
}

void SrdoGeneratorStatic::createGetDataPtr()
{
    CodeWriter out;
    CodeWriter::Indent body(out);
    if (!mMultiLine) {
        out.line("switch (index)  {");
        for (quint16 comm : srdos(mSingleLine)) {
            // The communication and the mapping index lead to the same record, so 0x1301 and
            // 0x1381 both select srdo1. Any other index falls to the default and leaves pSrdo as
            // it was.
            out.print("case 0x$comm$u:\n"
                      "case 0x$mapping$u:\n"
                      "\tpSrdo = &srdo$n$;\n"
                      "\tbreak;\n",
                      { { "comm", hex(comm) }, { "mapping", hex(comm + 0x80u) }, { "n", QString::number(comm - 0x1300) } });
        }
        out.print("default:\n"
                  "\tbreak;\n"
                  "}\n");
    } else {
        out.print("switch($selector$) {\n", { { "selector", mLineSelector } });
        for (quint8 line : mLines) {
            {
                // The braces end this indentation before the raw line below and before the next
                // case is written.
                CodeWriter::Indent lineBlock(out);
                out.print("case $line$:\n"
                          "switch (index)  {\n",
                          { { "line", QString::number(line) } });
                for (quint16 comm : srdos(line)) {
                    out.print("\tcase 0x$comm$u:\n"
                              "\tcase 0x$mapping$u:\n"
                              "\tpSrdo = &srdo$n$_line$line$;\n"
                              "\tbreak;\n",
                              { { "comm", hex(comm) },
                                { "mapping", hex(comm + 0x80u) },
                                { "n", QString::number(comm - 0x1300) },
                                { "line", QString::number(line) } });
                }
                // The first break belongs to the inner switch over the index, the last one to the
                // case of the line; without the latter the generated code would fall through into
                // the next line's case.
                out.print("\tdefault:\n"
                          "\tbreak;\n"
                          "}\n"
                          "break;\n");
            }
            // The stack's form keeps the indentation on the empty line.
            out.raw("\t\t\n");
        }
        out.print("\tdefault:\n"
                  "\tbreak;\n"
                  "}\n");
    }
    replace(QStringLiteral("__GEN_SRDO_GET_DATA_PTR__"), out.text());
}

QString SrdoGeneratorStatic::srdoCobId(quint8 line, quint16 comm, quint8 sub)
{
    const QString value = mDatabase->getSubIndexValue(line, comm, sub);
    bool ok = false;
    // Only the success of the conversion matters here. The text itself goes to unsignedText(),
    // which can then keep the notation of the project.
    value.trimmed().toULongLong(&ok, 0);
    if (ok)
        return unsignedText(value);
    const NodeIdValue cobIdValue(value);
    // The name must be spelled as the parameter of the generated function; createSetDefaultValue()
    // also searches its text for it.
    if (cobIdValue.isExpression())
        return cobIdValue.cText(QStringLiteral("ownNodeId"));
    // What would not compile is not written.
    mRefusals << tr("Object 0x%1 sub-index %2 of line %3: the COB-ID \"%4\" is no number and no "
                    "expression of the node-ID.")
                     .arg(comm, 4, 16, QLatin1Char('0'))
                     .arg(sub)
                     .arg(line)
                     .arg(value);
    // The empty text never reaches a file, since the refusal makes doJob() stop before writing.
    return QString();
}

void SrdoGeneratorStatic::writeDefaultValues(CodeWriter& out, quint8 line, quint16 comm)
{
    const int n = comm - 0x1300;
    const quint16 mapping = comm + 0x80;
    const QString srdo = QStringLiteral("srdo%1%2").arg(n).arg(lineSuffix(line));
    const int count = entryCount(line, mapping);
    // Object 0x13FF holds the signatures by SRDO number, so SRDO 3 reads sub-index 3. An empty
    // entry is written as 0x0000u.
    QString signature = mDatabase->getSubIndexValue(line, 0x13FF, quint8(n));
    if (signature.trimmed().isEmpty())
        signature = QStringLiteral("0x0000");
    // Adds up the whole bytes of all mapped entries and halves the sum, because each value is
    // mapped twice, once plain and once inverted. One 16-bit value gives 2 + 2 = 4 bytes and thus
    // a mapLen of 2, while mapCnt still counts both entries.
    int length = 0;
    for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1))
        length += mappedEntry(line, mapping, sub).bits >> 3;
    length /= 2;
    // The first SRDO has the COB-IDs of the node-ID.
    const bool first = comm == 0x1301;
    // The two COB-IDs are neighbours: node 5 gets 0x109 and 0x10a. Sub-indices 5 and 6 of the
    // first SRDO are not read, so their content cannot cause a refusal.
    const QString cobId1 = first ? QStringLiteral("0xfful + (ownNodeId * 2ul)") : srdoCobId(line, comm, 5);
    const QString cobId2 = first ? QStringLiteral("0x100ul + (ownNodeId * 2ul)") : srdoCobId(line, comm, 6);
    out.print("$srdo$.direction = $direction$;\n"
              "$srdo$.refreshTime = $refreshTime$;\n"
              "$srdo$.srvt = $srvt$;\n"
              "$srdo$.transType = 254u;\n"
              "$srdo$.cobId1 = $cobId1$;\n"
              "$srdo$.cobId2 = $cobId2$;\n"
              "$srdo$.mapCnt = $count$u;\n"
              "$srdo$.mapLen = $length$u;\n"
              "$srdo$.dataValid = CO_SRDO_DATA_UNKNOWN;\n"
              "$srdo$.maxMapCnt = $count$u;\n"
              "$srdo$.mapTable = &mapTable$n$$suffix$[0];\n"
              "$srdo$.signature = $signature$;\n",
              { { "srdo", srdo },
                { "direction", unsignedText(mDatabase->getSubIndexValue(line, comm, 1)) },
                { "refreshTime", unsignedText(mDatabase->getSubIndexValue(line, comm, 2)) },
                { "srvt", unsignedText(mDatabase->getSubIndexValue(line, comm, 3)) },
                { "cobId1", cobId1 },
                { "cobId2", cobId2 },
                { "count", QString::number(count) },
                { "length", QString::number(length) },
                { "n", QString::number(n) },
                { "suffix", lineSuffix(line) },
                { "signature", unsignedText(signature) } });
    // Directives stand at the start of their line.
    out.raw("#ifdef CORE_CAN_TIMESTAMP_SUPPORTED\n");
    out.print("$srdo$.timeStamp = 0u;\n", { { "srdo", srdo } });
    out.raw("#endif /* CORE_CAN_TIMESTAMP_SUPPORTED */\n"
            "\n");
}

void SrdoGeneratorStatic::createSetDefaultValue()
{
    CodeWriter out;
    {
        CodeWriter::Indent body(out);
        if (mMultiLine)
            out.print("switch($selector$) {\n", { { "selector", mLineSelector } });
        for (quint8 line : loopLines()) {
            if (mMultiLine)
                out.print("case $line$:\n", { { "line", QString::number(line) } });
            // In single-line mode indent() is empty, so this adds nothing and the same loop serves
            // both forms.
            CodeWriter::Indent lineBlock(out, indent());
            for (quint16 comm : srdos(line))
                writeDefaultValues(out, line, comm);
            if (mMultiLine)
                out.line("break;");
        }
        if (mMultiLine)
            out.print("default:\n"
                      "\tbreak;\n"
                      "}\n");
    }
    QString text = out.text();
    // Without SRDO 1 or a COB-ID that depends on the node-ID, nothing in the text uses the
    // parameter; the cast to void keeps C compilers from warning about it.
    if (!text.contains(QLatin1String("ownNodeId")))
        text.prepend(QStringLiteral("\t(void)ownNodeId;\n\n"));
    replace(QStringLiteral("__GEN_SRDO_SET_DEFAULT_VALUE__"), text);
}

void SrdoGeneratorStatic::createOdVariables()
{
    const QString prefix = mStaticData ? QStringLiteral("static ") : QString();
    CodeWriter out;
    for (quint8 line : loopLines()) {
        if (mMultiLine)
            out.print("/* line $line$ */\n", { { "line", QString::number(line) } });
        for (quint16 mapping : mDatabase->getIndices(line, 0x1381, 0x13C0)) {
            for (quint8 sub : mDatabase->getSubIndices(line, mapping, 1)) {
                const MappedEntry entry = mappedEntry(line, mapping, sub);
                // Only names that C can declare; any other text is the
                // application's own expression.
                if (!CText::isIdentifier(entry.variable))
                    continue;
                const QString type = COHelper::index2DataTypeString(entry.dataType);
                // The normal value of a pair also gets the unsigned copy it
                // is received into.
                const bool normal = sub % 2 == 1;
                QString temporaryType = type;
                // The copy has the same width as the variable: an INTEGER16 "speed" at an odd
                // sub-index also gets "static UNSIGNED16 speed_temp". REAL32 takes UNSIGNED32,
                // which has room for its 32-bit pattern. Types not listed here keep their own
                // type, and the copy is static even when the variable is not.
                if (normal) {
                    if (type == QLatin1String("INTEGER8"))
                        temporaryType = QStringLiteral("UNSIGNED8");
                    else if (type == QLatin1String("INTEGER16"))
                        temporaryType = QStringLiteral("UNSIGNED16");
                    else if (type == QLatin1String("INTEGER32") || type == QLatin1String("REAL32"))
                        temporaryType = QStringLiteral("UNSIGNED32");
                }
                out.print(!normal ? "$prefix$$type$\t$name$; /* 0x$index$:$sub$*/\n"
                                  : "$prefix$$type$\t$name$; /* 0x$index$:$sub$*/\n"
                                    "static $temporaryType$\t$name$_temp; /* 0x$index$:$sub$*/\n",
                          { { "prefix", prefix },
                            { "type", type },
                            { "name", entry.variable },
                            { "index", hex(entry.index) },
                            { "sub", hex(entry.subIndex) },
                            { "temporaryType", temporaryType } });
            }
        }
        out.line();
    }
    out.line();
    replace(QStringLiteral("__GEN_SRDO_OD_VARIABLES__"), out.text());
}

void SrdoGeneratorStatic::createOdEntryTables()
{
    // Serves both as the filter of data types that can have a table and as the order in which the
    // tables are written.
    static const quint16 kOrder[] = { 5, 6, 7, 27, 2, 3, 4, 8 };
    QMap<quint16, int> counts;
    for (quint8 line : mLines) {
        for (quint16 mapping : mDatabase->getIndices(line, 0x1381, 0x13B0)) {
            const int count = entryCount(line, mapping);
            for (int k = 1; k <= count; ++k) {
                const quint16 type = mappedEntry(line, mapping, quint8(k)).dataType;
                if (std::find(std::begin(kOrder), std::end(kOrder), type) != std::end(kOrder))
                    ++counts[type];
            }
        }
    }
    // doJob() reads these flags afterwards to decide which "#ifdef" blocks of the template stay,
    // so this scan has to run before the blocks are removed. The other types of the order have no
    // such flag.
    mI8Entries = counts.value(2) > 0;
    mI16Entries = counts.value(3) > 0;
    mI32Entries = counts.value(4) > 0;
    mR32Entries = counts.value(8) > 0;

    CodeWriter out;
    for (quint16 type : kOrder) {
        // A type without entries gets no table at all, since standard C has no arrays of length
        // zero.
        if (counts.value(type) == 0)
            continue;
        const QString shortName = COHelper::index2DataTypeShortString(type).toUpper();
        // The short name forms the row type, the table name and the count macro alike, so it has
        // to agree with the names the stack and the template use.
        out.array(CodeWriter::substitute("static const SRDO_OD_ENTRY_$type$_T\todEntry_$type$[SRDO_OD_ENTRY_$type$_CNT] = {",
                                         { { "type", shortName } }),
                  odEntryRows(type));
    }
    replace(QStringLiteral("__GEN_SRDO_OD_ENTRY__"), out.text());
}

QStringList SrdoGeneratorStatic::odEntryRows(quint16 dataType)
{
    QStringList rows;
    for (quint8 line : mLines) {
        // The rows carry a line column only in multi-line mode, so the row type of the stack must
        // have the matching layout.
        const QString linePart = mMultiLine ? QStringLiteral("%1u,\t").arg(int(line)) : QString();
        for (quint16 mapping : mDatabase->getIndices(line, 0x1381, 0x13B0)) {
            const int count = entryCount(line, mapping);
            for (int k = 1; k <= count; ++k) {
                const MappedEntry entry = mappedEntry(line, mapping, quint8(k));
                if (entry.dataType != dataType)
                    continue;
                // An entry for 0x2001 sub-index 1 found in mapping object 0x1382 becomes 0x2001u,
                // 0x01u, the address of its variable and 2u, the last being the SRDO number taken
                // from the mapping index.
                rows.append(CodeWriter::substitute(QStringLiteral("{ $line$0x$index$u,\t0x$sub$u,\t&$variable$,\t$srdo$u}"),
                                                   { { "line", linePart },
                                                     { "index", QString::number(entry.index, 16).rightJustified(4, QLatin1Char('0')) },
                                                     { "sub", QString::number(entry.subIndex, 16).rightJustified(2, QLatin1Char('0')) },
                                                     { "variable", entry.variable },
                                                     { "srdo", QString::number(mapping - 0x1380) } }));
            }
        }
    }
    return rows;
}
