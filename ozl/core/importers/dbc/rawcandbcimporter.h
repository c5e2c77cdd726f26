#ifndef RAWCANDBCIMPORTER_H
#define RAWCANDBCIMPORTER_H

#include "basedbcimporter.h"
#include "dbclayout.h"

#include <QPointer>

#include <optional>

// Imports the messages of a DBC file as raw CAN identifiers with their
// signals as data elements, always into line 255. Gaps between signals and
// the bytes after the last signal up to the message's DLC become "padding"
// elements, so that the CAN-ID keeps the layout and length the file gives
// where a frame of the project has that length: 8 bytes at most, with CAN FD
// 64 bytes in the lengths of a CAN FD frame. What the project cannot hold of
// a message (factor, offset, range, unit, value tables, multiplexing, byte
// order across bytes, signals beyond the frame, the DLC) is named in the log
// per message.
class RawCanDBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    RawCanDBCImporter();

    bool addCanId(quint32 identifier);
    static QString makeVariableName(const QString& name);
    // The stored form of a file identifier: 29-bit identifiers carry bit 29.
    static quint32 storedCanId(quint32 identifier);

public slots:
    void doImport() override;

private:
    QPointer<BASEDBCImporter> mParser;
    bool mWriteFailed = false;
    // The texts of the loss notes, looked up once per import.
    std::optional<DbcLayout::LossTexts> mLossTexts;
    // The payload of a frame of the project, in bits: 64, or 512 with CAN FD.
    quint32 mFrameBits = 64;
};

#endif // RAWCANDBCIMPORTER_H
