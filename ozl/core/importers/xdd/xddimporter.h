#ifndef XDDIMPORTER_H
#define XDDIMPORTER_H

#include "basedataimporter.h"

#include <QSet>

class QXmlStreamReader;

// Reads a CANopen FD device description (XDD, CiA 1311) into the object
// dictionary of one line: every "CANopenFDDataObject" becomes an object,
// every "CANopenFDDataElement" after it one of its sub-objects, and the
// device data (identity, file data, bit rates, granularity, boot-up and LSS
// features, dummy usage) description settings. All of it in one
// transaction: a file that is not such an XDD or not well-formed leaves
// the project as it was. The index range is not applied. An entry whose
// index, sub-index, object type or data type does not fit its field is not
// imported; the log names it.
class XDDImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    XDDImporter();

public slots:
    void doImport() override;

private:
    // The index of the object written, 0 when the element is not imported.
    quint16 readObject(const QXmlStreamReader& xml);
    void readSubObject(const QXmlStreamReader& xml, quint16 index);
    void readDeviceData(const QXmlStreamReader& xml);
    void setDescription(const QString& item, const QString& value);
    void write(bool ok);

    bool mWriteFailed = false;
    // The bit rates of "supportedBaudRate" elements, in kbit/s.
    QSet<int> mBaudRates;
    bool mBaudRatesGiven = false;
};

#endif // XDDIMPORTER_H
