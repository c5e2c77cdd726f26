#ifndef EDSIMPORTER_H
#define EDSIMPORTER_H

#include "basedataimporter.h"
#include "objectdatabase.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>

#include "canopenindex.h"
#include "canopensubindex.h"

class EdsParser;

// Reads an EDS or DCF file into the object dictionary of one line: the
// objects and sub-objects the parser announces, the header sections into
// the description settings, the PDO objects that the PDO counts call for,
// and object descriptions from ";;" comment lines. All of it in one
// transaction: a file that cannot be read leaves the project unchanged.
class EDSImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    EDSImporter();

    // Copies the header sections of the file into the description settings
    // of the database's current description line.
    bool importFileInfo();

    bool addRpdoObject(quint8 line, quint16 index);
    bool addTpdoObject(quint8 line, quint16 index);
    bool addPdoMappingObject(quint8 line, quint16 index);

    // With the flag set, a sub-object's parameter value (when not empty)
    // becomes its default value.
    bool isDCF = false;

public slots:
    void doImport() override;
    void newIndex(const CANopen::CANopenIndex& index);
    void newSubIndex(const CANopenSubindex& subIndex);

private:
    bool inRange(quint32 index) const { return index >= mFirst && index <= mLast; }
    bool write(bool ok);
    void buildMissingPdos(quint16 countFirst, quint16 countLast, const QString& countItem, quint16 paramBase,
                          quint16 mappingBase, bool transmit);
    void buildMissingMappings(quint16 countFirst, quint16 countLast, const QString& countItem, quint16 mappingBase);
    quint16 pdoCount(const QString& item);
    void applyComments();
    void applyComment(const QString& header, const QString& comment);
    void defaultLimits(quint16 dataType, QString& low, QString& high);
    // Sub-objects made virtual objects, logged once per object.
    void noteVirtual(quint16 index, quint8 sub, quint16 dataType);
    void logVirtualObjects();
    // What the parser skipped, and the objects outside the import range.
    void logDropped();
    // A sub-object as this import wrote it, else as the project has it.
    bool writtenSubIndex(quint16 index, quint8 sub, ObjectDataBase::SUBINDEX_DATA_T& data);
    bool rewriteSubIndex(quint16 index, quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T& data);
    static quint32 subKey(quint16 index, quint8 sub) { return quint32(index) << 8 | sub; }


    QPointer<EdsParser> mParser;
    QList<ObjectDataBase::SubEntry> mSubEntries;
    QHash<quint32, qsizetype> mSubEntryAt;
    // The objects newIndex wrote, as they are written.
    QHash<quint16, ObjectDataBase::INDEX_DATA_T> mWrittenObjects;
    QHash<quint16, QPair<QString, QString>> mDefaultLimits;
    // Per object the sub-indices and data types of its virtual sub-objects.
    QMap<quint16, QList<QPair<quint8, quint16>>> mVirtualSubs;
    // Objects of the file that lie outside the import range.
    QList<quint16> mOutsideRange;
    bool mWriteFailed = false;
};

#endif // EDSIMPORTER_H
