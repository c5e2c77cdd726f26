#pragma once

// What the GUI benchmark programs share: the application named as the GUI
// program names itself, and elapsed times in milliseconds.

#include "helper.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace benchapp {

inline void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    Helper::initSettings(3);
}

inline double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace benchapp
