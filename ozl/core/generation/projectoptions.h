#pragma once

#include "linetype.h"
#include "settingscatalogue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ObjectDataBase;

// The project's settings as generators and checks use them, read once per
// run from the database into typed members (see read()). Every setting is
// a row of the settings catalogue (settingscatalogue.h), which says how its
// text is read; read() takes each member through its row, so that checks
// and generators see the same value and parse nothing themselves. Code
// that needs a setting adds a row there and a member here.
//
// Options are a plain value: copy them freely, also into worker threads.

struct ProjectOptions
{
    // What a CAN line carries (linetype.h).
    using LineType = ::LineType;

    // The embedded stack the generated files are for.
    enum class Stack { Classic, V4 };

    struct Line
    {
        quint8 id = 0;
        LineType type = LineType::None;

        bool isCANopen() const { return ::isCANopen(type); }
        bool isJ1939() const { return ::isJ1939(type); }
        bool isRawCan() const { return ::isRawCan(type); }
        // The parts the stack generates for the line: the classic stack
        // knows no line that combines raw CAN with another protocol.
        bool isJ1939(Stack stack) const;
        bool isRawCan(Stack stack) const;
    };

    // The line type of a stored type code; None for a code no line type has.
    static LineType lineTypeOf(int code) { return ::lineTypeOf(code); }
    // The type of one line, read on its own; None without a database.
    static LineType readLineType(ObjectDataBase* db, quint8 line);
    // Stores the type of a line (a tool that adds lines).
    static void writeLineType(ObjectDataBase* db, quint8 line, LineType type);
    // The J1939 CiA 510 server support of the project, read on its own.
    static bool readCia510Server(ObjectDataBase* db);
    // Stores the folder of the installed stack.
    static void writeStackPath(ObjectDataBase* db, const QString& path);
    // Forgets the version that saved the project before (its upgrade hints
    // were given).
    static void clearPreviousToolVersion(ObjectDataBase* db);
    // Marks the project as one for the V4 stack with the new initialisation
    // structures.
    static void writeV4Stack(ObjectDataBase* db);
    // The settings a new project starts with (the V4 stack, the buffer
    // sizes, the CPU timer interval, the UDS server API version, and with a
    // J1939 line the address claiming settings), written where the project
    // holds no text for them. The new-project templates are made with them.
    static void writeNewProjectSettings(ObjectDataBase* db);
    // Whether the project supports CAN FD (canFd() of a whole read).
    static bool readCanFd(ObjectDataBase* db);
    // The most bits a PDO carries (maxPdoBits() of a whole read).
    static int readMaxPdoBits(ObjectDataBase* db);
    // The CANopen node id of line 0 and the network id as numbers (0 for a
    // function or symbol).
    static quint64 readNodeId(ObjectDataBase* db);
    static quint64 readNetworkId(ObjectDataBase* db);
    // Switches read before a run: virtual objects of the special kind, and
    // asking whether gen_srdo.c is wanted (decimal, non-zero as a byte).
    static bool readSpecialVirtualObjects(ObjectDataBase* db);
    static bool readAskGenerateSrdo(ObjectDataBase* db);
    // Whether the EnergyBus configuration was changed and not yet applied
    // to the object dictionary.
    static bool readEnergyBusModifiedWithoutApply(ObjectDataBase* db);
    // The versions of the tool that created and that last saved the project,
    // and the version whose upgrade hints were given.
    static void writeCreateToolVersion(ObjectDataBase* db, const QString& version);
    static QString readSaveToolVersion(ObjectDataBase* db);
    static void writePreviousToolVersion(ObjectDataBase* db, const QString& version);

    // One General or J1939 setting read on its own through its catalogue row
    // (SettingsCatalogue::isOn, numberOf); of a setting with one element
    // per line the element of `line`. Off and 0 without a database.
    static bool readOn(ObjectDataBase* db, SettingsCatalogue::Table table, const QString& item, quint8 line = 0);
    static qint64 readNumber(ObjectDataBase* db, SettingsCatalogue::Table table, const QString& item, quint8 line = 0);

    // Reads the options of the project; empty options without a database.
    // A member read against its catalogue row (a missing row, another type)
    // is named in `faults`.
    static ProjectOptions read(ObjectDataBase* db, QStringList* faults = nullptr);

    // ---- lines ---------------------------------------------------------------
    // Every line of the project in the database's order.
    QList<Line> lines;
    // The line's entry; type None when the project has no such line.
    Line line(quint8 id) const;
    LineType lineType(quint8 id) const;
    // Ids of the lines below `limit` (the generated lines: 32).
    QList<quint8> lineIds(int limit = 256) const;
    // The lines generated code is for: all but the copy buffer (254) and
    // the reference line (255).
    QList<quint8> generatedLines() const { return lineIds(254); }
    // Code for several lines: more than one generated line, or the project
    // asks for multi-line code and `projectSettingCounts` (the stack form
    // lets it). gen_define.h and the generators decide it so.
    bool multiLineCode(bool projectSettingCounts) const;

    // ---- stack ---------------------------------------------------------------
    Stack stack = Stack::Classic;               // "V4" headers
    bool isV4() const { return stack == Stack::V4; }
    bool coreDataTypeHeader = false;            // classic stack with the core data types
    bool generateMultiLine = false;             // the project asks for multi-line code
    bool newInitStructure = false;
    bool initStaticVariables = false;
    bool udsBootloader = false;
    bool compactArrayDescription = false;
    bool staticSrdoData = false;
    bool udsStaticIndication = false;
    bool cSharpProps = false;             // gen_define.props and Directory.Build.props
    bool cppOutput = false;               // C++ copies of the generated C
    bool documentationDisabled = false;   // ICSV files without descriptions

    // ---- CAN, UDS, ISO-TP --------------------------------------------------------
    int canFdSupported = 0;
    bool canFd() const { return canFdSupported > 0; }
    // 512 on a CAN FD project ("canfd_supported" 1), else 64.
    int maxPdoBits() const { return canFdSupported == 1 ? 512 : 64; }
    int udsServerSupported = 0;
    int udsClientSupported = 0;
    bool udsServer() const { return udsServerSupported == 1; }
    bool udsClient() const { return udsClientSupported == 1; }
    bool uds() const { return udsServer() || udsClient(); }

    // ---- J1939 ---------------------------------------------------------------
    int safetySupport = 0;
    bool safety() const { return safetySupport > 0; }
    int dynamicSupport = 0;                     // dynamic PGN tables
    bool dynamicTables() const { return dynamicSupport > 0; }
    bool cia510Server = false;
    bool cia510Client = false;
    bool j1939Adapter = false;

    // The fields of the J1939 NAME, per line, as stored (they become SPN
    // default values).
    struct J1939Name
    {
        PerLine<QString> identityNumber;
        PerLine<QString> manufacturerCode;
        PerLine<QString> ecuInstance;
        PerLine<QString> functionInstance;
        PerLine<QString> function;
        PerLine<QString> vehicleSystem;
        PerLine<QString> vehicleInstance;
        PerLine<QString> industryGroup;
        bool addressCapable = false;
    };
    J1939Name name;

    // ---- object dictionary ---------------------------------------------------------
    int stringDefaults = 0;         // string default values of application variables
    QString staticMemorySpecifier;  // between the managed arrays and their initialisers

    // ---- texts the generated files carry ---------------------------------------
    QString applicationHeaders;     // application header files
    PerLine<CLiteral> startAddress; // J1939 source address of each line

    // CAN driver, buffers and COBs.
    struct Can
    {
        PerLine<CLiteral> receiveBufferSize;
        PerLine<CLiteral> transmitBufferSize;
        qint64 userTxCob = 0;
        qint64 userRxCob = 0;
        bool sortedCobList = false;
        bool onlyOneHeartbeatBuffer = false;
        qint64 eventCan = 0;
        qint64 canIndicationCount = 0;
        PerLine<qint64> additionalCobCount;
        CLiteral receiveIndicationCount;     // raw CAN
        CLiteral transmitIndicationCount;    // raw CAN
        CLiteral changedIndicationCount;     // raw CAN
        bool driverGroupFilter = false;
    };
    Can can;

    // ISO-TP.
    struct IsoTp
    {
        bool supported = false;
        PerLine<CLiteral> clientConnections;
        PerLine<CLiteral> serverConnections;
        quint64 connectionCount = 0;
        qint64 dynamicServerIndications = 0;
        qint64 dynamicClientIndications = 0;
        std::optional<qint64> dynamicSplitIndications;       // none when empty
        std::optional<qint64> dynamicClientTxAckIndications; // none when empty
    };
    IsoTp isoTp;

    // UDS.
    struct Uds
    {
        quint64 serverVersion = 0;
        PerLine<quint64> clientCount;
        PerLine<bool> serverActive;
        qint64 seedKeyLength = 0;
        qint64 sessionTimeout = 0;
        bool onlyApplicationSessionCheck = false;
        bool onlyApplicationSecurityCheck = false;
        bool clientPartialDownload = false;
        // CAN-IDs and addressing.
        PerLine<quint64> physicalRequestId;
        PerLine<quint64> physicalResponseId;
        PerLine<quint64> functionalRequestId;
        PerLine<quint64> physicalRequestExtAddress;
        PerLine<quint64> physicalResponseExtAddress;
        PerLine<quint64> functionalRequestExtAddress;
        PerLine<quint64> extendedAddressing;
        PerLine<quint64> rdbipCanId;
    };
    Uds udsTexts;

    // J1939 feature switches and counts beyond the flags above.
    struct J1939Features
    {
        bool bamSupport = false;
        quint64 bamCycleTime = 0;
        bool cmdtSupport = false;
        CLiteral cmdtPackets;
        bool nmea2000Support = false;
        bool requestSupport = false;
        CLiteral acknowledgeIndicationCount;
        bool diagnosticSupport = false;
        bool diagnosticToolSupport = false;
        bool fd11BitMultiPg = false;
        PerLine<CLiteral> fdMultiPgBuffers;
        CLiteral sdgTimerInterval;
        quint64 sdgReceiveAddressCount = 0;
        CLiteral sdgLoopCounter;
        CLiteral canIndicationCount;
        bool recallAddressClaims = false;
        bool spnChanged = false;
        bool proprietarySupport = false;
        bool bitwiseMapping = false;
        CLiteral diagnosticReceiveSize;
        CLiteral diagnosticTransmitSize;
        CLiteral diagnosticToolReceiveSize;
        CLiteral diagnosticToolTransmitSize;
    };
    J1939Features j1939;
    // The switch of diagnostic message `dm` (1 and up) of the ECU and of the tool.
    qint64 diagnosticDm(int dm) const;
    qint64 diagnosticToolDm(int dm) const;

    // Hardware targets: target 0 in its own items, targets 1.. in
    // targetSettings().
    struct Target
    {
        quint64 count = 0;
        qint64 active = 0;
        bool all = false;
        QString id;
        QString name;
        CLiteral timerInterval;
        bool bigEndian = false;
        bool driverFilter = false;
        QString defines;
        CLiteral srdoTimerInterval;
    };
    Target target;
    // Target `index` (1 and up).
    struct TargetSettings
    {
        QString name;
        QString defines;
        quint64 timer = 0;
        bool bigEndian = false;
        bool fullCan = false;
        bool groupFilter = false;
        QString targetId;
    };
    TargetSettings targetSettings(int index) const;

    // CANopen services and their counts (gen_define.h); application
    // functions and call-back counts that generators walk as tables of
    // their own are functionName() and callbackCount().
    struct Canopen
    {
        PerLine<qint64> nmtMaster;          // 1 master, 2 master and slave
        PerLine<CLiteral> nodeId;
        PerLine<QString> nodeIdFunction;
        CLiteral networkId;
        bool lssSupported = false;
        bool lssInquirySupported = false;
        bool idNegotiationSupported = false;
        bool flyingMasterSupported = false;
        qint64 maxSlaveAssignment = 0;
        PerLine<qint64> multiLineMasterSlave;
        QString pdoFunction;                // static TPDO indication
        QString pdoReceiveFunction;         // static RPDO indication
        qint64 sleepModeSelection = 0;
        qint64 sleepWaitTime = 0;
        bool dynamicObjectDictionary = false;
        bool csdoWriteSpecial = false;
        bool emcyRouting = false;
        bool sdoRouting = false;
        qint64 ledEvent = 0;                // LED module initialised when >= 1
        QString storeFunction;              // application function that stores parameters
        PerLine<bool> usdoServerEnabled;
        PerLine<bool> usdoClientEnabled;
        PerLine<quint64> usdoServerCount;
        PerLine<quint64> usdoClientCount;
        quint64 usdoServerDomainWriteSize = 0;
        bool usdoSplitIndication = false;
        bool ignoreSrdoDataValidation = false;
        qint64 bitwiseMapping = 0;
        bool bootupManager = false;
        bool configManager = false;
        qint64 autoStoreByApplication = 0;
        bool sdoBlockTransfer = false;
        quint64 sdoBlockSize = 0;
        qint64 sdoBlockMinData = 0;
        bool sdoBlockCrc = false;
        bool sdoClientQueue = false;
        qint64 sdoClientQueueSize = 0;
        bool sdoClientQueueInternalAccess = false;
        qint64 limitCheck = 0;
        quint64 ssdoDomainCounter = 0;
        bool sdoSplit = false;
        std::optional<qint64> enableDynamic;  // dynamic indications; only 0 switches them off
        quint64 ssdoDomainWriteEvents = 0;
        quint64 ssdoDomainReadEvents = 0;
        quint64 isoTpServerEvents = 0;
        quint64 isoTpClientEvents = 0;
        bool selfStarting = false;          // DescriptionSettings of line 0
        PerLine<quint64> granularity;       // DescriptionSettings of each line
    };
    Canopen canopen;
    // Whether a line of the generated lines overwrites the pre-defined
    // connection set.
    PerLine<qint64> overwritePredefinedConnectionSet;
    bool overwritesPredefinedConnectionSet() const;

    // The EnergyBus device configuration (EnergyBusSettings) by key.
    QHash<QString, QString> energyBusItems;

    // Texts the user adds to the generated files.
    QString userDefines;
    bool generationCounter = false;

    // Items that code walks in tables of its own, by key (a General row of
    // the catalogue): an application function's name (trimmed), a count of
    // call-back functions.
    QString functionName(const QString& key) const;
    qint64 callbackCount(const QString& key) const;
    // A J1939 count by key, as stored and as a number.
    CLiteral j1939Count(const QString& key) const;
    // The stored text of an item, for the checks that examine the text
    // itself.
    QString storedGeneral(const QString& key) const { return generalItems.value(key); }
    QString storedJ1939(const QString& key) const { return j1939Items.value(key); }
    // Every stored item of GeneralSettings, J1939Settings or
    // EnergyBusSettings (empty for the other tables), by key.
    const QHash<QString, QString>& storedItems(SettingsCatalogue::Table table) const;

    // ---- tool ----------------------------------------------------------------
    QString stackPath;              // folder of the installed stack (templates)
    QString previousToolVersion;    // the tool version that saved the project before
    // The project's own post-generation command.
    struct PostGeneration
    {
        bool enabled = false;
        QString command;
        QString arguments;
        bool wait = false;
    };
    PostGeneration postGeneration;

private:
    QHash<QString, QString> generalItems;
    QHash<QString, QString> j1939Items;
};
