#ifndef CSVIMPORTER_H
#define CSVIMPORTER_H

#include "basedataimporter.h"
#include "objectdatabase.h"
#include "subaddress.h"

#include <QChar>
#include <QList>
#include <QPair>
#include <QStringList>

// Reads a table of objects and sub-objects (CSV or ICSV) into the object
// dictionary. The header line names the columns; further lines describe one
// object or sub-object each, or (first character "d" / "c") are delete and
// copy instructions, which are only collected for the caller.
class CsvImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    CsvImporter();

    void handleDeleteLine(const QStringList& fields);
    void handleCopyLine(const QStringList& fields);
    void handleObjectLine(const QStringList& fields);

    // Carries out the copy and delete lines of the last job on `line` of
    // `database`: each pair of the copy list copies its second address onto
    // its first (a whole object, or a sub-index within the source's object;
    // a list of odd length copies nothing), then each address of the delete
    // list is deleted with its connections.
    void applyInstructions(ObjectDataBase* database, quint8 line) const;

public slots:
    void doImport() override;
    bool getDeleteList(QList<SubAddress>& deleteListRef);
    bool getCopyList(QList<SubAddress>& copyListRef);

private:
    // An object line with its columns read (the defaults where the list has
    // no column).
    struct ObjectRow
    {
        quint16 index = 0;
        quint8 sub = 0;
        quint16 dataType = 0;
        QString unknownType;  // a data type text that names no type
        QString access = QStringLiteral("ro");
        QString varName;
        bool nvStorage = false;
        QString edsName;
        QString value;
        QString description;
        QString objectCode = QStringLiteral("VARIABLE");
        quint16 size = 0;
        PDOMapping mapping = PDOMapping(PDOMapping::NotMappable);
        QString implementation = QStringLiteral("none");
        bool hasDefault = true;
        bool defaultInEds = true;
        quint8 line = 0;
        QString lowLimit;
        QString upLimit;
        bool hasLimit = false;
        QString name;  // the EDS name, else the variable's, else "Object_<index>"
    };
    // The columns of an object line after its index; false when the line
    // lacks a column its header names or its sub-index is refused.
    bool readObjectRow(const QStringList& fields, ObjectRow& row);
    // The line as the object's sub-index 0 (the object made first when it
    // is new), and as another sub-index.
    void writeObjectRow(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data);
    void writeSubObjectRow(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data);
    // Access, mapping, value, size and limits of the row, and the
    // implementation they decide; and the implementation the row names.
    static void completeRowData(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data);
    static void applyNamedImplementation(const ObjectRow& row, ObjectDataBase::SUBINDEX_DATA_T& data);
    // Notes a row whose data type names no type ("UNKNOWN" from the writers)
    // with the type its sub-object gets instead.
    void noteUnknownType(const ObjectRow& row, quint16 taken);
    int column(const char* name) const;
    bool write(bool ok);
    // The rows of a compound object of the documentation's CSV list, whose
    // names hold the object's name in front: the object and its
    // sub-objects get their own names back when its rows end.
    void noteCompoundRow(quint8 line, quint16 index, quint8 sub, const ObjectDataBase::INDEX_DATA_T& object,
                         const QString& name);
    void finishCompound();

    struct Compound
    {
        quint8 line = 0;
        quint16 index = 0;
        QList<QPair<quint8, QString>> rows;
    };

    QStringList mColumns;
    QChar mSeparator = QLatin1Char(',');
    quint16 mArrayDataType = 0;
    QList<SubAddress> mDeleteList;
    QList<SubAddress> mCopyList;
    bool mWriteFailed = false;
    // Object and instruction lines read by the job.
    int mReadLines = 0;
    bool mDocumentationList = false;
    Compound mCompound;
    // Why a line cannot be taken (a sub-index that is no number or above
    // 255): the file is not imported.
    QString mRefusal;
    // The line of the file where the record being read begins (from 1).
    int mRecordLine = 0;
    // The sub-index a line gives (an empty field gives 0); false (and
    // mRefusal set) when it is no number or above 255.
    bool subIndexOf(const QString& text, quint16 index, quint8* sub);
};

#endif // CSVIMPORTER_H
