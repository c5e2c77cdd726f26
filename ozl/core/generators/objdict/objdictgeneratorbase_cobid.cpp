// The functions that overwrite the COB-IDs of the predefined connection
// set: userOverwriteCobIdSettings (classic) and genLoadIndication (V4).

#include "objdictgeneratorbase.h"

#include "codewriter.h"
#include "ctext.h"
#include "nodeidvalue.h"

namespace {

struct Section
{
    quint16 first;
    quint16 last;
    QString heading;
    bool subIndexTwo;   // SDO channels: sub-indices 1 and 2
};

} // namespace

bool ObjDictGeneratorBase::writeCobIdOverwrite()
{
    const bool v4 = mForm.genLoadIndication;
    const PerLine<qint64>& predefined = mProject.overwritePredefinedConnectionSet;
    auto lineValue = [&predefined](quint8 line) { return quint8(predefined.at(line)); };

    // The offset of a COB-ID that names the node-ID ("$NODEID+<offset>",
    // "<offset>+$NODEID"); empty without it. A COB-ID that names it in
    // another form stops the job.
    auto nodeIdOffset = [this](quint8 line, quint16 index, bool* hasToken) {
        const ObjDictModel::SubRecord* sub = mModel.sub(line, index, 1);
        const QString text = sub ? sub->defaultvalue.trimmed() : QString();
        const NodeIdValue value(text);
        *hasToken = value.hasNodeId();
        if (!*hasToken)
            return QString();
        if (!value.isNodeIdSum()) {
            setGeneratorError(QStringLiteral("Object 0x%1 of line %2: the COB-ID \"%3\" is no node-ID plus a number.")
                                  .arg(index, 4, 16, QLatin1Char('0'))
                                  .arg(line)
                                  .arg(text));
            return QStringLiteral("0");
        }
        return value.offset();
    };
    auto usesToken = [&](quint8 line) {
        for (const ObjDictModel::Object& object : mModel.objects(line)) {
            bool token = false;
            if (object.index >= 0x1400 && object.index <= 0x19FF) {
                nodeIdOffset(line, object.index, &token);
                if (token)
                    return true;
            }
        }
        return false;
    };

    // One section of a line: `indent` before every line, `lineArgument`
    // ("" or "<line>, ") before the index, `assignment` the node-ID sum.
    auto section = [&](quint8 line, const Section& range, const QString& indent, const QString& lineArgument,
                       const QString& assignment, const QString& afterToken) {
        QString text;
        const QString hex = QStringLiteral("0x");
        for (const ObjDictModel::Object& object : mModel.objects(line)) {
            if (object.index < range.first || object.index > range.last)
                continue;
            if (text.isEmpty())
                text += range.heading;
            const QString x = QString::number(object.index, 16);
            bool token = false;
            const QString offset = range.subIndexTwo ? QString() : nodeIdOffset(line, object.index, &token);
            if (token) {
                text += indent + assignment + offset + QStringLiteral(";\n");
                text += indent + QStringLiteral("ret = coOdSetCobid(") + lineArgument + hex + x + QStringLiteral(", 1, cobId);\n")
                      + afterToken;
                continue;
            }
            for (const int sub : range.subIndexTwo ? QList<int> { 1, 2 } : QList<int> { 1 }) {
                text += indent + QStringLiteral("ret = coOdGetDefaultVal_u32(") + lineArgument + hex + x
                      + QStringLiteral(", %1, &cobId);\n").arg(sub);
                text += indent + QStringLiteral("if (ret == RET_OK) {\n");
                text += indent + QStringLiteral("\tret = coOdSetCobid(") + lineArgument + hex + x
                      + QStringLiteral(", %1, cobId);\n").arg(sub);
                text += indent + QStringLiteral("}\n");
            }
        }
        return text;
    };

    const QString v4Comment = QStringLiteral("/* Please be careful - this function overwrite the COB-Ids of the\n"
                                             "* predefined connection set with values setting up by the PXA\n"
                                             "* It can be passed as load indication function to coCanOpenStackInit().\n"
                                             "*/\n");
    QString text;
    if (!multiLineMode()) {
        if (quint8(predefined.at(0)) == 0)
            return true;
        const bool token = usesToken(0);
        const QString indent = v4 ? QStringLiteral("\t\t") : QStringLiteral("\t");
        const QString afterToken = v4 ? QStringLiteral("\t\n") : QStringLiteral("\n");
        const QList<Section> sections {
            { 0x1201, 0x127F, QStringLiteral("\n") + indent + QStringLiteral("/* SDO server COB IDs */\n"), true },
            { 0x1280, 0x12FF, QStringLiteral("\n") + indent + QStringLiteral("/* SDO client COB IDs */\n"), true },
            { 0x1400, 0x15FF, QStringLiteral("\n") + indent + QStringLiteral("/* RxPDO COB IDs */\n"), false },
            { 0x1800, 0x19FF, QStringLiteral("\n") + indent + QStringLiteral("/* TxPDO COB IDs */\n"), false },
        };
        text += QStringLiteral("\n");
        if (v4) {
            text += v4Comment + QStringLiteral("#ifdef GEN_OVERWRITE_PREDEF_CONN_SET\n"
                                               "RET_T genLoadIndication(UNSIGNED8 subIndex)\n");
        } else {
            text += QStringLiteral("/* Please be careful - this function overwrite the COB-ids of the\n"
                                   "* predefined connection set with values setting up by the PXA\n"
                                   "* It should to be called inside the load indication function.\n"
                                   "*/\n"
                                   "RET_T userOverwriteCobIdSettings(void)\n");
        }
        text += QStringLiteral("{\n\tRET_T ret = RET_OK;\n\tUNSIGNED32 cobId = 0ul;\n");
        if (token)
            text += QStringLiteral("\tUNSIGNED8 nodeId = coNmtGetNodeId();\n");
        if (v4)
            text += QStringLiteral("\n\tif ((subIndex == 1) || (subIndex == 2)) {\n");
        for (const Section& range : sections)
            text += section(0, range, indent, QString(), QStringLiteral("cobId = nodeId + "), afterToken);
        if (v4)
            text += QStringLiteral("\t}\n");
        text += QStringLiteral("\treturn ret;\n}\n");
        if (v4)
            text += QStringLiteral("#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */\n");
        mOut->raw(text);
        return true;
    }

    // Multi-line: the lines (node ids below 32) that the setting switches on.
    QList<quint8> on;
    QList<quint8> blocks;
    for (const quint8 node : mDatabase->getNodes()) {
        if (node >= ObjDictModel::MaxLines || lineValue(node) == 0)
            continue;
        on << node;
        if (!v4 || lineValue(node) == 1)
            blocks << node;
    }
    if (on.isEmpty())
        return true;
    // nodeId is declared only where a block reads it.
    bool token = false;
    for (const quint8 line : std::as_const(blocks))
        token = token || usesToken(line);

    const QString indent = QStringLiteral("\t\t");
    const QString afterToken = v4 ? QStringLiteral("\t\n") : QStringLiteral("\n");
    text += QStringLiteral("\n");
    if (v4) {
        text += v4Comment + QStringLiteral("#ifdef GEN_OVERWRITE_PREDEF_CONN_SET\n"
                                           "RET_T genLoadIndication(UNSIGNED8 canLine, UNSIGNED8 subIndex)\n"
                                           "{\n\tRET_T ret = RET_OK;\n\tUNSIGNED32 cobId = 0ul;\n");
        if (token)
            text += QStringLiteral("\tUNSIGNED8 nodeId = 0x00;\n");
    } else {
        text += QStringLiteral("/* Please be careful - this function overwrite the COB-Ids of the\n"
                               "* predefined connection set with values setting up by the PXA\n"
                               "* It should to be called inside the load indication function for subindex 1 and 2.\n"
                               "*/\n"
                               "RET_T userOverwriteCobIdSettings(void)\n"
                               "{\n"
                               "RET_T retVal = RET_OK;\n");
        for (const quint8 line : std::as_const(on))
            text += QStringLiteral("    retVal = userOverwriteCobIdSettingsLine(%1);\n").arg(line) + retValCheck(0);
        text += QStringLiteral("    return(retVal);\n}\n\n"
                               "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine)\n"
                               "{\n\tRET_T ret = RET_OK;\n\tUNSIGNED32 cobId = 0ul;\n");
        if (token)
            text += QStringLiteral("\tUNSIGNED8 nodeId;\n");
    }
    for (const quint8 line : std::as_const(blocks)) {
        const QString n = QString::number(line);
        const QList<Section> sections {
            { 0x1400, 0x15FF, v4 ? QStringLiteral("\t\t/* RxPDO COB IDs */\n") : QStringLiteral("\n\t\t/* RxPDO COB IDs */\n"), false },
            { 0x1800, 0x19FF, QStringLiteral("\n\t\t/* TxPDO COB IDs */\n"), false },
            { 0x1201, 0x127F, QStringLiteral("\n\t\t/* SDO server COB IDs starting at 2nd SDO server */\n"), true },
            { 0x1280, 0x12FF, QStringLiteral("\n\t\t/* SDO client COB IDs */\n"), true },
        };
        if (v4)
            text += QStringLiteral("\n\tif (((subIndex == 1) || (subIndex == 2)) && (canLine == %1)) {\n").arg(line);
        else
            text += QStringLiteral("\tif (canLine == %1) {\n").arg(line);
        if (token)
            text += QStringLiteral("\t\tnodeId = coNmtGetNodeId(%1);\n").arg(line);
        for (const Section& range : sections)
            text += section(line, range, indent, n + QStringLiteral(", "),
                            QStringLiteral("cobId = (UNSIGNED32)nodeId + (UNSIGNED32)"), afterToken);
        text += QStringLiteral("\t}\n");
    }
    text += QStringLiteral("\treturn ret;\n}\n");
    if (v4)
        text += QStringLiteral("#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */\n");
    mOut->raw(text);
    return true;
}
