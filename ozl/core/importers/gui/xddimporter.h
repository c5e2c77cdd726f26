#ifndef XDDIMPORTER_H
#define XDDIMPORTER_H

#include "basedataimporter.h"

class QXmlStreamReader;

// Reads a CANopen FD device description (XDD, CiA 1311) into the object
// dictionary of one line: every "CANopenFDDataObject" becomes an object,
// every "CANopenFDDataElement" after it one of its sub-objects, and the
// product name a description setting. All of it in one transaction: a
// file that is not such an XDD or not well-formed leaves the project as
// it was. The index range is not applied.
class XDDImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    XDDImporter();

public slots:
    void doImport() override;

private:
    // The index of the object written, 0 when the element has no index.
    quint16 readObject(const QXmlStreamReader& xml);
    void readSubObject(const QXmlStreamReader& xml, quint16 index);
    void write(bool ok);

    bool mWriteFailed = false;
};

#endif // XDDIMPORTER_H
