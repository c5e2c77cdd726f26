#pragma once

#include "objectdatabase.h"
#include "objectlistgenerator.h"

// "<base>.icsv": the importable object list of a CANopen line, read back by
// the CSV importer through its column names.
class ICSVGenerator : public ObjectListGenerator
{
    Q_OBJECT

public:
    QString outputFilePath() const override;
    int start() override;
    // Call before start(): false leaves the description column out.
    void setWriteDescription(bool write);

    bool writeObjectRow(quint16 index, const ObjectDataBase::INDEX_DATA_T& object);
    bool writeSubObjectRow(quint16 index, const ObjectDataBase::INDEX_DATA_T& object, quint8 subIndex,
                           const ObjectDataBase::SUBINDEX_DATA_T& sub);
    // The description on one line: line breaks as the import's marker,
    // white space simplified.
    static QString descriptionField(const QString& text);

protected:
    void writeHeader() override;
    void writeObjectRows(quint16 index) override;

private:
    bool mWriteDescription = true;
};
