#ifndef DOCTXTIMPORTER_H
#define DOCTXTIMPORTER_H

#include "basedataimporter.h"

// Reads the tab-separated PGN/SPN text documentation of a J1939 line back
// into the parameter groups and parameters of one line.
class DOCTXTImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DOCTXTImporter();

    bool parsePGN(const QString& line);
    void parseDescription(const QString& line);
    void parseSPN(const QString& line);

public slots:
    void doImport() override;

private:
    bool write(bool ok);

    quint32 mCurrentPgn = 0xFFFFFFFF;
    quint32 mSpnNumber = 0;
    quint8 mCurrentDirection = 0;
    quint8 mPosition = 0;
    bool mWriteFailed = false;
};

#endif // DOCTXTIMPORTER_H
