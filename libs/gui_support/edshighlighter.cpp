/*
 * Passes the colour rules for EDS and DCF text to the base class in the constructor; the patterns
 * and words below are all that is specific to these formats.
 */
#include "edshighlighter.h"

EdsHighlighter::EdsHighlighter(QTextDocument* parent)
    : RuleHighlighter(parent)
{
    addWordRules({QStringLiteral("SupportedObjects"), QStringLiteral("ParameterName"), QStringLiteral("ObjectType"),
                  QStringLiteral("DataType"), QStringLiteral("AccessType"), QStringLiteral("DefaultValue"),
                  QStringLiteral("PDOMapping"), QStringLiteral("SubNumber"), QStringLiteral("LowLimit"),
                  QStringLiteral("HighLimit"), QStringLiteral("ObjFlags")},
                 textFormat(Qt::darkBlue, QFont::Normal));
    addWordRules({QStringLiteral("Denotation"), QStringLiteral("ParameterValue")}, textFormat(Qt::darkRed, QFont::Bold));
    // A semicolon anywhere in the line starts the match, not only one at its beginning.
    addRule(QStringLiteral(";[^\n]*"), textFormat(Qt::darkYellow));
    addRule(QStringLiteral("\".*\""), textFormat(Qt::darkGreen));
    // Greedy: runs from the first "[" to the last "]" of the line.
    addRule(QStringLiteral("\\[.*\\]"), textFormat(Qt::red));
}

EdsHighlighter::~EdsHighlighter() = default;
