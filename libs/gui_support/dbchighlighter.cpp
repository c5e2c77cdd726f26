/*
 * Hands patterns, word lists and their formats to the base class in the constructor; no other code
 * here takes part in the colouring.
 */
#include "dbchighlighter.h"

DBCHighlighter::DBCHighlighter(QTextDocument* parent)
    : RuleHighlighter(parent)
{
    // Greedy match: with two strings in one line it runs from the first quote to the last.
    addRule(QStringLiteral("\".*\""), textFormat(Qt::darkGreen));
    addWordRules({QStringLiteral("NS_"), QStringLiteral("BS_"), QStringLiteral("BU_"), QStringLiteral("BO_"),
                  QStringLiteral("SG_"), QStringLiteral("CM_"), QStringLiteral("Brot"), QStringLiteral("BA_"),
                  QStringLiteral("BA_DEF_"), QStringLiteral("BA_DEF_DEF_")},
                 textFormat(Qt::darkBlue, QFont::Normal));
    addWordRules({QStringLiteral("SPN"), QStringLiteral("J1939PG"), QStringLiteral("PGN")},
                 textFormat(Qt::darkRed, QFont::Bold));
    // Only a "#" in the first column counts; an indented one is not matched.
    addRule(QStringLiteral("^#.*"), textFormat(Qt::darkYellow));
}

DBCHighlighter::~DBCHighlighter() = default;
