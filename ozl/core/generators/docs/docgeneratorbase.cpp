/*
 * Carries a document's output file from opening to replacement and formats the numbers written
 * into it. openOutput creates the writer at the path the subclass supplies, out() lends it to the
 * writing code, and commitOutput or endJob completes and releases it. The writer pointer doubles
 * as the "is open" state, so out() may be used only between a successful openOutput and the
 * commit.
 */
#include "docgeneratorbase.h"

#include "objectdatabase.h"
#include "toolsettings.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Room for the digits of any 64-bit number and for the usual paddings.
constexpr int kDocNumberRoom = 32;

// Lower-case hexadecimal of `value`, zero-padded to `width` digits, after
// `prefix`. Documents write a number or two per row: one piece of text each.
QString docHexText(quint64 value, int width, QLatin1String prefix)
{
    char digits[kDocNumberRoom];
    const int length = int(std::to_chars(digits, digits + sizeof digits, value, 16).ptr - digits);
    // Wider padding would overrun the fixed buffer below, so it goes through QString instead.
    if (width > kDocNumberRoom)
        return prefix + QString::fromLatin1(digits, length).rightJustified(width, QLatin1Char('0'));
    // Half the room is for the prefix, which must not exceed 32 characters. Value 0x1a with width
    // 4 and prefix "0x" has 2 digits, gets 2 zeros and becomes "0x001a".
    char text[2 * kDocNumberRoom];
    char* end = std::copy(prefix.begin(), prefix.end(), text);
    if (width > length) {
        std::memset(end, '0', size_t(width - length));
        end += width - length;
    }
    end = std::copy(digits, digits + length, end);
    return QString::fromLatin1(text, end - text);
}

} // namespace

bool DocGeneratorBase::checkOutputWritable()
{
    return isFileWritable(outputFilePath());
}

QString DocGeneratorBase::protocolSuffix(Protocol protocol, const ProjectOptions::Line& line)
{
    switch (protocol) {
    case Protocol::J1939:
        return line.type == ProjectOptions::LineType::CANopenJ1939 ? QStringLiteral("_j1939") : QString();
    case Protocol::RawCan:
        // The second test leaves out a line that is raw CAN alone, which has no other protocol's
        // output to be kept apart from.
        return line.isRawCan() && line.type != ProjectOptions::LineType::RawCan ? QStringLiteral("_rawcan") : QString();
    case Protocol::CANopen:
        break;
    }
    return QString();
}

QString DocGeneratorBase::hex(quint64 value, int width)
{
    return docHexText(value, width, QLatin1String());
}

QString DocGeneratorBase::cHex(quint64 value, int width)
{
    return docHexText(value, width, QLatin1String("0x"));
}

QString DocGeneratorBase::decimal(qint64 value)
{
    char digits[kDocNumberRoom];
    return QString::fromLatin1(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

ProjectOptions::Line DocGeneratorBase::line() const
{
    return options().line(mNode);
}

bool DocGeneratorBase::readImplementationInfo()
{
    const QSettings settings = ToolSettings::settings();
    // A missing setting reads as 0, and values other than 1 count as off.
    return settings.value(QStringLiteral("General/implinfo"), 0).toInt() == 1;
}

bool DocGeneratorBase::openOutput()
{
    const QFileInfo target(outputFilePath());
    mWriter = std::make_unique<CodeWriter>(target.path(), target.fileName());
    if (!mWriter->open()) {
        // The text has to be fetched before the reset destroys the writer.
        setGeneratorError(mWriter->errorText());
        mWriter.reset();
        return false;
    }
    // A document writes a few lines per row of its line.
    constexpr qsizetype kBytesPerRow = 256;
    // Only a size hint; without a database the writer simply starts unreserved.
    if (mDatabase)
        mWriter->reserve(qsizetype(mDatabase->snapshotRowCount(mNode)) * kBytesPerRow);
    return true;
}

bool DocGeneratorBase::isOutputOpen() const
{
    return mWriter != nullptr;
}

CodeWriter& DocGeneratorBase::out()
{
    Q_ASSERT(mWriter);
    return *mWriter;
}

bool DocGeneratorBase::commitOutput()
{
    // A second commit ends here: it returns false but sets no error.
    if (!mWriter)
        return false;
    const bool ok = mWriter->commit();
    if (!ok)
        setGeneratorError(mWriter->errorText());
    mWriter.reset();
    return ok;
}

void DocGeneratorBase::endJob()
{
    // The result can be dropped because commitOutput records a failure itself; finishJob runs in
    // either case.
    if (mWriter)
        commitOutput();
    finishJob();
}
