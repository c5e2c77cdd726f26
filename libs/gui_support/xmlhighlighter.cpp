/*
 * The constructor registers one dark green rule; RuleHighlighter applies it.
 */
#include "xmlhighlighter.h"

XMLHighlighter::XMLHighlighter(QTextDocument* parent)
    : RuleHighlighter(parent)
{
    addRule(QStringLiteral("\".*\""), textFormat(Qt::darkGreen));
}

XMLHighlighter::~XMLHighlighter() = default;
