#include "j1939htmlgenerator.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QDebug>

void J1939HTMLGenerator::doJob()
{
    if (!beginJob() || !writeHeader(Page::Pgn)) {
        endJob();
        return;
    }
    const QList<quint32> transmit = mDatabase->getPGNs(mNode, ObjectDataBase::DirectionTransmit, false);
    const QList<quint32> receive = mDatabase->getPGNs(mNode, ObjectDataBase::DirectionReceive, false);
    mTransmitPgns = QSet<quint32>(transmit.begin(), transmit.end());
    mDatabase->cacheAllSPNs(mNode);
    CodeWriter& s = out();

    auto each = [this, &s](const QList<quint32>& pgns, quint8 direction, auto write) {
        for (quint32 pgn : pgns) {
            if (mAbort) {
                qDebug() << "Generation aborted";
                return;
            }
            (this->*write)(s, direction, pgn);
        }
    };
    s << " <div class=\"toc\">\n";
    each(transmit, ObjectDataBase::DirectionTransmit, &J1939HTMLGenerator::writeLink);
    each(receive, ObjectDataBase::DirectionReceive, &J1939HTMLGenerator::writeLink);
    s << "  </div>\n";
    s << "  <div class=\"center\">\n";
    each(transmit, ObjectDataBase::DirectionTransmit, &J1939HTMLGenerator::writePgn);
    each(receive, ObjectDataBase::DirectionReceive, &J1939HTMLGenerator::writePgn);
    s << "  </div>\n";
    s << "  </body>\n";
    s << " </html>\n";
    mDatabase->clearSPNCache();
    endJob();
}

QString J1939HTMLGenerator::anchor(quint8 direction, quint32 pgn) const
{
    if (direction == ObjectDataBase::DirectionReceive && mTransmitPgns.contains(pgn))
        return QStringLiteral("%1_rx").arg(pgn);
    return QString::number(pgn);
}

QString J1939HTMLGenerator::pgnTitle(quint32 pgn, const QString& name) const
{
    return QStringLiteral("0x%1/%2").arg(hex(pgn, 4)).arg(pgn) + QLatin1Char(' ') + escapeHtml(name);
}

void J1939HTMLGenerator::writeLink(CodeWriter& s, quint8 direction, quint32 number)
{
    ObjectDataBase::PGN pgn;
    if (!mDatabase->getPGNData(mNode, number, direction, pgn))
        return;
    s << "<a href=\"#" << anchor(direction, number) << "\">" << pgnTitle(number, pgn.name) << "</a><br>\n";
}

void J1939HTMLGenerator::writePgn(CodeWriter& s, quint8 direction, quint32 number)
{
    ObjectDataBase::PGN pgn;
    if (!mDatabase->getPGNData(mNode, number, direction, pgn))
        return;
    mRowCounter = 0;
    s << " <div>\n";   // a <p> cannot hold tables
    s << "  <table border=\"1\" width=\"600\">\n";
    s << "   <tr>\n";
    s << "    <th colspan=\"2\" id=\"" << anchor(direction, number) << "\"> PGN: " << pgnTitle(number, pgn.name) << "</th>\n";
    s << "   </tr>\n";
    if (!pgn.desc.isEmpty()) {
        openAlternatingRow(s);
        writeCells(s, "    <td>Description</td>\n", escapeHtml(pgn.desc));
        closeRow(s);
    }
    s << "  </table>\n";
    for (quint32 spn : mDatabase->getSPNs(mNode, number, direction)) {
        s << " <br/>\n";
        writeSpn(s, direction, number, spn);
    }
    s << " </div>\n";
    s << "  <hr noshade width=\"600\" align=\"left\"/>\n";
}

void J1939HTMLGenerator::writeSpn(CodeWriter& s, quint8 direction, quint32 pgn, quint32 number)
{
    ObjectDataBase::SPN spn;
    if (!mDatabase->getSPNData(mNode, pgn, direction, number, spn))
        return;
    auto row = [&](const char* label, const QString& value, const char* valueOpen = "    <td>") {
        openAlternatingRow(s);
        writeCells(s, label, value, valueOpen);
        closeRow(s);
    };
    s << "  <table border=\"1\" width=\"600\">\n";
    row("    <td style=\"font-weight:bold\">SPN </td>\n", QStringLiteral("%1").arg(number), "    <td style=\"font-weight:bold\">");
    row("    <td>Name </td>\n", escapeHtml(spn.name));
    row("    <td width=\"250\">Data Type</td>\n", COHelper::index2DataTypeString(spn.datatype));
    openAlternatingRow(s);
    closeRow(s);
    if (mImplInfo) {
        row("    <td>Implementation Type</td>\n", COHelper::implementation2String(spn.implementation));
        if (spn.implementation == 2)
            row("    <td>Variable Name</td>\n",
                escapeHtml(Helper::substituteVariables(spn.varname, quint16(pgn & 0xFFFF), quint8(number & 0xFF), 0)));
    }
    s << "  </table>\n";
}
