#pragma once

#include "abstractgenerator.h"
#include "addressclaim.h"
#include "objectdatabase.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <memory>

class CodeWriter;

// What the classic and the V4 J1939 generators of "gen_pgn.c" share: the
// start and the job, the file head, the address-claiming declaration, the
// managed variables and their references, the line walk. The table writers
// are here too; PGNGenerator and PGNGeneratorV4 fill in the stack-specific
// rows and j1939StackInit. Where the two stacks differ only in words or in
// a rule, the difference is a row of StackForm.
//
// The section writers are public: the multi-protocol generators lend their
// own writer (setWriter) and call them directly.
class PGNGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    static constexpr quint8 Transmit = ObjectDataBase::DirectionTransmit;
    static constexpr quint8 Receive = ObjectDataBase::DirectionReceive;
    static constexpr quint32 AddressClaimPgn = AddressClaim::Pgn;

    // The seven arrays of managed variables, in the order they are written.
    enum ManagedArray { MvU8, MvI8, MvU16, MvI16, MvU32, MvI32, MvU64, NoManagedArray };

    // A managed variable belongs to one SPN of a PGN, or one data element of
    // a CAN-ID, in one direction of one line.
    struct ManagedKey
    {
        quint64 number = 0; // spnKey(line, PGN or CAN-ID, SPN or element)
        quint8 direction = 0;
        bool rawCan = false;

        bool operator<(const ManagedKey& other) const;
    };

    struct ManagedSlot
    {
        ManagedArray array = NoManagedArray;
        quint16 index = 0;
    };

    using NameField = AddressClaim::NameField;

    // J1939 strings (120, 121) and non-numeric SPNs (10, 15): their length
    // is the SPN's bit size and their variable is passed as it is named.
    static bool isStringType(quint16 dataType);
    // The bits the stack maps for a value: a string's (and a non-numeric
    // value's) own bit size, else the width of its data type.
    static int mappedBits(quint16 dataType, quint16 bitSize);
    // The start bit of each SPN of a PGN, in the order given (the order of
    // the mapping table), as the stack packs them: the V4 rows carry the
    // stored bit position, the classic stack packs the values one after
    // the other.
    static QList<int> packedStartBits(const QList<ObjectDataBase::SPN>& spns, ProjectOptions::Stack stack);

    // What the two stacks write differently, beyond the rows and the stack
    // initialisation of the subclasses.
    struct StackForm
    {
        ProjectOptions::Stack stack;
        const char* variantTag;          // after the version in the file head
        const char* prefix;              // of CONST and HANDLE_WATCHDOG: "CO", "CORE"
        const char* isoTpHeader;         // included with UDS
        bool applicationHeaders;         // the project's application headers are included
        bool projectMultiLine;           // the project's multi-line setting counts
        const char* stackInitCall;       // the common stack initialisation
        const char* multiLineCount;      // prefix of _MULTI_LINE_CNT
        const char* receivePgnCount;     // dimension of a single-line RX table
        bool nameReservedBit;            // the NAME's reserved bit is an SPN of 60928
        bool nameBitPositions;           // the NAME SPNs carry their bit positions
        bool multiSourceInstances;       // a managed variable per source of a multi-source PGN
        bool canIdBitPositions;          // raw CAN mapping rows carry the bit position
    };
    static const StackForm& form(ProjectOptions::Stack stack);

    ~PGNGeneratorBase() override;

    // line << 56 | PGN or CAN-ID << 24 | SPN or element number.
    static quint64 spnKey(quint8 line, quint32 pgnOrCanId, quint32 spnOrNumber);
    // The array that holds a managed variable of the data type; the signed
    // arrays are used for SPNs and data elements alike.
    static ManagedArray managedArrayOf(quint16 dataType);
    static QString managedArrayName(ManagedArray array);  // "mv_u8" ...
    // Bits of the array's element type.
    static int managedArrayBits(ManagedArray array);

    // Makes `writer` the output of all section writers (not owned).
    void setWriter(CodeWriter* writer);
    CodeWriter* writer() const;
    void readSafetySupport();
    bool safetySupport() const;

    // Writes the transmit PGN 60928 "Address Claiming" with the NAME SPNs
    // into every J1939 line of the project. Needs database writes allowed.
    bool declareIdentify(bool unused);

    bool writeManagedVariables(bool multiLine);
    virtual bool writeMappingTables(bool multiLine);
    virtual bool writeTxPgnConfig(bool multiLine);
    virtual bool writeRxPgnConfig(bool multiLine);
    virtual bool writeNamePgnConfig(bool multiLine);
    virtual bool writeJ1939Config(bool multiLine);
    virtual bool writeStackInit(bool multiLine) = 0;

    // "&mv_<type>[<index>]" of a managed variable; "(void *)0" when the item
    // has no managed variable (a data type without array, or not collected
    // by writeManagedVariables, which must run first). The array is the one
    // the variable was collected into, so the data type is not consulted.
    QString mappingEntryPointer(quint8 line, quint32 pgnOrCanId, quint32 spnOrNumber, quint8 direction,
                                int dataType, bool rawCan = false);
    QString managedVariableRef(quint8 line, quint32 pgnOrCanId, quint32 spnOrNumber, quint8 direction,
                               quint16 dataType)
    {
        return mappingEntryPointer(line, pgnOrCanId, spnOrNumber, direction, dataType);
    }
    // " /* pgn:spn */", with the line in front in the multi-line form.
    QString spnComment(quint64 key) const;
    QString managedVariableComment(quint64 key) const { return spnComment(key); }
    // Run-time assignments of the NAME fields to their managed variables.
    QString nameFieldInit(bool unused);
    // The same, a tab further in than the writer's indentation.
    void writeNameFieldInit(CodeWriter& out);
    // The three CAN FD assurance lines of a PGN configuration row, at the
    // writer's indentation.
    static void writeAssuranceFields(CodeWriter& out, const ObjectDataBase::PGN& pgn);

    // The slot of a collected managed variable (array NoManagedArray when
    // the item was not collected).
    ManagedSlot managedSlot(const ManagedKey& key) const;

    bool checkOutputWritable() override;
    int start() override;

public slots:
    void doJob() override;

protected:
    explicit PGNGeneratorBase(ProjectOptions::Stack stack);

    // Writes the head of "gen_pgn.c".
    void writeHead();
    QString outputPath() const;
    void write(const QString& text);

    // ---- lines ----
    // Whether the stack generates the J1939 or raw CAN part of the line.
    bool isJ1939Line(quint8 line);
    bool isRawCanLine(quint8 line);
    // Node ids below 32, in the order of the database.
    QList<quint8> generatedLines();
    QList<quint8> j1939Lines();
    // PGNs that get a mapping table: those of a J1939 line in the direction
    // (without the safety PGNs while safety support is on), without a
    // received 60928, which has no configuration row.
    QList<quint32> mappedPgns(quint8 line, quint8 direction);
    // PGNs that get a row in the line's configuration table (60928 is
    // configured on its own).
    QList<quint32> configuredPgns(quint8 line, quint8 direction);
    // CAN-IDs of a raw CAN line that get a mapping table.
    QList<quint32> mappedCanIds(quint8 line, quint8 direction);

    // A PGN or a raw CAN-ID with its record and the records of its SPNs or
    // data elements in the order of their positions; the caller fills the
    // database's SPN cache of the line.
    template <typename Record, typename ItemRecord>
    struct MappingGroup
    {
        using Item = ItemRecord;
        quint32 number = 0;
        Record record;
        QList<Item> items;
    };
    using PgnGroup = MappingGroup<ObjectDataBase::PGN, ObjectDataBase::SPN>;
    using CanIdGroup = MappingGroup<ObjectDataBase::CANID, ObjectDataBase::DataElement>;
    // Shows `visit` the groups of the line's mapping tables in the
    // direction, one after the other: PgnGroup of mappedPgns, CanIdGroup of
    // mappedCanIds.
    template <typename Group, typename Visit>
    void forEachMappingGroup(quint8 line, quint8 direction, Visit&& visit);
    // The record of an SPN or data element of the group's PGN or CAN-ID.
    template <typename Group>
    typename Group::Item groupItem(quint8 line, quint32 number, quint8 direction, quint32 item);

    static QString linePrefix(bool multiLine, quint8 line);  // "l1_"
    static QString lineSuffix(bool multiLine, quint8 line);  // "_l1"
    static QString hexNumber(quint32 number);                 // "0x%04x"
    // Project text made safe for the inside of a C comment.
    static QString commentText(const QString& text);
    // "\t/* name */" after a table row; empty for an empty name.
    static QString nameComment(const QString& name);
    // The mapping head comment: "/* PGN 65226/0xfeca name */\n".
    static QString groupComment(const char* kind, quint32 number, const QString& name);
    // A numeric variable is passed by its address.
    static QString addressOf(const QString& reference);
    static QString nullReference() { return QStringLiteral("(void *)0"); }

    // "startaddress" of the line: the address text of the configuration.
    QString startAddressText(bool multiLine, quint8 line, QString& previous);
    // A project number text as a C constant: unchanged when it is an
    // unsigned constant that fits `bits`, else the number cut to `bits`.
    static QString constantText(const QString& text, int bits);

    // "RET_T j1939StackInit(" with its parameter and its locals.
    static void writeStackInitHead(CodeWriter& out, bool multiLine, bool fd);
    // Copies the CAN FD modes of the parameter into the common
    // initialisation values.
    void writeFdModeCopy(CodeWriter& out, bool multiLine) const;
    // The stack's and the service's initialisation calls, then the tail.
    void writeStackInitCalls(CodeWriter& out, bool multiLine);
    // The lines of j1939StackInit from the common UDS call to the end; the
    // stack-specific head stands before them.
    void writeStackInitTail(CodeWriter& out, bool multiLine);
    // The watchdog and the check of retVal, at the writer's indentation.
    void writeWatchdog(CodeWriter& out) const;
    static void writeReturnCheck(CodeWriter& out);
    // The UDS calls of the stack's text emitter; empty when UDS is off.
    virtual QString udsCommonInitCall() = 0;
    virtual QString udsLineInitCall(quint8 line, bool multiLine) = 0;

    // ---- mapping tables ----
    // The mapping table of a PGN (and the V4 data pointers).
    virtual void writePgnMappingTable(CodeWriter& out, quint8 line, quint8 direction, const QString& prefix,
                                      const PgnGroup& group) = 0;
    // The mapping table of a raw CAN-ID.
    void writeCanIdMappingTable(CodeWriter& out, quint8 line, quint8 direction, const QString& prefix,
                                const CanIdGroup& group);
    // " CO_CONST " or " CORE_CONST ".
    QString constQualifier() const;
    // "l1_rx_mapping_65226"
    static QString mappingTableName(const QString& prefix, quint8 direction, quint32 number);
    // "static <storage><type> <name>[] = {\n"
    static QString mappingTableHead(const QString& storage, const char* type, const QString& prefix, quint8 direction,
                                    quint32 number);
    // The variable of a mapping entry: the managed variable of an item
    // implemented as one (implementation 0), else its own name; "(void *)0"
    // when there is none.
    QString entryReference(quint8 line, quint32 pgn, quint8 direction, const ObjectDataBase::SPN& spn);
    QString entryReference(quint8 line, quint32 canId, quint8 direction, const ObjectDataBase::DataElement& element);

    // ---- PGN configuration tables ----
    enum PgnConfigTable { TxPgnConfig, RxPgnConfig, NamePgnConfig };
    // One row of the TX or RX configuration table of a line.
    struct PgnConfigRow
    {
        QString table; // mapping table name without the PGN: "l1_rx_mapping_"
        quint32 pgn = 0;
        ObjectDataBase::PGN record;
        int mappings = 0;
        bool receive = false;
        bool fd = false;
    };
    // The TX or RX configuration tables of all J1939 lines.
    void writePgnConfigTable(bool multiLine, quint8 direction);
    // "J1939_RECEIVE_PGN_CNT" or, for V4, "J1939_RECEIVE_PGN_CFG_CNT".
    QString receivePgnCountMacro() const;
    // "static <storage> J1939_PGN_CONFIG_T" in front of a table name.
    virtual QString pgnConfigType(PgnConfigTable table) = 0;
    // The fields of a row after the PGN number and the mapping table, at
    // the writer's indentation.
    virtual void writePgnConfigFields(CodeWriter& out, const PgnConfigRow& row) = 0;
    // The fields of the address claim row after the PGN number; `prefix`
    // is the line prefix, `declared` whether the line has the PGN.
    virtual void writeNamePgnConfigFields(CodeWriter& out, const QString& prefix, bool declared, bool fd) = 0;
    // The cycle and inhibit time fields of a row.
    static void writePgnTimeFields(CodeWriter& out, const ObjectDataBase::PGN& record);

    CodeWriter* mWriter = nullptr;
    QMap<ManagedKey, ManagedSlot> mManagedVariableIndex;
    bool mSafetySupport = false;
    const StackForm& mForm;

private:
    struct ManagedEntry
    {
        quint64 value = 0; // bits of the element
        quint64 key = 0;
    };

    void collectManagedVariable(const ManagedKey& key, ManagedArray array, quint64 value);
    void collectPgnManagedVariables(quint8 line, quint8 direction);
    void collectCanIdManagedVariables(quint8 line, quint8 direction);
    // The arrays of the collected variables.
    void writeManagedArrays();
    void declareIdentifyLine(quint8 line);

    QList<ManagedEntry> mManagedEntries[NoManagedArray];
};
