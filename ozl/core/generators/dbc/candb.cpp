/*
 * Builds a CAN database in memory through functions on handles and writes it out through CANdbDBC.
 * A handle is the plain address of its object, entered in a registry per type on creation and
 * dropped before deletion, so that the functions can check it before they use it. The usual order
 * is open, create, add and set up definitions, messages and signals, attach attributes, write,
 * close. Results are 0 on success and negative on failure, with -3 for a bad handle or argument.
 * One mutex guards the registries but not the objects themselves.
 */
#include "candb.h"

#include "candbdatabase.h"
#include "candbdbc.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// A set of live handles: an open table of their addresses, so that entering,
// finding and dropping one (tens of thousands per file) neither allocates
// nor frees.
class HandleSet
{
public:
    // Returns false when the handle is already held. Probing continues past erased slots up to an
    // empty one, since the key may lie behind them; only then is the first erased slot on the way
    // reused.
    bool insert(const void* handle)
    {
        const uintptr_t key = uintptr_t(handle);
        // At most half of the slots are in use, so there is an empty slot to end every probe. With
        // 16 slots, the insert that finds 8 in use rehashes. A table without slots also gets its
        // first ones here, before the mask is formed.
        if ((mUsed + 1) * 2 > mSlots.size())
            rehash();
        // The slot count serves as "no erased slot seen yet", as no index reaches it.
        size_t erased = mSlots.size();
        const size_t mask = mSlots.size() - 1;
        for (size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
            if (mSlots[at] == key)
                return false;
            if (mSlots[at] == kErased && erased == mSlots.size())
                erased = at;
            if (mSlots[at] == kEmpty) {
                if (erased != mSlots.size()) {
                    at = erased;
                } else {
                    // A reused erased slot is already counted in mUsed, so only a formerly empty
                    // one adds to it.
                    ++mUsed;
                }
                mSlots[at] = key;
                ++mLive;
                return true;
            }
        }
    }

    bool contains(const void* handle) const { return find(uintptr_t(handle)) != nullptr; }

    void erase(const void* handle)
    {
        // The slot is marked erased and not empty, because an empty slot would end the search for
        // keys that were placed beyond it. An unknown handle changes nothing.
        if (uintptr_t* slot = const_cast<uintptr_t*>(find(uintptr_t(handle)))) {
            *slot = kErased;
            if (--mLive == 0) {
                // Every handle gone (a database closed): the table starts anew.
                std::fill(mSlots.begin(), mSlots.end(), kEmpty);
                mUsed = 0;
            }
        }
    }

private:
    // No object lives at these addresses.
    static constexpr uintptr_t kEmpty = 0;
    static constexpr uintptr_t kErased = 1;

    // Object addresses are aligned and so share their low bits, while the mask keeps just the low
    // bits of the hash. Folding the high bits down spreads neighbouring objects over the table.
    static size_t hashOf(uintptr_t key)
    {
        quint64 h = key;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return size_t(h);
    }

    const uintptr_t* find(uintptr_t key) const
    {
        // The two marks are no keys: without this test a null handle would match an empty slot. A
        // table without slots must also stop here, as its mask would be invalid.
        if (mSlots.empty() || key == kEmpty || key == kErased)
            return nullptr;
        const size_t mask = mSlots.size() - 1;
        for (size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
            if (mSlots[at] == key)
                return &mSlots[at];
            if (mSlots[at] == kEmpty)
                return nullptr;
        }
    }

    void rehash()
    {
        // The size stays a power of two, which the mask needs, and leaves room for four times the
        // live handles plus one: 8 live ones ask for 36 and get 64 slots. Erased slots do not
        // count, so a table full of them may keep its size or shrink.
        size_t size = 16;
        while (size < (mLive + 1) * 4)
            size *= 2;
        std::vector<uintptr_t> old(size, kEmpty);
        old.swap(mSlots);
        // insert() counts the handles again, so both counters restart. The new table is at most a
        // quarter full and does not rehash during the copy.
        mUsed = 0;
        mLive = 0;
        for (const uintptr_t key : old) {
            if (key != kEmpty && key != kErased)
                insert(reinterpret_cast<const void*>(key));
        }
    }

    std::vector<uintptr_t> mSlots;
    size_t mUsed = 0;  // slots not empty: live and erased
    size_t mLive = 0;
};

// The handles of all databases; generators on several threads each build
// one database of their own.
std::mutex& candbRegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Each type has its own set, so an address is only found under the type it was entered with. All
// sets share one mutex.
template <typename T>
HandleSet& candbRegistry()
{
    static HandleSet handles;
    return handles;
}

// Looks the address up without reading the object, so a handle that is already destroyed can be
// asked about. The lock ends with the call: no other thread may close the database while the
// caller goes on to use the handle.
template <typename T>
bool valid(const T* handle)
{
    if (!handle)
        return false;
    const std::lock_guard<std::mutex> lock(candbRegistryMutex());
    return candbRegistry<T>().contains(handle);
}

// On -6 the object is not registered and still belongs to the caller, which deletes it.
template <typename T>
int enter(T* object)
{
    const std::lock_guard<std::mutex> lock(candbRegistryMutex());
    if (!candbRegistry<T>().insert(object))
        return -6;
    return 0;
}

template <typename T>
void destroy(T* object)
{
    {
        // Dropped before the delete: once the memory is free, another thread may get the same
        // address for a new object, and entering it would fail while the old entry stood.
        const std::lock_guard<std::mutex> lock(candbRegistryMutex());
        candbRegistry<T>().erase(object);
    }
    delete object;
}

// Takes the lock once for the whole list instead of once per attribute, and deletes after
// releasing it.
void destroyAttributes(std::vector<CANdbAttribute*>& list)
{
    {
        const std::lock_guard<std::mutex> lock(candbRegistryMutex());
        for (CANdbAttribute* attr : list)
            candbRegistry<CANdbAttribute>().erase(attr);
    }
    for (CANdbAttribute* attr : list)
        delete attr;
    list.clear();
}

// An object carries at most one attribute per definition; a second one gives -1 and leaves *out
// untouched.
int addAttribute(std::vector<CANdbAttribute*>& list, CANdbAttributeDefinition* def, AttributeHandle* out)
{
    for (const CANdbAttribute* attr : list) {
        if (attr->definition == def)
            return -1;
    }
    auto* attr = new CANdbAttribute;
    attr->definition = def;
    // The type is copied now, so a later change of the definition's type does not reach this
    // attribute. Set the type first.
    attr->type = def->type;
    if (enter(attr) != 0) {
        delete attr;
        return -6;
    }
    list.push_back(attr);
    *out = attr;
    return 0;
}

} // namespace

// The new handle holds no database yet; functions that need one return -2 until canDbCreate() has
// run.
int canDbOpen(DatabaseHandle* out)
{
    if (!out)
        return -3;
    auto* handle = new CANdbDatabaseHandleRec;
    if (enter(handle) != 0) {
        delete handle;
        return -6;
    }
    *out = handle;
    return 0;
}

int canDbCreate(DatabaseHandle db, const char* name, const char* fileName)
{
    if (!valid(db) || (!name && !fileName))
        return -3;
    // Reading an existing file is not supported: a file name alone creates
    // an empty database named after it.
    auto* database = new CANdbDatabase;
    // Either name stands in for the other: a null name with the file name "a.dbc" gives "a.dbc"
    // for both.
    database->name = name ? name : fileName;
    database->fileName = fileName ? fileName : name;
    // A second call adds another database. Writing and adding definitions then return -11, while
    // messages and database attributes still go to the first one.
    db->databases.push_back(database);
    return 0;
}

// Frees everything under the handle from the inside out, attributes before the definitions they
// point to. All handles obtained from this database are invalid afterwards. The CANdbDatabase
// objects were never registered, so they are deleted directly.
int canDbClose(DatabaseHandle db)
{
    if (!valid(db))
        return -3;
    for (CANdbDatabase* database : db->databases) {
        for (CANdbMessage* msg : database->messages) {
            for (CANdbSignal* sig : msg->signalList) {
                destroyAttributes(sig->attributes);
                destroy(sig);
            }
            destroyAttributes(msg->attributes);
            destroy(msg);
        }
        destroyAttributes(database->attributes);
        for (CANdbAttributeDefinition* def : database->definitions)
            destroy(def);
        delete database;
    }
    db->databases.clear();
    destroy(db);
    return 0;
}

int canDbWriteFile(DatabaseHandle db, const char* fileName)
{
    if (!fileName || !valid(db))
        return -3;
    if (db->databases.size() > 1)
        return -11;
    if (db->databases.empty())
        return -2;
    CANdbDBC writer(fileName);
    return writer.write(*db->databases.front()) != 0 ? -7 : 0;
}

int canDbAddAttributeDefinition(DatabaseHandle db, AttributeDefinitionHandle* out)
{
    if (!valid(db) || !out)
        return -3;
    if (db->databases.size() > 1)
        return -11;
    if (db->databases.empty())
        return -2;
    auto* def = new CANdbAttributeDefinition;
    def->database = db->databases.front();
    if (enter(def) != 0) {
        delete def;
        return -6;
    }
    def->database->definitions.push_back(def);
    *out = def;
    return 0;
}

int canDbSetAttributeDefinitionName(AttributeDefinitionHandle def, const char* name)
{
    if (!valid(def) || !name)
        return -3;
    if (!def->database)
        return -2;
    // Names are unique within a database. The definition itself is left out, so giving it its
    // present name again succeeds.
    for (const CANdbAttributeDefinition* other : def->database->definitions) {
        if (other != def && other->name == name)
            return -11;
    }
    def->name = name;
    return 0;
}

// The functions that add attributes compare this owner with their kind of object and return -12 on
// a mismatch, so set it before adding any.
int canDbSetAttributeDefinitionOwner(AttributeDefinitionHandle def, int owner)
{
    if (!valid(def))
        return -3;
    def->owner = owner;
    return 0;
}

// Resets the range, defaults and enum texts even when the type stays the same, so call it before
// the functions that set those.
int canDbSetAttributeDefinitionType(AttributeDefinitionHandle def, int type)
{
    if (!valid(def))
        return -3;
    def->enumValues.clear();
    def->stringDefault.reset();
    def->type = type;
    def->intMin = def->intMax = def->intDefault = 0;
    def->floatMin = def->floatMax = def->floatDefault = 0.0;
    def->enumDefault = 0;
    return 0;
}

int canDbSetAttributeDefinitionInt(AttributeDefinitionHandle def, qint32 defaultValue, qint32 minimum, qint32 maximum)
{
    if (!valid(def))
        return -3;
    def->intDefault = defaultValue;
    def->intMin = minimum;
    def->intMax = maximum;
    return 0;
}

int canDbSetAttributeDefinitionString(AttributeDefinitionHandle def, const char* text)
{
    if (!valid(def) || !text)
        return -3;
    def->stringDefault = std::string(text);
    return 0;
}

// The list is indexed by value, and gaps are filled with "reserved". Adding 3 to an empty list
// creates 0 to 2 as "reserved" and then 3 with the text; adding 1 later replaces the text at index
// 1.
int canDbAddAttributeDefinitionEnum(AttributeDefinitionHandle def, const char* text, qint32 value)
{
    if (!valid(def) || !text)
        return -3;
    if (def->type != CANdbAttributeDefinition::TypeEnum || value < 0)
        return -1;
    auto& list = def->enumValues;
    if (list.empty())
        list.push_back({ 0, value == 0 ? std::string(text) : std::string("reserved") });
    while (static_cast<qint32>(list.size()) < value)
        list.push_back({ static_cast<qint32>(list.size()), std::string("reserved") });
    if (static_cast<qint32>(list.size()) == value)
        list.push_back({ value, std::string(text) });
    else
        list[static_cast<size_t>(value)].text = text;
    return 0;
}

// The value is not compared with the enum list, so it may be set before the texts are added.
int canDbSetAttributeDefinitionEnumDefault(AttributeDefinitionHandle def, qint32 value)
{
    if (!valid(def))
        return -3;
    def->enumDefault = value;
    return 0;
}

int canDbAddDbAttribute(DatabaseHandle db, AttributeDefinitionHandle def, AttributeHandle* out)
{
    if (!valid(db) || !valid(def) || !out)
        return -3;
    if (db->databases.empty())
        return -2;
    if (def->owner != CANdbAttributeDefinition::OwnerDatabase)
        return -12;
    return addAttribute(db->databases.front()->attributes, def, out);
}

int canDbAddMsg(DatabaseHandle db, MessageHandle* out)
{
    if (!valid(db) || !out)
        return -3;
    if (db->databases.empty())
        return -2;
    auto* msg = new CANdbMessage;
    msg->database = db->databases.front();
    if (enter(msg) != 0) {
        delete msg;
        return -6;
    }
    msg->database->messages.push_back(msg);
    // The message is counted under its initial name, because canDbSetMsgName() takes that count
    // away again. Several messages may share the initial name until they are renamed.
    ++msg->database->messageNameCount[msg->name];
    *out = msg;
    return 0;
}

int canDbSetMsgName(MessageHandle msg, const char* name)
{
    if (!valid(msg) || !name)
        return -3;
    if (!msg->database)
        return -2;
    auto& counts = msg->database->messageNameCount;
    const std::string newName(name);
    const auto taken = counts.find(newName);
    // The message's own use of the name does not count. If it alone holds "A", 1 - 1 leaves 0 and
    // the call succeeds; if another message holds it, 1 - 0 gives -11. The counts spare a search
    // through all messages.
    const int others = taken == counts.end() ? 0 : taken->second - (msg->name == newName ? 1 : 0);
    if (others > 0)
        return -11;
    if (msg->name != newName) {
        // Works with the old name, so msg->name is replaced last. Entries that reach 0 are
        // removed, leaving only names in use.
        if (--counts[msg->name] == 0)
            counts.erase(msg->name);
        ++counts[newName];
        msg->name = newName;
    }
    return 0;
}

int canDbSetMsgComment(MessageHandle msg, const char* text)
{
    if (!valid(msg) || !text)
        return -3;
    msg->comment = std::string(text);
    return 0;
}

int canDbSetMsgId(MessageHandle msg, quint32 id, quint32 flags)
{
    Q_UNUSED(flags)
    if (!valid(msg))
        return -3;
    // Bit 31 of the argument marks an extended identifier and is not part of the stored id:
    // 0x98FEF100 is stored as 0x18FEF100 with extended set.
    msg->id = id & 0x7FFFFFFFu;
    msg->extended = (id & 0x80000000u) != 0;
    return 0;
}

int canDbSetMsgDlc(MessageHandle msg, int dlc)
{
    if (!valid(msg))
        return -3;
    msg->dlc = dlc;
    return 0;
}

int canDbAddMsgAttribute(MessageHandle msg, AttributeDefinitionHandle def, AttributeHandle* out)
{
    if (!valid(msg) || !valid(def) || !out)
        return -3;
    if (def->owner != CANdbAttributeDefinition::OwnerMessage)
        return -12;
    return addAttribute(msg->attributes, def, out);
}

int canDbAddSignal(MessageHandle msg, SignalHandle* out)
{
    if (!valid(msg) || !out)
        return -3;
    auto* sig = new CANdbSignal;
    sig->message = msg;
    if (enter(sig) != 0) {
        delete sig;
        return -6;
    }
    msg->signalList.push_back(sig);
    *out = sig;
    return 0;
}

// A null name reads as empty. Unlike message names, signal names are not checked for duplicates.
int canDbSetSignalName(SignalHandle sig, const char* name)
{
    if (!valid(sig))
        return -3;
    sig->name = name ? name : "";
    return 0;
}

int canDbSetSignalComment(SignalHandle sig, const char* text)
{
    if (!valid(sig))
        return -3;
    // Null removes the comment, whereas an empty text stores an empty one.
    if (text)
        sig->comment = std::string(text);
    else
        sig->comment.reset();
    return 0;
}

int canDbSetSignalValueSize(SignalHandle sig, int startBit, int length)
{
    if (!valid(sig))
        return -3;
    sig->startBit = startBit;
    sig->length = length;
    return 0;
}

int canDbSetSignalRepresentationType(SignalHandle sig, int representation)
{
    // A value outside 1 to 4 is refused and the former representation stays.
    if (!valid(sig) || representation < 1 || representation > 4)
        return -3;
    sig->representation = representation;
    return 0;
}

int canDbAddSignalAttribute(SignalHandle sig, AttributeDefinitionHandle def, AttributeHandle* out)
{
    if (!valid(sig) || !valid(def) || !out)
        return -3;
    if (def->owner != CANdbAttributeDefinition::OwnerSignal)
        return -12;
    return addAttribute(sig->attributes, def, out);
}

int canDbSetAttributeValueInt(AttributeHandle attr, qint32 value)
{
    if (!valid(attr))
        return -3;
    attr->intValue = value;
    return 0;
}

int canDbSetAttributeValueString(AttributeHandle attr, const char* text, int length)
{
    Q_UNUSED(length)
    if (!valid(attr) || !text)
        return -3;
    // For an attribute of another type the text is ignored and the call still returns 0. The text
    // must end in a null character, as the length is not used.
    if (attr->type == CANdbAttributeDefinition::TypeString)
        attr->stringValue = std::string(text);
    return 0;
}
