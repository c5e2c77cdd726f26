#pragma once

#include "abstractgenerator.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CodeWriter;

// "gen_srdo.c": the stack's SRDO template "gen_srdo.tpl" with its
// placeholders filled from the SRDO objects (0x1301-0x1340, mapping
// 0x1381-0x13C0, signatures 0x13FF) of the project.
class SrdoGeneratorStatic : public AbstractGenerator
{
    Q_OBJECT

public:
    SrdoGeneratorStatic();
    ~SrdoGeneratorStatic() override;

    bool checkOutputWritable() override;
    int start() override;

    // 1: process variables static, entry tables constant, no includes.
    void setStaticData(quint8 value) { mStaticData = value; }
    quint8 staticData() const { return mStaticData; }
    QList<quint8> lines() const { return mLines; }

    // A mapping entry decoded, with the record of the object it maps.
    struct MappedEntry
    {
        quint16 index = 0;
        quint8 subIndex = 0;
        quint8 bits = 0;
        quint16 dataType = 5;  // UNSIGNED8 when the object does not exist
        QString variable;
    };
    MappedEntry mappedEntry(quint8 line, quint16 mappingIndex, quint8 subIndex);

    // Drops the blocks "#ifdef <name>" ... "#endif /* <name>" from the text.
    static QString removeUnusedBlock(const QString& text, const QString& name);

public slots:
    void doJob() override;

private:
    bool readTemplate();
    void replace(const QString& placeholder, const QString& text);

    // ---- texts of the template ----
    void createInformation();
    void createIncludes();
    void createInitValues();
    void createDataDefinition();
    void createOdVariables();
    void createOdEntryTables();
    // The rows of the entry table of a data type (without indentation).
    QStringList odEntryRows(quint16 dataType);
    void createSetDefaultValue();
    // The default values of an SRDO's data.
    void writeDefaultValues(CodeWriter& out, quint8 line, quint16 comm);
    // A COB-ID of the SRDO as C; a text that is no number and no node-ID
    // expression is refused (empty).
    QString srdoCobId(quint8 line, quint16 comm, quint8 sub);
    void createGetDataPtr();
    void createTransmitMapping();
    void createReceiveMapping1();
    void createReceiveMapping2();

    // The frame of the mapping texts: per line (a switch on the line in the
    // multi-line form) a switch on the SRDO number, one case per SRDO, its
    // body written by `writeCase` one level in. The defaults close the SRDO
    // switch and the line switch.
    void writeSrdoSwitch(CodeWriter& out, const char* srdoSwitch, const std::function<void(quint8, quint16)>& writeCase,
                         const char* srdoDefault, const char* lineDefault);
    // "break;" and the empty line after a case of the receive mappings.
    void writeCaseEnd(CodeWriter& out);
    bool mapsReal32(quint8 line, quint16 commIndex);
    void writeTransmitMapping(CodeWriter& out, quint8 line, quint16 commIndex);
    void writeReceiveMapping(CodeWriter& out, quint8 line, quint16 commIndex, bool normal);
    void writeInvertedCheck(CodeWriter& out, quint8 line, quint16 mappingIndex, quint8 evenSub);

    // ---- project ----
    // The lines the texts are written for: the single line, or the list.
    QList<quint8> loopLines() const;
    QList<quint16> srdos(quint8 line);
    // SRDOs whose direction is 0, 1 or 2.
    QList<quint16> mappedSrdos(quint8 line);
    int entryCount(quint8 line, quint16 mappingIndex);
    QString lineSuffix(quint8 line) const;
    // One tab in the multi-line form (its line switch), else nothing.
    QString indent() const;

    QList<quint8> mLines;
    quint8 mSingleLine = 0;
    quint8 mStaticData = 0;
    quint8 mI8Entries = 0;
    quint8 mI16Entries = 0;
    quint8 mI32Entries = 0;
    quint8 mR32Entries = 0;
    quint8 mCoreHeaders = 0;
    QString mTemplate;
    QString mLineSelector;
    // COB-IDs the generated code could not compute; the job then writes nothing.
    QStringList mRefusals;
};
