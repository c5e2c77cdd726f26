#include "helper.h"

#include <QFile>

bool Helper::modifyLineEnding(QString filePath, QString lineEnding)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    const bool readOk = file.error() == QFileDevice::NoError;
    file.close();
    if (!readOk)
        return false;

    content.replace("\r\n", lineEnding.toLatin1());

    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 written = file.write(content);
    const bool flushed = file.flush();
    file.close();
    return written == content.size() && flushed && file.error() == QFileDevice::NoError;
}
