#pragma once

// In-process CAN database with a C-style handle interface. Every object is
// handed out as an opaque handle; each operation checks the handle against
// the registry of valid handles of its kind and returns a result code:
//   0 success, -1 exists already / value does not fit, -2 no database,
//   -3 null or invalid handle / value out of range, -6 not registered,
//   -7 writing failed, -11 name taken / more than one database,
//   -12 owner kind does not fit.

#include <QtGlobal>

struct CANdbDatabaseHandleRec;
struct CANdbAttributeDefinition;
struct CANdbMessage;
struct CANdbSignal;
struct CANdbAttribute;

using DatabaseHandle = CANdbDatabaseHandleRec*;
using AttributeDefinitionHandle = CANdbAttributeDefinition*;
using MessageHandle = CANdbMessage*;
using SignalHandle = CANdbSignal*;
using AttributeHandle = CANdbAttribute*;

int canDbOpen(DatabaseHandle* out);
int canDbCreate(DatabaseHandle db, const char* name, const char* fileName);
int canDbClose(DatabaseHandle db);
int canDbWriteFile(DatabaseHandle db, const char* fileName);

int canDbAddAttributeDefinition(DatabaseHandle db, AttributeDefinitionHandle* out);
int canDbSetAttributeDefinitionName(AttributeDefinitionHandle def, const char* name);
int canDbSetAttributeDefinitionOwner(AttributeDefinitionHandle def, int owner);
int canDbSetAttributeDefinitionType(AttributeDefinitionHandle def, int type);
int canDbSetAttributeDefinitionInt(AttributeDefinitionHandle def, qint32 defaultValue, qint32 minimum, qint32 maximum);
int canDbSetAttributeDefinitionString(AttributeDefinitionHandle def, const char* text);
int canDbAddAttributeDefinitionEnum(AttributeDefinitionHandle def, const char* text, qint32 value);
int canDbSetAttributeDefinitionEnumDefault(AttributeDefinitionHandle def, qint32 value);

int canDbAddDbAttribute(DatabaseHandle db, AttributeDefinitionHandle def, AttributeHandle* out);
int canDbAddMsg(DatabaseHandle db, MessageHandle* out);
int canDbSetMsgName(MessageHandle msg, const char* name);
int canDbSetMsgComment(MessageHandle msg, const char* text);
int canDbSetMsgId(MessageHandle msg, quint32 id, quint32 flags);
int canDbSetMsgDlc(MessageHandle msg, int dlc);
int canDbAddMsgAttribute(MessageHandle msg, AttributeDefinitionHandle def, AttributeHandle* out);

int canDbAddSignal(MessageHandle msg, SignalHandle* out);
int canDbSetSignalName(SignalHandle sig, const char* name);
int canDbSetSignalComment(SignalHandle sig, const char* text);
int canDbSetSignalValueSize(SignalHandle sig, int startBit, int length);
int canDbSetSignalRepresentationType(SignalHandle sig, int representation);
int canDbAddSignalAttribute(SignalHandle sig, AttributeDefinitionHandle def, AttributeHandle* out);

int canDbSetAttributeValueInt(AttributeHandle attr, qint32 value);
int canDbSetAttributeValueString(AttributeHandle attr, const char* text, int length);
