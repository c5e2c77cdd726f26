#include "nodeidvalue.h"

#include "ctext.h"

#include <QRegularExpression>

NodeIdValue::NodeIdValue(const QString& text)
{
    static const QRegularExpression token(QStringLiteral("\\$nodeid"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sum(QStringLiteral("^\\s*(?:\\$nodeid\\s*(?:\\+\\s*([^\\s+]+))?|([^\\s+]+)\\s*\\+"
                                                       "\\s*\\$nodeid)\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tokenPlus(QStringLiteral("\\$nodeid\\+"), QRegularExpression::CaseInsensitiveOption);

    mNodeId = text.contains(QLatin1Char('$')) && text.contains(token);
    if (!mNodeId) {
        mOffset = text;
        return;
    }
    const QRegularExpressionMatch match = sum.match(text);
    if (match.hasMatch()) {
        const QString number = match.hasCaptured(1) ? match.captured(1) : match.captured(2);
        if (number.isEmpty()) {
            mSum = true;
            mOffset = QStringLiteral("0");
            return;
        }
        // A C constant without a suffix: the generated code adds it to the
        // node-ID as it is written.
        const bool suffix = number.endsWith(QLatin1Char('u')) || number.endsWith(QLatin1Char('U'));
        if (!suffix && CText::isUnsignedLiteral(number)) {
            mSum = true;
            mOffset = number;
            return;
        }
    }
    mOffset = QString(text).remove(tokenPlus);
}
