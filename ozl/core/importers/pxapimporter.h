#ifndef PXAPIMPORTER_H
#define PXAPIMPORTER_H

#include "basedataimporter.h"

// Copies one CAN line (mSourceLine) of another project file into the working
// line 255 of the project database: its objects within the low 16 bits of
// the index range, its PGNs up to 0x1FFFF of both directions, those above
// within the range of the direction mDirection, and its UDS settings.
class PXAPImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    PXAPImporter();

    static constexpr quint8 targetLine = 255;

public slots:
    void doImport() override;
};

#endif // PXAPIMPORTER_H
