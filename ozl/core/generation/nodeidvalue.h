#pragma once

#include <QString>

// A default value of a sub-object that may name the node-ID ("$NODEID", in
// any case). Such a value is an expression of the node-ID: numbers and the
// node-ID joined by "+" and "*" (a product before a sum), with blanks
// around the terms, the node-ID at most once in a product; a number is an
// unsigned C constant without suffix ("0x180", "384", "0600"). Anything
// else that names the node-ID ("$NODEID+1;x", "$NODEID-1",
// "$NODEID*$NODEID", "$NODEID+0x180u") is no expression.
//
// The stack holds most values as the number it adds the node-ID to, so
// they must be "$NODEID+<number>", "<number>+$NODEID" or "$NODEID" alone
// (the number 0); the SRDO code computes its COB-IDs from any expression
// ("0xff + 2 * $NODEID"), see acceptedAt.
//
//   NodeIdValue("0x580+$NODEID").offset()               // "0x580"
//   NodeIdValue("0x80").offset()                        // "0x80" (no node-ID)
//   NodeIdValue("0xff + 2 * $NODEID").cText("nodeId")   // "0xff + 2 * nodeId"
class NodeIdValue
{
public:
    explicit NodeIdValue(const QString& text);

    // The text names the node-ID.
    bool hasNodeId() const { return mNodeId; }
    // The text is an expression of the node-ID.
    bool isExpression() const { return mNodeId && mExpression; }
    // The text names the node-ID as the node-ID plus a number.
    bool isNodeIdSum() const { return mNodeId && mSum; }
    // Whether sub-index `subIndex` of `index` can hold the text: a text
    // without the node-ID and the node-ID plus a number always, another
    // expression only as an SRDO COB-ID (0x1301 to 0x1340, sub-indices 5
    // and 6), which the SRDO code computes.
    bool acceptedAt(quint16 index, quint8 subIndex) const;
    // The number the stack adds the node-ID to, as written ("0x180"; "0"
    // for "$NODEID" alone); a text without the node-ID unchanged. A text
    // that names the node-ID in another form loses every "$NODEID+" (so
    // its value reads as the rest, mostly 0).
    QString offset() const { return mOffset; }
    // The expression in C, the node-ID named `nodeIdName`, the rest as
    // written; empty when the text is no expression.
    QString cText(const QString& nodeIdName) const;
    // The value for node `nodeId`: a text without the node-ID is one
    // unsigned C number of 32 bits (0 when it is none); another is the sum
    // of its terms, each the product of its numbers and the node-ID, where
    // a term that is no such product counts 0 ("$NODEID+x" is the
    // node-ID). The arithmetic wraps at 32 bits.
    quint32 value(quint8 nodeId) const;

private:
    QString mText;
    bool mNodeId = false;
    bool mExpression = false;
    bool mSum = false;
    QString mOffset;
};
