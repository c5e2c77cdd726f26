// EBQuorrel: the network master objects of the EnergyBus Controller.

#include "energybus/ebquorrel.h"
#include "energybus/ebtemplateaccess.h"
#include "ctext.h"
#include "projectoptions.h"

#include <QDebug>

using namespace EBTemplate;

// Queues a setting in call order and writes to no database. The flag keeps entries such as
// "Granularity" apart from plain items such as "event_pdo".
void EBQuorrel::deferSetting(bool description, const QString& item, const QString& value)
{
    mDeferredSettings.append({description, item, value});
}

// Prepares the controller's objects in `target`, with `templ` as the source of patterns. Options
// are looked up in mDatabase, and changes to them are queued through deferSetting instead of being
// written.
void EBQuorrel::addEBCObjects(ObjectDataBase* target, ObjectDataBase* templ)
{
    if (!target || !templ || !mDatabase) {
        qDebug() << "error invalid databases";
        return;
    }
    const bool inCharger = target->getEnergyBusSetting(QStringLiteral("ebc_in_charger")).toInt(nullptr, 10) != 0;
    // In CANopen, bit 30 of 0x1005 makes a device the producer of the SYNC message. It is set
    // outside a charger and clear inside one.
    target->setSubIndexValue(0, 0x1005, 0, inCharger ? QStringLiteral("0x00000080") : QStringLiteral("0x40000080"));
    target->setSubIndexValue(0, 0x1006, 0, QStringLiteral("100000"));

    const int total = internalCount();
    for (const char* event :
         {"event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write", "event_pdo", "event_nmt",
          "event_errctrl", "event_sync", "event_sync_finished", "event_finished", "event_can",
          "event_sdo_client_read", "event_sdo_client_write", "event_emcy_consumer", "event_store", "event_lss"}) {
        const QString item = QString::fromLatin1(event);
        // Only options that read as zero are queued, so a value already chosen is kept.
        if (quint8(ProjectOptions::readNumber(mDatabase, SettingsCatalogue::Table::General, item)) == 0)
            deferSetting(false, item, QStringLiteral("1"));
    }

    // The limits are checked before building: maxDev is at most 126.
    int maxDev = int(CText::toSigned(target->getEnergyBusSetting(QStringLiteral("ebc_max_dev_number"))));
    // Without a usable network maximum the local devices are the whole network, with at least one
    // device assumed.
    if (maxDev <= 0)
        maxDev = total > 0 ? total : 1;
    const int k = maxDev - total;

    target->setSubIndexValue(0, 0x1016, 1, inCharger ? QStringLiteral("0x1012c") : QStringLiteral("0x7c012c"));
    target->setSubIndexValue(0, 0x1016, 2, inCharger ? QStringLiteral("0x7c012c") : QStringLiteral("0x7f012c"));
    // Sub-indices 1 and 2 are set above, so the added ones start at 3. With 10 devices in the
    // network and 3 local ones, last is 9; smaller results are raised to 3.
    int last = maxDev - total + 2;
    if (last < 3 || maxDev < total)
        last = 3;
    ObjectDataBase::SUBINDEX_DATA_T heartbeat = readSub(templ, 0x1016, 1);
    heartbeat.defaultvalue = QStringLiteral("0x0");
    for (int sub = 3; sub <= qMin(last, 255); ++sub)
        target->addSubIndex(0, 0x1016, quint8(sub), heartbeat);

    deferSetting(true, QStringLiteral("Granularity"), QStringLiteral("8"));
    deferSetting(true, QStringLiteral("LSS_Supported"), QStringLiteral("1"));
    if (!ProjectOptions::readOn(mDatabase, SettingsCatalogue::Table::General, QStringLiteral("sdo_client_queue_supported"))) {
        deferSetting(false, QStringLiteral("sdo_client_queue_supported"), QStringLiteral("1"));
        deferSetting(false, QStringLiteral("sdo_client_queue_size"), QStringLiteral("20"));
        deferSetting(false, QStringLiteral("sdo_client_queue_internal_access_supported"), QStringLiteral("1"));
    }

    for (quint16 index : target->getIndices(0, 0x1600, 0x1BFF)) {
        // The range spans receive and transmit mappings, with the transmit communication records
        // 0x1800 to 0x19FF in between. Those are skipped, so only mapping records become writable.
        if (index >= 0x1800 && index <= 0x19FF)
            continue;
        for (quint8 sub : target->getSubIndices(0, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T data = readSub(target, index, sub);
            data.accesstype = QStringLiteral("rw");
            data.implementation = 0;
            target->addSubIndex(0, index, sub, data);
        }
    }

    ObjectDataBase::SUBINDEX_DATA_T consumer = readSub(target, 0x1028, 1);
    // Bit 31 marks an emergency consumer entry as not in use. The real values for sub-indices 1
    // and 2 must follow the loop, which would otherwise overwrite them.
    consumer.defaultvalue = QStringLiteral("0x80000000");
    for (int sub = 1; sub <= qMin(k + 1, 255); ++sub)
        target->addSubIndex(0, 0x1028, quint8(sub), consumer);
    target->setSubIndexValue(0, 0x1028, 1, inCharger ? QStringLiteral("0x81") : QStringLiteral("0xfc"));
    target->setSubIndexValue(0, 0x1028, 2, inCharger ? QStringLiteral("0xfc") : QStringLiteral("0xff"));

    // 0x1280 itself serves the first device, so 7 further devices need copies up to 0x1286. With k
    // at 1 or below nothing is copied.
    for (int index = 0x1281; index <= 0x127F + k; ++index)
        target->copyIndex(0, 0x1280, 0, quint16(index));

    target->copyIndexFrom(templ, 0, 0x1F80, 0, 0x1F80, true);
    for (quint16 index : {0x1F85, 0x1F86, 0x1F87, 0x1F88}) {
        target->copyIndexFrom(templ, 0, index, 0, index, true);
        // Read from the target after the copy, so the added entries repeat what the template
        // supplied.
        const ObjectDataBase::SUBINDEX_DATA_T identity = readSub(target, index, 1);
        for (int sub = 1; sub <= qMin(k + 1, 255); ++sub)
            target->addSubIndex(0, index, quint8(sub), identity);
    }

    addEBCExternalDevices(target, templ);
}
