#include "masks/objectmasks.h"

#include "masks/communicationservicemasks.h"
#include "masks/pdoservicemaskform.h"
#include "masks/srdoservicemaskform.h"

#include <QString>

namespace {

template <typename Mask>
BaseObjectMask* make(QWidget* parent)
{
    return new Mask(parent);
}

struct Service
{
    const char* name;
    BaseObjectMask* (*create)(QWidget* parent);
};

const Service kServices[] = {
    {"PDO", &make<PDOServiceMaskForm>},
    {"Heartbeat", &make<HeartbeatServiceMaskForm>},
    {"SYNC", &make<SyncServiceMaskForm>},
    {"SDO Client", &make<SDOClientMaskForm>},
    {"Node Guarding", &make<NodeGuardingServiceMaskForm>},
    {"Time Stamp", &make<TimeCobIdMaskForm>},
    {"Emergency", &make<EmergenyServiceMaskForm>},
    {"NMT master inhibit time", &make<NMTMasterMaskForm>},
    {"SRDO", &make<SRDOServiceMaskForm>},
};

}  // namespace

BaseObjectMask* ObjectMasks::createServiceMask(const QString& service, QWidget* parent)
{
    for (const Service& entry : kServices) {
        if (service == QLatin1String(entry.name))
            return entry.create(parent);
    }
    return nullptr;
}
