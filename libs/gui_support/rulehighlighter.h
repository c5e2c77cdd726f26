#pragma once

#include "fennix_global.h"
#include "highlightingrule.h"

#include <QList>
#include <QSyntaxHighlighter>

// Base of the file highlighters: applies an ordered list of rules to each
// text block (a later rule's format wins where two match) and, when one is
// set, a comment that may span blocks. Block state 1 means that the block
// ends inside such a comment, 0 that it does not; highlighters without a
// multi-line comment set no block state.
class FENNIX_EXPORT RuleHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    enum BlockState { OutsideComment = 0, InsideComment = 1 };

    explicit RuleHighlighter(QTextDocument* parent);
    ~RuleHighlighter() override;

    const QList<HighlightingRule>& rules() const { return mRules; }

protected:
    void highlightBlock(const QString& text) override;

    void addRule(const QString& pattern, const QTextCharFormat& format);
    // One rule "\bword\b" per word, all with format.
    void addWordRules(const QStringList& words, const QTextCharFormat& format);
    void setMultiLineComment(const QString& startPattern, const QString& endPattern, const QTextCharFormat& format);

    // A solid foreground colour; weight < 0 and italic false leave the
    // document's weight and slant.
    static QTextCharFormat textFormat(Qt::GlobalColor colour, int weight = -1, bool italic = false);

private:
    void applyRules(const QString& text);
    void applyMultiLineComment(const QString& text);

    QList<HighlightingRule> mRules;
    bool mHasMultiLineComment = false;
    QRegularExpression mCommentStart;
    QRegularExpression mCommentEnd;
    QTextCharFormat mCommentFormat;
};
