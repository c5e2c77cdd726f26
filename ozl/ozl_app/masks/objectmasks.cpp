/*
 * Creates the mask for a CANopen service by looking up its name in a static table that pairs names
 * with creator functions.
 */
#include "masks/objectmasks.h"

#include "masks/communicationservicemasks.h"
#include "masks/pdoservicemaskform.h"
#include "masks/srdoservicemaskform.h"

#include <QString>

namespace {

// Brings the different mask classes to one function signature, so that they fit into the same
// table.
template <typename Mask>
BaseObjectMask* makeObjectMask(QWidget* parent)
{
    return new Mask(parent);
}

struct Service
{
    const char* name;
    BaseObjectMask* (*create)(QWidget* parent);
};

// The names are lookup keys, not translated texts; changing one here breaks callers that pass the
// old spelling.
const Service kServices[] = {
    {"PDO", &makeObjectMask<PDOServiceMaskForm>},
    {"Heartbeat", &makeObjectMask<HeartbeatServiceMaskForm>},
    {"SYNC", &makeObjectMask<SyncServiceMaskForm>},
    {"SDO Client", &makeObjectMask<SDOClientMaskForm>},
    {"Node Guarding", &makeObjectMask<NodeGuardingServiceMaskForm>},
    {"Time Stamp", &makeObjectMask<TimeCobIdMaskForm>},
    {"Emergency", &makeObjectMask<EmergenyServiceMaskForm>},
    {"NMT master inhibit time", &makeObjectMask<NMTMasterMaskForm>},
    {"SRDO", &makeObjectMask<SRDOServiceMaskForm>},
};

}  // namespace

BaseObjectMask* ObjectMasks::createServiceMask(const QString& service, QWidget* parent)
{
    for (const Service& entry : kServices) {
        // The comparison is exact, including case and spaces.
        if (service == QLatin1String(entry.name))
            return entry.create(parent);
    }
    return nullptr;
}
