#pragma once

#include "rulehighlighter.h"

// Colours EDS and DCF device descriptions: the common keys, "Denotation" and "ParameterValue",
// comments, strings and section lines.
class FENNIX_EXPORT EdsHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit EdsHighlighter(QTextDocument* parent);
    ~EdsHighlighter() override;
};
