/*
 * Plain records that hold a CAN database in memory. A database points to its messages, definitions
 * and own attributes, a message to its signals, and signals and messages point back to their
 * parent. The links are raw pointers and no record has a destructor, so deleting one frees nothing
 * it points to.
 */
#pragma once

// Records of the CAN database behind the handles of candb.h.

#include <QtGlobal>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct CANdbDatabase;
struct CANdbMessage;

struct CANdbEnumValue
{
    qint32 value = 0;
    std::string text;
};

struct CANdbAttributeDefinition
{
    enum Owner { NoOwner = 0, OwnerDatabase = 1, OwnerMessage = 2, OwnerNode = 3, OwnerSignal = 4, OwnerEnvVar = 5 };
    enum Type { NoType = 0, TypeInt = 1, TypeHex = 2, TypeFloat = 3, TypeEnum = 4, TypeString = 5 };

    std::string name;
    int owner = NoOwner;
    // Selects which of the int, float, enum and string members below count; hex shares the int
    // members.
    int type = NoType;
    CANdbDatabase* database = nullptr;
    qint32 intMin = 0, intMax = 0, intDefault = 0;
    double floatMin = 0.0, floatMax = 0.0, floatDefault = 0.0;
    std::vector<CANdbEnumValue> enumValues;
    qint32 enumDefault = 0;
    std::optional<std::string> stringDefault;
};

struct CANdbAttribute
{
    CANdbAttributeDefinition* definition = nullptr;
    // Selects the value member that is written; the writer looks here, not at the definition's
    // type.
    int type = 0;
    qint32 intValue = 0;
    double floatValue = 0.0;
    std::optional<std::string> stringValue;
};

struct CANdbSignal
{
    std::string name;
    std::optional<std::string> comment;
    int startBit = 0;
    int length = 0;
    int representation = 0;   // 1 signed, 2 unsigned, 3 float, 4 double
    std::vector<CANdbAttribute*> attributes;
    CANdbMessage* message = nullptr;
};

struct CANdbMessage
{
    std::string name;
    std::optional<std::string> comment;
    quint32 id = 0;
    bool extended = false;
    int dlc = 0;
    std::vector<CANdbSignal*> signalList;
    std::vector<CANdbAttribute*> attributes;
    CANdbDatabase* database = nullptr;

    // DBC marks a 29-bit identifier by bit 31: an extended 0x18FECAFE is written as 0x98FECAFE, a
    // standard id stays as it is.
    quint32 dbcId() const { return extended ? (id | 0x80000000u) : id; }
};

struct CANdbDatabase
{
    std::string name;
    std::string fileName;
    std::vector<CANdbMessage*> messages;
    std::vector<CANdbAttributeDefinition*> definitions;
    std::vector<CANdbAttribute*> attributes;
    // How many messages carry each name (new messages the empty one), so
    // that naming a message does not scan all others.
    std::unordered_map<std::string, int> messageNameCount;
};

struct CANdbDatabaseHandleRec
{
    std::vector<CANdbDatabase*> databases;
};
