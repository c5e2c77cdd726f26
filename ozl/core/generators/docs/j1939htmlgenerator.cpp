/*
 * Builds one HTML page for a J1939 line: first a table of contents, then a section per parameter
 * group, transmit before receive. doJob() reads both lists of groups once and walks them twice,
 * with writeLink() for the contents and writePgn() for the sections, and writePgn() calls
 * writeSpn() for each parameter. Links and sections meet through anchor(), which relies on
 * mTransmitPgns being filled before the first link is written.
 */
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
    // Paired with clearSPNCache() below, which an abort reaches too, since it only leaves the
    // loops.
    mDatabase->cacheAllSPNs(mNode);
    CodeWriter& s = out();

    // The last argument is a member function pointer, so one loop serves links and sections. An
    // abort returns from this lambda only: the closing tags below are still written.
    auto each = [this, &s](const QList<quint32>& pgns, quint8 direction, auto write) {
        for (quint32 pgn : pgns) {
            if (mAbort) {
                qDebug() << "Generation aborted";
                return;
            }
            (this->*write)(s, direction, pgn);
        }
    };
    s.line(" <div class=\"toc\">");
    each(transmit, ObjectDataBase::DirectionTransmit, &J1939HTMLGenerator::writeLink);
    each(receive, ObjectDataBase::DirectionReceive, &J1939HTMLGenerator::writeLink);
    s.print("  </div>\n"
            "  <div class=\"center\">\n");
    each(transmit, ObjectDataBase::DirectionTransmit, &J1939HTMLGenerator::writePgn);
    each(receive, ObjectDataBase::DirectionReceive, &J1939HTMLGenerator::writePgn);
    s.print("  </div>\n"
            "  </body>\n"
            " </html>\n");
    mDatabase->clearSPNCache();
    endJob();
}

QString J1939HTMLGenerator::anchor(quint8 direction, quint32 pgn) const
{
    // A group 4096 that is both sent and received gets the anchors 4096 and 4096_rx; without the
    // suffix the receive link would jump to the transmit section.
    if (direction == ObjectDataBase::DirectionReceive && mTransmitPgns.contains(pgn))
        return QStringLiteral("%1_rx").arg(pgn);
    return QString::number(pgn);
}

QString J1939HTMLGenerator::pgnTitle(quint32 pgn, const QString& name) const
{
    // Gives 0x1000/4096 and the name for group 4096. The name is appended after the arg() calls,
    // so a %1 in it is not taken for a placeholder.
    return QStringLiteral("0x%1/%2").arg(hex(pgn, 4)).arg(pgn) + QLatin1Char(' ') + escapeHtml(name);
}

void J1939HTMLGenerator::writeLink(CodeWriter& s, quint8 direction, quint32 number)
{
    ObjectDataBase::PGN pgn;
    // writePgn() skips a group on the same failed lookup, so no link is left without its section.
    if (!mDatabase->getPGNData(mNode, number, direction, pgn))
        return;
    s.print("<a href=\"#$anchor$\">$title$</a><br>\n", { { "anchor", anchor(direction, number) }, { "title", pgnTitle(number, pgn.name) } });
}

void J1939HTMLGenerator::writePgn(CodeWriter& s, quint8 direction, quint32 number)
{
    ObjectDataBase::PGN pgn;
    if (!mDatabase->getPGNData(mNode, number, direction, pgn))
        return;
    mRowCounter = 0;
    // A <div>, not a <p>: a <p> cannot hold tables.
    s.print(" <div>\n"
            "  <table border=\"1\" width=\"600\">\n"
            "   <tr>\n"
            "    <th colspan=\"2\" id=\"$anchor$\"> PGN: $title$</th>\n"
            "   </tr>\n",
            { { "anchor", anchor(direction, number) }, { "title", pgnTitle(number, pgn.name) } });
    writeDescriptionRow(s, pgn.desc);
    s.line("  </table>");
    for (quint32 spn : mDatabase->getSPNs(mNode, number, direction)) {
        s.line(" <br/>");
        writeSpn(s, direction, number, spn);
    }
    s.print(" </div>\n"
            "  <hr noshade width=\"600\" align=\"left\"/>\n");
}

void J1939HTMLGenerator::writeSpn(CodeWriter& s, quint8 direction, quint32 pgn, quint32 number)
{
    ObjectDataBase::SPN spn;
    if (!mDatabase->getSPNData(mNode, pgn, direction, number, spn))
        return;
    s.line("  <table border=\"1\" width=\"600\">");
    writeValueRow(s,
                  "    <td style=\"font-weight:bold\">SPN </td>\n"
                  "    <td style=\"font-weight:bold\">",
                  decimal(number));
    writeValueRow(s,
                  "    <td>Name </td>\n"
                  "    <td>",
                  escapeHtml(spn.name));
    writeValueRow(s,
                  "    <td width=\"250\">Data Type</td>\n"
                  "    <td>",
                  COHelper::index2DataTypeString(spn.datatype));
    writeEmptyRow(s);
    // Only the low 16 and 8 bits are handed over: parameter number 300 arrives as 44.
    if (mImplInfo)
        writeImplementation(s, spn.implementation, spn.varname, quint16(pgn & 0xFFFF), quint8(number & 0xFF));
    s.line("  </table>");
}
