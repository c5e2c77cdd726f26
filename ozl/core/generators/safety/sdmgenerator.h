#pragma once

#include "sdmgeneratorbase.h"

// "gen_sdg.c" for the classic stack, written whole: head, variables,
// reception record tables, lookup and mapping functions and the code
// templates of the program's data folder.
class SDMGenerator : public SDMGeneratorBase
{
    Q_OBJECT

public:
    SDMGenerator();

    // Also chooses the form of the pack code: the old one when the output
    // folder holds "old_sdm_mapping.txt".
    bool checkOutputWritable() override;
    bool newMapping() const { return mNewMapping; }

    // Folder of the code templates; the "data" folder beside the program
    // unless set.
    void setTemplateFolder(const QString& folder) { mTemplateFolder = folder; }
    QString templateFolder() const;

    void writeUnpackCode(QTextStream& out, quint8 line, quint32 pgn);
    void writePackCode(QTextStream& out, quint8 line, quint32 pgn);
    void writeOldUnpackCode(QTextStream& out, quint8 line, quint32 pgn);
    void writeOldPackCode(QTextStream& out, quint8 line, quint32 pgn);

public slots:
    void doJob() override;

private:
    void writeFileHeader(QTextStream& out, const QString& prototypes);
    void writeGlobalVariables(QTextStream& out);
    void writeRecordTables(QTextStream& out);
    void writeLocalFunctions(QTextStream& out);
    void writeTxPgnLookup(QTextStream& out);
    void writeRecordLookups(QTextStream& out);
    void writeTxSctLookup(QTextStream& out);
    void writeMappingFunctions(QTextStream& out);
    QString lineParameter(const char* indent) const;

    bool mNewMapping = true;
    QString mTemplateFolder;
};
