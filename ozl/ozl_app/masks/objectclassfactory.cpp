/*
 * Chooses the editing mask for an object from one static table of index ranges, optionally tied to
 * a device profile. Both public methods look up their rule through ruleFor, so the mask created
 * and the class name reported come from the same entry. Supporting another object means adding a
 * rule with a creator function.
 */
#include "masks/objectclassfactory.h"

#include "masks/communicationservicemasks.h"
#include "masks/devicetypemaskform.h"
#include "masks/eb_6000_maskform.h"
#include "masks/heartbeatconsumermaskform.h"
#include "masks/heartbeatproducermaskform.h"
#include "masks/mpdo_dispachterform.h"
#include "masks/mpdo_scannermaskform.h"
#include "masks/nmt_1f80_maskform.h"
#include "masks/nmt_1f81_maskform.h"
#include "masks/pdomappingmaskform.h"
#include "masks/rxpdocommparammaskform.h"
#include "masks/safetyconfigurationsignatureform.h"
#include "masks/syncintervalmaskform.h"
#include "masks/txpdocommparammaskform.h"
#include "masks/versioninformationmaskform.h"

namespace {

using Creator = BaseObjectMask* (*)(QWidget* parent);

// Gives each mask class a plain function of the same signature, which the table can store as a
// pointer. The class needs a constructor that takes the parent.
template <typename Mask>
BaseObjectMask* make(QWidget* parent)
{
    return new Mask(parent);
}

// A Creator receives only the parent, so the mapping kind is fixed as a template argument instead.
template <int Kind>
BaseObjectMask* makeMapping(QWidget* parent)
{
    return new PdoMappingMaskForm(Kind, parent);
}

// Cannot collide with a real profile, since those are 16-bit and never negative.
constexpr int AnyProfile = -1;

struct MaskRule
{
    quint16 first;
    quint16 last;
    int profile;
    const char* className;
    Creator create;  // null: the class is not part of this build
};

// Single objects and ranges (inclusive); no two rules overlap.
const MaskRule kRules[] = {
    {0x1000, 0x1000, AnyProfile, "DeviceTypeMaskForm", &make<DeviceTypeMaskForm>},
    {0x1006, 0x1006, AnyProfile, "SyncIntervalMaskForm", &make<SyncIntervalMaskForm>},
    {0x1012, 0x1012, AnyProfile, "TimeCobIdMaskForm", &make<TimeCobIdMaskForm>},
    {0x1016, 0x1016, AnyProfile, "HeartbeatConsumerMaskForm", &make<HeartbeatConsumerMaskForm>},
    {0x1017, 0x1017, AnyProfile, "HeartbeatProducerMaskForm", &make<HeartbeatProducerMaskForm>},
    {0x1030, 0x1030, AnyProfile, "VersionInformationMaskForm", &make<VersionInformationMaskForm>},
    {0x13FF, 0x13FF, AnyProfile, "SafetyConfigurationSignatureForm", &make<SafetyConfigurationSignatureForm>},
    {0x1F80, 0x1F80, AnyProfile, "NMT_1F80_MaskForm", &make<NMT_1F80_MaskForm>},
    {0x1F81, 0x1F81, AnyProfile, "NMT_1F81_MaskForm", &make<NMT_1F81_MaskForm>},
    {0x6000, 0x6000, 454, "EB_6000_MaskForm", &make<EB_6000_MaskForm>},
    {0x1381, 0x13C0, AnyProfile, "PdoMappingMaskForm", &makeMapping<PdoMappingMaskForm::SrdoMapping>},
    {0x1400, 0x15FF, AnyProfile, "RxPdoCommParamMaskForm", &make<RxPdoCommParamMaskForm>},
    {0x1600, 0x17FF, AnyProfile, "PdoMappingMaskForm", &makeMapping<PdoMappingMaskForm::RpdoMapping>},
    {0x1800, 0x19FF, AnyProfile, "TxPdoCommParamMaskForm", &make<TxPdoCommParamMaskForm>},
    {0x1A00, 0x1BFF, AnyProfile, "PdoMappingMaskForm", &makeMapping<PdoMappingMaskForm::TpdoMapping>},
    {0x1FA0, 0x1FCF, AnyProfile, "MPDO_ScannerMaskForm", &make<MPDO_ScannerMaskForm>},
    {0x1FD0, 0x1FFF, AnyProfile, "MPDO_DispachterForm", &make<MPDO_DispachterForm>},
};

// The first match wins. Example: 0x1601 falls into 0x1600 to 0x17FF and gets the RPDO mapping,
// while 0x6000 matches with profile 454 and gives null with another profile. The pointer leads
// into the static table, so it stays valid and is not owned by the caller.
const MaskRule* ruleFor(quint16 index, quint16 deviceProfile)
{
    for (const MaskRule& rule : kRules) {
        if (index >= rule.first && index <= rule.last
            && (rule.profile == AnyProfile || rule.profile == int(deviceProfile)))
            return &rule;
    }
    return nullptr;
}

}  // namespace

BaseObjectMask* ObjectClassFactory::createMask(quint16 index, quint16 deviceProfile, QWidget* parent)
{
    const MaskRule* rule = ruleFor(index, deviceProfile);
    if (!rule || !rule->create)
        return nullptr;
    BaseObjectMask* mask = rule->create(parent);
    // The creators know nothing of the index, so it is set here before the caller gets the mask.
    mask->setIndex(index);
    return mask;
}

QString ObjectClassFactory::maskClassName(quint16 index, quint16 deviceProfile)
{
    const MaskRule* rule = ruleFor(index, deviceProfile);
    // Reads only the name, so a rule with a null creator still reports its class although
    // createMask returns null for it.
    return rule ? QString::fromLatin1(rule->className) : QString();
}
