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

    // Every line end the file holds (CR LF, LF or CR) becomes the wanted one.
    const QByteArray ending = lineEnding.toLatin1();
    QByteArray converted;
    converted.reserve(content.size() + content.size() / 16);
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c == '\r') {
            if (i + 1 < content.size() && content.at(i + 1) == '\n')
                ++i;
            converted += ending;
        } else if (c == '\n') {
            converted += ending;
        } else {
            converted += c;
        }
    }
    content = converted;

    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 written = file.write(content);
    const bool flushed = file.flush();
    file.close();
    return written == content.size() && flushed && file.error() == QFileDevice::NoError;
}
