#pragma once

#include "rulehighlighter.h"

// Colours double-quoted strings of XML files.
class FENNIX_EXPORT XMLHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit XMLHighlighter(QTextDocument* parent);
    ~XMLHighlighter() override;
};
