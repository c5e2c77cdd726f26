#ifndef INDICESGENERATOR_H
#define INDICESGENERATOR_H

#include "abstractgenerator.h"
#include "nametable.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class CodeWriter;

// Writes "gen_indices.h": one define per object, sub-object of an array or
// record, PDO communication object, raw CAN identifier and data element,
// J1939 parameter group and parameter of every given line, and the
// address-claim defines of J1939 lines. Every define name in the file is
// unique.
class IndicesGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    IndicesGenerator();
    ~IndicesGenerator() override;

    void setLineList(QList<quint8> lines);
    // Lines whose transmit PGN 60928 the file leaves out: the run writes it
    // after this file's view of the project, while the file is generated.
    void setClaimlessLines(QList<quint8> lines);

    bool checkOutputWritable() override;
    int start() override;

    // Cleans a name into an identifier: every character other than A-Z,
    // a-z, 0-9 and '_' becomes '_', runs of '_' become one, and one leading
    // and one trailing '_' are removed.
    static QString toIdentifier(QString text);

public slots:
    void doJob() override;

private:
    bool writeFileHeader();
    bool writeIndexDefines(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& data,
                           const ProjectSnapshot::Line& rows);
    void writeSubIndexDefines(quint8 line, quint16 index, const ProjectSnapshot::Line& rows);
    // `name` is the object's define without the line prefix.
    bool writePdoCommDefine(quint8 line, quint16 index, const QString& name);
    bool writeCanIdDefines(quint8 line, quint32 canId, quint8 direction, int position, const ProjectSnapshot::Line& rows);
    bool writeDataElementDefine(quint8 line, quint32 canId, quint8 direction, quint32 number,
                                const ProjectSnapshot::Line& rows);
    bool writePgnDefines(quint8 line, quint32 pgn, quint8 direction, const ProjectSnapshot::Line& rows);
    bool writeSpnDefine(quint8 line, quint32 pgn, quint8 direction, quint32 spn, const ProjectSnapshot::Line& rows);
    void writeAddressClaimBlock(quint8 line);

    // A define's value and how the file writes it: "0x1fu", "31u" or "1".
    struct Value
    {
        enum Form : quint8 { None, Hex, Unsigned, Plain };
        quint64 number = 0;
        Form form = None;
        bool operator==(const Value& other) const { return number == other.number && form == other.form; }
    };

    // A define name of the file: its value (once defined) and whether a
    // row of the project made it already.
    struct NameEntry
    {
        quint64 number = 0;
        Value::Form form = Value::None;
        bool written = false;
    };

    // Define names are padded to this width (some with their line prefix).
    static constexpr int kNameWidth = 25;

    bool outputOpen() const;
    // "<lead><prefix><name padded to width><TAB><value>[ /* 0x<hexComment> */]\n".
    void defineRow(const char* lead, const QString& prefix, QStringView name, Value value, qint64 hexComment = -1,
                   int width = kNameWidth);
    // "L<line>_" where the file holds several lines, else empty.
    const QString& linePrefix(quint8 line);
    // Upper case, blanks as '_', the kind's prefix, cleaned; into `name`,
    // whose room is used again.
    static void buildName(QString& name, const QString& text, QLatin1String kindPrefix);
    // The define row of prefix + `name`, or of the first of prefix + `name`
    // with "_2", "_3" ... appended that no other define of the file uses
    // with a different value. `entry` is the entry of prefix + `name` when
    // it has been looked up already.
    void defineClaimed(const char* lead, const QString& prefix, QStringView name, Value value, qint64 hexComment = -1,
                       NameEntry* entry = nullptr, int width = kNameWidth);
    // defineClaimed() of prefix + `name` unless a row made it before; the
    // prefix counts in the padding.
    void defineOnce(const char* lead, const QString& prefix, QStringView name, Value value);

    std::unique_ptr<CodeWriter> mWriter;
    QList<quint8> mLineList;
    QList<quint8> mClaimlessLines;
    int mPrefixLine = -1;
    QString mLinePrefix;
    // Per line: how often each name was made, plus one (0 is a new entry).
    NameTable<int> mNameCounts;
    // Every define name of the file.
    NameTable<NameEntry> mNames;
    // The name being made, without the line prefix: one buffer for all of
    // them.
    QString mName;
};

#endif // INDICESGENERATOR_H
