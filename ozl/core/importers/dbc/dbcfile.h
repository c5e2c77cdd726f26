#ifndef DBCFILE_H
#define DBCFILE_H

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

// One signal definition ("SG_" line) of a DBC file, with what the file says
// about it elsewhere (comment, attributes, value table, value type).
struct DBCSignal
{
    // The project's data type code of the signal as the importers place it
    // (DbcLayout); 0 until then.
    quint32 dataType = 0;
    // As the file gives them: for a big-endian signal the start bit is the
    // most significant bit.
    quint32 startBit = 0;
    quint16 bitLength = 0;
    QString name;
    // "" for a plain signal, "M" for a multiplexer switch, "m<n>" (or
    // "m<n>M") for a signal that the switch value <n> selects.
    QString multiplexer;
    bool bigEndian = false;
    bool isSigned = false;
    // SIG_VALTYPE_: 0 integer, 1 IEEE float, 2 IEEE double.
    int valueType = 0;
    QString factor = QStringLiteral("1");
    QString offset = QStringLiteral("0");
    QString minimum = QStringLiteral("0");
    QString maximum = QStringLiteral("0");
    QString unit;
    QString comment;
    bool hasValueTable = false;
    // The "BA_" values of the signal in file order (enumerations by index).
    QList<QPair<QString, QString>> attributes;
    int line = 0;

    bool isMultiplexed() const { return multiplexer.startsWith(QLatin1Char('m')); }
    // The last value the file gives to the attribute; empty when none.
    QString attribute(const QString& name) const;
};

Q_DECLARE_TYPEINFO(DBCSignal, Q_RELOCATABLE_TYPE);

// A DBC file read into its messages. The reader takes the file's statements
// as the format defines them: "BO_" and "SG_" lines, and the statements
// ended by ";" ("CM_", "BA_DEF_", "BA_DEF_DEF_", "BA_", "VAL_",
// "SIG_VALTYPE_" and others), which may span lines inside quoted texts.
// Fields are separated by runs of white space. The text is UTF-8 when it is
// valid UTF-8, else Windows-1252.
//
// What the reader cannot take (a line it does not understand, a number
// outside its field, a statement that is never closed) is named in
// problems() or in the message's own list: nothing is dropped silently.
class DbcFile
{
public:
    struct Message
    {
        // The identifier as the file writes it (bit 31 for extended frames).
        quint32 id = 0;
        QString name;
        // The DLC field; -1 when the line gives none.
        int dlc = -1;
        QList<DBCSignal> signalList;
        QString comment;
        // The "BA_" values of the message in file order (enumerations by
        // index); the last value of a name holds.
        QList<QPair<QString, QString>> attributes;
        // Signals refused while reading, each "name (reason)".
        QStringList refused;
        // What the reader changed of signals it kept (a repeated name).
        QStringList notes;
        int line = 0;
    };

    // The identifier of the pseudo message that holds signals of no message.
    static constexpr quint32 IndependentSignalsId = 0xC0000000u;

    // Reads the file; false with an error text when it cannot be read as a
    // DBC text at all (missing, unreadable, binary).
    bool read(const QString& path);
    // Parses the text of a DBC file.
    void parse(const QString& text);
    QString errorString() const { return mError; }

    // The messages in the order of their first "BO_" line; a repeated
    // identifier adds its signals to the first message of that identifier.
    const QList<Message>& messages() const { return mMessages; }
    const Message* message(quint32 id) const;

    // The value of a message attribute: the message's own, else the
    // default of its definition ("BA_DEF_DEF_"); enumerations by index.
    // Empty when there is neither.
    QString messageAttribute(const Message& message, const QString& name) const;

    // What the reader could not take outside the messages' own lists, each
    // naming its line.
    const QStringList& problems() const { return mProblems; }

private:
    struct Definition
    {
        bool isEnum = false;
        QStringList enumValues;
        QString defaultValue;
        bool hasDefault = false;
    };
    // A field of a statement: a view into it, or for a quoted text with
    // escapes that text without them.
    struct Token
    {
        QStringView raw;
        QString unescaped;
        bool quoted = false;
        QStringView text() const { return unescaped.isNull() ? raw : QStringView(unescaped); }
        QString string() const { return unescaped.isNull() ? raw.toString() : unescaped; }
    };
    using Tokens = QVarLengthArray<Token, 12>;

    void parseMessage(QStringView line, int lineNumber);
    void parseSignal(QStringView line, int lineNumber);
    // "name_2", "name_3", ...: the first that no signal of `message` has.
    static QString freeSignalName(const Message& message, const QString& name);
    void parseStatement(const Tokens& tokens, int lineNumber);
    void parseComment(const Tokens& tokens, int lineNumber);
    void parseAttribute(const Tokens& tokens, int lineNumber);
    void parseDefinition(const Tokens& tokens, int lineNumber);
    void parseDefault(const Tokens& tokens, int lineNumber);
    void parseValueTable(const Tokens& tokens, int lineNumber);
    void parseValueType(const Tokens& tokens, int lineNumber);
    static Tokens tokens(QStringView statement);
    // Reads a "CM_" or "BA_" statement about a message or a signal of the
    // form files have by the thousand (plain words and quoted texts without
    // escapes, blanks and tabs between them, closed on its line) in place.
    // The position of its ";" in `statement`; -1 for any other form, which
    // is left to tokens().
    qsizetype parsePlainStatement(QStringView statement, bool isComment, int lineNumber);
    // The comment and the attribute value of a message, or of its signal
    // `signalName` where that is given.
    void setComment(QStringView idText, const QStringView* signalName, QStringView text, int lineNumber);
    void addAttribute(QStringView name, QStringView idText, const QStringView* signalName, QStringView value,
                      int lineNumber);
    // The message of an identifier text; null when the text is no
    // identifier the file defines (the problem noted) or that of a refused
    // message.
    Message* messageOf(QStringView idText, int lineNumber, const char* what);
    DBCSignal* signalOf(Message* message, QStringView name);
    // The signal of that name of `message`; null, the problem noted, when
    // the message has none (a refused signal is named with its message).
    DBCSignal* signalOf(Message* message, QStringView name, int lineNumber, const char* what);
    void problem(int lineNumber, const QString& text);
    // The attribute name as a string that the values of that name share
    // (looked for among the names read last).
    const QString& attributeName(QStringView name);

    QList<Message> mMessages;
    QHash<quint32, qsizetype> mMessageAt;
    QHash<QString, Definition> mDefinitions;
    QStringList mProblems;
    QString mError;
    // The message the following "SG_" lines belong to: an index into
    // mMessages, -1 before the first message, -2 after a refused one.
    qsizetype mCurrent = -1;
    // The identifier texts of the refused messages.
    QSet<QString> mRefusedIds;
    // The attribute names read, each kept as one shared text.
    QStringList mAttributeNames;
    // The last texts of the signal fields multiplexer, factor, offset,
    // minimum, maximum and unit (each one string shared while it repeats)
    // in a signal that is otherwise new, and of an attribute value.
    DBCSignal mSignalShape;
    QString mLastValue;
    // The text of the last signal's scaling, range and unit, whose fields
    // mSignalShape holds (when short).
    QVarLengthArray<char16_t, 48> mLastScaling;
    // The message the last statement about a message named (index), and
    // the identifier text it was named by (when short).
    qsizetype mLastLookedUp = -1;
    QVarLengthArray<char16_t, 16> mLastIdText;
    // The signal signalOf() found last (indexes of message and signal).
    qsizetype mHintMessage = -1;
    qsizetype mHintSignal = -1;
    // The messages with signals of the same name (multiplexed ones).
    QSet<qsizetype> mRepeatedNames;
};

Q_DECLARE_TYPEINFO(DbcFile::Message, Q_RELOCATABLE_TYPE);

#endif // DBCFILE_H
