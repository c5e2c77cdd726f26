#pragma once

#include "objectdatabase.h"
#include "objectlistgenerator.h"

// "<base>.csv": the older documentation list of a CANopen line, one row per
// sub-object.
class CSVGenerator : public ObjectListGenerator
{
    Q_OBJECT

public:
    QString outputFilePath() const override;
    int start() override;

    bool writeCsvRow(quint8 line, quint16 index, const ObjectDataBase::INDEX_DATA_T& object, quint8 subIndex,
                     const ObjectDataBase::SUBINDEX_DATA_T& sub);

protected:
    void writeHeader() override;
    void writeObjectRows(quint16 index) override;
};
