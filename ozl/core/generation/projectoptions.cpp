#include "projectoptions.h"

#include "ctext.h"
#include "objectdatabase.h"
#include "settingkeys.h"

namespace {

// All items of one settings group, read once.
QHash<QString, ProjectOptions::Value> readGroup(ObjectDataBase* db, QStringList (ObjectDataBase::*items)(),
                                               QString (ObjectDataBase::*value)(QString))
{
    QHash<QString, ProjectOptions::Value> group;
    for (const QString& item : (db->*items)())
        group.insert(item, ProjectOptions::Value { (db->*value)(item), true });
    return group;
}

// A general setting read as a byte switch: a decimal number, on when its
// low byte is not zero.
bool byteSwitch(ObjectDataBase* db, const char* key)
{
    return db && quint8(db->getGeneralSetting(QLatin1String(key)).trimmed().toUInt()) != 0;
}

} // namespace

// ---- Line --------------------------------------------------------------------

bool ProjectOptions::Line::isCANopen() const
{
    return ::isCANopen(type);
}

bool ProjectOptions::Line::isJ1939() const
{
    return ::isJ1939(type);
}

bool ProjectOptions::Line::isRawCan() const
{
    return ::isRawCan(type);
}

bool ProjectOptions::Line::isJ1939(Stack stack) const
{
    return isJ1939() && (stack == Stack::V4 || type != LineType::J1939RawCan);
}

bool ProjectOptions::Line::isRawCan(Stack stack) const
{
    return type == LineType::RawCan || (stack == Stack::V4 && isRawCan());
}

// ---- Value -------------------------------------------------------------------

int ProjectOptions::Value::toInt() const
{
    return text.toInt();
}

quint64 ProjectOptions::Value::toUnsigned() const
{
    return CText::toUnsigned(text);
}

qint64 ProjectOptions::Value::toSigned() const
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 0);
    return ok ? value : 0;
}

QString ProjectOptions::Value::forLine(quint8 line) const
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    const QStringList parts = text.split(QLatin1Char(','));
    return line < parts.size() ? parts.at(line) : parts.last();
}

QStringList ProjectOptions::Value::list() const
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// ---- ProjectOptions ----------------------------------------------------------

ProjectOptions::LineType ProjectOptions::lineTypeOf(int code)
{
    return ::lineTypeOf(code);
}

ProjectOptions::LineType ProjectOptions::readLineType(ObjectDataBase* db, quint8 line)
{
    if (!db)
        return LineType::None;
    return lineTypeOf(db->getGeneralSetting(QString::fromLatin1(SettingKeys::lineType).arg(line)).toInt());
}

void ProjectOptions::writeLineType(ObjectDataBase* db, quint8 line, LineType type)
{
    if (db)
        db->setGeneralSetting(QString::fromLatin1(SettingKeys::lineType).arg(line), QString::number(int(type)));
}

bool ProjectOptions::readCia510Server(ObjectDataBase* db)
{
    if (!db)
        return false;
    return Value { db->getJ1939Setting(QLatin1String(SettingKeys::cia510ServerSupport)), true }.toUnsigned() == 1;
}

void ProjectOptions::writeStackPath(ObjectDataBase* db, const QString& path)
{
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::stackPath), path);
}

void ProjectOptions::clearPreviousToolVersion(ObjectDataBase* db)
{
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::previousToolVersion), QString());
}

void ProjectOptions::writeV4Stack(ObjectDataBase* db)
{
    if (!db)
        return;
    db->setGeneralSetting(QLatin1String(SettingKeys::newInitStructure), QStringLiteral("1"));
    db->setGeneralSetting(QLatin1String(SettingKeys::useCoreHeaders), QStringLiteral("V4"));
}

void ProjectOptions::writeNewInitStructure(ObjectDataBase* db)
{
    if (db)
        db->setGeneralSetting(QLatin1String(SettingKeys::newInitStructure), QStringLiteral("1"));
}

bool ProjectOptions::readCanFd(ObjectDataBase* db)
{
    return db && db->getGeneralSetting(QLatin1String(SettingKeys::canFdSupported)).toInt() > 0;
}

int ProjectOptions::readMaxPdoBits(ObjectDataBase* db)
{
    ProjectOptions options;
    if (db)
        options.canFdSupported = db->getGeneralSetting(QLatin1String(SettingKeys::canFdSupported)).toInt();
    return options.maxPdoBits();
}

ProjectOptions::Value ProjectOptions::readNodeId(ObjectDataBase* db)
{
    return db ? Value { db->getGeneralSetting(QLatin1String(SettingKeys::nodeId)), true } : Value();
}

ProjectOptions::Value ProjectOptions::readNetworkId(ObjectDataBase* db)
{
    return db ? Value { db->getGeneralSetting(QLatin1String(SettingKeys::networkId)), true } : Value();
}

bool ProjectOptions::readSpecialVirtualObjects(ObjectDataBase* db)
{
    return byteSwitch(db, SettingKeys::specialVirtualObjects);
}

bool ProjectOptions::readAskGenerateSrdo(ObjectDataBase* db)
{
    return byteSwitch(db, SettingKeys::askGenerateSrdo);
}

bool ProjectOptions::readEnergyBusModifiedWithoutApply(ObjectDataBase* db)
{
    return db && db->getEnergyBusSetting(QLatin1String(SettingKeys::modificationWithoutApply)) == QLatin1String("1");
}

void ProjectOptions::writeCreateToolVersion(ObjectDataBase* db, const QString& version)
{
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::createToolVersion), version);
}

QString ProjectOptions::readSaveToolVersion(ObjectDataBase* db)
{
    return db ? db->getMiscSetting(QLatin1String(SettingKeys::saveToolVersion)) : QString();
}

void ProjectOptions::writePreviousToolVersion(ObjectDataBase* db, const QString& version)
{
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::previousToolVersion), version);
}

ProjectOptions::Line ProjectOptions::line(quint8 id) const
{
    for (const Line& entry : lines) {
        if (entry.id == id)
            return entry;
    }
    Line none;
    none.id = id;
    return none;
}

ProjectOptions::LineType ProjectOptions::lineType(quint8 id) const
{
    return line(id).type;
}

QList<quint8> ProjectOptions::lineIds(int limit) const
{
    QList<quint8> ids;
    for (const Line& entry : lines) {
        if (entry.id < limit)
            ids.append(entry.id);
    }
    return ids;
}

bool ProjectOptions::multiLineCode(bool projectSettingCounts) const
{
    return generatedLines().size() > 1 || (projectSettingCounts && generateMultiLine);
}

ProjectOptions::Value ProjectOptions::generalItem(const QString& key) const
{
    return generalItems.value(key);
}

ProjectOptions::Value ProjectOptions::j1939Item(const QString& key) const
{
    return j1939Items.value(key);
}

ProjectOptions::Value ProjectOptions::diagnosticDm(int dm) const
{
    return j1939Item(QStringLiteral("diagsupport_dm%1").arg(dm));
}

ProjectOptions::Value ProjectOptions::diagnosticToolDm(int dm) const
{
    return j1939Item(QStringLiteral("diagsupport_dmtool%1").arg(dm));
}

ProjectOptions::Value ProjectOptions::targetItem(int index, const char* field) const
{
    return generalItem(QStringLiteral("targetsettings_%1_%2").arg(index).arg(QLatin1String(field)));
}

ProjectOptions ProjectOptions::read(ObjectDataBase* db)
{
    ProjectOptions options;
    if (!db)
        return options;
    options.generalItems = readGroup(db, &ObjectDataBase::getGeneralSettingItems, &ObjectDataBase::getGeneralSetting);
    options.j1939Items = readGroup(db, &ObjectDataBase::getJ1939SettingItems, &ObjectDataBase::getJ1939Setting);
    struct Group
    {
        const QHash<QString, Value>& items;
        Value value(const char* key) const { return items.value(QLatin1String(key)); }
        QString text(const char* key) const { return items.value(QLatin1String(key)).text; }
        int decimal(const char* key) const { return text(key).toInt(); }
    };
    const Group general { options.generalItems };
    const Group j1939 { options.j1939Items };
    auto misc = [db](const char* key) { return db->getMiscSetting(QLatin1String(key)); };

    for (const quint8 id : db->getNodes()) {
        Line entry;
        entry.id = id;
        entry.type = lineTypeOf(options.generalItem(QString::fromLatin1(SettingKeys::lineType).arg(id)).toInt());
        options.lines.append(entry);
    }

    const QString headers = general.text(SettingKeys::useCoreHeaders);
    options.stack = headers == QLatin1String("V4") ? Stack::V4 : Stack::Classic;
    options.coreDataTypeHeader = headers == QLatin1String("1");
    options.generateMultiLine = misc("generateML") == QLatin1String("true");
    options.newInitStructure = general.decimal(SettingKeys::newInitStructure) == 1;
    options.initStaticVariables = general.decimal("init_static_variables") == 1;
    options.udsBootloader = general.text("uds_bl_setting") == QLatin1String("1");
    options.compactArrayDescription = general.decimal("compact_array_description") == 1;
    options.staticSrdoData = general.decimal("static_srdo_data") == 1;
    options.udsStaticIndication = general.decimal("uds_static_indication") == 1;
    options.cSharpProps = general.decimal("gen_csharp_props") == 1;
    options.cppOutput = general.decimal("generate_cpp_output") == 1;
    options.documentationDisabled = misc("disableDocu") == QLatin1String("true");

    options.canFdSupported = general.decimal(SettingKeys::canFdSupported);
    options.udsServerSupported = general.decimal("udsserver_supported");
    options.udsClientSupported = general.decimal("udsclient_supported");

    options.safetySupport = j1939.decimal("safetysupport");
    options.dynamicSupport = j1939.decimal("dynsupport");
    options.cia510Server = j1939.value(SettingKeys::cia510ServerSupport).toUnsigned() == 1;
    options.j1939Adapter = j1939.value("j1939adapter").toUnsigned() == 1;

    options.stringDefaults = general.decimal("generate_string_defaults");
    options.limitCheck = general.value("limit_check");
    options.staticMemorySpecifier = general.text("static_memory_specifier");
    options.usdoServerEnabled = general.value(SettingKeys::usdoServerEnabled);
    options.usdoClientEnabled = general.value(SettingKeys::usdoClientEnabled);

    ProjectOptions::J1939Name& name = options.name;
    name.identityNumber = j1939.value("identitynumber");
    name.manufacturerCode = j1939.value("manufacturercode");
    name.ecuInstance = j1939.value("ecuinstance");
    name.functionInstance = j1939.value("functioninstance");
    name.function = j1939.value("function");
    name.vehicleSystem = j1939.value("vehiclesystem");
    name.vehicleInstance = j1939.value("vehicleinstance");
    name.industryGroup = j1939.value("industrygroup");
    name.addressCapable = j1939.value("addresscapable");

    options.applicationHeaders = general.value("applicationheader");
    options.startAddress = j1939.value("startaddress");

    Can& can = options.can;
    can.receiveBufferSize = general.value("receivebuffersize");
    can.transmitBufferSize = general.value("transmitbuffersize");
    can.userTxCob = general.value("user_tx_cob");
    can.userRxCob = general.value("user_rx_cob");
    can.sortedCobList = general.value("sorted_coblist");
    can.onlyOneHeartbeatBuffer = general.value("only_one_hb_buffer");
    can.eventCan = general.value("event_can");
    can.canIndicationCount = general.value("canindication_cnt");
    can.additionalCobCount = general.value("additional_cob_count");
    can.receiveIndicationCount = general.value("rxindication_cnt");
    can.transmitIndicationCount = general.value("txindication_cnt");
    can.changedIndicationCount = general.value("changedindication_cnt");
    can.driverGroupFilter = general.value(SettingKeys::driverGroupFilter);

    IsoTp& isoTp = options.isoTp;
    isoTp.supported = general.value("isotp_supported");
    isoTp.clientConnections = general.value("isotp_client_con");
    isoTp.serverConnections = general.value("isotp_server_con");
    isoTp.connectionCount = general.value("isotp_connection_cnt");
    isoTp.dynamicServerIndications = general.value("isotp_dyn_server_ind");
    isoTp.dynamicClientIndications = general.value("isotp_dyn_client_ind");
    isoTp.dynamicSplitIndications = general.value("isotp_dyn_split_ind");
    isoTp.dynamicClientTxAckIndications = general.value("isotp_dyn_client_txack_ind");

    Uds& uds = options.udsTexts;
    uds.serverVersion = general.value(SettingKeys::udsServerVersion);
    uds.clientCount = general.value("uds_client_cnt");
    uds.serverActive = general.value("uds_server_active");
    uds.seedKeyLength = general.value("uds_seedkey_length");
    uds.sessionTimeout = general.value("uds_session_timeout");
    uds.onlyApplicationSessionCheck = general.value("uds_only_appl_session_check");
    uds.onlyApplicationSecurityCheck = general.value("uds_only_appl_security_check");
    uds.clientPartialDownload = general.value("uds_client_partial_download");
    uds.physicalRequestId = general.value("uds_physical_request_id");
    uds.physicalResponseId = general.value("uds_physical_response_id");
    uds.functionalRequestId = general.value("uds_functional_request_id");
    uds.physicalRequestExtAddress = general.value("uds_physical_request_ext_addr");
    uds.physicalResponseExtAddress = general.value("uds_physical_response_ext_addr");
    uds.functionalRequestExtAddress = general.value("uds_functional_request_ext_addr");
    uds.extendedAddressing = general.value("uds_ext_addressing");
    uds.rdbipCanId = general.value("uds_rdbip_canid");

    J1939Features& features = options.j1939;
    features.cia510Server = j1939.value(SettingKeys::cia510ServerSupport);
    features.cia510Client = j1939.value("cia510clientsupport");
    features.bamSupport = j1939.value("bamsupport");
    features.bamCycleTime = j1939.value("bamcycletime");
    features.cmdtSupport = j1939.value("cmdtsupport");
    features.cmdtPackets = j1939.value("cmdtpackets");
    features.nmea2000Support = j1939.value("nmea2000support");
    features.requestSupport = j1939.value("requestsupport");
    features.acknowledgeIndicationCount = j1939.value("acknowledgeindication_cnt");
    features.diagnosticSupport = j1939.value("diagsupport");
    features.diagnosticToolSupport = j1939.value("diagtoolsupport");
    features.dynamicPgns = j1939.value("dynsupport");
    features.fd11BitMultiPg = j1939.value("j1939fd_11bitmultipg");
    features.fdMultiPgBuffers = j1939.value("j1939fd_multipgbuffer");
    features.sdgTimerInterval = j1939.value("sdm_timer_interval");
    features.sdgReceiveAddressCount = j1939.value("sdm_rec_addr_cnt");
    features.sdgLoopCounter = j1939.value("sdm_loop_counter");
    features.canIndicationCount = j1939.value("canindication_cnt");
    features.recallAddressClaims = j1939.value("recalladdrclaims");
    features.spnChanged = j1939.value("spnchanged");
    features.proprietarySupport = j1939.value("propsupport");
    features.bitwiseMapping = j1939.value("bitwisemapping");
    features.diagnosticReceiveSize = j1939.value("dm_receivesize");
    features.diagnosticTransmitSize = j1939.value("dm_transmitsize");
    features.diagnosticToolReceiveSize = j1939.value("dmtool_receivesize");
    features.diagnosticToolTransmitSize = j1939.value("dmtool_transmitsize");

    Target& target = options.target;
    target.count = general.value("targetsettings_cnt");
    target.active = general.value("targetsettings_active");
    target.all = general.value("all_targets");
    target.id = general.value("target_id");
    target.name = general.value("targetsettings_0_name");
    target.timerInterval = general.value("co_timer_interval");
    target.bigEndian = general.value("endian");
    target.driverFilter = general.value("drv_filter");
    target.defines = general.value(SettingKeys::hardwareDefines);
    target.srdoTimerInterval = general.value("co_srdo_interval");

    Canopen& canopen = options.canopen;
    canopen.nmtMaster = general.value(SettingKeys::nmtMaster);
    canopen.nodeId = general.value(SettingKeys::nodeId);
    canopen.nodeIdFunction = general.value("co_node_id_fct");
    canopen.networkId = general.value(SettingKeys::networkId);
    canopen.lssSupported = general.value("lss_supported");
    canopen.lssInquirySupported = general.value("lss_inquiry_supported");
    canopen.idNegotiationSupported = general.value("idnego_supported");
    canopen.flyingMasterSupported = general.value("flyma_supported");
    canopen.maxSlaveAssignment = general.value("max_slave_assignment");
    canopen.multiLineMasterSlave = general.value("co_ml_ms");
    canopen.pdoFunction = general.value("fct_pdo");
    canopen.pdoReceiveFunction = general.value("fct_pdo_receive");
    canopen.sleepModeSelection = general.value("sleep_mode_selection");
    canopen.sleepWaitTime = general.value("sleep_wait_time");
    canopen.dynamicObjectDictionary = general.value("dynod");
    canopen.csdoWriteSpecial = general.value("csdo_write_special");
    canopen.emcyRouting = general.value("emcy_routing");
    canopen.sdoRouting = general.value("sdo_routing");
    canopen.ledEvent = general.value("event_led");
    canopen.storeFunction = general.value("fct_store");
    canopen.usdoServerEnabled = general.value(SettingKeys::usdoServerEnabled);
    canopen.usdoClientEnabled = general.value(SettingKeys::usdoClientEnabled);
    canopen.usdoServerCount = general.value(SettingKeys::usdoServerCount);
    canopen.usdoClientCount = general.value(SettingKeys::usdoClientCount);
    canopen.usdoServerDomainWriteSize = general.value("usdo_server_domain_write_ind_size");
    canopen.usdoSplitIndication = general.value("usdo_split_indication_supported");
    canopen.ignoreSrdoDataValidation = general.value("ignore_srdo_data_validation");
    canopen.bitwiseMapping = general.value("bitwise_mapping");
    canopen.bootupManager = general.value("bootup_manager");
    canopen.configManager = general.value("config_manager");
    canopen.autoStoreByApplication = general.value("1010autostore_by_application");
    canopen.sdoBlockTransfer = general.value("sdo_blocktransfer_supported");
    canopen.sdoBlockSize = general.value("sdo_blocktransfer_block_size");
    canopen.sdoBlockMinData = general.value("sdo_blocktransfer_min_data");
    canopen.sdoBlockCrc = general.value("sdo_blocktransfer_crc_supported");
    canopen.sdoClientQueue = general.value("sdo_client_queue_supported");
    canopen.sdoClientQueueSize = general.value("sdo_client_queue_size");
    canopen.sdoClientQueueInternalAccess = general.value("sdo_client_queue_internal_access_supported");
    canopen.limitCheck = general.value("limit_check");
    canopen.ssdoDomainCounter = general.value("event_ssdo_domain_counter");
    canopen.sdoSplit = general.value("sdo_split");
    canopen.enableDynamic = general.value("enable_dynamic");
    canopen.ssdoDomainWriteEvents = general.value("event_ssdo_domain_write");
    canopen.ssdoDomainReadEvents = general.value("event_ssdo_domain_read");
    canopen.isoTpServerEvents = general.value("isotp_server_event");
    canopen.isoTpClientEvents = general.value("isotp_client_event");
    canopen.selfStarting = Value { db->getDescriptionSetting(QStringLiteral("SelfStarting")),
                                   db->existsDescriptionSetting(QStringLiteral("SelfStarting")) };
    options.energyBusItems = readGroup(db, &ObjectDataBase::getEnergyBusSettingItems,
                                       &ObjectDataBase::getEnergyBusSetting);

    options.userDefines = general.value("user_defines");
    options.generationCounter = general.value("generate_generation_counter");
    options.overwritePredefinedConnectionSet = general.value("overwrite_predef");

    options.stackPath = misc(SettingKeys::stackPath);
    options.previousToolVersion = misc(SettingKeys::previousToolVersion);
    options.postGeneration.enabled = misc("postGenEnabled");
    options.postGeneration.command = misc("postgencmd");
    options.postGeneration.arguments = misc("postgencmdargs");
    options.postGeneration.wait = misc("postGenWait");
    return options;
}
