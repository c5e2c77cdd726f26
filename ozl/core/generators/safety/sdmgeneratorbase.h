#pragma once

#include "abstractgenerator.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CodeWriter;

// What the classic and the V4 generators of "gen_sdg.c" (J1939 functional
// safety) share: the start, the safety line list, the safety PGNs, the
// variable declarations and the pack and unpack code of the safety messages.
// Where the two stacks differ only in a word, the forms stand side by side
// here (buffer name, suffix, trailer).
class SDMGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    static constexpr quint8 Transmit = ObjectDataBase::DirectionTransmit;
    static constexpr quint8 Receive = ObjectDataBase::DirectionReceive;

    // Data types that get no pack or unpack code and take no bits.
    static const QList<quint16> excludedSafetyDataTypes;

    bool checkOutputWritable() override;
    int start() override;

    // Safety line list of the job (valid after buildSafetyLines()).
    QList<quint8> safetyLines() const { return mSafetyLines; }
    // Fills the safety line list and sets or clears the multi-line flag.
    void buildSafetyLines();

    // (priority << 18) | number.
    static quint32 pgnIdentifier(const ObjectDataBase::PGN& pgn);
    // "SDG_TYPE_0" ... "SDG_FUSA_PROFILE_1".
    static QString sdgTypeName(quint8 safetyType);
    // The reception records per received safety PGN ("sdm_rec_addr_cnt",
    // C prefixes, low 8 bits; 0 counts 1).
    int receptionRecordCount();
    // The safety PGNs of a line and direction, ascending by number.
    QList<ObjectDataBase::PGN> safetyPgns(quint8 line, quint8 direction);

    // Declared C type of an SPN variable: the smallest integer type of the
    // stack that holds every bit of the data type (BOOLEAN and the bit-field
    // types included), every other type by its own name.
    static QString variableTypeName(quint16 dataType);

    // How the pack and unpack code of a stack names and closes things.
    struct CodeForm
    {
        QString packBuffer = QStringLiteral("pBuffer");  // "pData" for V4
        bool retValLine = true;                          // classic: retVal = RET_OK
        bool pgLen = false;                              // V4 on CAN FD: pgLen instead of 0xff bytes
    };

    // An SPN without a variable name packs as 0 and unpacks into nothing;
    // it keeps its bits in the message.
    static bool hasVariable(const ObjectDataBase::SPN& spn);
    static QString packedValue(const ObjectDataBase::SPN& spn);

    // The per-SPN steps of the new form, as statements at the writer's
    // indentation. The positions are full integers, so CAN FD messages
    // beyond bit 255 are packed as they are.
    static void writeSignalUnpack(CodeWriter& out, const ObjectDataBase::SPN& spn, int& byteIndex, int& bitInByte,
                                  int& bitPosition, const QString& suffix);
    // REALs go through their IEEE bit pattern.
    static void writeSignalPack(CodeWriter& out, const ObjectDataBase::SPN& spn, int& byteIndex, int& bitInByte,
                                int& bitPosition, const QString& buffer);

    // One level of the code's indentation.
    static inline const QString kCodeStep = QStringLiteral("    ");

protected:
    SDMGeneratorBase() = default;

    // Unpack statements of every SPN of a received PGN (new form).
    void writeNewUnpackCode(CodeWriter& out, quint8 line, quint32 pgn, const QString& suffix);
    // Pack statements of every SPN of a transmitted PGN and the trailer
    // (new form).
    void writeNewPackCode(CodeWriter& out, quint8 line, quint32 pgn, const CodeForm& form);
    // Unused bits and bytes after the last SPN, and the result.
    static void writeTrailer(CodeWriter& out, int bitPosition, const CodeForm& form, bool failed);
    // The union through which a REAL goes as its bit pattern.
    static void writeRealUnion(CodeWriter& out, int bits);
    // The rows of a reception or transmission table, the last one closing
    // the table on its line.
    static void writeTableRows(CodeWriter& out, const QStringList& rows);

    // The SPN walk of a PGN: an empty line before every SPN that begins a
    // new byte (the first excepted), then `step` with the SPN's byte, bit in
    // the byte and the running bit position; false from `step` ends the
    // walk. Returns the bit position after the walk.
    int walkSpns(CodeWriter& out, quint8 line, quint32 pgn, quint8 direction, bool skipExcluded,
                 const std::function<bool(const ObjectDataBase::SPN&, int, int, int&)>& step);

    // beginJob(), then the safety line list and an empty declaration list.
    bool beginSafetyJob();

    // The SPN records of a PGN in position order.
    QList<ObjectDataBase::SPN> spnRecords(quint8 line, quint32 pgn, quint8 direction);

    // The variable scan: comments per safety PGN and one declaration per
    // SPN variable; received variables get `receiveSuffix`.
    void writeVariables(CodeWriter& out, const QString& receiveSuffix);
    void writeVariableDeclaration(const ObjectDataBase::SPN& spn, CodeWriter& out, const QString& suffix);

    // A J1939 line without raw CAN: the lines whose safety PGNs are written.
    bool isSafetyLine(quint8 line) const;
    QString outputPath() const;
    // Writes the text as "gen_sdg.c"; false, with the generator error set,
    // when it cannot be written.
    bool writeOutput(const QString& text);
    QString informationLine(const QString& head) const;

    QList<quint8> mSafetyLines;
    QStringList mDeclaredVariables;

private:
    // Largest element index + 1 of every array variable of the scan; -1
    // when an index is no number.
    QHash<QString, int> collectArraySizes();

    QHash<quint32, QList<ObjectDataBase::PGN>> mSafetyPgnCache;
    QHash<QString, int> mArraySizes;
};
