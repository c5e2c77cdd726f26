#include "codewriter.h"

#include "ctext.h"

#include <QDebug>
#include <QSaveFile>

namespace {

// Pending text of a file writer is written out in pieces of about this size.
constexpr qsizetype kFlushSize = 256 * 1024;

} // namespace

CodeWriter::CodeWriter() = default;

CodeWriter::CodeWriter(const QString& folder, const QString& fileName)
    : mFolder(folder)
    , mFileName(fileName)
{
}

CodeWriter::~CodeWriter()
{
    if (mFile)
        mFile->cancelWriting();
}

QString CodeWriter::notWritableText(const QString& folder, const QString& fileName)
{
    return QStringLiteral("The file %1 in %2 is not writable").arg(fileName, folder);
}

void CodeWriter::setNotWritableText(const QString& text)
{
    mNotWritableText = text;
}

QString CodeWriter::filePath() const
{
    return mFileName.isEmpty() ? QString() : mFolder + QLatin1Char('/') + mFileName;
}

bool CodeWriter::open()
{
    if (mFileName.isEmpty())
        return true;
    if (mFile)
        return mFile->isOpen();
    mFile = std::make_unique<QSaveFile>(filePath());
    if (!mFile->open(QIODevice::WriteOnly | QIODevice::Text)) {
        mFailed = true;
        return false;
    }
    return true;
}

bool CodeWriter::isOpen() const
{
    return mFileName.isEmpty() || (mFile && mFile->isOpen());
}

bool CodeWriter::flush()
{
    if (!mFile || mPending.isEmpty())
        return !mFailed;
    const QByteArray bytes = mPending.toUtf8();
    // Keeps its capacity: the next chunk grows in place.
    mPending.resize(0);
    if (!mFile->isOpen() || mFile->write(bytes) != bytes.size())
        mFailed = true;
    return !mFailed;
}

void CodeWriter::flushIfLarge()
{
    if (mFile && mPending.size() >= kFlushSize)
        flush();
}

bool CodeWriter::commit()
{
    if (mFileName.isEmpty())
        return true;
    if (!mFile || !mFile->isOpen()) {
        mFailed = true;
        return false;
    }
    if (!flush()) {
        mFile->cancelWriting();
        mFile->commit();
        mFile.reset();
        return false;
    }
    const bool ok = mFile->commit();
    mFile.reset();
    mFailed = !ok;
    return ok;
}

void CodeWriter::cancel()
{
    mPending.clear();
    if (mFile) {
        mFile->cancelWriting();
        mFile.reset();
    }
}

QString CodeWriter::errorText() const
{
    if (!mNotWritableText.isEmpty())
        return mNotWritableText;
    return notWritableText(mFolder, mFileName);
}

QString CodeWriter::text() const
{
    return mPending;
}

void CodeWriter::raw(const QString& text)
{
    if (text.isEmpty())
        return;
    mPending += text;
    mAtLineStart = text.endsWith(QLatin1Char('\n'));
    flushIfLarge();
}

void CodeWriter::bytes(const QByteArray& data)
{
    if (!mFile) {
        raw(QString::fromUtf8(data));
        return;
    }
    flush();
    if (!mFile->isOpen() || mFile->write(data) != data.size())
        mFailed = true;
    mAtLineStart = data.endsWith('\n');
}

void CodeWriter::append(const QString& text)
{
    if (mIndent.isEmpty()) {
        raw(text);
        return;
    }
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool complete = end >= 0;
        if (!complete)
            end = text.size();
        // Empty lines stay empty.
        if (mAtLineStart && end > start)
            mPending += mIndent;
        mPending += QStringView(text).mid(start, end - start);
        if (complete) {
            mPending += QLatin1Char('\n');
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

void CodeWriter::line(const QString& text)
{
    append(text + QLatin1Char('\n'));
}

QString CodeWriter::substitute(const QString& text, Variables variables)
{
    QString result;
    result.reserve(text.size() + 64);
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('$'), position);
        if (open < 0) {
            result += QStringView(text).mid(position);
            break;
        }
        result += QStringView(text).mid(position, open - position);
        const qsizetype close = text.indexOf(QLatin1Char('$'), open + 1);
        if (close < 0) {
            qWarning() << "CodeWriter: unclosed variable in template" << text;
            result += QStringView(text).mid(open);
            break;
        }
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        position = close + 1;
        if (name.isEmpty()) {
            result += QLatin1Char('$');
            continue;
        }
        bool found = false;
        for (const auto& variable : variables) {
            if (name == QLatin1String(variable.first)) {
                result += variable.second;
                found = true;
                break;
            }
        }
        if (!found) {
            qWarning() << "CodeWriter: no value for" << name.toString();
            result += QStringView(text).mid(open, close - open + 1);
        }
    }
    return result;
}

void CodeWriter::print(const char* text, Variables variables)
{
    print(QString::fromUtf8(text), variables);
}

void CodeWriter::print(const QString& text, Variables variables)
{
    if (variables.size() == 0 && !text.contains(QLatin1Char('$')))
        append(text);
    else
        append(substitute(text, variables));
}

void CodeWriter::define(const QString& name, const QString& value, const QString& separator)
{
    line(QStringLiteral("#define ") + CText::identifier(name) + separator + value);
}

void CodeWriter::define(const QString& name)
{
    line(QStringLiteral("#define ") + CText::identifier(name));
}

void CodeWriter::comment(const QString& text)
{
    line(QStringLiteral("/* ") + CText::comment(text) + QStringLiteral(" */"));
}

void CodeWriter::array(const QString& head, const QStringList& rows, const ArrayForm& form)
{
    line(head);
    for (qsizetype i = 0; i < rows.size(); ++i)
        line(form.rowIndent + rows.at(i) + (i + 1 < rows.size() ? form.separator : QString()));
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
    mWriter.mIndent += unit;
}

CodeWriter::Indent::~Indent()
{
    mWriter.mIndent.truncate(mSize);
}
