#include "helper.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <cstdio>
#include <unistd.h>
#endif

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

    // The converted text goes to a file beside the original, which replaces
    // it only once it is complete and on disk: a full disk or an I/O error
    // leaves the original as it was.
    const QString temporary = filePath + QStringLiteral(".le~");
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = out.write(content) == content.size() && out.flush();
#ifndef Q_OS_WIN
    ok = ok && ::fsync(out.handle()) == 0;
#endif
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (ok) {
#ifdef Q_OS_WIN
        ok = QFile::remove(filePath) && QFile::rename(temporary, filePath);
#else
        ok = ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(filePath).constData()) == 0;
#endif
    }
    if (!ok)
        QFile::remove(temporary);
    return ok;
}
