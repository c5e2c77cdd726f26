#pragma once

#include "docgeneratorbase.h"

// Common frame of the HTML documentation pages: file name, start, head with
// the embedded style sheet, alternating table rows and escaping.
class HtmlGeneratorBase : public DocGeneratorBase
{
    Q_OBJECT

public:
    QString outputFilePath() const override;
    int start() override;

    // Project text as HTML: markup characters and non-ASCII characters as
    // entities (German umlauts by name), line feeds as "<br>".
    static QString escapeHtml(const QString& text);

protected:
    enum class Page { ObjectDictionary, Pgn };
    // Opens the file and writes everything up to and including "<body>".
    bool writeHeader(Page page);
    // An alternating row: its opening, `head` (the text of its cells up to
    // the value, "    <td>Name </td>\n    <td>"), the value, "</td>\n" and
    // its end. `first` marks the first row of a table, whose even opening
    // carries the half width.
    void writeValueRow(CodeWriter& stream, const char* head, QStringView value, bool first = false);
    // An alternating row without cells.
    void writeEmptyRow(CodeWriter& stream);
    // The "Description" row of a text that is not empty.
    void writeDescriptionRow(CodeWriter& stream, const QString& description);
    // The "Implementation Type" row and, for a variable (implementation 2),
    // the "Variable Name" row of `variable` (its placeholders substituted
    // with `index` and `subIndex`).
    void writeImplementation(CodeWriter& stream, quint8 implementation, const QString& variable, quint16 index,
                             quint8 subIndex);

    int mRowCounter = 0;
    bool mImplInfo = false;

private:
    // The opening line of the next alternating row.
    const char* rowOpening(bool first);
};
