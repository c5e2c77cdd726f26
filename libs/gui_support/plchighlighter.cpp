/*
 * Fills the base class's rule list with keywords, types and the block comment; the base does all
 * the painting.
 */
#include "plchighlighter.h"

PlcHighlighter::PlcHighlighter(QTextDocument* parent)
    : RuleHighlighter(parent)
{
    // Matching is case-sensitive and by whole word, so INT does not match inside DINT.
    addWordRules({QStringLiteral("VAR_EXTERNAL"), QStringLiteral("END_VAR")}, textFormat(Qt::black, QFont::Bold));
    addWordRules({QStringLiteral("BYTE"), QStringLiteral("WORD"), QStringLiteral("DWORD"), QStringLiteral("SINT"),
                  QStringLiteral("INT"), QStringLiteral("DINT"), QStringLiteral("USINT"), QStringLiteral("UINT"),
                  QStringLiteral("UDINT"), QStringLiteral("REAL"), QStringLiteral("LREAL"), QStringLiteral("STRING")},
                 textFormat(Qt::darkRed, QFont::Bold));
    // Parentheses and asterisks are regular expression operators and need the backslashes.
    setMultiLineComment(QStringLiteral("\\(\\*"), QStringLiteral("\\*\\)"), textFormat(Qt::darkYellow));
}

PlcHighlighter::~PlcHighlighter() = default;
