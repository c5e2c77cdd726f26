#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "objectdatabase.h"

// The item-by-item comparison of a project ("current") with a second
// database ("other") at one CAN line: CANopen objects with their
// sub-objects, PGNs with their SPNs, CAN-IDs with their data elements, and
// the items of GeneralSettings and J1939Settings. No widgets: the
// comparison dialog shows what it returns; each pass adds the differences
// it finds to the caller's count. Neither database is written.
//
// While an instance lives, both databases read from an attached snapshot
// (each table once) and every reader below answers from it, so a pass costs
// a fixed number of statements whatever the size of the line. GUI thread.
class ProjectComparison
{
public:
    enum class State { Current, Other, Different, Equal };

    // An object, PGN or CAN-ID, or one of their children.
    struct Entry
    {
        quint32 number = 0;
        QString name;
        State state = State::Equal;
        // A different sub-object that either side marks as changed by the user.
        bool changedByUser = false;
        QList<Entry> children;
    };

    // One item of a settings table of the current project.
    struct SettingRow
    {
        QString item;
        QString current;
        QString other;
        bool differs = false;
    };

    // The presentation of the EnergyBus configurator (see objects()).
    struct ObjectOptions
    {
        bool wizard = false;
        bool expert = false;
        bool filterTpdo = false;
    };

    ProjectComparison(ObjectDataBase* current, ObjectDataBase* other);
    ~ProjectComparison();
    ProjectComparison(const ProjectComparison&) = delete;
    ProjectComparison& operator=(const ProjectComparison&) = delete;

    // Both databases are there.
    bool isValid() const;

    // The objects of 0x1000 to 0xFFFF of both sides in ascending order,
    // each with its sub-objects. Outside wizard mode every field counts;
    // in wizard mode the reduced rules apply, the manufacturer segment up to
    // 0x5FFE is left out, receive PDO objects are listed only where one side
    // has the device class "rpdo" (transmit PDO objects likewise with
    // filterTpdo), an object only in the project only when its sub-index 0
    // comes from the EnergyBus template (wizard source 454), and sub-objects
    // that only one side has are not counted.
    QList<Entry> objects(quint8 line, const ObjectOptions& options, quint32& count) const;
    // PGNs of one direction (0x55, 0x77) in ascending order without the
    // address claim 0xEE00; SPNs in the project's position order, then
    // those only the other side has.
    QList<Entry> pgns(quint8 line, quint8 direction, quint32& count) const;
    // CAN-IDs of one direction in ascending order with their data elements.
    QList<Entry> canIds(quint8 line, quint8 direction, quint32& count) const;
    // Every item of the project's table (items only the other side has are
    // not listed); "0" and an empty value are the same.
    QList<SettingRow> generalSettings(quint32& count) const;
    QList<SettingRow> j1939Settings(quint32& count) const;

    // The lines below 240 that either side has, ascending.
    QList<quint8> lines() const;

private:
    QList<SettingRow> settings(QStringList (ObjectDataBase::*items)(), QString (ObjectDataBase::*value)(QString),
                               quint32& count) const;
    QList<Entry> subObjects(quint8 line, quint16 index, bool wizard, quint32& count) const;
    bool listedInWizard(quint16 index, const ObjectOptions& options) const;
    bool hasDeviceClass(quint16 index, const QString& deviceClass) const;

    QPointer<ObjectDataBase> mCurrent;
    QPointer<ObjectDataBase> mOther;
};
