#ifndef BOATXMLIMPORTER_H
#define BOATXMLIMPORTER_H

#include "basedataimporter.h"

#include <QSet>
#include <QStringList>

class QXmlStreamReader;

// Reads an XML description of parameter groups ("PGNInfo" elements with
// their "Field" parameters) into transmit PGNs and SPNs of one line. Groups
// that the import wrote and that end up without SPNs, or with an SPN of
// no data type, are removed again. All of it in one transaction: a file
// that is not well-formed, holds no group or names a PGN above 18 bits
// leaves the project as it was.
class BoatXMLImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    BoatXMLImporter();

    // The reader stands on a "PGNInfo" start element; the PGN of the group
    // written, 0 when none was.
    quint32 readPGNInfo(QXmlStreamReader& xml);
    // The reader stands on a "Field" start element; the parameter number
    // after the field.
    quint32 readField(QXmlStreamReader& xml, quint32 pgn);

public slots:
    void doImport() override;

private:
    void removeIncompleteGroups();
    void write(bool ok);

    quint32 mParameterNumber = 0;
    QSet<quint32> mWrittenGroups;
    // Where the file names PGNs above 18 bits; such a file is refused.
    QStringList mTooLarge;
    bool mWriteFailed = false;
};

#endif // BOATXMLIMPORTER_H
