#pragma once

#include "htmlgeneratorbase.h"

#include <QSet>

// HTML page of a J1939 line: table of contents and one section per
// parameter group with a table per parameter.
class J1939HTMLGenerator : public HtmlGeneratorBase
{
    Q_OBJECT

public:
    void doJob() override;

    void writePgn(CodeWriter& stream, quint8 direction, quint32 pgn);
    void writeSpn(CodeWriter& stream, quint8 direction, quint32 pgn, quint32 spn);

private:
    void writeLink(CodeWriter& stream, quint8 direction, quint32 pgn);
    // The section's anchor; a receive group whose number is also sent gets
    // an anchor of its own.
    QString anchor(quint8 direction, quint32 pgn) const;
    QString pgnTitle(quint32 pgn, const QString& name) const;

    QSet<quint32> mTransmitPgns;
};
