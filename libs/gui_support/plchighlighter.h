#pragma once

#include "rulehighlighter.h"

// Colours text files with IEC 61131 declarations: VAR_EXTERNAL/END_VAR, the elementary types and (*
// ... *) comments, also across lines.
class FENNIX_EXPORT PlcHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit PlcHighlighter(QTextDocument* parent);
    ~PlcHighlighter() override;
};
