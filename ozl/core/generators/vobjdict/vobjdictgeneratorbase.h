#pragma once

#include "abstractgenerator.h"
#include "objectdatabase.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class CodeWriter;
class ObjDictModel;
class PDOMapping;

// What the classic and the V4 generators of "gen_vobjdict.c" share: the
// second object dictionary, through which the stack reaches the virtual
// sub-objects (implementation 3), whose data the application keeps outside
// the stack. The file holds the description table vod_description (one row
// per virtual sub-object, fewer when arrays are described compactly) and
// the assignment table vod_assign (one row per object holding one). Their
// sizes, CO_VOBJ_DESC_CNT and CO_VOD_ASSIGN_CNT, are defined in
// gen_define.h from descriptionRows(), so that both files agree.
//
// The lines of every step are the lines 0 to 31 with at least two objects
// from 0x1000.
class VobjDictGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    using Record = ObjectDataBase::SUBINDEX_DATA_T;

    // How a stack writes the file.
    struct CodeForm
    {
        const char* banner;       // the title line's template ($base$, $application$, $version$)
        const char* constPrefix;  // "CO" or "CORE": <prefix>_CONST, <prefix>_CONST_STORAGE_CLASS
        // The type column(s) of a description row, without the ", " after them.
        QString (*typeColumns)(const Record& sub, quint16 index, quint8 subIndex);
    };

    // One sub-object of an object as the row planning sees it.
    struct SubObject
    {
        quint8 subIndex = 0;
        const Record* data = nullptr;
    };
    // A row of vod_description: its sub-index, and whether it describes the
    // rest of the array too (compact).
    struct DescriptionRow
    {
        quint8 subIndex = 0;
        bool compact = false;
    };

    // The description rows of one object of a line: every virtual
    // sub-object, but not on lines other than 0 for a sub-object shared
    // between lines (line 0 describes it). With compact arrays the row of
    // the highest sub-index of an ARRAY or RECORD (1 when that is 255 or
    // missing; 0 for other object codes) ends the object's rows.
    static QList<DescriptionRow> descriptionRows(quint8 line, int objectCode, const QList<SubObject>& subs,
                                                 bool compactArrays);

    // The data-type group in which virtual sub-objects are numbered; -1:
    // none (the rows show number 0).
    static int numberingGroup(quint16 dataType);

    // "CO_ATTR_NUM | CO_ATTR_READ | ... | CO_ATTR_DYNOD"; the mapping
    // directions follow the access type.
    static QString attributeMacros(quint16 dataType, const QString& accessType, const PDOMapping& mapping, bool compact);

    ~VobjDictGeneratorBase() override;

    // True when a line of the file holds a virtual sub-object from 0x1000;
    // the run writes the file only then. Reads the project in the caller's
    // thread.
    bool collectVirtualObjects();
    // Rows numbered by object index instead of the number in the group.
    void setSpecialVirtualObjects(bool on) { mSpecialVirtualObjects = on; }
    bool specialVirtualObjects() const { return mSpecialVirtualObjects; }
    bool compactArrays() const { return mCompactArrayDescription; }

    static QString fileName() { return QStringLiteral("gen_vobjdict.c"); }
    bool checkOutputWritable() override;
    int start() override;

public slots:
    void doJob() override;

protected:
    VobjDictGeneratorBase(bool compactArrayDescription, const CodeForm& form);

private:
    // Reads the project into the model; false (and the error set) on failure.
    bool readModel();
    // Refuses (with the generator's error) a virtual sub-object whose data
    // type code the stack does not know.
    bool checkDataTypes();
    QList<quint8> qualifyingLines() const;

    void writeHead(CodeWriter& out) const;
    void numberVirtualObjects();
    void writeObjectDescription(CodeWriter& out);
    void writeVodAssign(CodeWriter& out) const;
    void writeDescriptionRow(CodeWriter& out, quint8 line, quint16 index, const Record& sub, quint8 subIndex,
                             bool compact) const;
    quint16 virtualObjectNumber(quint8 line, quint16 index, quint8 subIndex) const;

    const CodeForm& mForm;
    std::unique_ptr<ObjDictModel> mModel;
    // Number of each virtual sub-object in its group, by sub-object key.
    QMap<quint32, quint16> mVirtualObjectNumbers;
    // First row and number of rows in vod_description, by object key.
    QMap<quint32, quint16> mDescriptionStart;
    QMap<quint32, quint16> mDescriptionCount;
    bool mSpecialVirtualObjects = false;
    bool mCompactArrayDescription = false;
    bool mLimitCheck = false;
};
