/*
 * Sorts the text of a default value once, in the constructor, into one without the node-ID, a
 * plain sum, a wider expression or neither, and answers most later questions from the flags and
 * the offset kept there. value() is the exception: it splits the text again and goes by its own
 * reading of the terms, not by the expression flag.
 */
#include "nodeidvalue.h"

#include "ctext.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& nodeIdValueToken()
{
    static const QRegularExpression token(QStringLiteral("\\$nodeid"), QRegularExpression::CaseInsensitiveOption);
    return token;
}

bool isNodeIdValueFactor(const QString& factor)
{
    return factor.compare(QLatin1String("$nodeid"), Qt::CaseInsensitive) == 0;
}

// A number the generated code can take as written: an unsigned C constant
// without suffix.
bool isNodeIdValueNumber(const QString& factor)
{
    return CText::isUnsignedLiteral(factor) && !factor.endsWith(QLatin1Char('u'))
        && !factor.endsWith(QLatin1Char('U'));
}

// An unsigned C number of 32 bits.
bool readNodeIdValueNumber(const QString& text, quint32* value)
{
    bool ok = false;
    const quint64 number = CText::toUnsigned(text, &ok);
    // Compared at 64 bits, so that 0x100000000 is refused instead of being cut to 0; the caller's
    // value stays untouched on failure.
    if (!ok || number > 0xFFFFFFFFu)
        return false;
    *value = quint32(number);
    return true;
}

} // namespace

NodeIdValue::NodeIdValue(const QString& text) : mText(text)
{
    static const QRegularExpression tokenPlus(QStringLiteral("\\$nodeid\\+"), QRegularExpression::CaseInsensitiveOption);

    mNodeId = text.contains(QLatin1Char('$')) && text.contains(nodeIdValueToken());
    if (!mNodeId) {
        mOffset = text;
        return;
    }

    // Terms joined by "+", factors joined by "*"; the node-ID at most once
    // in a term.
    const QStringList terms = text.split(QLatin1Char('+'));
    QString number;      // the one term that is a number alone
    int nodeIdTerms = 0; // the terms that are the node-ID alone
    mExpression = true;
    for (const QString& term : terms) {
        int nodeIds = 0;
        const QStringList factors = term.split(QLatin1Char('*'));
        for (const QString& raw : factors) {
            const QString factor = raw.trimmed();
            if (isNodeIdValueFactor(factor))
                ++nodeIds;
            else if (!isNodeIdValueNumber(factor))
                mExpression = false;
        }
        if (nodeIds > 1)
            mExpression = false;
        if (!mExpression)
            break;
        if (factors.size() == 1) {
            if (nodeIds == 1)
                ++nodeIdTerms;
            else
                number = factors.first().trimmed();
        }
    }
    // "0x580+$NODEID" has two terms, the node-ID alone and the number "0x580", hence a sum.
    // "$NODEID+$NODEID" counts two node-ID terms and "2*$NODEID" none that stands alone, so both
    // remain expressions without being sums.
    mSum = mExpression && nodeIdTerms == 1
        && (terms.size() == 1 || (terms.size() == 2 && !number.isEmpty()));
    if (mSum)
        mOffset = number.isEmpty() ? QStringLiteral("0") : number;
    else
        mOffset = QString(text).remove(tokenPlus);
}

bool NodeIdValue::acceptedAt(quint16 index, quint8 subIndex) const
{
    if (!mNodeId || mSum)
        return true;
    const bool srdoCobId = index >= 0x1301 && index <= 0x1340 && (subIndex == 5 || subIndex == 6);
    return mExpression && srdoCobId;
}

QString NodeIdValue::cText(const QString& nodeIdName) const
{
    if (!isExpression())
        return QString();
    // simplified() turns line breaks and runs of blanks into single blanks, so the result fits on
    // one line.
    return mText.simplified().replace(nodeIdValueToken(), nodeIdName);
}

quint32 NodeIdValue::value(quint8 nodeId) const
{
    quint32 number = 0;
    if (!mNodeId)
        return readNodeIdValueNumber(mText, &number) ? number : 0;
    quint32 sum = 0;
    for (const QString& term : mText.split(QLatin1Char('+'))) {
        quint32 product = 1;
        bool valid = true;
        for (const QString& raw : term.split(QLatin1Char('*'))) {
            const QString factor = raw.trimmed();
            if (isNodeIdValueFactor(factor))
                number = nodeId;
            else if (!readNodeIdValueNumber(factor, &number))
                valid = false;
            // For "0xff + 2 * $NODEID" and node 5 the products are 255 and 10, the sum 265. A
            // factor that cannot be read leaves an old number here, which does not count because
            // its whole term is dropped below.
            product *= number;
        }
        if (valid)
            sum += product;
    }
    return sum;
}
