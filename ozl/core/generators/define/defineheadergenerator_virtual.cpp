// Sizes of the stack's tables of virtual objects (sub-objects served by the
// virtual object dictionary) and of non-volatile storage in "gen_define.h".

#include "defineheadergenerator.h"

#include "canopenobjects.h"
#include "codewriter.h"
#include "vobjdict/vobjdictgeneratorbase.h"

#include <algorithm>

namespace {

// Value of a sub-object's implementation field that makes it count as virtual throughout the code
// below.
constexpr quint8 kVirtual = 3;

// Pairs a datatype number with the define that receives the count of virtual sub-objects of that
// type.
struct VirtualType
{
    quint16 type;
    const char* name;
    bool classicBlank;          // the classic define has a blank before the tab
    bool string;                // classic stack only
};

// The order of the entries is the order of the defines in the written header.
const VirtualType kVirtualTypes[] = {
    { 5, "CO_VIRTUAL_U8_CNT", true, false },      { 6, "CO_VIRTUAL_U16_CNT", false, false },
    { 7, "CO_VIRTUAL_U32_CNT", false, false },    { 2, "CO_VIRTUAL_I8_CNT", true, false },
    { 3, "CO_VIRTUAL_I16_CNT", false, false },    { 4, "CO_VIRTUAL_I32_CNT", false, false },
    { 8, "CO_VIRTUAL_R32_CNT", false, false },    { 22, "CO_VIRTUAL_U24_CNT", false, false },
    { 10, "CO_VIRTUAL_OS_CNT", true, true },      { 9, "CO_VIRTUAL_VS_CNT", true, true },
    { 15, "CO_VIRTUAL_DOMAIN_CNT", false, true },
};
// Left out of the sum that decides whether the count block is written, so virtual sub-objects of
// this type alone do not bring the block about.
constexpr quint16 kUnsigned24 = 22;

// Stops at the first virtual sub-object; an object without sub-objects gives false.
bool hasVirtualSub(const CanopenObjects::Object& object)
{
    return std::any_of(object.subs.cbegin(), object.subs.cend(),
                       [](const auto& sub) { return sub.second->implementation == kVirtual; });
}

} // namespace

QList<quint8> DefineHeaderGenerator::virtualObjectLines() const
{
    return mForm.classicVirtualObjects ? stackLines() : QList<quint8> { 0 };
}

// Counts objects, not sub-objects: one with three virtual sub-objects adds 1. An index that is
// virtual on two counted lines adds 2.
quint16 DefineHeaderGenerator::countVirtualObjects()
{
    quint16 n = 0;
    for (const quint8 line : virtualObjectLines()) {
        for (const CanopenObjects::Object* object : objects().objects(line, 0x1000, 0xBFFF)) {
            if (hasVirtualSub(*object))
                ++n;
        }
    }
    return n;
}

// Counts single sub-objects: an object with virtual subs of types 5, 5 and 6 adds 2 for type 5 and
// 1 for type 6.
quint16 DefineHeaderGenerator::countVirtualSubObjects(quint16 dataType)
{
    quint16 n = 0;
    for (const quint8 line : virtualObjectLines()) {
        for (const CanopenObjects::Object* object : objects().objects(line, 0x1000, 0xBFFF)) {
            for (const auto& sub : object->subs) {
                if (sub.second->implementation == kVirtual && sub.second->datatype == dataType)
                    ++n;
            }
        }
    }
    return n;
}

bool DefineHeaderGenerator::generateVirtualObjectDefines()
{
    CodeWriter& w = *mWriter;

    // With mMultiProtocol set, the non-classic form skips this block but still reaches the
    // dictionary tables below.
    if (mForm.classicVirtualObjects || !mMultiProtocol) {
        QList<QPair<const VirtualType*, quint16>> counts;
        quint32 sum = 0;
        for (const VirtualType& entry : kVirtualTypes) {
            // Skipped before counting, so string types neither get a define nor enter the sum
            // outside the classic form.
            if (entry.string && !mForm.classicVirtualObjects)
                continue;
            const quint16 n = countVirtualSubObjects(entry.type);
            counts.append({ &entry, n });
            if (entry.type != kUnsigned24)
                sum += n;
        }
        // All or nothing: once one counted type is present, the types without virtual sub-objects
        // are written too, as 0u.
        if (sum != 0) {
            w.line();
            w.define(QStringLiteral("CO_VIRTUAL_INDEX_CNT"), QStringLiteral("%1u").arg(countVirtualObjects()),
                     QStringLiteral(" "));
            w.line(QStringLiteral("/* number of virtual objects */"));
            for (const auto& count : counts) {
                const bool blank = count.first->classicBlank && mForm.classicVirtualObjects;
                w.define(QLatin1String(count.first->name), QStringLiteral("%1u").arg(count.second),
                         blank ? QStringLiteral(" \t") : QStringLiteral("\t"));
            }
            w.line();
        }
    }

    // The virtual object dictionary's tables: the lines that hold at least
    // two objects.
    quint16 assignments = 0;
    quint16 descriptions = 0;
    QStringList perLine;
    for (const quint8 line : stackLines()) {
        // Reaches up to 0xFFFF, while the counts above end at 0xBFFF. A virtual object at 0xC000
        // is therefore part of CO_VOD_ASSIGN_CNT but not of CO_VIRTUAL_INDEX_CNT.
        const QList<const CanopenObjects::Object*> all = objects().objects(line, 0x1000, 0xFFFF);
        // A skipped line leaves no entry in perLine, so a position in that list is not a line
        // number.
        if (all.size() < 2)
            continue;
        quint16 lineAssignments = 0;
        for (const CanopenObjects::Object* object : all) {
            if (!hasVirtualSub(*object))
                continue;
            ++lineAssignments;
            // As many rows as gen_vobjdict.c writes (compact arrays, shared objects).
            QList<VobjDictGeneratorBase::SubObject> subs;
            for (const auto& sub : object->subs)
                subs.append({ sub.first, sub.second });
            // The sum is wider than 16 bits after promotion and is cut back explicitly; totals
            // above 65535 would wrap.
            descriptions = quint16(descriptions
                                   + VobjDictGeneratorBase::descriptionRows(line, int(object->data->objecttype), subs,
                                                                            options().compactArrayDescription)
                                         .size());
        }
        assignments = quint16(assignments + lineAssignments);
        // Added even when it is zero: two lines with 3 and 0 virtual objects give two entries,
        // which keeps the second line's place.
        perLine << unsignedCount(lineAssignments);
    }
    // Without a virtual object on the lines looked at, none of the three defines is written.
    if (assignments != 0) {
        w.define(QStringLiteral("CO_VOD_ASSIGN_CNT"), QStringLiteral("%1u").arg(assignments), QStringLiteral(" "));
        w.define(QStringLiteral("CO_VOBJ_DESC_CNT"), QStringLiteral("%1u").arg(descriptions), QStringLiteral(" "));
        if (mForm.classicVirtualObjects && perLine.size() >= 2)
            w.define(QStringLiteral("CO_VIRTUAL_OBJECT_CNT"), perLine.join(QStringLiteral(", ")), QStringLiteral(" "));
    }
    return true;
}

// Returns the define as text instead of writing it. Each stack line has an entry, zero included
// and whatever its number of objects, so here the position does follow the order of stackLines().
QString DefineHeaderGenerator::getNVSDefine()
{
    QStringList perLine;
    for (const quint8 line : stackLines()) {
        int stored = 0;
        for (const CanopenObjects::Object* object : objects().objects(line, 0x1000, 0xFFFF)) {
            for (const auto& sub : object->subs) {
                if (sub.second->nvstorage)
                    ++stored;
            }
        }
        perLine << unsignedCount(quint64(stored));
    }
    return QStringLiteral("#define CO_STORE_NVS_CNT\t") + perLine.join(QStringLiteral(", ")) + QLatin1Char('\n');
}
