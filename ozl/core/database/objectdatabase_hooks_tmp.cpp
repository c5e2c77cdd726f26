// Fallbacks for the text-form hooks until the text form provides its own
// definitions (which take precedence at link time).

#include "objectdatabase.h"

#include <QDebug>

__attribute__((weak)) bool ObjectDataBase::readTextForm(const QString& path)
{
    qDebug() << Q_FUNC_INFO << "no reader for the text form:" << path;
    mLastError = tr("Text projects cannot be read by this build.");
    return false;
}

__attribute__((weak)) bool ObjectDataBase::writeTextForm(const QString& path)
{
    qDebug() << Q_FUNC_INFO << "no writer for the text form:" << path;
    mLastError = tr("Text projects cannot be written by this build.");
    return false;
}
