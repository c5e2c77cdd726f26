#pragma once

#include "rulehighlighter.h"

// Colours DBC files: strings, the section keywords, "SPN", "J1939PG", "PGN" and lines beginning with
// "#".
class FENNIX_EXPORT DBCHighlighter : public RuleHighlighter
{
    Q_OBJECT

public:
    explicit DBCHighlighter(QTextDocument* parent);
    ~DBCHighlighter() override;
};
