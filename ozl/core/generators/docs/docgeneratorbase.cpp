#include "docgeneratorbase.h"

#include "objectdatabase.h"
#include "toolsettings.h"

#include <QDir>
#include <QSettings>

bool DocGeneratorBase::checkOutputWritable()
{
    return isFileWritable(outputFilePath());
}

QString DocGeneratorBase::protocolSuffix(Protocol protocol, int lineType)
{
    switch (protocol) {
    case Protocol::J1939:
        return lineType == 5 ? QStringLiteral("_j1939") : QString();
    case Protocol::RawCan:
        return (lineType == 6 || lineType == 7) ? QStringLiteral("_rawcan") : QString();
    case Protocol::CANopen:
        break;
    }
    return QString();
}

QString DocGeneratorBase::hex(quint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0'));
}

int DocGeneratorBase::lineType() const
{
    if (!mDatabase)
        return 0;
    return mDatabase->getGeneralSetting(QStringLiteral("line%1type").arg(mNode)).trimmed().toInt();
}

bool DocGeneratorBase::readImplementationInfo()
{
    const QSettings settings(ToolSettings::organization(), ToolSettings::applicationKey());
    return settings.value(QStringLiteral("General/implinfo"), 0).toInt() == 1;
}

bool DocGeneratorBase::openOutput()
{
    mStream.reset();
    mFile = std::make_unique<QSaveFile>(outputFilePath());
    if (!mFile->open(QIODevice::WriteOnly | QIODevice::Text)) {
        setGeneratorError(tr("Could not open %1 for writing: %2")
                              .arg(QDir::toNativeSeparators(mFile->fileName()), mFile->errorString()));
        mFile.reset();
        return false;
    }
    mStream = std::make_unique<QTextStream>(mFile.get());
    mStream->setEncoding(QStringConverter::Utf8);
    return true;
}

bool DocGeneratorBase::isOutputOpen() const
{
    return mFile && mStream;
}

QTextStream& DocGeneratorBase::out()
{
    Q_ASSERT(mStream);
    return *mStream;
}

bool DocGeneratorBase::commitOutput()
{
    if (!mFile)
        return false;
    bool ok = true;
    if (mStream) {
        mStream->flush();
        ok = mStream->status() == QTextStream::Ok;
        mStream.reset();
    }
    const QString name = QDir::toNativeSeparators(mFile->fileName());
    if (!ok) {
        mFile->cancelWriting();
        mFile->commit();
    } else {
        ok = mFile->commit();
    }
    if (!ok)
        setGeneratorError(tr("Could not write %1: %2").arg(name, mFile->errorString()));
    mFile.reset();
    return ok;
}

void DocGeneratorBase::endJob()
{
    if (mFile)
        commitOutput();
    finishJob();
}
