#include "htmlgenerator.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QDateTime>
#include <QDebug>

void HTMLGenerator::doJob()
{
    mManufacturerSeparator = true;
    mProfileSeparator = true;
    if (!beginJob()) {
        endJob();
        return;
    }
    mDatabase->setDescriptionLine(mNode);
    if (!writeHeader(Page::ObjectDictionary)) {
        endJob();
        return;
    }
    CodeWriter& s = out();
    writeGenerationInfo(s);
    writeComment(s);
    s << "  <div class=\"left\">\n";
    s << "  <table width=\"70%\">\n";
    s << "   <tr class=\"head\">\n";
    s << "    <td  colspan=\"2\">  Object Dictionary Documentation of " << escapeHtml(mBaseName) << "</td>\n";
    s << "   </tr>\n";
    s << "  </table>\n";
    s << "  </div>\n";

    if (!mDatabase->getLineRows(mNode, ProjectSnapshot::Objects, mRows))
        mRows = ProjectSnapshot();
    const auto& objects = mRows.line(mNode).objects;
    const auto first = objects.lowerBound(0x1000);
    s << " <div class=\"toc\">\n";
    s << "<a href=\"#gen\">Generation Information</a><br />\n";
    s << "<a href=\"#com\">Comment</a><br />\n";
    for (auto it = first; it != objects.cend(); ++it) {
        if (mAbort) {
            qDebug() << "Generation aborted";
            break;
        }
        writeTocEntry(s, it.key(), it->data);
    }
    s << "  </div>\n";

    s << "  <div class=\"center\">\n";
    for (auto it = first; it != objects.cend(); ++it) {
        if (mAbort) {
            qDebug() << "Generation aborted";
            break;
        }
        writeObject(s, it.key(), it->data);
    }
    s << "  </div>\n";
    s << "  </body>\n";
    s << " </html>\n";
    mRows = ProjectSnapshot();
    endJob();
}

void HTMLGenerator::writeGenerationInfo(CodeWriter& s)
{
    s << "  <div class=\"left\">\n";
    s << "  <table width=\"70%\">\n";
    s << "   <tr class=\"head\">\n";
    s << "    <td colspan=\"2\" id=\"gen\">Generation information " << escapeHtml(mBaseName) << "</td>\n";
    s << "   </tr>\n";
    struct InfoRow
    {
        bool alt;
        const char* cell;
        const char* item;   // null: the generation time
    };
    static const InfoRow rows[] = {
        { true, "   <td>Generation time: ", nullptr },    { false, "   <td>Vendor name:", "VendorName" },
        { true, "   <td>Product name: ", "ProductName" }, { false, "   <td>File version:", "FileVersion" },
        { true, "   <td>File Revision: ", "FileRevision" }, { false, "   <td>Order Code:", "OrderCode" },
        { true, "   <td>Created by: ", "CreatedBy" },     { false, "   <td>Modified by: ", "ModifiedBy" },
    };
    for (const InfoRow& row : rows) {
        s << (row.alt ? "   <tr class=\"alt\">\n" : "   <tr>\n");
        const QString value = row.item ? mDatabase->getDescriptionSetting(QString::fromLatin1(row.item))
                                       : QDateTime::currentDateTime().toString(Qt::TextDate);
        s << row.cell << escapeHtml(value) << "</td>\n";
        s << "   </tr>\n";
    }
    s << "  </table>\n";
    s << "  </div>\n";
    s << "<br />\n";
    s << "<br />\n";
}

void HTMLGenerator::writeComment(CodeWriter& s)
{
    s << "  <div class=\"left\">\n";
    s << "  <table width=\"70%\">\n";
    s << "   <tr class=\"head\">\n";
    s << "    <td colspan=\"2\" id=\"com\">Comment</td>\n";
    s << "   </tr>\n";
    const QStringList lines = mDatabase->getDescriptionSetting(QStringLiteral("Comment")).trimmed().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        s << "   <tr>\n";
        s << "   <td>" << escapeHtml(line) << "</td>\n";
        s << "   </tr>\n";
    }
    s << "  </table>\n";
    s << "  </div>\n";
    s << "<br />\n";
    s << "<br />\n";
}

QString HTMLGenerator::objectTitle(quint16 index, const QString& name) const
{
    return QStringLiteral("0x%1").arg(hex(index, 4)) + QLatin1Char(' ') + escapeHtml(Helper::substituteVariables(name, index, 0, 0));
}

void HTMLGenerator::writeTocEntry(CodeWriter& s, quint16 index, const ObjectDataBase::INDEX_DATA_T& object)
{
    if (index >= 0x2000 && index <= 0x5FFF && mManufacturerSeparator) {
        s << "<br>\n";
        mManufacturerSeparator = false;
    }
    if (index >= 0x6000 && mProfileSeparator) {
        s << "<br>\n";
        mProfileSeparator = false;
    }
    s << "<a href=\"#" << index << "\">" << objectTitle(index, object.name) << "</a><br>\n";
}

void HTMLGenerator::writeObject(CodeWriter& s, quint16 index, const ObjectDataBase::INDEX_DATA_T& object)
{
    mRowCounter = 0;
    s << " <div>\n";   // a <p> cannot hold tables
    s << "  <table border=\"1\" width=\"70%\">\n";
    s << "   <tr>\n";
    s << "    <th colspan=\"2\" id=\"" << index << "\"> Object: " << objectTitle(index, object.name) << "</th>\n";
    s << "   </tr>\n";
    s << "   <tr>\n";
    s << "    <td>Object Code</td>\n";
    s << "    <td>" << COHelper::objectCode2String(object.objecttype) << "</td>\n";
    s << "   </tr>\n";
    if (!object.description.isEmpty()) {
        openAlternatingRow(s);
        writeCells(s, "    <td>Description</td>\n", escapeHtml(object.description));
        closeRow(s);
    }
    s << "  </table>\n";
    for (const auto it : mRows.line(mNode).subsOf(index)) {
        s << " <br/>\n";
        writeSubObject(s, index, ProjectSnapshot::subIndexOf(it.key()), *it);
    }
    s << " </div>\n";
    s << "  <hr />\n";
}

void HTMLGenerator::writeSubObject(CodeWriter& s, quint16 index, quint8 subIndex,
                                   const ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    auto row = [&](const char* label, const QString& value, bool first = false, const char* valueOpen = "    <td>") {
        openAlternatingRow(s, first);
        writeCells(s, label, value, valueOpen);
        closeRow(s);
    };
    s << "  <table border=\"1\" width=\"70%\">\n";
    row("    <td style=\"font-weight:bold\">Sub </td>\n", QStringLiteral("0x%1").arg(hex(subIndex, 2)), true,
        "    <td style=\"font-weight:bold\">");
    row("    <td>Name </td>\n", escapeHtml(Helper::substituteVariables(sub.name, index, subIndex, 0)));
    row("    <td>Data Type</td>\n", COHelper::index2DataTypeString(sub.datatype));
    row("    <td>Access </td>\n", escapeHtml(sub.accesstype));
    if (sub.defaultineds || sub.implementation == 1)
        row("    <td>Defaultvalue </td>\n", escapeHtml(sub.defaultvalue));
    if (sub.limitineds) {
        row("    <td>Low Limit </td>\n", escapeHtml(sub.lowlimit));
        row("    <td>High Limit </td>\n", escapeHtml(sub.uplimit));
    }
    if (!sub.description.isEmpty())
        row("    <td>Description</td>\n", escapeHtml(sub.description));
    row("    <td>PDO Mapping</td>\n", COHelper::pdoMapping2String(sub.pdomapping));
    if (mImplInfo) {
        row("    <td>Implementation Type</td>\n", COHelper::implementation2String(sub.implementation));
        if (sub.implementation == 2)
            row("    <td>Variable Name</td>\n", escapeHtml(Helper::substituteVariables(sub.varname, index, subIndex, 0)));
        if (sub.size != 0)
            row("    <td>Size in bytes </td>\n", QString::number(sub.size));
    }
    s << "  </table>\n";
}
