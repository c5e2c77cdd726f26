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
    // Opens an alternating row; `first` marks the first row of a table
    // whose even row opening carries the half width.
    void openAlternatingRow(CodeWriter& stream, bool first = false);
    void closeRow(CodeWriter& stream);
    // A two-cell row: the label cell as given, then the value cell.
    void writeCells(CodeWriter& stream, const char* labelCell, const QString& value,
                    const char* valueOpen = "    <td>");

    int mRowCounter = 0;
    bool mImplInfo = false;
};
