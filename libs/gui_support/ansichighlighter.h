#pragma once

#include "rulehighlighter.h"

// Colours C sources and headers: keywords, Qt class names, line and block comments, string literals,
// function names before "(" and preprocessor words.
class FENNIX_EXPORT AnsiCHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit AnsiCHighlighter(QTextDocument* parent);
    ~AnsiCHighlighter() override;
};
