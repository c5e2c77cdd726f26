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

    void writeUnpackCode(CodeWriter& out, quint8 line, quint32 pgn);
    void writePackCode(CodeWriter& out, quint8 line, quint32 pgn);
    void writeOldUnpackCode(CodeWriter& out, quint8 line, quint32 pgn);
    void writeOldPackCode(CodeWriter& out, quint8 line, quint32 pgn);

public slots:
    void doJob() override;

private:
    void writeFileHeader(CodeWriter& out, const QString& prototypes);
    void writeGlobalVariables(CodeWriter& out);
    void writeRecordTables(CodeWriter& out);
    void writeLocalFunctions(CodeWriter& out);
    void writeTxPgnLookup(CodeWriter& out);
    void writeRecordLookups(CodeWriter& out);
    void writeRecordIndexLookup(CodeWriter& out);
    void writeRecordSourceLookup(CodeWriter& out);
    void writeRecordConfigLookup(CodeWriter& out);
    void writeRxPgnLookup(CodeWriter& out);
    void writeTxSctLookup(CodeWriter& out);
    void writeMappingFunctions(CodeWriter& out);
    // The comment and the head of a mapping function up to its "{".
    void writeMappingHead(CodeWriter& out, const char* name, const char* brief, const char* called,
                          const char* purpose);
    // "if (pgn == ...) {" of a PGN in a mapping function.
    void writeMappingOpening(CodeWriter& out, quint8 line, const ObjectDataBase::PGN& pgn);
    // The line parameter of a function head (multi-line code), and the
    // line argument of a call with its ", ".
    QString lineParameter(const char* indent) const;
    QString lineArgument() const;

    bool mNewMapping = true;
    QString mTemplateFolder;
};
