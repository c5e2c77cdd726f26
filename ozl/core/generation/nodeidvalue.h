#pragma once

#include <QString>

// A default value of a sub-object that may name the node-ID ("$NODEID", in
// any case). The stack keeps such a value as a number to which it adds the
// node-ID, so it can hold "$NODEID+<number>", "<number>+$NODEID" and
// "$NODEID" alone (the number 0), with blanks around the terms; the number
// is an unsigned C constant without suffix ("0x180", "384", "0600").
// Anything else that names the node-ID ("$NODEID*2", "$NODEID+1+2",
// "$NODEID+1;x") has no such form.
//
//   NodeIdValue("0x580+$NODEID").offset()   // "0x580"
//   NodeIdValue("0x80").offset()            // "0x80" (no node-ID)
class NodeIdValue
{
public:
    explicit NodeIdValue(const QString& text);

    // The text names the node-ID.
    bool hasNodeId() const { return mNodeId; }
    // The text names the node-ID as the node-ID plus a number.
    bool isNodeIdSum() const { return mNodeId && mSum; }
    // The number the stack adds the node-ID to, as written ("0x180"; "0"
    // for "$NODEID" alone); a text without the node-ID unchanged. A text
    // that names the node-ID in another form loses every "$NODEID+" (so
    // its value reads as the rest, mostly 0).
    QString offset() const { return mOffset; }

private:
    bool mNodeId = false;
    bool mSum = false;
    QString mOffset;
};
