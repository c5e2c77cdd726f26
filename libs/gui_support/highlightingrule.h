#pragma once

#include <QRegularExpression>
#include <QTextCharFormat>

// One rule of a syntax highlighter: every match of pattern gets format.
struct HighlightingRule
{
    QRegularExpression pattern;
    QTextCharFormat format;
};
