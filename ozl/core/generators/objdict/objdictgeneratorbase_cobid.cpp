// The functions that overwrite the COB-IDs of the predefined connection
// set: userOverwriteCobIdSettings (classic) and genLoadIndication (V4).

#include "objdictgeneratorbase.h"

#include "codewriter.h"
#include "ctext.h"
#include "nodeidvalue.h"

// The COB-IDs of one range of communication objects.
struct ObjDictGeneratorBase::CobIdSection
{
    // Both bounds are inclusive: writeCobIdSection skips an object whose index is below `first` or
    // above `last`, so 0x1400 to 0x15FF takes in 0x15FF itself.
    quint16 first;
    quint16 last;
    // The comment before the first of them; `leadingBlank` puts an empty line before it.
    const char* heading;
    bool leadingBlank;
    // Also switches off the node-ID lookup in writeCobIdSection, so these channels get their
    // stored default values copied and no computed COB-ID.
    bool subIndexTwo;   // SDO channels: sub-indices 1 and 2
};

namespace {

// The text ends by opening an #ifdef, so each writer that prints it must write the matching #endif
// after the closing brace of genLoadIndication.
const char kV4CobIdComment[] = "/* Please be careful - this function overwrite the COB-Ids of the\n"
                               "* predefined connection set with values setting up by the PXA\n"
                               "* It can be passed as load indication function to coCanOpenStackInit().\n"
                               "*/\n"
                               "#ifdef GEN_OVERWRITE_PREDEF_CONN_SET\n";

} // namespace

// Both writers also return true when the setting is off for their lines and they have written
// nothing.
bool ObjDictGeneratorBase::writeCobIdOverwrite()
{
    return multiLineMode() ? writeMultiLineCobIdOverwrite() : writeSingleLineCobIdOverwrite();
}

// Splits the default value of sub-index 1 into the node-ID and the number added to it. There are
// three outcomes: without a node-ID *hasToken is false and the text is empty; for a sum the text
// is its offset; for another expression with a node-ID an error is set and the text is "0".
// `hasToken` is written unconditionally, so it must not be null.
QString ObjDictGeneratorBase::cobIdNodeIdOffset(quint8 line, quint16 index, bool* hasToken)
{
    const ObjDictModel::SubRecord* sub = mModel->sub(line, index, 1);
    // An object without sub-index 1 is treated like one without a node-ID, so callers need no
    // check of their own.
    const QString text = sub ? sub->defaultvalue.trimmed() : QString();
    const NodeIdValue value(text);
    *hasToken = value.hasNodeId();
    if (!*hasToken)
        return QString();
    if (!value.isNodeIdSum()) {
        // The index is padded to four hex digits. The default text is filled in last, so a percent
        // sign followed by a digit in it is not taken for a placeholder.
        setGeneratorError(QStringLiteral("Object 0x%1 of line %2: the COB-ID \"%3\" is no node-ID plus a number.")
                              .arg(index, 4, 16, QLatin1Char('0'))
                              .arg(line)
                              .arg(text));
        // The zero keeps the generated assignment a complete expression after the error has been
        // set.
        return QStringLiteral("0");
    }
    return value.offset();
}

// Tells the callers, before they write a function head, whether nodeId has to be declared. The SDO
// ranges are left out because writeCobIdSection does not look for a node-ID there.
bool ObjDictGeneratorBase::cobIdUsesNodeId(quint8 line)
{
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        bool token = false;
        if (object.index >= 0x1400 && object.index <= 0x19FF) {
            // Just the flag matters here; the returned offset is dropped. The call can still set
            // the generator error for a malformed COB-ID.
            cobIdNodeIdOffset(line, object.index, &token);
            if (token)
                return true;
        }
    }
    return false;
}

void ObjDictGeneratorBase::writeCobIdSection(quint8 line, const CobIdSection& range, const QString& lineArgument,
                                             const QString& assignment, const char* afterToken)
{
    CodeWriter& out = *mOut;
    bool first = true;
    for (const ObjDictModel::Object& object : mModel->objects(line)) {
        if (object.index < range.first || object.index > range.last)
            continue;
        // The heading waits for the first matching object, so a range without objects leaves no
        // trace in the generated code.
        if (first)
            out.print(range.leadingBlank ? "\n$heading$\n" : "$heading$\n", { { "heading", QLatin1String(range.heading) } });
        first = false;
        const QString index = QStringLiteral("0x") + QString::number(object.index, 16);
        bool token = false;
        // For SDO channels `token` keeps its false, which leads to the copy of the default values
        // below.
        const QString offset = range.subIndexTwo ? QString() : cobIdNodeIdOffset(line, object.index, &token);
        // The COB-ID depends on the node-ID at run time, so it is computed in the generated code.
        // With the offset text 512 the single-line form becomes "cobId = nodeId + 512;" followed
        // by the coOdSetCobid call for sub-index 1.
        if (token) {
            out.print("$assignment$$offset$;\n"
                      "ret = coOdSetCobid($line$$index$, 1, cobId);\n",
                      { { "assignment", assignment }, { "offset", offset }, { "line", lineArgument }, { "index", index } });
            out.raw(afterToken);
            continue;
        }
        // Without a node-ID the default value is read back from the dictionary and set as the
        // COB-ID, which the generated code does only if the read succeeded. SDO channels repeat
        // this for sub-index 2, PDOs stop after sub-index 1.
        for (const int sub : range.subIndexTwo ? QList<int> { 1, 2 } : QList<int> { 1 })
            out.print("ret = coOdGetDefaultVal_u32($line$$index$, $sub$, &cobId);\n"
                      "if (ret == RET_OK) {\n"
                      "\tret = coOdSetCobid($line$$index$, $sub$, cobId);\n"
                      "}\n",
                      { { "line", lineArgument }, { "index", index }, { "sub", QString::number(sub) } });
    }
}

bool ObjDictGeneratorBase::writeSingleLineCobIdOverwrite()
{
    // The low byte of the setting decides: a stored 256 counts as off, just like 0.
    if (quint8(mProject.overwritePredefinedConnectionSet.at(0)) == 0)
        return true;
    CodeWriter& out = *mOut;
    const bool v4 = mForm.genLoadIndication;
    // Needed before the body is written, since the declaration of nodeId stands ahead of the
    // sections that read it.
    const bool token = cobIdUsesNodeId(0);
    out.line();
    if (v4)
        out.print("$comment$RET_T genLoadIndication(UNSIGNED8 subIndex)\n", { { "comment", QLatin1String(kV4CobIdComment) } });
    else
        out.print("/* Please be careful - this function overwrite the COB-ids of the\n"
                  "* predefined connection set with values setting up by the PXA\n"
                  "* It should to be called inside the load indication function.\n"
                  "*/\n"
                  "RET_T userOverwriteCobIdSettings(void)\n");
    out.line("{");
    {
        CodeWriter::Indent body(out);
        out.print("RET_T ret = RET_OK;\n"
                  "UNSIGNED32 cobId = 0ul;\n");
        if (token)
            out.line("UNSIGNED8 nodeId = coNmtGetNodeId();");
        // genLoadIndication receives the sub-index and acts for 1 and 2 alone; the classic
        // function has no parameter and leaves that choice to its caller.
        if (v4)
            out.print("\n"
                      "if ((subIndex == 1) || (subIndex == 2)) {\n");
        {
            // One more tab for the V4 form, whose sections stand inside the if block opened above;
            // the classic form adds nothing.
            CodeWriter::Indent sections(out, v4 ? QStringLiteral("\t") : QString());
            // The SDO servers start at 0x1201, so the first server channel at 0x1200 keeps its
            // COB-IDs.
            for (const CobIdSection& range : { CobIdSection { 0x1201, 0x127F, "/* SDO server COB IDs */", true, true },
                                               CobIdSection { 0x1280, 0x12FF, "/* SDO client COB IDs */", true, true },
                                               CobIdSection { 0x1400, 0x15FF, "/* RxPDO COB IDs */", true, false },
                                               CobIdSection { 0x1800, 0x19FF, "/* TxPDO COB IDs */", true, false } })
                writeCobIdSection(0, range, QString(), QStringLiteral("cobId = nodeId + "), v4 ? "\t\n" : "\n");
        }
        if (v4)
            out.line("}");
        out.line("return ret;");
    }
    out.line("}");
    if (v4)
        out.line("#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */");
    return true;
}

// Collects the lines first, then writes the head, one block per line and the common end. The head
// functions leave the brace of the generated function open; it is closed here.
bool ObjDictGeneratorBase::writeMultiLineCobIdOverwrite()
{
    const bool v4 = mForm.genLoadIndication;
    const PerLine<qint64>& predefined = mProject.overwritePredefinedConnectionSet;
    // The lines (node ids below 32) that the setting switches on.
    QList<quint8> on;
    // The lines that get a block of their own. The classic form takes each line with a non-zero
    // setting, V4 just those set to 1. With V4 and a single line set to 2, the function is still
    // written, but has no block and returns RET_OK.
    QList<quint8> blocks;
    for (const quint8 node : mDatabase->getNodes()) {
        // The limit is tested first, so the setting is not looked up for a node outside the line
        // range.
        if (node >= ObjDictModel::MaxLines || quint8(predefined.at(node)) == 0)
            continue;
        on << node;
        if (!v4 || quint8(predefined.at(node)) == 1)
            blocks << node;
    }
    if (on.isEmpty())
        return true;
    // nodeId is declared only where a block reads it.
    bool token = false;
    // One flag serves the whole function: a single line with a node-ID in a PDO COB-ID is enough
    // to declare the variable.
    for (const quint8 line : std::as_const(blocks))
        token = token || cobIdUsesNodeId(line);

    CodeWriter& out = *mOut;
    out.line();
    if (v4)
        writeV4CobIdOverwriteHead(token);
    else
        writeClassicCobIdOverwriteHead(on, token);
    for (const quint8 line : std::as_const(blocks))
        writeCobIdLineBlock(line, v4, token);
    {
        CodeWriter::Indent body(out);
        out.line("return ret;");
    }
    out.line("}");
    if (v4)
        out.line("#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */");
    return true;
}

// Writes genLoadIndication up to its declarations and leaves it open for the blocks of the lines.
void ObjDictGeneratorBase::writeV4CobIdOverwriteHead(bool nodeId)
{
    CodeWriter& out = *mOut;
    out.print("$comment$RET_T genLoadIndication(UNSIGNED8 canLine, UNSIGNED8 subIndex)\n"
              "{\n",
              { { "comment", QLatin1String(kV4CobIdComment) } });
    CodeWriter::Indent body(out);
    out.print("RET_T ret = RET_OK;\n"
              "UNSIGNED32 cobId = 0ul;\n");
    if (nodeId)
        out.line("UNSIGNED8 nodeId = 0x00;");
}

// userOverwriteCobIdSettings calls the function of each line that the
// setting switches on; the head of that function follows.
void ObjDictGeneratorBase::writeClassicCobIdOverwriteHead(const QList<quint8>& lines, bool nodeId)
{
    CodeWriter& out = *mOut;
    out.print("/* Please be careful - this function overwrite the COB-Ids of the\n"
              "* predefined connection set with values setting up by the PXA\n"
              "* It should to be called inside the load indication function for subindex 1 and 2.\n"
              "*/\n"
              "RET_T userOverwriteCobIdSettings(void)\n"
              "{\n"
              "RET_T retVal = RET_OK;\n");
    {
        CodeWriter::Indent body(out, QStringLiteral("    "));
        for (const quint8 line : lines) {
            // A failing line should end the function early, hence the check after each call
            // instead of one at the end.
            out.print("retVal = userOverwriteCobIdSettingsLine($line$);\n", { { "line", QString::number(line) } });
            writeRetValCheck(out);
        }
        out.line("return(retVal);");
    }
    // Closes the calling function and opens the one that holds the line blocks.
    out.print("}\n"
              "\n"
              "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine)\n"
              "{\n");
    CodeWriter::Indent body(out);
    out.print("RET_T ret = RET_OK;\n"
              "UNSIGNED32 cobId = 0ul;\n");
    if (nodeId)
        out.line("UNSIGNED8 nodeId;");
}

// Writes the if block that handles one line. V4 tests the sub-index here for each line, as its
// function has no if around all blocks.
void ObjDictGeneratorBase::writeCobIdLineBlock(quint8 line, bool v4, bool nodeId)
{
    CodeWriter& out = *mOut;
    const QString number = QString::number(line);
    CodeWriter::Indent body(out);
    if (v4)
        out.print("\n"
                  "if (((subIndex == 1) || (subIndex == 2)) && (canLine == $line$)) {\n",
                  { { "line", number } });
    else
        out.print("if (canLine == $line$) {\n", { { "line", number } });
    {
        CodeWriter::Indent block(out);
        // The flag belongs to the whole function, so the assignment also appears in a block whose
        // own COB-IDs contain no node-ID.
        if (nodeId)
            out.print("nodeId = coNmtGetNodeId($line$);\n", { { "line", number } });
        for (const CobIdSection& range :
             { CobIdSection { 0x1400, 0x15FF, "/* RxPDO COB IDs */", !v4, false },
               CobIdSection { 0x1800, 0x19FF, "/* TxPDO COB IDs */", true, false },
               CobIdSection { 0x1201, 0x127F, "/* SDO server COB IDs starting at 2nd SDO server */", true, true },
               CobIdSection { 0x1280, 0x12FF, "/* SDO client COB IDs */", true, true } })
            writeCobIdSection(line, range, number + QStringLiteral(", "), QStringLiteral("cobId = (UNSIGNED32)nodeId + (UNSIGNED32)"),
                              v4 ? "\t\n" : "\n");
    }
    out.line("}");
}
