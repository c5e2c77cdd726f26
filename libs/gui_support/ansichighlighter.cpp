/*
 * Hands the base class its whole rule set once, at construction, and leaves the matching to it;
 * colours are picked here, so a new rule belongs in the constructor.
 */
#include "ansichighlighter.h"

AnsiCHighlighter::AnsiCHighlighter(QTextDocument* parent)
    : RuleHighlighter(parent)
{
    addWordRules({QStringLiteral("char"),      QStringLiteral("class"),    QStringLiteral("const"),
                  QStringLiteral("double"),    QStringLiteral("enum"),     QStringLiteral("explicit"),
                  QStringLiteral("friend"),    QStringLiteral("inline"),   QStringLiteral("int"),
                  QStringLiteral("long"),      QStringLiteral("namespace"), QStringLiteral("operator"),
                  QStringLiteral("private"),   QStringLiteral("protected"), QStringLiteral("public"),
                  QStringLiteral("short"),     QStringLiteral("signals"),  QStringLiteral("signed"),
                  QStringLiteral("slots"),     QStringLiteral("static"),   QStringLiteral("struct"),
                  QStringLiteral("template"),  QStringLiteral("typedef"),  QStringLiteral("typename"),
                  QStringLiteral("union"),     QStringLiteral("unsigned"), QStringLiteral("virtual"),
                  QStringLiteral("void"),      QStringLiteral("volatile")},
                 textFormat(Qt::darkBlue, QFont::Bold));
    // Needs letters alone after the Q: QString matches, while Q_OBJECT does not, because the
    // underscore is no letter.
    addRule(QStringLiteral("\\bQ[A-Za-z]+\\b"), textFormat(Qt::darkMagenta, QFont::Bold));
    addRule(QStringLiteral("//[^\n]*"), textFormat(Qt::darkYellow));
    addRule(QStringLiteral("\".*\""), textFormat(Qt::darkGreen));
    // The lookahead tests for the bracket without taking it, so in foo(1) just foo is coloured.
    addRule(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), textFormat(Qt::blue, -1, true));
    // The star also lets a lone # match, so in "# define" the # is coloured and the word is not.
    addRule(QStringLiteral("#[a-z]*"), textFormat(Qt::darkRed));
    setMultiLineComment(QStringLiteral("/\\*"), QStringLiteral("\\*/"), textFormat(Qt::darkYellow));
}

AnsiCHighlighter::~AnsiCHighlighter() = default;
