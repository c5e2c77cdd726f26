#pragma once

#include <QString>
#include <QStringList>

// Turns project texts into pieces of valid C for the generators.
class CText
{
public:
    // Text for the inside of a /* */ comment: on one line, and unable to
    // open or close a comment. Line and paragraph separators become blanks;
    // control characters (C0, DEL, C1) and the bidirectional-text controls
    // (embeddings, overrides, isolates and marks, which gcc -Wbidi-chars
    // reports) are left out.
    static QString comment(const QString& text);

    // A C identifier made from text: every character other than A-Z, a-z,
    // 0-9 and '_' becomes '_', a leading digit gets a '_' in front, and an
    // empty text gives "_". A text that is an identifier stays as it is.
    static QString identifier(const QString& text);
    static bool isIdentifier(const QString& text);

    // The C identifier of a name an importer makes from a text of its file
    // (variable names): characters other than A-Z, a-z, 0-9 and '_' are
    // left out, and where they stood between two of those other than '_'
    // one '_' takes their place ("rate (Hz)" gives rate_Hz, "valve_1_%_open"
    // valve_1_open). A leading digit gets "v_" in front, a leading "__" or
    // '_' with a capital a "v"; a text without any of those characters
    // gives "v". A reserved name gets a '_' appended ("abs" gives abs_).
    // An identifier that is not reserved stays as it is.
    static QString madeIdentifier(const QString& text);
    // True for the names a variable of generated C cannot have: the C
    // keywords (C99 with the GNU ones), the names <stdlib.h>, <string.h>,
    // <stddef.h>, <stdint.h> and <stdbool.h> declare or define, the
    // functions gcc knows as built-ins (math and stdio ones among them),
    // and the predefined macros "linux" and "unix" of gnu99. Case counts.
    static bool isReservedName(QStringView name);
    // The identifier a variable reference starts with ("s" of "&s.a[2]");
    // empty when it starts with none.
    static QString referencedName(const QString& text);
    // The same as a view into `text`.
    static QStringView referencedNameView(QStringView text);

    // A variable as generated code may refer to it: an identifier followed
    // by any of ".member", "->member" and "[index]" (the index an unsigned
    // number or an identifier), optionally after one "&" or "*"; blanks
    // around the whole are allowed. With `allowCall` the identifier may be
    // a call that yields the variable's address ("buffer(2)"), its
    // arguments unsigned numbers or identifiers. Nothing else: no
    // operators, casts, comments or statements.
    static bool isVariableReference(const QString& text, bool allowCall = false);
    // The reference trimmed when it is one, otherwise empty (generated code
    // then refers to no variable).
    static QString variableReference(const QString& text, bool allowCall = false);

    // A file name that `#include "<name>"` can carry: letters, digits and
    // "_", "-", ".", "/", "+", not starting with "/".
    static bool isIncludeName(const QString& text);
    // The names of a list of header files separated by white space that
    // isIncludeName() accepts; the others are left out (and go to
    // `refused` when given).
    static QStringList includeNames(const QString& list, QStringList* refused = nullptr);

    // The value of a #define as generated code writes it: on its line, and
    // unable to open or close a comment that would take the lines after
    // it. Line breaks become blanks, other control characters and the
    // bidirectional-text controls are left out, a blank parts the
    // characters of "/*", "*/" and "//", and backslashes and blanks at the
    // end are dropped.
    static QString directiveText(const QString& text);

    // A text that can stand between a declarator and its initialiser (a
    // memory or storage specifier such as "NEAR" or
    // "__attribute__((section(\".od\")))"): on one line, no comment, and
    // none of ";", "{", "}", "=", "#" and "\" that would end or add to the
    // declaration.
    static bool isSpecifier(const QString& text);

    // The inside of a C string literal (without the quotes): backslash,
    // quote and control characters escaped, non-ASCII characters as octal
    // escapes of their UTF-8 bytes.
    static QString stringLiteral(const QString& text);

    // True for a C integer constant without sign: decimal, octal or "0x"
    // hexadecimal digits, optionally followed by u/U.
    static bool isUnsignedLiteral(const QString& text);

    // An unsigned number in C notation ("0x" hexadecimal, leading "0"
    // octal, else decimal); 0 and ok=false when the text is no such number.
    static quint64 toUnsigned(const QString& text, bool* ok = nullptr);
    // The same for a number with an optional sign ("-0x10" is -16).
    static qint64 toSigned(const QString& text, bool* ok = nullptr);
};
