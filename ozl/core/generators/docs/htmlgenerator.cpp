/*
 * Builds the page of one line from top to bottom: generation details, comment, linked contents,
 * then a section per object. doJob reads the line's objects once into mRows and walks them twice,
 * first for the contents and then for the sections, so that both show the same set in the same
 * order. The writing methods share that snapshot, the row counter and two flags that place gaps in
 * the contents. The snapshot must stay filled until the last section is written.
 */
#include "htmlgenerator.h"

#include "cohelper.h"
#include "helper.h"
#include "objectdatabase.h"

#include <QDateTime>
#include <QDebug>

namespace {

// The end of the generation information and comment tables.
const char kInfoTableEnd[] =
    "  </table>\n"
    "  </div>\n"
    "<br />\n"
    "<br />\n";

} // namespace

void HTMLGenerator::doJob()
{
    // Set again for each job, since writeTocEntry clears them and a second run would otherwise
    // lose its gaps.
    mManufacturerSeparator = true;
    mProfileSeparator = true;
    // Even a job that fails to begin goes through endJob, which is where finishJob is called.
    if (!beginJob()) {
        endJob();
        return;
    }
    // Must come before writeGenerationInfo and writeComment, which read the description settings.
    mDatabase->setDescriptionLine(mNode);
    if (!writeHeader(Page::ObjectDictionary)) {
        endJob();
        return;
    }
    // Valid only now, because writeHeader is what opens the file.
    CodeWriter& s = out();
    writeGenerationInfo(s);
    writeComment(s);
    s.print("  <div class=\"left\">\n"
            "  <table width=\"70%\">\n"
            "   <tr class=\"head\">\n"
            "    <td  colspan=\"2\">  Object Dictionary Documentation of $base$</td>\n"
            "   </tr>\n"
            "  </table>\n"
            "  </div>\n",
            { { "base", escapeHtml(mBaseName) } });

    // A failed read falls back to an empty snapshot, so the page is still completed, with no
    // objects in it.
    if (!mDatabase->getLineRows(mNode, ProjectSnapshot::Objects, mRows))
        mRows = ProjectSnapshot();
    const auto& objects = mRows.line(mNode).objects;
    // Indexes below 0x1000 are left out of both the contents and the sections.
    const auto first = objects.lowerBound(0x1000);
    s.print(" <div class=\"toc\">\n"
            "<a href=\"#gen\">Generation Information</a><br />\n"
            "<a href=\"#com\">Comment</a><br />\n");
    for (auto it = first; it != objects.cend(); ++it) {
        // Aborting ends only the loop; the closing tags still follow and the output still goes to
        // endJob.
        if (mAbort) {
            qDebug() << "Generation aborted";
            break;
        }
        writeTocEntry(s, it.key(), it->data);
    }
    s.line("  </div>");

    s.line("  <div class=\"center\">");
    for (auto it = first; it != objects.cend(); ++it) {
        if (mAbort) {
            qDebug() << "Generation aborted";
            break;
        }
        writeObject(s, it.key(), it->data);
    }
    s.print("  </div>\n"
            "  </body>\n"
            " </html>\n");
    // Releases the rows once the page is written. The reference and iterators into them are not to
    // be used after this.
    mRows = ProjectSnapshot();
    endJob();
}

void HTMLGenerator::writeGenerationInfo(CodeWriter& s)
{
    s.print("  <div class=\"left\">\n"
            "  <table width=\"70%\">\n"
            "   <tr class=\"head\">\n"
            "    <td colspan=\"2\" id=\"gen\">Generation information $base$</td>\n"
            "   </tr>\n",
            { { "base", escapeHtml(mBaseName) } });
    struct InfoRow
    {
        bool alt;
        const char* label;
        const char* item;   // null: the generation time
    };
    static const InfoRow rows[] = {
        { true, "Generation time: ", nullptr },    { false, "Vendor name:", "VendorName" },
        { true, "Product name: ", "ProductName" }, { false, "File version:", "FileVersion" },
        { true, "File Revision: ", "FileRevision" }, { false, "Order Code:", "OrderCode" },
        { true, "Created by: ", "CreatedBy" },     { false, "Modified by: ", "ModifiedBy" },
    };
    // Shading comes from the table's own alt flag here, not from mRowCounter, so a new entry must
    // keep up the alternation by hand.
    for (const InfoRow& row : rows) {
        const QString value = row.item ? mDatabase->getDescriptionSetting(QString::fromLatin1(row.item))
                                       : QDateTime::currentDateTime().toString(Qt::TextDate);
        s.print("$opening$\n"
                "   <td>$label$$value$</td>\n"
                "   </tr>\n",
                { { "opening", row.alt ? QStringLiteral("   <tr class=\"alt\">") : QStringLiteral("   <tr>") },
                  { "label", QString::fromLatin1(row.label) },
                  { "value", escapeHtml(value) } });
    }
    s.print(kInfoTableEnd);
}

void HTMLGenerator::writeComment(CodeWriter& s)
{
    s.print("  <div class=\"left\">\n"
            "  <table width=\"70%\">\n"
            "   <tr class=\"head\">\n"
            "    <td colspan=\"2\" id=\"com\">Comment</td>\n"
            "   </tr>\n");
    // Trimming first avoids blank rows at either end, while blank lines inside the text are kept.
    // An empty comment still splits into one empty string and gives one empty row.
    const QStringList lines = mDatabase->getDescriptionSetting(QStringLiteral("Comment")).trimmed().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        s.print("   <tr>\n"
                "   <td>$line$</td>\n"
                "   </tr>\n",
                { { "line", escapeHtml(line) } });
    }
    s.print(kInfoTableEnd);
}

// Shared by contents and section heading so the two read alike. Placeholders are replaced before
// escaping, so that inserted text is escaped as well.
QString HTMLGenerator::objectTitle(quint16 index, const QString& name) const
{
    return cHex(index, 4) + QLatin1Char(' ') + escapeHtml(Helper::substituteVariables(name, index, 0, 0));
}

void HTMLGenerator::writeTocEntry(CodeWriter& s, quint16 index, const ObjectDataBase::INDEX_DATA_T& object)
{
    // Puts one gap before the first object of this range, which relies on ascending indexes. With
    // 0x1000, 0x2000, 0x2001 and 0x6000, gaps appear before 0x2000 and 0x6000 only.
    if (index >= 0x2000 && index <= 0x5FFF && mManufacturerSeparator) {
        s.line("<br>");
        mManufacturerSeparator = false;
    }
    if (index >= 0x6000 && mProfileSeparator) {
        s.line("<br>");
        mProfileSeparator = false;
    }
    // The anchor is the decimal index, "#4096" for 0x1000, and has to match the id that
    // writeObject gives its heading.
    s.print("<a href=\"#$index$\">$title$</a><br>\n", { { "index", decimal(index) }, { "title", objectTitle(index, object.name) } });
}

void HTMLGenerator::writeObject(CodeWriter& s, quint16 index, const ObjectDataBase::INDEX_DATA_T& object)
{
    // Restarted per object; writeSubObject does not reset it, so its tables carry on the count.
    mRowCounter = 0;
    // A <div>, not a <p>: a <p> cannot hold tables.
    s.print(" <div>\n"
            "  <table border=\"1\" width=\"70%\">\n"
            "   <tr>\n"
            "    <th colspan=\"2\" id=\"$index$\"> Object: $title$</th>\n"
            "   </tr>\n"
            "   <tr>\n"
            "    <td>Object Code</td>\n"
            "    <td>$objectCode$</td>\n"
            "   </tr>\n",
            { { "index", decimal(index) },
              { "title", objectTitle(index, object.name) },
              { "objectCode", COHelper::objectCode2String(object.objecttype) } });
    writeDescriptionRow(s, object.description);
    s.line("  </table>");
    // The object's own table is closed by now; its sub-objects follow as separate tables inside
    // the same <div>.
    for (const auto it : mRows.line(mNode).subsOf(index)) {
        s.line(" <br/>");
        writeSubObject(s, index, ProjectSnapshot::subIndexOf(it.key()), *it);
    }
    s.print(" </div>\n"
            "  <hr />\n");
}

void HTMLGenerator::writeSubObject(CodeWriter& s, quint16 index, quint8 subIndex,
                                   const ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    s.line("  <table border=\"1\" width=\"70%\">");
    // The head text ends inside an open cell, which writeValueRow closes after the value. As "0x"
    // is already part of that text, the value comes from hex() and not cHex().
    writeValueRow(s,
                  "    <td style=\"font-weight:bold\">Sub </td>\n"
                  "    <td style=\"font-weight:bold\">0x",
                  hex(subIndex, 2), true);
    writeValueRow(s,
                  "    <td>Name </td>\n"
                  "    <td>",
                  escapeHtml(Helper::substituteVariables(sub.name, index, subIndex, 0)));
    writeValueRow(s,
                  "    <td>Data Type</td>\n"
                  "    <td>",
                  COHelper::index2DataTypeString(sub.datatype));
    writeValueRow(s,
                  "    <td>Access </td>\n"
                  "    <td>",
                  escapeHtml(sub.accesstype));
    // Implementation 1 shows its default value even when the defaultineds flag is not set.
    if (sub.defaultineds || sub.implementation == 1)
        writeValueRow(s,
                      "    <td>Defaultvalue </td>\n"
                      "    <td>",
                      escapeHtml(sub.defaultvalue));
    // One flag governs both limits, so they appear together or not at all.
    if (sub.limitineds) {
        writeValueRow(s,
                      "    <td>Low Limit </td>\n"
                      "    <td>",
                      escapeHtml(sub.lowlimit));
        writeValueRow(s,
                      "    <td>High Limit </td>\n"
                      "    <td>",
                      escapeHtml(sub.uplimit));
    }
    writeDescriptionRow(s, sub.description);
    writeValueRow(s,
                  "    <td>PDO Mapping</td>\n"
                  "    <td>",
                  COHelper::pdoMapping2String(sub.pdomapping));
    // Implementation details are optional and come last, after the rows that each sub-object has.
    if (mImplInfo)
        writeImplementationRows(s, index, subIndex, sub);
    s.line("  </table>");
}

void HTMLGenerator::writeImplementationRows(CodeWriter& s, quint16 index, quint8 subIndex,
                                            const ObjectDataBase::SUBINDEX_DATA_T& sub)
{
    writeImplementation(s, sub.implementation, sub.varname, index, subIndex);
    // A size of 0 leaves the row out instead of printing a zero.
    if (sub.size != 0)
        writeValueRow(s,
                      "    <td>Size in bytes </td>\n"
                      "    <td>",
                      decimal(sub.size));
}
