#pragma once

#include "docs/docgeneratorbase.h"
#include "dbcnameset.h"
#include "objectdatabase.h"
#include "projectsnapshot.h"

#include <QList>
#include <QSet>
#include <QStringList>

// "<base>.dbc" of a raw CAN line: one message per CAN-ID and direction, one
// signal per data element, with cycle time and send type attributes. The
// DBC text is written directly, without the CAN database library.
class RawCANDBCGenerator : public DocGeneratorBase
{
    Q_OBJECT

public:
    QString outputFilePath() const override;
    int start() override;
    void doJob() override;

    // DBC message id of a stored identifier: extended identifiers (any of
    // the bits 29 to 31 set) as their low 29 bits with bit 31 set.
    static quint32 dbcMessageId(quint32 storedId);
    // Whole bytes up to the end of the last element; 8 without elements.
    static quint8 messageLength(const QList<const ObjectDataBase::DataElement*>& elements);

private:
    // One CAN-ID with its data elements, found once for all sections: the
    // records are those of mRows.
    struct Message
    {
        quint32 id = 0;
        const ObjectDataBase::CANID* record = nullptr;
        quint8 direction = 0;
        QString name;
        QList<const ObjectDataBase::DataElement*> elements;
        // Per element; empty for a filler, which is written as a gap.
        QStringList signalNames;
    };

    void readMessages(quint8 direction);
    void writeMessages(CodeWriter& stream, quint8 direction);
    void writeComments(CodeWriter& stream, quint8 direction);
    void writeAttributes(CodeWriter& stream, quint8 direction);
    void writeValueTypes(CodeWriter& stream);
    static QByteArray quoted(const QString& text);

    ProjectSnapshot mRows;  // the line's raw CAN records during the job
    QList<Message> mMessages;
    DbcNameSet mMessageNames;
};
