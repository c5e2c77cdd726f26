/*
 * Copies the generated object dictionary to a .cpp file and writes the user header again as a .hpp
 * file with C linkage. convert() runs the steps in order and stops at the first failure, which
 * fail() records for lastError() and errorString(). The dictionary is required, while a missing
 * user header still counts as success.
 */
#include "cppoutputconverter.h"

#include "codewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CppOutputConverter::CppOutputConverter(QString outputDirectory)
    : mOutputDirectory(std::move(outputDirectory))
{
}

// Returns false in every case, so that convert() can record an error and leave in one statement.
bool CppOutputConverter::fail(Error error, const QString& text)
{
    mError = error;
    mErrorString = text;
    return false;
}

QString CppOutputConverter::wrapInExternC(const QString& header)
{
    QString text;
    // The added lines take 70 characters at most, so the text is built without growing again.
    text.reserve(header.size() + 96);
    text += QStringLiteral("#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n");
    text += header;
    // Keeps the closing #ifdef off the header's last line when that line has no line break.
    if (!header.isEmpty() && !header.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += QStringLiteral("\n#ifdef __cplusplus\n}\n#endif\n");
    return text;
}

bool CppOutputConverter::convert()
{
    // Clears the result of an earlier run, so the object can be used again.
    mError = Error::None;
    mErrorString.clear();

    if (mOutputDirectory.isEmpty())
        return fail(Error::NoFolder, QStringLiteral("No output folder given."));
    const QFileInfo folder(mOutputDirectory);
    if (!folder.exists() || !folder.isDir() || !folder.isWritable())
        return fail(Error::NoFolder, QStringLiteral("The folder %1 does not exist or is not writable.").arg(mOutputDirectory));

    const QFileInfo source(mOutputDirectory + QStringLiteral("/gen_objdict.c"));
    const QString target = source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".cpp");
    // QFile::copy() does not overwrite, so an earlier copy has to go first. This also happens when
    // the source turns out to be missing, and no outdated copy is left then.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return fail(Error::CopyFailed, QStringLiteral("%1 could not be replaced.").arg(target));
    if (!source.exists())
        return fail(Error::NoObjectDictionary, QStringLiteral("%1 does not exist.").arg(source.filePath()));
    if (!QFile::copy(source.filePath(), target))
        return fail(Error::CopyFailed, QStringLiteral("%1 could not be copied to %2.").arg(source.filePath(), target));

    const QFileInfo header(mOutputDirectory + QStringLiteral("/gen_user.h"));
    if (!header.exists())
        return true;

    const QString headerTarget = header.absolutePath() + QLatin1Char('/') + header.completeBaseName() + QStringLiteral(".hpp");
    QFile in(header.filePath());
    // Text mode turns "\r\n" into "\n" while reading.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(Error::HeaderFailed, QStringLiteral("%1 could not be read.").arg(header.filePath()));
    const QString content = QString::fromUtf8(in.readAll());
    in.close();

    const QFileInfo targetInfo(headerTarget);
    CodeWriter out(targetInfo.path(), targetInfo.fileName());
    if (!out.open())
        return fail(Error::HeaderFailed, QStringLiteral("%1 could not be written.").arg(headerTarget));
    out.raw(wrapInExternC(content));
    // The result of the commit counts too: a failure here is reported like a failed open.
    if (!out.commit())
        return fail(Error::HeaderFailed, QStringLiteral("%1 could not be written.").arg(headerTarget));
    return true;
}

CppOutputConverter::Error CppOutputConverter::lastError() const
{
    return mError;
}

QString CppOutputConverter::errorString() const
{
    return mErrorString;
}
