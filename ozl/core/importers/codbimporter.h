#ifndef CODBIMPORTER_H
#define CODBIMPORTER_H

#include "basedataimporter.h"
#include "objectdatabase.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Reads a CANopen profile database text (CODB) into the object dictionary of
// the importer's line. One object or sub-object per line, fields separated
// by ":"; "#" lines are comments and "$tttt=ssss" lines make object tttt a
// copy of object ssss (only with setIncludeCopies(true)). Object lines
// honour the index range, sub-object lines are written whatever their
// index, so a device profile can complete objects of another profile.
//
// The whole file goes in one transaction: a line that cannot be read (an
// index or sub-index that is no hexadecimal number, an unknown object kind
// or data type, a broken copy line) or a failed write stops the import with
// an error that names the line, and the project is left as it was.
class CODBImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    CODBImporter();

    void setIncludeCopies(bool include);
    bool includeCopies() const { return mIncludeCopies; }

    // Each handles one line of the file; false (with lineError() set) when
    // the line is malformed or its write failed.
    bool parseObjectLine(QString line);
    bool parseSubObjectLine(QString line);
    bool parseVarObject(quint16 index, QString name, CANopen::ObjectCategory category, QStringList fields);

    QString lineError() const { return mLineError; }

public slots:
    void doImport() override;

private:
    bool parseCopyLine(const QString& line);
    bool readIndex(const QString& field, quint16& index);
    bool readDataType(const QString& field, quint16& dataType);
    bool readObject(quint16 index, ObjectDataBase::INDEX_DATA_T& data);
    bool writeObject(quint16 index, const ObjectDataBase::INDEX_DATA_T& data);
    bool writeSubObject(quint16 index, quint8 sub, const ObjectDataBase::SUBINDEX_DATA_T& data);

    bool mIncludeCopies = false;
    QString mLineError;
    // Objects of the line as far as this import has seen them: written,
    // or looked up once (a missing object is cached as object code 0).
    QHash<quint16, ObjectDataBase::INDEX_DATA_T> mObjects;
};

#endif // CODBIMPORTER_H
