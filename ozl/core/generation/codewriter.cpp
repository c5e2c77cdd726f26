/*
 * Gathers generated text as UTF-8 in one growing buffer, which a file or spool writer empties each
 * time it reaches a threshold. Text verbs such as line(), print() and raw() end in put(), which
 * copies plain ASCII in one go and leaves other text to putMixed(). A high surrogate at the end of
 * a UTF-16 piece waits in mSurrogate for the next piece, so code that adds other bytes or ends the
 * output has to release it first. A failed write sets mFailed, after which further output is
 * dropped and commit() returns false. For a file the order is open(), text, then commit() or
 * cancel().
 */
#include "codewriter.h"

#include "ctext.h"
#include "safefilewriter.h"

#include <QDebug>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The length of the leading ASCII of `data`, eight bytes at a time.
qsizetype asciiPrefix(const char* data, qsizetype size)
{
    qsizetype i = 0;
    // The mask holds the top bit of every byte, which is clear in ASCII. After a hit the byte loop
    // below finds the exact place: with 11 bytes and the first other byte at 9, one word passes,
    // then the loop goes from 8 to 9 and 9 is returned.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < size && uchar(data[i]) < 0x80)
        ++i;
    return i;
}

// Copies `size` bytes to `out` when they are all ASCII; false when one is
// not (`out`, room past the text, may then hold some of them). Short texts
// take two overlapping words instead of a loop and a tail.
inline bool copyAscii(const char* data, qsizetype size, char* out)
{
    if (size >= 8) {
        qsizetype i = 0;
#if defined(__SSE2__)
        if (size >= 16) {
            // The strict `<` leaves the last 1 to 16 bytes to the block at size - 16, which may
            // copy some bytes a second time. Size 40 copies blocks at 0 and 16, then the last one
            // at 24, covering bytes 24 to 39.
            for (; i + 16 < size; i += 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
                if (_mm_movemask_epi8(chunk) != 0)
                    return false;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), chunk);
            }
            const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16));
            if (_mm_movemask_epi8(last) != 0)
                return false;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size - 16), last);
            return true;
        }
#endif
        // The same scheme with eight bytes: size 13 copies a word at 0 and one at 5, size 8 just
        // the last word at 0.
        for (; i + 8 < size; i += 8) {
            quint64 word;
            std::memcpy(&word, data + i, sizeof word);
            if (word & 0x8080808080808080ull)
                return false;
            std::memcpy(out + i, &word, sizeof word);
        }
        quint64 word;
        std::memcpy(&word, data + size - 8, sizeof word);
        if (word & 0x8080808080808080ull)
            return false;
        std::memcpy(out + size - 8, &word, sizeof word);
        return true;
    }
    // Four to seven bytes: size 5 reads bytes 0 to 3 and 1 to 4, and both words are tested before
    // either is stored.
    if (size >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, data, sizeof first);
        std::memcpy(&last, data + size - 4, sizeof last);
        if ((first | last) & 0x80808080u)
            return false;
        std::memcpy(out, &first, sizeof first);
        std::memcpy(out + size - 4, &last, sizeof last);
        return true;
    }
    for (qsizetype i = 0; i < size; ++i) {
        if (uchar(data[i]) >= 0x80)
            return false;
        out[i] = data[i];
    }
    return true;
}

#if defined(__SSE2__)
// Eight UTF-16 characters as eight bytes when they are all ASCII.
inline bool copyAscii8(const char16_t* data, char* out)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    // A character is ASCII when its upper nine bits are zero. The comparison fills each such
    // 16-bit lane with ones, so the byte mask is 0xFFFF just when all eight lanes pass.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chars, nonAscii), _mm_setzero_si128())) != 0xFFFF)
        return false;
    // Packing saturates, but after the test no value exceeds 0x7F, so each one arrives unchanged;
    // the low half holds the eight bytes.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(chars, chars));
    return true;
}
#endif

// Four UTF-16 characters as four bytes when they are all ASCII.
inline bool copyAscii4(const char16_t* data, char* out)
{
    quint64 word;
    std::memcpy(&word, data, sizeof word);
    if (word & 0xFF80FF80FF80FF80ull)
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // In little-endian order the first character sits in the lowest 16 bits, so shifts by 16 give
    // the characters in text order and char() keeps their low byte.
    out[0] = char(word);
    out[1] = char(word >> 16);
    out[2] = char(word >> 32);
    out[3] = char(word >> 48);
#else
    for (int k = 0; k < 4; ++k)
        out[k] = char(data[k]);
#endif
    return true;
}

// UTF-16 text as bytes when it is all ASCII, as copyAscii() above.
inline bool copyAscii(const char16_t* data, qsizetype size, char* out)
{
#if defined(__SSE2__)
    if (size >= 8) {
        for (qsizetype i = 0; i + 8 < size; i += 8) {
            if (!copyAscii8(data + i, out + i))
                return false;
        }
        return copyAscii8(data + size - 8, out + size - 8);
    }
#else
    if (size >= 8) {
        for (qsizetype i = 0; i + 4 < size; i += 4) {
            if (!copyAscii4(data + i, out + i))
                return false;
        }
        return copyAscii4(data + size - 4, out + size - 4);
    }
#endif
    // Four to seven characters, again as two blocks that may overlap; with exactly four, both
    // calls copy the same ones.
    if (size >= 4)
        return copyAscii4(data, out) && copyAscii4(data + size - 4, out + size - 4);
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] >= 0x80)
            return false;
        out[i] = char(data[i]);
    }
    return true;
}

} // namespace

CodeWriter::CodeWriter() = default;

CodeWriter::CodeWriter(const QString& folder, const QString& fileName)
    : mFolder(folder)
    , mFileName(fileName)
{
}

CodeWriter::~CodeWriter() = default;

QString CodeWriter::notWritableText(const QString& folder, const QString& fileName)
{
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is not taken for a place marker.
    return QStringLiteral("The file %1 in %2 is not writable").arg(fileName, folder);
}

void CodeWriter::setNotWritableText(const QString& text)
{
    mNotWritableText = text;
}

QString CodeWriter::filePath() const
{
    // An empty file name is what marks a memory writer, here and in the other methods that test
    // mFileName.
    return mFileName.isEmpty() ? QString() : mFolder + QLatin1Char('/') + mFileName;
}

bool CodeWriter::open()
{
    if (mFileName.isEmpty())
        return true;
    // A repeated open() does not start a second file; it reports whether the first one is open.
    if (mFile)
        return mFile->isOpen();
    mFile = std::make_unique<SafeFileWriter>(filePath());
    // Has to follow the creation of mFile, since the flush threshold is kFlushSize with a file and
    // unlimited without one.
    updateFlushAt();
    if (!mFile->open()) {
        mFailed = true;
        mReason = mFile->systemReason();
        return false;
    }
    return true;
}

bool CodeWriter::isOpen() const
{
    return mFileName.isEmpty() || (mFile && mFile->isOpen());
}

void CodeWriter::writeOut(const char* data, qsizetype size)
{
    // Once a piece has failed, later ones are dropped, so the output cannot continue after a gap,
    // and the reason of the first failure is kept.
    if (mFailed)
        return;
    if (!mFile->isOpen() || !mFile->write(data, size)) {
        mFailed = true;
        if (mReason.isEmpty())
            mReason = mFile->systemReason();
    }
}

bool CodeWriter::flush()
{
    if (mSpool && mUsed > 0) {
        if (!mFailed && mSpool->write(mBuffer, mUsed) != mUsed) {
            mFailed = true;
            mReason = mSpool->errorString();
        }
        // Reset even after a failure, so that a writer whose spool is full does not go on
        // gathering text in memory.
        mUsed = 0;
        return !mFailed;
    }
    // A memory writer without a spool has nowhere to write to: its text stays in the buffer.
    if (!mFile || mUsed == 0)
        return !mFailed;
    writeOut(mBuffer, mUsed);
    // The buffer stays: the next chunk is written in place.
    mUsed = 0;
    return !mFailed;
}

bool CodeWriter::commit()
{
    if (mFileName.isEmpty())
        return true;
    if (!mFile || !mFile->isOpen()) {
        mFailed = true;
        return false;
    }
    // Must come before the flush: a pending half character is not in the buffer yet and would be
    // missing from the file.
    releaseSurrogate();
    if (!flush()) {
        mFile->cancel();
        mFile.reset();
        updateFlushAt();
        return false;
    }
    const bool ok = mFile->commit(false);
    if (!ok) {
        mFailed = true;
        if (mReason.isEmpty())
            mReason = mFile->systemReason();
    }
    // Without mFile a file writer no longer counts as open, so a second commit() returns false.
    mFile.reset();
    updateFlushAt();
    return ok;
}

void CodeWriter::cancel()
{
    // mBuffer points into mPending, so pointer, length and capacity are cleared together. With
    // capacity 0 the next room() call allocates afresh.
    mPending = QByteArray();
    mBuffer = nullptr;
    mUsed = 0;
    mCapacity = 0;
    mSurrogate = 0;
    if (mFile) {
        mFile->cancel();
        mFile.reset();
    }
    updateFlushAt();
}

QString CodeWriter::errorText() const
{
    const QString text = mNotWritableText.isEmpty() ? notWritableText(mFolder, mFileName) : mNotWritableText;
    return mReason.isEmpty() ? text : text + QStringLiteral(": ") + mReason;
}

QString CodeWriter::text() const
{
    QString text = QString::fromUtf8(mBuffer, mUsed);
    // Added to the copy and not released in the writer, so that asking for the text does not keep
    // a following low surrogate from completing the pair.
    if (mSurrogate)
        text += QChar(mSurrogate);
    return text;
}

QByteArray CodeWriter::asciiText() const
{
    // A pending surrogate is text outside ASCII too, although the buffer does not show it yet.
    // Empty text gives an empty array that is not null, which keeps it apart from the null array
    // for "not ASCII".
    if (mSurrogate || asciiPrefix(mBuffer, mUsed) != mUsed)
        return QByteArray();
    // The writer's own bytes, not a copy of them.
    return mUsed > 0 ? QByteArray::fromRawData(mBuffer, mUsed) : QByteArray("");
}

// For a file or spool writer the request is capped at kFlushSize plus a quarter: reserve(1000000)
// asks for 327680 bytes, while a plain memory writer gets the full amount.
void CodeWriter::reserve(qsizetype bytes)
{
    // A file writer writes out its text in pieces of kFlushSize; the last
    // text before a flush may pass it by one piece of text.
    const qsizetype room = mFileName.isEmpty() && !mSpool ? bytes : std::min(bytes, kFlushSize + kFlushSize / 4);
    // grow() adds mUsed to its argument, so the difference makes `room` the total size and not an
    // addition to the text.
    if (room > mPending.size())
        grow(room - mUsed);
}

void CodeWriter::grow(qsizetype size)
{
    // Doubles at least, so that the text is copied rarely while it grows.
    const qsizetype needed = mUsed + size;
    // With 300 bytes used of 512 and 400 more wanted, needed is 700 and twice the size is 1024, so
    // 1024 is taken. The minimum of 256 serves the first, empty buffer.
    mPending.resize(std::max({needed, 2 * mPending.size(), qsizetype(256)}));
    // resize() may move the data, so a pointer got from an earlier room() call must not be used
    // after this.
    mBuffer = mPending.data();
    mCapacity = mPending.size();
}

void CodeWriter::appendBytes(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    std::memcpy(room(size), data, size_t(size));
    mUsed += size;
}

qsizetype CodeWriter::putAscii(const char* data, qsizetype size)
{
    // Copied and checked in one pass, several bytes at a time.
    char* const out = room(size);
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(chunk) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), chunk);
    }
#endif
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ull)
            break;
        std::memcpy(out + i, &word, sizeof word);
    }
    if (i + 4 <= size) {
        quint32 word;
        std::memcpy(&word, data + i, sizeof word);
        if (!(word & 0x80808080u)) {
            std::memcpy(out + i, &word, sizeof word);
            i += 4;
        }
    }
    // Copies the tail or, after a block that failed the test, the ASCII in front of its first
    // other byte. With 20 bytes and byte 18 not ASCII, 16 go in blocks, the four-byte word fails,
    // and this loop adds 16 and 17; the result is 18.
    for (; i < size && uchar(data[i]) < 0x80; ++i)
        out[i] = data[i];
    mUsed += i;
    return i;
}

void CodeWriter::put(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    // When copyAscii() gives up half way, mUsed has not moved, so the bytes it left behind are not
    // part of the text and are overwritten by putMixed().
    if (!mSurrogate && copyAscii(data, size, room(size))) {
        mUsed += size;
        return;
    }
    putMixed(data, size);
}

void CodeWriter::putMixed(const char* data, qsizetype size)
{
    // Eight-bit text cannot supply the missing low surrogate, so the pending half is written by
    // itself first, which keeps the order of the text.
    releaseSurrogate();
    const qsizetype ascii = putAscii(data, size);
    if (ascii < size) {
        // Not plain ASCII: decoded and encoded again, so that a broken
        // sequence is written as every other text would be.
        const QString text = QString::fromUtf8(data + ascii, size - ascii);
        // Encodes the decoded rest through the UTF-16 path. Since each call decodes by itself, a
        // caller must pass whole characters: a sequence split over two calls would count as broken
        // in both.
        put(reinterpret_cast<const char16_t*>(text.constData()), text.size());
    }
}

void CodeWriter::put(const char16_t* data, qsizetype size)
{
    if (size <= 0)
        return;
    if (!mSurrogate && copyAscii(data, size, room(size))) {
        mUsed += size;
        return;
    }
    putMixed(data, size);
}

void CodeWriter::putMixed(const char16_t* data, qsizetype size)
{
    qsizetype i = 0;
    if (mSurrogate) {
        // The pair is encoded as one character: 0xD83D held from the last text and 0xDE00 here
        // give the four bytes F0 9F 98 80. Encoded separately, neither half would be valid.
        // data[0] exists because put() returns on empty text.
        if (QChar::isLowSurrogate(data[0])) {
            const char16_t pair[2] = { mSurrogate, data[0] };
            mSurrogate = 0;
            appendBytes(QStringView(pair, 2).toUtf8());
            i = 1;
        } else {
            releaseSurrogate();
        }
    }
    // Taken after the surrogate is dealt with, as writing it may move the buffer. One byte per
    // remaining character is enough for the ASCII run; appendBytes() makes its own room for the
    // rest.
    char* const start = room(size - i);
    char* out = start;
    // Several characters at a time while they are ASCII.
#if defined(__SSE2__)
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(chars, nonAscii), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(chars, chars));
        out += 8;
    }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0xFF80FF80FF80FF80ull)
            break;
        out[0] = char(word);
        out[1] = char(word >> 16);
        out[2] = char(word >> 32);
        out[3] = char(word >> 48);
        out += 4;
    }
#endif
    for (; i < size && data[i] < 0x80; ++i)
        *out++ = char(data[i]);
    // Has to be counted before appendBytes() below, which writes at mUsed and would otherwise
    // overwrite the ASCII run.
    mUsed += out - start;
    if (i == size)
        return;
    qsizetype end = size;
    // Text may be cut between the halves of a pair, so a final high surrogate is held back for the
    // next call. If it was the one character left, `end` equals `i` and nothing is encoded now.
    if (QChar::isHighSurrogate(data[end - 1])) {
        mSurrogate = data[end - 1];
        --end;
    }
    if (end > i)
        appendBytes(QStringView(data + i, end - i).toUtf8());
}

void CodeWriter::put(QLatin1String text)
{
    if (text.isEmpty())
        return;
    releaseSurrogate();
    const qsizetype ascii = putAscii(text.data(), text.size());
    // Latin-1 bytes from 0x80 up are characters of their own and take two bytes in UTF-8: 0xE9
    // becomes C3 A9. The widening to QString does this step.
    if (ascii < text.size())
        appendBytes(QString(text.mid(ascii)).toUtf8());
}

void CodeWriter::writeSurrogate()
{
    const char16_t alone = mSurrogate;
    // Cleared so that the half is written once; a lone surrogate has no UTF-8 form, and toUtf8()
    // puts its replacement there.
    mSurrogate = 0;
    appendBytes(QStringView(&alone, 1).toUtf8());
}

void CodeWriter::number(qint64 value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars() cannot run out
    // of room. It writes no terminating zero, hence the length from the returned pointer.
    char digits[24];
    rawUtf8(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

void CodeWriter::number(quint64 value)
{
    char digits[24];
    rawUtf8(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

CodeWriter& CodeWriter::hex(quint64 value, int width)
{
    char digits[24];
    const qsizetype length = std::to_chars(digits, digits + sizeof digits, value, 16).ptr - digits;
    // hex(0x2a, 4) has two digits and gets two zeros: "002a". The width is a minimum, so 0x12345
    // with width 4 is written in full as "12345".
    for (qsizetype pad = length; pad < width; ++pad)
        put("0", 1);
    rawUtf8(digits, length);
    return *this;
}

void CodeWriter::rawUtf8(const char* data, qsizetype size)
{
    if (size == 0)
        return;
    put(data, size);
    // Read from the given text, as the flush that may follow leaves nothing in the buffer to look
    // at.
    mAtLineStart = data[size - 1] == '\n';
    flushIfLarge();
}

void CodeWriter::raw(QStringView text)
{
    if (text.isEmpty())
        return;
    put(text.utf16(), text.size());
    mAtLineStart = text.back() == QLatin1Char('\n');
    flushIfLarge();
}

void CodeWriter::raw(QLatin1String text)
{
    if (text.isEmpty())
        return;
    put(text);
    mAtLineStart = text.back() == QLatin1Char('\n');
    flushIfLarge();
}

void CodeWriter::bytes(const QByteArray& data)
{
    if (!mFile) {
        raw(QString::fromUtf8(data));
        return;
    }
    releaseSurrogate();
    // The text gathered so far has to reach the file first, because the bytes below bypass the
    // buffer. Going around put() keeps them from being decoded and encoded again.
    flush();
    writeOut(data.constData(), data.size());
    mAtLineStart = data.endsWith('\n');
}

void CodeWriter::spool()
{
    // A file writer already writes out in pieces, and a second call keeps the spool that is in
    // use.
    if (!mFileName.isEmpty() || mSpool)
        return;
    auto file = std::make_unique<QTemporaryFile>();
    if (file->open())
        mSpool = std::move(file);
    // Text gathered before this call stays in the buffer and goes to the spool with the next
    // flush, so the order is kept.
    updateFlushAt();
}

void CodeWriter::take(CodeWriter& part)
{
    // The held half belongs to the end of the part's text and has to be in its buffer before that
    // is copied.
    part.releaseSurrogate();
    if (part.mSpool) {
        part.flush();
        if (!part.mFailed && part.mSpool->size() > 0) {
            releaseSurrogate();
            // Writing left the spool's position at its end; it is rewound so that the copy starts
            // with the first byte.
            if (!part.mSpool->flush() || !part.mSpool->seek(0)) {
                part.mFailed = true;
                part.mReason = part.mSpool->errorString();
            } else if (mFile) {
                // This writer's own text comes before the part's, so it has to be in the file
                // before the spool is copied there directly.
                flush();
                QString readError;
                if (!mFailed && !mFile->writeFrom(*part.mSpool, &readError)) {
                    mFailed = true;
                    if (mReason.isEmpty())
                        mReason = readError.isEmpty() ? mFile->systemReason() : readError;
                }
            } else {
                while (!part.mSpool->atEnd()) {
                    // Reads straight into the free end of this writer's buffer, at most 256 KiB at
                    // a time. mUsed then grows by the count really read, which may be less.
                    const qint64 read = part.mSpool->read(room(kFlushSize), kFlushSize);
                    if (read <= 0)
                        break;
                    mUsed += read;
                }
            }
            mAtLineStart = part.mAtLineStart;
        }
        // Closes and removes the temporary file. The part is a plain memory writer again, so its
        // flush threshold goes back to unlimited.
        part.mSpool.reset();
        part.updateFlushAt();
    }
    // A part that failed passes its failure on in place of its buffered text; a reason this writer
    // already has is kept.
    if (part.mFailed) {
        mFailed = true;
        if (mReason.isEmpty())
            mReason = part.mReason;
    } else if (part.mUsed > 0) {
        releaseSurrogate();
        if (mFile) {
            // With a file, the part's buffer is written out directly after this writer's own text,
            // without being copied into the buffer in between.
            flush();
            writeOut(part.mBuffer, part.mUsed);
        } else {
            appendBytes(part.mBuffer, part.mUsed);
        }
        mAtLineStart = part.mAtLineStart;
    }
    // Leaves the part ready to be filled again from a line start. Its indentation is untouched,
    // since Indent objects on it may still be alive.
    part.mPending = QByteArray();
    part.mBuffer = nullptr;
    part.mUsed = 0;
    part.mCapacity = 0;
    part.mAtLineStart = true;
    part.mFailed = false;
    part.mReason.clear();
}

template <typename Char>
void CodeWriter::append(const Char* data, qsizetype size)
{
    // Without indentation the line breaks do not matter, so the text goes to put() in one piece.
    if (mIndent.isEmpty()) {
        if (size > 0) {
            put(data, size);
            mAtLineStart = data[size - 1] == Char('\n');
            flushIfLarge();
        }
        return;
    }
    // Takes the text line by line. With a tab as indentation, "a\n\nb" at a line start becomes
    // "\ta\n\n\tb"; mAtLineStart is then false, so the next call goes on behind "b" without
    // another tab.
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != Char('\n'))
            ++end;
        const bool complete = end < size;
        // Empty lines stay empty.
        if (mAtLineStart && end > start)
            put(mIndent.constData(), mIndent.size());
        put(data + start, end - start);
        if (complete) {
            put("\n", 1);
            mAtLineStart = true;
            start = end + 1;
        } else {
            if (end > start)
                mAtLineStart = false;
            start = end;
        }
    }
    flushIfLarge();
}

void CodeWriter::line(QStringView text)
{
    // The line break is appended separately, so an empty text makes append() see an empty line and
    // write no indentation.
    append(text.utf16(), text.size());
    append("\n", 1);
}

void CodeWriter::line(QLatin1String text)
{
    if (!text.isEmpty()) {
        // Latin-1 text is no UTF-8 unless it is ASCII.
        const QString wide(text);
        append(reinterpret_cast<const char16_t*>(wide.constData()), wide.size());
    }
    append("\n", 1);
}

void CodeWriter::line(const char* text)
{
    append(text, qsizetype(std::strlen(text)));
    append("\n", 1);
}

QString CodeWriter::substitute(const QString& text, Variables variables)
{
    CodeWriter writer;
    writer.print(text, variables);
    return writer.text();
}

void CodeWriter::print(const char* text, Variables variables)
{
    // The template is taken as it is, piece by piece: no copy of it or of
    // the substituted text.
    const char* position = text;
    // Each round writes the text up to the next "$" and then the variable behind it. "a$x$b$$"
    // with x = "1" is written as "a", "1", "b" and "$", giving "a1b$".
    for (;;) {
        const char* open = std::strchr(position, '$');
        if (!open) {
            append(position, qsizetype(std::strlen(position)));
            return;
        }
        append(position, open - position);
        const char* close = open + 1;
        while (*close != '$' && *close != '\0')
            ++close;
        if (*close == '\0') {
            qWarning() << "CodeWriter: unclosed variable in template" << QString::fromUtf8(text);
            // The rest is written from its "$" on, so an unclosed variable shows up in the output
            // and no text is lost.
            append(open, close - open);
            return;
        }
        const char* const name = open + 1;
        const qsizetype length = close - name;
        position = close + 1;
        if (length == 0) {
            append("$", 1);
            continue;
        }
        // A linear search that stops at the first match, so of two variables with the same name
        // the first one counts.
        const QPair<const char*, QString>* value = nullptr;
        for (const auto& variable : variables) {
            // The template's name holds no '\0', so the loop ends at the
            // end of a shorter variable name.
            const char* given = variable.first;
            qsizetype k = 0;
            while (k < length && given[k] == name[k])
                ++k;
            // Both ends must agree: the template name "typ" matches three characters of a variable
            // "type", but the fourth is not the end, so it is no match.
            if (k == length && given[length] == '\0') {
                value = &variable;
                break;
            }
        }
        if (value) {
            // The value is not searched for variables: `position` moves through the template
            // alone, so a "$" inside a value is written as it is.
            append(reinterpret_cast<const char16_t*>(value->second.constData()), value->second.size());
        } else {
            qWarning() << "CodeWriter: no value for" << QString::fromUtf8(name, length);
            append(open, close - open + 1);
        }
    }
}

void CodeWriter::print(const QString& text, Variables variables)
{
    // The temporary UTF-8 array lives until the call returns, which is as long as print() reads
    // from the pointer.
    print(text.toUtf8().constData(), variables);
}

void CodeWriter::define(const QString& name, const QString& value, const QString& separator)
{
    // This first piece takes the indentation and ends the line start, so the pieces that follow
    // join it on the same line.
    append("#define ", 8);
    const QString id = CText::identifier(name);
    append(reinterpret_cast<const char16_t*>(id.constData()), id.size());
    append(reinterpret_cast<const char16_t*>(separator.constData()), separator.size());
    line(CText::directiveText(value));
}

void CodeWriter::define(const QString& name)
{
    append("#define ", 8);
    line(CText::identifier(name));
}

void CodeWriter::comment(const QString& text)
{
    append("/* ", 3);
    const QString inner = CText::comment(text);
    append(reinterpret_cast<const char16_t*>(inner.constData()), inner.size());
    line(" */");
}

void CodeWriter::array(const QString& head, const QStringList& rows, const ArrayForm& form)
{
    line(head);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        append(reinterpret_cast<const char16_t*>(form.rowIndent.constData()), form.rowIndent.size());
        append(reinterpret_cast<const char16_t*>(rows.at(i).constData()), rows.at(i).size());
        // For the last row the empty view leaves just the line break. Rows "1" and "2" in the
        // default form give "\t1,\n" and "\t2\n"; without rows, `close` follows `head` directly.
        line(i + 1 < rows.size() ? QStringView(form.separator) : QStringView());
    }
    line(form.close);
}

QString CodeWriter::commentText(const QString& text)
{
    return CText::comment(text);
}

QString CodeWriter::identifier(const QString& text)
{
    return CText::identifier(text);
}

CodeWriter::Indent::Indent(CodeWriter& writer, const QString& unit)
    : mWriter(writer)
    , mSize(int(writer.mIndent.size()))
{
    // mSize was taken before this, so it holds the length in bytes of the indentation to return
    // to, whatever `unit` adds.
    mWriter.mIndent += unit.toUtf8();
}

CodeWriter::Indent::~Indent()
{
    // Cuts back to the earlier length, so nested Indents have to end in reverse order, as scopes
    // do: two tabs store 0 and 1 and are cut to 1, then 0.
    mWriter.mIndent.truncate(mSize);
}
