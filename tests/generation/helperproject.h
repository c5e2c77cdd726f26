#pragma once

// Small projects for the tests of the C-text helpers: lines of the given
// types, general settings, and the active UDS services.

#include "objectdatabase.h"
#include "udssiddefinitions.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

using Settings = QMap<QString, QString>;

// One active UDS service: "line:sid:sessions:userlevels" (sid in hex).
using Services = QStringList;

// Every UDS service is off unless listed in `services`.
inline std::unique_ptr<ObjectDataBase> helperProject(const QList<int>& lineTypes, const Settings& settings,
                                                     const Services& services = {})
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    for (int line = 0; line < lineTypes.size(); ++line) {
        if (!db->existsNode(line))
            db->addNode(line, ObjectDataBase::NODE_DATA_T());
        db->setGeneralSetting(QStringLiteral("line%1type").arg(line), QString::number(lineTypes.at(line)));
        for (int sid = 0; sid <= 0xFE; ++sid) {
            if (db->isUDSServiceActive(line, static_cast<UDS::SID>(sid)))
                db->setUDSServiceActive(line, static_cast<UDS::SID>(sid), false);
        }
    }
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        db->setGeneralSetting(it.key(), it.value());
    for (const QString& service : services) {
        const QStringList parts = service.split(QLatin1Char(':'));
        const quint8 line = quint8(parts.value(0).toUInt());
        if (line >= lineTypes.size())
            continue;
        const auto sid = static_cast<UDS::SID>(parts.value(1).toUInt(nullptr, 16));
        db->setUDSServiceActive(line, sid, true);
        db->setUDSServiceSessions(line, sid, parts.value(2));
        db->setUDSServiceUserLevels(line, sid, parts.value(3));
    }
    return db;
}

// Empty when the pieces of `expected` stand in `text` in this order and
// none of `absent` does; else what is wrong.
inline QString checkPieces(const QString& text, const QStringList& expected, const QStringList& absent)
{
    qsizetype from = 0;
    for (const QString& piece : expected) {
        const qsizetype at = text.indexOf(piece, from);
        if (at < 0)
            return QStringLiteral("missing:\n") + piece + QStringLiteral("\nin:\n") + text;
        from = at + piece.size();
    }
    for (const QString& piece : absent) {
        if (text.contains(piece))
            return QStringLiteral("unexpected ") + piece + QStringLiteral(" in:\n") + text;
    }
    return QString();
}
