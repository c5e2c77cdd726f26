/*
 * Paints each text block in two passes: first the rules in the order they were added, then the
 * multi-line comment. Subclasses fill the rules through the protected methods, and Qt calls
 * highlightBlock for each block that needs painting. The block state carries an open comment into
 * the next block.
 */
#include "rulehighlighter.h"

RuleHighlighter::RuleHighlighter(QTextDocument* parent)
    : QSyntaxHighlighter(parent)
{
}

RuleHighlighter::~RuleHighlighter() = default;

void RuleHighlighter::addRule(const QString& pattern, const QTextCharFormat& format)
{
    // The pattern is compiled as given, and its position in the list decides which format wins.
    mRules.append({QRegularExpression(pattern), format});
}

void RuleHighlighter::addWordRules(const QStringList& words, const QTextCharFormat& format)
{
    // Words go into the pattern unescaped, so a word with regular expression characters would act
    // as a pattern.
    for (const QString& word : words)
        addRule(QStringLiteral("\\b%1\\b").arg(word), format);
}

void RuleHighlighter::setMultiLineComment(const QString& startPattern, const QString& endPattern,
                                          const QTextCharFormat& format)
{
    mHasMultiLineComment = true;
    mCommentStart.setPattern(startPattern);
    mCommentEnd.setPattern(endPattern);
    mCommentFormat = format;
}

QTextCharFormat RuleHighlighter::textFormat(Qt::GlobalColor colour, int weight, bool italic)
{
    // Properties that are not set stay out of the format and do not override the text's own.
    QTextCharFormat format;
    format.setForeground(QBrush(colour, Qt::SolidPattern));
    if (weight >= 0)
        format.setFontWeight(weight);
    if (italic)
        format.setFontItalic(true);
    return format;
}

void RuleHighlighter::highlightBlock(const QString& text)
{
    // The comment pass must come second, so that keywords inside a comment take the comment's
    // format.
    applyRules(text);
    if (mHasMultiLineComment)
        applyMultiLineComment(text);
}

void RuleHighlighter::applyRules(const QString& text)
{
    for (const HighlightingRule& rule : qAsConst(mRules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            setFormat(static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()),
                      rule.format);
        }
    }
}

void RuleHighlighter::applyMultiLineComment(const QString& text)
{
    // Set on every call, so that a block whose comment was removed loses its old state; Qt
    // repaints the following block when the state changes.
    setCurrentBlockState(OutsideComment);
    qsizetype start = 0;
    // The first block has previous state -1 and counts as outside. After an open comment, start
    // stays 0 and the search for the end begins at the block's first character.
    if (previousBlockState() != InsideComment)
        start = text.indexOf(mCommentStart);
    while (start >= 0) {
        const QRegularExpressionMatch end = mCommentEnd.match(text, start);
        qsizetype length = 0;
        if (end.hasMatch()) {
            // In "a (* b *) c" the start is 2 and the end matches at 7 with 2 characters, so the
            // length is 7 - 2 + 2 = 7 and the search goes on at 9.
            length = end.capturedStart() - start + end.capturedLength();
        } else {
            // Without an end the rest of the block is comment, and the next search starts at the
            // end of the text, which ends the loop.
            setCurrentBlockState(InsideComment);
            length = text.length() - start;
        }
        setFormat(static_cast<int>(start), static_cast<int>(length), mCommentFormat);
        start = text.indexOf(mCommentStart, start + length);
    }
}
