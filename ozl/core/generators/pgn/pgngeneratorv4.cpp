#include "pgngeneratorv4.h"

#include "cohelper.h"
#include "commongeneratorhelperv4.h"

namespace {

// The NAME fields in the order of the stack's own address-claim mapping.
const quint32 kNameSpns[] = { 2837, 2838, 2840, 2839, 2841, 2842, 2843, 2846, 2844 };

} // namespace

PGNGeneratorV4::PGNGeneratorV4()
    : PGNGeneratorBase(true)
{
}

PGNGeneratorV4::~PGNGeneratorV4() = default;

QString PGNGeneratorV4::dataPointer(quint8 line, quint8 direction, const ObjectDataBase::PGN& pgn,
                                    const ObjectDataBase::SPN& spn)
{
    QString cast = QStringLiteral("(UNSIGNED8 *)");
    QString reference = spn.varname;
    if (spn.implementation == 0) {
        reference = mappingEntryPointer(line, pgn.number, spn.spnnumber, direction, spn.datatype);
        if (reference.contains(QLatin1String("_u8")))
            cast.clear();
    }
    if (reference.trimmed().isEmpty())
        return cast + nullReference();
    if (!isStringType(spn.datatype)) {
        reference = addressOf(reference);
        if (spn.datatype == 5)
            cast.clear();
    }
    // A variable received from several source addresses is an array.
    if (direction == Receive && pgn.multisourceaddress >= 2 && spn.implementation == 2)
        reference += tr("[0]");
    return cast + reference;
}

bool PGNGeneratorV4::writeMappingTables(bool multiLine)
{
    if (!mDatabase)
        return true;
    QString text = QStringLiteral("\n/*  PGN Mapping Definitions */\n");
    const bool dynamic = dynamicTables();
    const QString qualifier = dynamic ? QString() : QStringLiteral(" CORE_CONST ");
    const QString dynamicField = dynamic ? QStringLiteral(", 0u") : QString();

    for (const quint8 line : generatedLines()) {
        const QString prefix = linePrefix(multiLine, line);
        const int type = lineType(line);
        if (isJ1939Type(type)) {
            mDatabase->cacheAllSPNs(line);
            for (const quint8 direction : { Receive, Transmit }) {
                const QString dir = direction == Receive ? QStringLiteral("rx") : QStringLiteral("tx");
                for (const PgnGroup& group : pgnGroups(line, direction)) {
                    QStringList pointers;
                    if (group.pgn == AddressClaimPgn) {
                        // The data pointers follow the stack's own mapping of
                        // the NAME, whatever other SPNs the PGN holds.
                        for (const quint32 number : kNameSpns) {
                            QString pointer = QStringLiteral("(UNSIGNED8 *)0");
                            for (const ObjectDataBase::SPN& spn : group.spns) {
                                if (spn.spnnumber == number)
                                    pointer = dataPointer(line, direction, group.record, spn);
                            }
                            pointers << pointer;
                        }
                    } else {
                        text += groupComment("PGN", group.pgn, group.record.name);
                        text += QStringLiteral("static ") + qualifier + QStringLiteral("J1939_MAPPING_T ") + prefix + dir
                                + QStringLiteral("_mapping_") + QString::number(group.pgn) + QStringLiteral("[] = {\n");
                        for (int i = 0; i < group.spns.size(); ++i) {
                            const ObjectDataBase::SPN& spn = group.spns.at(i);
                            const bool string = isStringType(spn.datatype);
                            const int bits = string ? spn.bitsize : COHelper::getDataLengthBits(spn.datatype);
                            const QString macro = string ? stringTypeMacro(spn.datatype) : dataTypeMacro(spn.datatype);
                            text += QStringLiteral("\t{ %1, %2u, %3u, %4%5 }")
                                        .arg(spn.spnnumber)
                                        .arg(spn.bitposition)
                                        .arg(bits)
                                        .arg(macro, dynamicField);
                            text += nameComment(spn.name);
                            text += i + 1 < group.spns.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
                            pointers << dataPointer(line, direction, group.record, spn);
                        }
                        text += QStringLiteral("};\n\n");
                    }
                    text += QStringLiteral("static UNSIGNED8 * ") + prefix + dir + QStringLiteral("_mapping_")
                            + QString::number(group.pgn) + QStringLiteral("_data[] = {\n");
                    for (int i = 0; i < pointers.size(); ++i)
                        text += QLatin1Char('\t') + pointers.at(i) + (i + 1 < pointers.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
                    text += QStringLiteral("};\n");
                }
            }
        }
        if (isRawCanType(type)) {
            mDatabase->cacheAllSPNs(line);
            for (const quint8 direction : { Receive, Transmit }) {
                const QString name = direction == Receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_");
                for (const CanIdGroup& group : canIdGroups(line, direction)) {
                    if (group.elements.isEmpty())
                        continue;
                    text += groupComment("canid", group.canId, group.record.name);
                    text += QStringLiteral("static  CORE_CONST CORE_MAPPING_T ") + prefix + name
                            + QString::number(group.canId) + QStringLiteral("[] = {\n");
                    for (int i = 0; i < group.elements.size(); ++i) {
                        const ObjectDataBase::DataElement& element = group.elements.at(i);
                        QString reference = element.implementation == 0
                                ? mappingEntryPointer(line, group.canId, element.number, direction, element.datatype, true)
                                : element.varname;
                        if (reference.trimmed().isEmpty())
                            reference = nullReference();
                        text += QStringLiteral("\t{ ") + addressOf(reference)
                                + QStringLiteral(", %1, %2u, %3 }")
                                      .arg(element.bitpos)
                                      .arg(COHelper::getDataLengthBits(element.datatype))
                                      .arg(dataTypeMacro(element.datatype));
                        text += nameComment(element.name);
                        text += i + 1 < group.elements.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
                    }
                    text += QStringLiteral("};\n");
                }
            }
        }
    }
    mDatabase->clearSPNCache();
    write(text);
    return true;
}

QString PGNGeneratorV4::pgnConfigTable(bool multiLine, quint8 direction)
{
    const bool receive = direction == Receive;
    QString text = QStringLiteral("\n");
    const QString qualifier = dynamicTables() ? QString() : QStringLiteral(" CORE_CONST ");
    const bool fd = canFd();
    for (const quint8 line : j1939Lines()) {
        const QString prefix = linePrefix(multiLine, line);
        const QString suffix = lineSuffix(multiLine, line);
        const QList<quint32> rows = configuredPgns(line, direction);
        if (rows.isEmpty())
            continue;
        const QString dimension = multiLine ? QStringLiteral("[%1]").arg(rows.size())
                                            : (receive ? QStringLiteral("[J1939_RECEIVE_PGN_CFG_CNT]")
                                                       : QStringLiteral("[J1939_TRANSMIT_PGN_CNT]"));
        if (receive)
            text += QStringLiteral("/*  RX PGN definitions */\nstatic ") + qualifier
                    + QStringLiteral(" J1939_PGN_CONFIG_T\tjPgnReceiveConfig") + suffix + dimension + QStringLiteral("= {\n");
        else
            text += QStringLiteral("/*  TX PGN definitions */\nstatic") + qualifier
                    + QStringLiteral(" J1939_PGN_CONFIG_T\tjPgnTransmitConfig") + suffix + dimension + QStringLiteral(" = {\n");

        const QString table = prefix + (receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_"));
        mDatabase->cacheAllSPNs(line);
        for (int i = 0; i < rows.size(); ++i) {
            const quint32 pgn = rows.at(i);
            ObjectDataBase::PGN record;
            mDatabase->getPGNData(line, pgn, direction, record);
            // The stack walks exactly the rows of the mapping table.
            const int mappings = mDatabase->getSPNs(line, pgn, direction).size();
            text += QStringLiteral("    {\n");
            text += QStringLiteral("\t%1u, /* PGN number */ \n").arg(pgn);
            text += QStringLiteral("\t&%1%2[0], \n").arg(table).arg(pgn);
            text += QStringLiteral("\t&%1%2_data[0], \n").arg(table).arg(pgn);
            text += QStringLiteral("\t%1u, /* number of mappings */\n").arg(mappings);
            if (receive)
                text += QStringLiteral("#ifdef J1939_MULTI_SRC_ADDR \n\t%1u,\n#endif /* J1939_MULTI_SRC_ADDR */\n")
                            .arg(record.multisourceaddress < 2 ? 1 : record.multisourceaddress);
            else
                text += QStringLiteral("#ifdef J1939_MULTI_SRC_ADDR\n\t0u,\n#endif /* J1939_MULTI_SRC_ADDR */\n");
            text += QStringLiteral("\t%1u, /* cycletime in ms */ \n").arg(record.cycletime_ms);
            text += QStringLiteral("\t%1u, /* inhibit time in ms */ \n").arg(record.inhibittime_ms);
            text += QStringLiteral("\t%1u").arg(record.priority);
            if (fd)
                text += QStringLiteral(", /* priority */ \n") + assuranceEnums(record);
            else
                text += QStringLiteral(" /* priority */ \n");
            text += QStringLiteral("    }") + (i + 1 < rows.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        }
        mDatabase->clearSPNCache();
        text += QStringLiteral("};\n");
    }
    return text;
}

bool PGNGeneratorV4::writeTxPgnConfig(bool multiLine)
{
    if (mDatabase)
        write(pgnConfigTable(multiLine, Transmit));
    return true;
}

bool PGNGeneratorV4::writeRxPgnConfig(bool multiLine)
{
    if (mDatabase)
        write(pgnConfigTable(multiLine, Receive));
    return true;
}

bool PGNGeneratorV4::writeNamePgnConfig(bool multiLine)
{
    if (!mDatabase)
        return true;
    QString text = QStringLiteral("\n");
    if (isJ1939Type(lineType(0)))
        text += QStringLiteral("/*  J1939 device Identifiy information (NAME PGN) */\n");
    const QString qualifier = dynamicTables() ? QString() : QStringLiteral("CORE_CONST");
    const bool fd = canFd();
    for (const quint8 line : j1939Lines()) {
        const QString prefix = linePrefix(multiLine, line);
        const QString suffix = lineSuffix(multiLine, line);
        // Without the address claim in the project there is no data table.
        const bool declared = mappedPgns(line, Transmit).contains(AddressClaimPgn);
        text += QStringLiteral("static ") + qualifier + QStringLiteral(" J1939_PGN_CONFIG_T\taddrTrCfg") + suffix
                + QStringLiteral(" = {\n");
        text += QStringLiteral("\t60928u, /* PGN number */\n");
        text += QStringLiteral("\t&j1939AddressClaimMapping[0],\n");
        text += declared ? QStringLiteral("\t&") + prefix + QStringLiteral("tx_mapping_60928_data[0],\n") : QStringLiteral("\t0,\n");
        text += (declared ? QStringLiteral("\t9u,") : QStringLiteral("\t0u,")) + QStringLiteral(" /* number of mappings */\n");
        text += QStringLiteral("#ifdef J1939_MULTI_SRC_ADDR\n\t0u,\n#endif /* J1939_MULTI_SRC_ADDR */\n");
        text += QStringLiteral("\t0u, /* cycletime in ms */\n");
        text += QStringLiteral("\t250u, /* inhibitime in us */\n");
        text += QStringLiteral("\t6u");
        if (fd)
            text += QStringLiteral(", /* priority */\n\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0\n");
        else
            text += QStringLiteral(" /* priority */\n");
        text += QStringLiteral("};\n");
    }
    write(text);
    return true;
}

QString PGNGeneratorV4::udsCommonInitCall()
{
    CommonGeneratorHelperV4 helper(mDatabase.data(), nullptr);
    return helper.udsCommonInitCall();
}

QString PGNGeneratorV4::udsLineInitCall(quint8 line, bool multiLine)
{
    CommonGeneratorHelperV4 helper(mDatabase.data(), nullptr);
    return helper.udsLineInitCall(line, multiLine);
}

bool PGNGeneratorV4::writeStackInit(bool multiLine)
{
    if (!mDatabase)
        return true;
    const bool fd = canFd();
    QString text = QStringLiteral("\n");
    if (general(QStringLiteral("new_init_structure")).toUInt() == 1) {
        CommonGeneratorHelperV4 helper(mDatabase.data(), nullptr);
        text += helper.coreInitSettings();
        text += QStringLiteral("/* service intialization values */\n");
        text += QStringLiteral("CORE_CONST J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
        text += QStringLiteral("\t%1u,\n").arg(helper.initStructVersion(3));
        text += QStringLiteral("\t{ J1939_RECEIVE_PGN_CFG_COUNTS },\n\t{ J1939_RECEIVE_PGN_COUNTS },\n"
                               "\t{ J1939_TRANSMIT_PGN_COUNTS },\n\t{ J1939_SSDO_COUNTS },\n\t{ J1939_CSDO_COUNTS }");
        text += fd ? QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n") : QStringLiteral("\n");
        if (j1939Int(QStringLiteral("safetysupport")) > 0)
            text += QStringLiteral(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
        text += QStringLiteral("};\n\n");
    }
    if (udsOn()) {
        CommonGeneratorHelperV4 helper(mDatabase.data(), nullptr);
        text += helper.udsInitValues() + QLatin1Char('\n');
    }

    text += QStringLiteral("/*  J1939 stack initialization function */\nRET_T j1939StackInit(\n");
    text += fd ? QStringLiteral("\tBOOL_T *pModes\n") : QStringLiteral("\tvoid\n");
    text += QStringLiteral("\t)\n{\nRET_T retVal;\n");
    if (fd && multiLine)
        text += QStringLiteral("UNSIGNED8 i;\n");
    if (fd) {
        text += QStringLiteral("\tif (pModes != NULL) {\n");
        if (multiLine)
            text += QStringLiteral("\t\tfor (i = 0; i < CAN_MULTI_LINE_CNT; i++)  {\n"
                                   "\t\t\tcommonInitVars.fdMode[i] = pModes[i];\n"
                                   "\t\t}\n");
        else
            text += QStringLiteral("\t\tcommonInitVars.fdMode[0] = pModes[0];\n");
        text += QStringLiteral("\t}\n");
    }
    text += QStringLiteral("\tretVal = coreStackInit(&commonInitVars);\n");
    text += QLatin1String(kReturnCheck);
    text += watchdogLine();
    text += QStringLiteral("\tretVal = j1939StackInit_common(&serviceInitVars);\n");
    text += QLatin1String(kReturnCheck);
    text += stackInitTail(multiLine);
    write(text);
    return true;
}
