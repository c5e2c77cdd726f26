#pragma once

#include "linetype.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class ObjectDataBase;

// The project's settings as generators and checks use them, read once per
// run from the database into typed members (see read()). Every settings
// key is spelled in projectoptions.cpp only; code that needs a setting adds
// a member here rather than asking the database.
//
// Numbers are read in one way: decimal members are the decimal number the
// text holds (blanks around it allowed), 0 when it holds none; Value gives
// the other readings of a text (C notation, per-line lists).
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

        bool isCANopen() const;
        bool isJ1939() const;
        bool isRawCan() const;
        // The parts the stack generates for the line: the classic stack
        // knows no line that combines raw CAN with another protocol.
        bool isJ1939(Stack stack) const;
        bool isRawCan(Stack stack) const;
    };

    // One setting as the project stores it.
    struct Value
    {
        QString text;
        bool present = false;

        // Decimal (blanks around it allowed); 0 when no number.
        int toInt() const;
        // C notation ("0x" hexadecimal, leading 0 octal, else decimal),
        // unsigned or signed; 0 when no number.
        quint64 toUnsigned() const;
        qint64 toSigned() const;
        // The element of a comma-separated per-line list; the last element
        // for lines beyond the list, the whole text when it has no comma.
        QString forLine(quint8 line) const;
        // The elements of a comma-separated list (an empty text: none).
        QStringList list() const;
    };

    // The line type of a stored type code; None for a code no line type has.
    static LineType lineTypeOf(int code);

    // The type of one line, read on its own (for tools that ask about a
    // single line); None without a database.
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
    // Marks the project as one with the new initialisation structures.
    static void writeNewInitStructure(ObjectDataBase* db);
    // Whether the project supports CAN FD (canFd() of a whole read).
    static bool readCanFd(ObjectDataBase* db);
    // The most bits a PDO carries (maxPdoBits() of a whole read).
    static int readMaxPdoBits(ObjectDataBase* db);
    // The CANopen node id and network id as stored.
    static Value readNodeId(ObjectDataBase* db);
    static Value readNetworkId(ObjectDataBase* db);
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

    // Reads the options of the project; empty options without a database.
    static ProjectOptions read(ObjectDataBase* db);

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
    int dynamicSupport = 0;
    bool dynamicTables() const { return dynamicSupport > 0; }
    bool cia510Server = false;
    bool j1939Adapter = false;

    // The fields of the J1939 NAME, per line.
    struct J1939Name
    {
        Value identityNumber;
        Value manufacturerCode;
        Value ecuInstance;
        Value functionInstance;
        Value function;
        Value vehicleSystem;
        Value vehicleInstance;
        Value industryGroup;
        Value addressCapable;
    };
    J1939Name name;

    // ---- object dictionary ---------------------------------------------------------
    int stringDefaults = 0;         // string default values of application variables
    Value limitCheck;               // limits in the tables (C notation)
    QString staticMemorySpecifier;  // between the managed arrays and their initialisers
    Value usdoServerEnabled;        // per line
    Value usdoClientEnabled;        // per line

    // ---- texts the generated files carry ---------------------------------------
    Value applicationHeaders;       // V4 gen_pgn.c: application header files
    Value startAddress;             // J1939 source address(es) per line

    // CAN driver, buffers and COBs.
    struct Can
    {
        Value receiveBufferSize;        // per line
        Value transmitBufferSize;       // per line
        Value userTxCob;
        Value userRxCob;
        Value sortedCobList;
        Value onlyOneHeartbeatBuffer;
        Value eventCan;
        Value canIndicationCount;
        Value additionalCobCount;
        Value receiveIndicationCount;   // raw CAN
        Value transmitIndicationCount;  // raw CAN
        Value changedIndicationCount;   // raw CAN
        Value driverGroupFilter;
    };
    Can can;

    // ISO-TP and the UDS texts.
    struct IsoTp
    {
        Value supported;
        Value clientConnections;        // per line
        Value serverConnections;        // per line
        Value connectionCount;
        Value dynamicServerIndications;
        Value dynamicClientIndications;
        Value dynamicSplitIndications;
        Value dynamicClientTxAckIndications;
    };
    IsoTp isoTp;

    struct Uds
    {
        Value serverVersion;
        Value clientCount;              // per line
        Value serverActive;             // per line
        Value seedKeyLength;
        Value sessionTimeout;
        Value onlyApplicationSessionCheck;
        Value onlyApplicationSecurityCheck;
        Value clientPartialDownload;
        // CAN-IDs and addressing, per line.
        Value physicalRequestId;
        Value physicalResponseId;
        Value functionalRequestId;
        Value physicalRequestExtAddress;
        Value physicalResponseExtAddress;
        Value functionalRequestExtAddress;
        Value extendedAddressing;
        Value rdbipCanId;
    };
    Uds udsTexts;

    // J1939 feature switches and counts beyond the flags above.
    struct J1939Features
    {
        Value cia510Server;
        Value cia510Client;
        Value bamSupport;
        Value bamCycleTime;
        Value cmdtSupport;
        Value cmdtPackets;
        Value nmea2000Support;
        Value requestSupport;
        Value acknowledgeIndicationCount;
        Value diagnosticSupport;
        Value diagnosticToolSupport;
        Value dynamicPgns;
        Value fd11BitMultiPg;
        Value fdMultiPgBuffers;         // per line
        Value sdgTimerInterval;
        Value sdgReceiveAddressCount;
        Value sdgLoopCounter;
        Value canIndicationCount;
        Value recallAddressClaims;
        Value spnChanged;
        Value proprietarySupport;
        Value bitwiseMapping;
        Value diagnosticReceiveSize;
        Value diagnosticTransmitSize;
        Value diagnosticToolReceiveSize;
        Value diagnosticToolTransmitSize;
    };
    J1939Features j1939;
    // The switch of diagnostic message `dm` (1 and up) of the ECU and of the tool.
    Value diagnosticDm(int dm) const;
    Value diagnosticToolDm(int dm) const;

    // Hardware targets: target 0 in its own items, targets 1.. in
    // targetItem(t, ...).
    struct Target
    {
        Value count;
        Value active;
        Value all;
        Value id;
        Value name;
        Value timerInterval;
        Value bigEndian;
        Value driverFilter;
        Value defines;
        Value srdoTimerInterval;
    };
    Target target;
    // Item `field` ("name", "timer", ...) of target `index` (1 and up).
    Value targetItem(int index, const char* field) const;

    // CANopen services and their counts (gen_define.h); indication items
    // ("fct_*", "event_*", "usdo_*_ind_*") are walked as tables through
    // generalItem().
    struct Canopen
    {
        Value nmtMaster;                // per line: 1 master, 2 master and slave
        Value nodeId;                   // per line
        Value nodeIdFunction;           // per line
        Value networkId;
        Value lssSupported;
        Value lssInquirySupported;
        Value idNegotiationSupported;
        Value flyingMasterSupported;
        Value maxSlaveAssignment;
        Value multiLineMasterSlave;     // per line
        Value pdoFunction;              // static TPDO indication
        Value pdoReceiveFunction;       // static RPDO indication
        Value sleepModeSelection;
        Value sleepWaitTime;
        Value dynamicObjectDictionary;
        Value csdoWriteSpecial;
        Value emcyRouting;
        Value sdoRouting;
        Value ledEvent;                 // LED module initialised when >= 1
        Value storeFunction;            // application function that stores parameters
        Value usdoServerEnabled;        // V4: per line
        Value usdoClientEnabled;        // V4: per line
        Value usdoServerCount;          // V4: per line
        Value usdoClientCount;          // V4: per line
        Value usdoServerDomainWriteSize;
        Value usdoSplitIndication;
        Value ignoreSrdoDataValidation;
        Value bitwiseMapping;
        Value bootupManager;
        Value configManager;
        Value autoStoreByApplication;
        Value sdoBlockTransfer;
        Value sdoBlockSize;
        Value sdoBlockMinData;
        Value sdoBlockCrc;
        Value sdoClientQueue;
        Value sdoClientQueueSize;
        Value sdoClientQueueInternalAccess;
        Value limitCheck;
        Value ssdoDomainCounter;
        Value sdoSplit;
        Value enableDynamic;            // dynamic indications; only "0" switches them off
        Value ssdoDomainWriteEvents;
        Value ssdoDomainReadEvents;
        Value isoTpServerEvents;
        Value isoTpClientEvents;
        Value selfStarting;             // DescriptionSettings
    };
    Canopen canopen;

    // The EnergyBus device configuration (EnergyBusSettings) by key.
    QHash<QString, Value> energyBusItems;

    // Texts the user adds to the generated files.
    Value userDefines;
    Value generationCounter;
    Value overwritePredefinedConnectionSet;

    // Every item of the general and J1939 settings by key, for the tables of
    // items a generator walks (key and output side by side). A setting read
    // on its own is a member above.
    Value generalItem(const QString& key) const;
    Value j1939Item(const QString& key) const;
    QHash<QString, Value> generalItems;
    QHash<QString, Value> j1939Items;

    // ---- tool ----------------------------------------------------------------
    QString stackPath;              // folder of the installed stack (templates)
    QString previousToolVersion;    // the tool version that saved the project before
    // The project's own post-generation command (texts as stored).
    struct PostGeneration
    {
        QString enabled;
        QString command;
        QString arguments;
        QString wait;
    };
    PostGeneration postGeneration;
};
