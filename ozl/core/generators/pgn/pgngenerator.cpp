#include "pgngenerator.h"

#include "cohelper.h"

#if __has_include("commongeneratorhelper.h")
#include "commongeneratorhelper.h"
#define OZL_CLASSIC_HELPER 1
#endif

PGNGenerator::PGNGenerator()
    : PGNGeneratorBase(false)
{
}

PGNGenerator::~PGNGenerator() = default;

bool PGNGenerator::writeMappingTables(bool multiLine)
{
    if (!mDatabase)
        return true;
    QString text = QStringLiteral("\n/*  PGN Mapping Definitions */\n");
    const bool dynamic = dynamicTables();
    const QString qualifier = dynamic ? QString() : QStringLiteral(" CO_CONST ");
    const QString dynamicField = dynamic ? QStringLiteral(", 0u") : QString();

    for (const quint8 line : generatedLines()) {
        const QString prefix = linePrefix(multiLine, line);
        const int type = lineType(line);
        if (isJ1939Type(type)) {
            mDatabase->cacheAllSPNs(line);
            for (const quint8 direction : { Receive, Transmit }) {
                const QString name = direction == Receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_");
                for (const PgnGroup& group : pgnGroups(line, direction)) {
                    text += groupComment("PGN", group.pgn, group.record.name);
                    text += QStringLiteral("static ") + qualifier + QStringLiteral("J1939_MAPPING_T ") + prefix + name
                            + QString::number(group.pgn) + QStringLiteral("[] = {\n");
                    for (int i = 0; i < group.spns.size(); ++i) {
                        const ObjectDataBase::SPN& spn = group.spns.at(i);
                        QString reference = spn.implementation == 0
                                ? mappingEntryPointer(line, group.pgn, spn.spnnumber, direction, spn.datatype)
                                : spn.varname;
                        if (reference.trimmed().isEmpty())
                            reference = nullReference();
                        int bits;
                        QString typeName;
                        if (isStringType(spn.datatype)) {
                            bits = spn.bitsize;
                            typeName = stringTypeMacro(spn.datatype);
                        } else {
                            bits = COHelper::getDataLengthBits(spn.datatype);
                            typeName = dataTypeMacro(spn.datatype);
                            reference = addressOf(reference);
                        }
                        text += QStringLiteral("\t{ ") + reference
                                + QStringLiteral(", %1u, %2u, %3%4 }").arg(bits).arg(spn.spnnumber).arg(typeName, dynamicField);
                        text += nameComment(spn.name);
                        text += i + 1 < group.spns.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
                    }
                    text += QStringLiteral("};\n\n");
                }
            }
        } else if (isRawCanType(type)) {
            mDatabase->cacheAllSPNs(line);
            for (const quint8 direction : { Receive, Transmit }) {
                const QString name = direction == Receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_");
                for (const CanIdGroup& group : canIdGroups(line, direction)) {
                    text += groupComment("canid", group.canId, group.record.name);
                    text += QStringLiteral("static  CO_CONST CORE_MAPPING_T ") + prefix + name + QString::number(group.canId)
                            + QStringLiteral("[] = {\n");
                    for (int i = 0; i < group.elements.size(); ++i) {
                        const ObjectDataBase::DataElement& element = group.elements.at(i);
                        QString reference = element.implementation == 0
                                ? mappingEntryPointer(line, group.canId, element.number, direction, element.datatype, true)
                                : element.varname;
                        if (reference.trimmed().isEmpty())
                            reference = nullReference();
                        text += QStringLiteral("\t{ ") + addressOf(reference)
                                + QStringLiteral(", %1u, %2 }")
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

QString PGNGenerator::pgnConfigTable(bool multiLine, quint8 direction)
{
    const bool receive = direction == Receive;
    QString text = QStringLiteral("\n");
    const QString separator = canFd() ? QStringLiteral(",") : QString();
    for (const quint8 line : j1939Lines()) {
        const QString prefix = linePrefix(multiLine, line);
        const QString suffix = lineSuffix(multiLine, line);
        const QList<quint32> rows = configuredPgns(line, direction);
        if (rows.isEmpty())
            continue;
        const QString dimension = multiLine ? QStringLiteral("[%1]").arg(rows.size())
                                            : (receive ? QStringLiteral("[J1939_RECEIVE_PGN_CNT]")
                                                       : QStringLiteral("[J1939_TRANSMIT_PGN_CNT]"));
        if (receive)
            text += QStringLiteral("/*  RX PGN definitions */\n"
                                   "static CO_CONST J1939_PGN_CONFIG_T\tjPgnReceiveConfig")
                    + suffix + dimension + QStringLiteral("= {\n");
        else
            text += QStringLiteral("/*  TX PGN definitions */\n"
                                   "static CO_CONST J1939_PGN_CONFIG_T\tjPgnTransmitConfig")
                    + suffix + dimension + QStringLiteral(" = {\n");

        mDatabase->cacheAllSPNs(line);
        for (int i = 0; i < rows.size(); ++i) {
            const quint32 pgn = rows.at(i);
            ObjectDataBase::PGN record;
            mDatabase->getPGNData(line, pgn, direction, record);
            // The stack walks exactly the rows of the mapping table.
            const int mappings = mDatabase->getSPNs(line, pgn, direction).size();
            text += QStringLiteral("    {\n");
            text += QStringLiteral("\t%1u, /* PGN number */ \n").arg(pgn);
            text += QStringLiteral("\t&%1%2%3[0], \n")
                        .arg(prefix, receive ? QStringLiteral("rx_mapping_") : QStringLiteral("tx_mapping_"))
                        .arg(pgn);
            text += QStringLiteral("\t%1u, /* cycletime in ms */ \n").arg(record.cycletime_ms);
            text += QStringLiteral("\t%1u, /* inhibit time in ms */ \n").arg(record.inhibittime_ms);
            text += QStringLiteral("\t%1u, /* priority */ \n").arg(record.priority);
            text += QStringLiteral("\t%1u%2 /* number of mappings */\n").arg(mappings).arg(separator);
            if (!separator.isEmpty())
                text += assuranceEnums(record);
            text += QStringLiteral("    }") + (i + 1 < rows.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
        }
        mDatabase->clearSPNCache();
        text += QStringLiteral("};\n");
    }
    return text;
}

bool PGNGenerator::writeTxPgnConfig(bool multiLine)
{
    if (mDatabase)
        write(pgnConfigTable(multiLine, Transmit));
    return true;
}

bool PGNGenerator::writeRxPgnConfig(bool multiLine)
{
    if (mDatabase)
        write(pgnConfigTable(multiLine, Receive));
    return true;
}

bool PGNGenerator::writeNamePgnConfig(bool multiLine)
{
    if (!mDatabase)
        return true;
    QString text = QStringLiteral("\n");
    if (isJ1939Type(lineType(0)))
        text += QStringLiteral("/*  J1939 device Identifiy information (NAME PGN) */\n");
    const bool fd = canFd();
    for (const quint8 line : j1939Lines()) {
        const QString prefix = linePrefix(multiLine, line);
        const QString suffix = lineSuffix(multiLine, line);
        // Without the address claim in the project there is no table to refer to.
        const bool declared = mappedPgns(line, Transmit).contains(AddressClaimPgn);
        text += QStringLiteral("static CO_CONST J1939_PGN_CONFIG_T\taddrTrCfg") + suffix + QStringLiteral(" = {\n");
        text += QStringLiteral("\t60928u, /* PGN number */\n");
        text += declared ? QStringLiteral("\t&") + prefix + QStringLiteral("tx_mapping_60928[0],\n") : QStringLiteral("\t0,\n");
        text += QStringLiteral("\t0u, /* cycletime in ms */\n");
        text += QStringLiteral("\t250u, /* inhibitime in us */\n");
        text += QStringLiteral("\t6u, /* priority */\n");
        text += (declared ? QStringLiteral("\t10u") : QStringLiteral("\t0u")) + (fd ? QStringLiteral(",") : QString())
                + QStringLiteral(" /* number of mappings */\n");
        if (fd)
            text += QStringLiteral("\tJ1939_ATF_SAE_NONE,\n\tJ1939_ADT_NONE,\n\t0\n");
        text += QStringLiteral("};\n");
    }
    write(text);
    return true;
}

QString PGNGenerator::udsCommonInitCall()
{
#ifdef OZL_CLASSIC_HELPER
    CommonGeneratorHelper helper(mDatabase.data(), nullptr);
    return helper.udsCommonInitCall();
#else
    return QString();
#endif
}

QString PGNGenerator::udsLineInitCall(quint8 line, bool multiLine)
{
#ifdef OZL_CLASSIC_HELPER
    CommonGeneratorHelper helper(mDatabase.data(), nullptr);
    return helper.udsLineInitCall(line, multiLine);
#else
    Q_UNUSED(line) Q_UNUSED(multiLine)
    return QString();
#endif
}

bool PGNGenerator::writeStackInit(bool multiLine)
{
    if (!mDatabase)
        return true;
    const bool fd = canFd();
    QString text = QStringLiteral("\n/*  J1939 stack initialization function */\n\nRET_T j1939StackInit(\n");
    text += fd ? QStringLiteral("\tBOOL_T *pModes\n") : QStringLiteral("\tvoid\n");
    text += QStringLiteral("\t)\n{\nRET_T retVal;\n");
    if (fd && multiLine)
        text += QStringLiteral("UNSIGNED8 i;\n");

    if (general(QStringLiteral("new_init_structure")).toUInt() == 1) {
        quint8 version = 5;
#ifdef OZL_CLASSIC_HELPER
        {
            CommonGeneratorHelper helper(mDatabase.data(), nullptr);
            text += helper.commonInitValues();
            version = helper.initStructVersion(3);
        }
#endif
        text += QStringLiteral("CO_CONST J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n");
        text += QStringLiteral("\t%1u,\n").arg(version);
        text += QStringLiteral("\t{ J1939_RECEIVE_PGN_COUNTS },\n\t{ J1939_TRANSMIT_PGN_COUNTS },\n"
                               "\t{ J1939_SSDO_COUNTS },\n\t{ J1939_CSDO_COUNTS }");
        if (j1939Int(QStringLiteral("safetysupport")) > 0)
            text += QStringLiteral(",\n\t{ J1939_SDG_TRANS_COUNTS },\n\t{ J1939_SDG_REC_COUNTS }");
        if (fd)
            text += QStringLiteral(",\n\t{ J1939_DEST_BUFFER_COUNTS }\n");
        text += QStringLiteral("};\n\n");
        if (fd) {
            text += QStringLiteral("\tif (pModes != NULL) {\n");
            if (multiLine)
                text += QStringLiteral("\t\tfor (i = 0; i < CO_MULTI_LINE_CNT; i++)  {\n"
                                       "\t\t\tcommonInitVars.fdMode[i] = pModes[i];\n"
                                       "\t\t}\n");
            else
                text += QStringLiteral("\t\tcommonInitVars.fdMode[0] = pModes[0];\n");
            text += QStringLiteral("\t}\n");
        }
    } else {
        text += QStringLiteral("const J1939_SERVICE_INIT_VAL_T\tserviceInitVars = {\n"
                               "\t3u,\n"
                               "\t{ CO_REC_BUFFER_COUNTS },\n"
                               "\t{ CO_TR_BUFFER_COUNTS },\n"
                               "\t{ CO_COB_COUNTS },\n"
                               "\t{ J1939_RECEIVE_PGN_COUNTS },\n"
                               "\t{ J1939_TRANSMIT_PGN_COUNTS }\n"
                               "};\n\n");
    }
#ifdef OZL_CLASSIC_HELPER
    if (udsOn()) {
        CommonGeneratorHelper helper(mDatabase.data(), nullptr);
        text += helper.udsInitValues() + QLatin1Char('\n');
    }
#endif
    text += QStringLiteral("\tretVal = commonStackInit(&commonInitVars);\n");
    text += QLatin1String(kReturnCheck);
    text += watchdogLine();
    text += QStringLiteral("\tretVal = j1939StackInit_common(&serviceInitVars);\n");
    text += QLatin1String(kReturnCheck);
    text += stackInitTail(multiLine);
    write(text);
    return true;
}
