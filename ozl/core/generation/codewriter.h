#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QStringList>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>

class QTemporaryFile;
class SafeFileWriter;

// The one way generators write text files.
//
// A writer either owns an output file or collects its text in memory (for a
// section that is assembled before it is placed, and for tests). The file is
// written through SafeFileWriter: the target is replaced only by commit(),
// and only by the complete text once it is on the disk; a failed write or
// sync, or a writer destroyed without commit(), leaves the target as it was.
//
//   CodeWriter w(folder, QStringLiteral("gen_pgn.c"));
//   if (!w.open())
//       return setGeneratorError(w.errorText());      // "The file gen_pgn.c in <folder> is not writable"
//   w.print("static $storage$ $type$ $name$[] = {\n",
//           { { "storage", storage }, { "type", "J1939_MAPPING_T" }, { "name", table } });
//   {
//       CodeWriter::Indent rows(w);                  // every line below starts with "\t"
//       for (...)
//           w.line(row);
//   }
//   w.line("};");
//   if (!w.commit())
//       setGeneratorError(w.errorText());
//
// Text is written as UTF-8, exactly as given: the writer adds nothing but the
// indentation at the start of a non-empty line and the "\n" of line().
//
// Templates (print): "$name$" is replaced by the value of the variable
// `name`; "$$" writes one "$". A variable that is not given is a programming
// error: it is written as "$name$" and reported with qWarning. Values are
// inserted as they are (they may hold line breaks; the lines they start are
// indented like the template's own).
//
// Project texts never reach the file unchecked: comment() and commentText()
// keep them inside their comment, identifier() makes them C identifiers,
// define() makes its name one (see CText).
//
// A writer is used by one thread at a time.
class CodeWriter
{
public:
    using Variables = std::initializer_list<QPair<const char*, QString>>;

    // A writer that collects its text in memory; text() returns it.
    CodeWriter();
    // A writer of `fileName` in `folder`; nothing is written before open().
    CodeWriter(const QString& folder, const QString& fileName);
    ~CodeWriter();

    CodeWriter(const CodeWriter&) = delete;
    CodeWriter& operator=(const CodeWriter&) = delete;

    // The standard message of a file that cannot be written:
    // "The file <fileName> in <folder> is not writable".
    static QString notWritableText(const QString& folder, const QString& fileName);
    // Replaces the message errorText() gives (a few outputs have their own).
    void setNotWritableText(const QString& text);

    // Opens the output file; false when it cannot be opened. A memory writer
    // is always open.
    bool open();
    bool isOpen() const;
    // Writes out what is pending and replaces the target; false when any
    // part could not be written (the target then stays as it was). A memory
    // writer returns true.
    bool commit();
    // Drops the output: the target stays as it was.
    void cancel();
    // The not-writable message after a failed open() or commit(), followed
    // by the system's reason when there is one ("...: No space left on
    // device").
    QString errorText() const;
    QString filePath() const;

    // The text of a memory writer (a file writer: the text not yet flushed).
    QString text() const;
    // The same as bytes when it is all ASCII (as every 8-bit encoding
    // writes it), else a null array. The bytes are the writer's own: valid
    // until the next write.
    QByteArray asciiText() const;
    // The UTF-8 bytes of a memory writer's text so far (not a pending half
    // of a character); valid until the next write.
    QByteArrayView utf8() const { return QByteArrayView(mBuffer, mUsed); }
    // Makes room for about `bytes` of text at once (a file writer: for the
    // part it keeps before writing it out), so that the text is not copied
    // while it grows.
    void reserve(qsizetype bytes);

    // ---- verbs ---------------------------------------------------------------
    // The text exactly as given, without indentation.
    void raw(const QString& text) { raw(QStringView(text)); }
    void raw(QStringView text);
    void raw(QLatin1String text);
    void raw(const char* text) { rawUtf8(text, qsizetype(std::strlen(text))); }
    // Bytes exactly as given (a file another library has written); a memory
    // writer takes them as UTF-8.
    void bytes(const QByteArray& data);
    // Keeps the text of a memory writer in a temporary file from now on,
    // written out in pieces as a file writer does, so that a large section
    // written aside holds no memory; take() copies it from there (text()
    // gives only what is not written out yet). Where no temporary file can
    // be made, the text stays in memory.
    void spool();
    // The text of the memory writer `part` as it is, without indentation;
    // `part` is left empty. A failure of its temporary file is this
    // writer's.
    void take(CodeWriter& part);
    // Indentation, text and "\n".
    void line(const QString& text = QString()) { line(QStringView(text)); }
    void line(QStringView text);
    void line(QLatin1String text);
    void line(const char* text);
    // The template with its variables substituted, indented line by line.
    void print(const char* text, Variables variables = {});
    void print(const QString& text, Variables variables = {});
    // "#define <identifier(name)><separator><value>\n", also for an empty
    // value; the value stays on the line and cannot open or close a comment
    // (CText::directiveText).
    void define(const QString& name, const QString& value, const QString& separator = QStringLiteral("\t"));
    // "#define <identifier(name)>\n".
    void define(const QString& name);
    // "/* <commentText(text)> */\n".
    void comment(const QString& text);
    // The rows of a C initialiser list: `head` (e.g. "static const T t[] = {"),
    // then every row on its own line with `rowIndent` in front and
    // `separator` after every row but the last, then `close`. Each part ends
    // its line.
    struct ArrayForm
    {
        QString rowIndent = QStringLiteral("\t");
        QString separator = QStringLiteral(",");
        QString close = QStringLiteral("};");
    };
    void array(const QString& head, const QStringList& rows, const ArrayForm& form);
    void array(const QString& head, const QStringList& rows) { array(head, rows, ArrayForm()); }

    // Stream form of raw() for text put together piece by piece (documents,
    // lists): strings as UTF-8, numbers in decimal. No indentation.
    CodeWriter& operator<<(const QString& text) { raw(QStringView(text)); return *this; }
    CodeWriter& operator<<(QStringView text) { raw(text); return *this; }
    CodeWriter& operator<<(QLatin1String text) { raw(text); return *this; }
    CodeWriter& operator<<(const char* text) { raw(text); return *this; }
    CodeWriter& operator<<(const QByteArray& text) { rawUtf8(text.constData(), text.size()); return *this; }
    CodeWriter& operator<<(QChar c) { raw(QStringView(&c, 1)); return *this; }
    CodeWriter& operator<<(char c)
    {
        if (uchar(c) < 0x80 && !mSurrogate) {
            room(1)[0] = c;
            ++mUsed;
            mAtLineStart = c == '\n';
            flushIfLarge();
        } else {
            const char text[2] = { c, 0 };
            raw(QLatin1String(text, 1));
        }
        return *this;
    }
    CodeWriter& operator<<(int value) { number(value); return *this; }
    CodeWriter& operator<<(uint value) { number(value); return *this; }
    CodeWriter& operator<<(qint64 value) { number(value); return *this; }
    CodeWriter& operator<<(quint64 value) { number(value); return *this; }
    CodeWriter& operator<<(long value) { number(value); return *this; }
    CodeWriter& operator<<(ulong value) { number(value); return *this; }
    // The value in lower-case hexadecimal, at least `width` digits (leading
    // zeros); no prefix. No indentation.
    CodeWriter& hex(quint64 value, int width = 0);

    // Project text made safe for the inside of a C comment (CText::comment).
    static QString commentText(const QString& text);
    // Project text made a C identifier (CText::identifier).
    static QString identifier(const QString& text);
    // The template with its variables substituted, as text.
    static QString substitute(const QString& text, Variables variables);

    // Indents every line written while it lives by one more `unit`.
    class Indent
    {
    public:
        explicit Indent(CodeWriter& writer, const QString& unit = QStringLiteral("\t"));
        ~Indent();
        Indent(const Indent&) = delete;
        Indent& operator=(const Indent&) = delete;

    private:
        CodeWriter& mWriter;
        int mSize;
    };

private:
    // Pending text of a file writer is written out in pieces of about this size.
    static constexpr qsizetype kFlushSize = 256 * 1024;

    // Text is kept as UTF-8: literals and ASCII text are copied as they are,
    // other text is encoded once on the way in. mPending is the buffer, its
    // first mUsed bytes the text.
    // Room for `size` more bytes at the end of the text.
    char* room(qsizetype size)
    {
        if (mCapacity - mUsed < size)
            grow(size);
        return mBuffer + mUsed;
    }
    void grow(qsizetype size);
    void appendBytes(const char* data, qsizetype size);
    void appendBytes(const QByteArray& data) { appendBytes(data.constData(), data.size()); }
    // Copies the leading ASCII of `data`; returns its length.
    qsizetype putAscii(const char* data, qsizetype size);
    void put(const char* data, qsizetype size);
    void put(const char16_t* data, qsizetype size);
    // put() of text that is not all ASCII, or that follows a pending high
    // surrogate.
    void putMixed(const char* data, qsizetype size);
    void putMixed(const char16_t* data, qsizetype size);
    void put(QLatin1String text);
    void releaseSurrogate()
    {
        if (mSurrogate)
            writeSurrogate();
    }
    void writeSurrogate();
    void rawUtf8(const char* data, qsizetype size);
    template <typename Char>
    void append(const Char* data, qsizetype size);
    void number(qint64 value);
    void number(quint64 value);
    void number(int value) { number(qint64(value)); }
    void number(long value) { number(qint64(value)); }
    void number(uint value) { number(quint64(value)); }
    void number(ulong value) { number(quint64(value)); }
    void flushIfLarge()
    {
        if (mUsed >= mFlushAt)
            flush();
    }
    // A file or spool writer writes out its text once it reaches kFlushSize.
    void updateFlushAt()
    {
        mFlushAt = (mFile || mSpool) ? kFlushSize : std::numeric_limits<qsizetype>::max();
    }
    bool flush();
    // Writes to the file; a failure sticks and keeps its reason.
    void writeOut(const char* data, qsizetype size);

    std::unique_ptr<SafeFileWriter> mFile;
    std::unique_ptr<QTemporaryFile> mSpool;
    // The system's reason for the first failure of the file.
    QString mReason;
    QString mFolder;
    QString mFileName;
    QString mNotWritableText;
    QByteArray mPending;
    char* mBuffer = nullptr;
    qsizetype mUsed = 0;
    // The size of mPending.
    qsizetype mCapacity = 0;
    qsizetype mFlushAt = std::numeric_limits<qsizetype>::max();
    QByteArray mIndent;
    // A high surrogate that ended the last text: it is encoded with the
    // low surrogate that starts the next one.
    char16_t mSurrogate = 0;
    bool mAtLineStart = true;
    bool mFailed = false;
};
