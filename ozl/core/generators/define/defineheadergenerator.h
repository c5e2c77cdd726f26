#ifndef DEFINEHEADERGENERATOR_H
#define DEFINEHEADERGENERATOR_H

#include "abstractgenerator.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class CanopenObjects;
class CodeWriter;

// "gen_define.h", the stack configuration header, for the classic or the V4
// stack: the job, the file head, the kept user sections and every section
// writer. What the two stacks write differently is a row of StackForm.
class DefineHeaderGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    struct StackForm
    {
        ProjectOptions::Stack stack;
        const char* prefix;               // of most stack defines: "CO", "CORE"
        const char* linePrefix;           // of MULTI_LINE and MULTI_LINE_CNT: "CO", "CAN"
        const char* variantTag;           // after the version in the file head
        bool userDateFormat;              // the head's date in the user's format; its comment ends on that line
        bool projectMultiLine;            // the project's multi-line setting counts
        bool deviceProfileEvents;         // a device profile needs at least 4 dynamic CAN events
        bool bufferCountLists;            // buffer counts of several lines: every number gets its "u"
        bool bootLoader;                  // the UDS boot loader replaces the raw CAN section
        bool inhibitAfterRawCan;          // the raw CAN inhibit switch follows the raw CAN defines
        bool objectChanged;               // CORE_OBJECT_CHANGED with the changed indications
        bool dynamicPgnInhibit;           // dynamic PGNs switch the inhibit time on
        bool safetyTypes;                 // the SDG types in use, the SDG source address count
        bool receiveConfigCounts;         // RX configuration rows and source slots of multi-source PGNs
        bool combinedRawCanBridge;        // a J1939 + raw CAN line serves the CiA 510 SDOs
        bool destBuffersPerNode;          // CAN FD destination buffers of one value: one per node
        bool receiveCheckIndications;
        bool generalCanIndications;       // the CAN indication count of the general settings
        int lastDm;                       // highest DM that gets a switch
        QList<int> cobDms;                // DMs that take a COB
        QList<int> cobToolDms;
        bool fdCob;                       // CAN FD takes one COB more
        bool udsLineCobs;                 // UDS COBs per line (server active, clients) instead of 6
        bool isoTpEventsAlways;           // the ISO-TP event counts also when 0
        bool udsSplitEvents;              // the split indication counts the UDS server
        bool udsAuthentication;
        bool udsPartialDownload;
        bool udsStaticIndications;
        bool overwritePredefined;
        bool j1939TimerInterval;          // J1939_TIMER_INTERVAL from CO_TIMER_INTERVAL
        bool lssFdMaster;                 // an LSS master on CAN FD takes one COB more
        bool flyingMasterFromObject;      // flying master: object 0x1F80 alone decides
        bool usdoPerLine;                 // USDO connections per line
        bool staticPdoUpdate;             // CO_EVENT_STATIC_PDO_UPDATE
        bool checkWriteEvents;            // dynamic SDO/USDO check-write indications
        bool sleepSupported;              // CORE_SLEEP_SUPPORTED
        // Virtual objects of every line, also in mixed projects, with the
        // string types and the counts per line (else line 0 of a project
        // of one protocol, without them).
        bool classicVirtualObjects;
    };
    static const StackForm& form(ProjectOptions::Stack stack);

    explicit DefineHeaderGenerator(ProjectOptions::Stack stack);
    ~DefineHeaderGenerator() override;

    bool checkOutputWritable() override;
    int start() override;

    // The lines kept from the user sections of the previous file; read by the
    // driver after the job.
    QString userSection() const { return mUserSection; }

    bool isV4() const { return mForm.stack == ProjectOptions::Stack::V4; }

    // Sum of a per-line list of queue sizes, or the single size.
    static QString combineLineValues(QString text);
    // A count in C: the number with its "u".
    static QString unsignedCount(quint64 value);
    // The counts of the lines as a C list with a blank in front: " 3u, 0u".
    static QString spacedCountList(const QList<quint16>& values);

    QString extractUserSection();
    quint32 extractGenerationCount();

    // CAN objects the services of a line need, with the line's additional
    // COBs; 255: every line 0..31 that has object 0x1000.
    quint16 getJ1939CobCount(quint8 line);
    quint16 getCanopenCobCount(quint8 line);
    // "#define CO_STORE_NVS_CNT\t" with the sub-objects of each line kept in
    // non-volatile storage, and "\n".
    QString getNVSDefine();
    // Objects with a virtual sub-object, and virtual sub-objects of a data
    // type, in 0x1000..0xBFFF of the lines the stack form examines.
    quint16 countVirtualObjects();
    quint16 countVirtualSubObjects(quint16 dataType);

public slots:
    void doJob() override;

protected:
    // Section writers, in the order of the job; they write to mWriter.
    bool prepareOutputFile();
    bool generateLineSettings();
    bool generateEnergyBusDefines();
    bool generateIndicationDefines();
    bool generateCanDriverDefines();
    bool generateJ1939Defines();
    bool generateCanRawDefines();
    bool generateIsoTpUdsDefines();
    bool generateVirtualObjectDefines();
    bool generateHardwareSettings();
    bool writeApplicationDefines();
    bool generateMultiProtocolCobDefines();
    bool checkUdsAuthentication();

    // "<prefix>_<name>" and "<linePrefix>_<name>" of the stack.
    QString stackName(const char* name) const;
    QString lineName(const char* name) const;

    std::unique_ptr<CodeWriter> mWriter;
    std::unique_ptr<CanopenObjects> mObjects;
    QString mUserSection;
    quint32 mGenerationCount = 0;
    bool mMultiLineDefined = false;
    bool mBufferCountsDefined = false;
    bool mInhibitDefined = false;
    bool mSdoServerCountDefined = false;
    bool mSdoClientCountDefined = false;
    bool mDeviceProfilePresent = false;
    quint8 mNodeCount = 0;
    bool mDynamicCanEventDefined = false;
    bool mCanFdSupported = false;

private:
    static qint64 decimal(const QString& text);
    static quint64 cStyle(const QString& text);

    // The project's lines (the copy buffer 254 and the reference line 255
    // are none), and the first 32 of them, which the per-line lists cover.
    QList<quint8> projectLines() const;
    QList<quint8> stackLines() const;
    // Code for several lines (ProjectOptions::multiLineCode, as gen_pgn.c
    // and gen_extern_decl.h decide it).
    bool multiLineMode() const;
    // The additional COBs of a line: its element of a per-line list, or the
    // one value for every line.
    quint16 additionalCobs(quint8 line) const;
    // The counters without the additional COBs.
    quint16 canopenCobs(quint8 line);
    quint16 j1939Cobs(quint8 line);
    quint16 isoTpUdsCobs(quint8 line, bool perLineServer) const;
    CanopenObjects& objects();

    void writeCanopenLineBlock(const QList<quint8>& lines);
    // Node-id functions: NULL for every line, or the configured names.
    void writeNodeIdFunctions(const QList<quint8>& lines);
    void writeCanopenServices(const QList<quint8>& lines);
    void writeDeviceProfileDefines();
    void writeNetworkManagementDefines(const QList<quint8>& lines);
    void writeRoutingDefines(const QList<quint8>& lines);
    void writeSdoCountDefines(const QList<quint8>& lines);
    void writeUsdoDefines(const QList<quint8>& lines);
    void writeCanopenPdoAndErrorControl(const QList<quint8>& lines);
    void writePdoDefines(const QList<quint8>& lines);
    void writeSrdoDefines(const QList<quint8>& lines);
    // True when a PDO mapping is one of a source address MPDO.
    bool writeMpdoDefines(const QList<quint8>& lines);
    void writeErrorControlDefines(const QList<quint8>& lines);
    void writeSdoTransferDefines(const QList<quint8>& lines);
    void writeDataTypeDefines(bool sourceAddressMpdos);
    QList<quint8> virtualObjectLines() const;

    QString outputPath() const;
    void computeDeviceProfile();
    void writeMultiLineDefines(int lines);
    void writeJ1939FeatureSwitches(bool multiLine);
    // INHIBIT_SUPPORTED once, when a transmitted CAN-ID of a raw CAN line
    // has an inhibit time.
    void writeRawCanInhibit(const QList<quint8>& rawLines);
    void writeRawCanCounts(const QList<quint8>& nodes, bool listForm);
    void writeIsoTpConnectionCounts(bool isoTp, bool udsServer, bool udsClient);
    void writeIsoTpEventCounts(bool udsServer, bool udsInUse);
    void writeUdsDefines(bool udsServer, bool udsClient);
    void writeJ1939SafetyDefines();
    // PGN counts of a line; with functional safety the safe PGNs are left out.
    struct J1939LineCounts
    {
        quint16 tx = 0;
        quint16 rx = 0;
        quint16 sourceSlots = 0;
        bool multiSource = false;
    };
    J1939LineCounts j1939LineCounts(quint8 line, bool safety);
    quint16 safePgnCount(quint8 line, quint8 direction);
    // The address claim of each line is read by start(): the claim written
    // anew at the turns of the DBC files while the job may run is the same
    // record, and the job never sees it half written. The PGNs of a line
    // and their records with that claim.
    void readAddressClaims();
    QList<quint32> pgns(quint8 line, quint8 direction, bool nonSafetyOnly);
    bool pgnData(quint8 line, quint32 pgn, quint8 direction, ObjectDataBase::PGN& record);
    QHash<quint8, ObjectDataBase::PGN> mAddressClaims;
    void writeJ1939SingleLineCounts(bool safety);
    void writeJ1939MultiLineCounts(const QList<quint8>& nodes, bool safety);
    // A transmitted PGN of a line has an inhibit time.
    bool j1939InhibitTimeUsed();
    void writeJ1939DestinationBuffers(bool multiLine);
    void writeJ1939IndicationCounts();
    void writeJ1939ServiceSwitches();
    void writeJ1939DiagnosticDefines();
    void writeJ1939ProtocolSwitches();
    void writeJ1939CobAndBuffers(bool multiLine);
    void writeClosingBlock();
    QString bufferCountText(QString text) const;
    // The configured buffer sizes, one per stored element; an empty one is
    // the setting's default (10 and 5).
    QString bufferSize(const PerLine<CLiteral>& setting) const;
    QString receiveBufferSize();
    QString transmitBufferSize();

    const StackForm& mForm;
};

#endif // DEFINEHEADERGENERATOR_H
