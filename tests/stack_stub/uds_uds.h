/*
 * Declares the structures, constants and function types that generated UDS code compiles against.
 * Preprocessor defines decide its shape: GEN_UDS_INIT_STRUCT_VERSION and UDS_STUB_CLASSIC pick the
 * members of UDS_CONFIG_INIT_VAL_T, and the multi-line defines add a line parameter to
 * udsStackInit_line. All of them have to be set before the first include, because the include
 * guard makes a later define come too late. The *_PARA_T structures are what the callback types
 * further down take by pointer.
 */
#ifndef UDS_UDS_H
#define UDS_UDS_H 1

#include <core_datatype.h>
#include <core_isotp.h>

#ifndef CORE_MAX_LINES
/* Sizes clientCnt below, so all sources that exchange a UDS_SERVICE_INIT_VAL_T need the same
   value, or the structure differs in size between them. */
# define CORE_MAX_LINES 32
#endif

/* version of UDS_CONFIG_INIT_VAL_T the generated file was written for */
#ifndef GEN_UDS_INIT_STRUCT_VERSION
# define GEN_UDS_INIT_STRUCT_VERSION 5
#endif

/* Length of the sessions and levels arrays. A seventeenth initialiser is an excess element, which
   gcc reports. */
#define UDS_MAX_TABLE_ENTRIES 16

/* session types */
#define UDS_SUB_SESSION_DS      0x01u
#define UDS_SUB_SESSION_PRGS    0x02u
#define UDS_SUB_SESSION_EXTDS   0x03u
#define UDS_SUB_SESSION_SSDS    0x04u
#define UDS_SUB_SESSION_MANU_40 0x40u

/* sub-functions */
#define UDS_SUB_RESET_HR      0x01u
#define UDS_SUB_RESET_KOFFONR 0x02u
#define UDS_SUB_RESET_SR      0x03u
#define UDS_SUB_RESET_ERPSD   0x04u
#define UDS_SUB_RESET_DRPSD   0x05u
#define UDS_ROUTINE_CTRL_START      0x01u
#define UDS_ROUTINE_CTRL_STOP       0x02u
#define UDS_ROUTINE_CTRL_REQ_RESULT 0x03u

/* The array has a fixed size, so a shorter list needs its count beside it: with two entries
   initialised, C fills the other 14 with zeros. */
typedef struct {
    UNSIGNED8 sid;
    UNSIGNED8 subFunction;
    UNSIGNED8 sessions[UDS_MAX_TABLE_ENTRIES];
    UNSIGNED8 sessionCnt;
} UDS_REQ_SESSION_TYPE_TABLE_T;

typedef struct {
    UNSIGNED8 sid;
    UNSIGNED8 subFunction;
    UNSIGNED8 levels[UDS_MAX_TABLE_ENTRIES];
    UNSIGNED8 levelCnt;
} UDS_SECURITY_LEVEL_TABLE_T;

typedef struct {
    UNSIGNED8 sid;
} UDS_AUTHENT_TABLE_T;

typedef struct {
    UNSIGNED8  structVersion;
    UNSIGNED16 clientCnt[CORE_MAX_LINES];
} UDS_SERVICE_INIT_VAL_T;

/* Member order and presence matter to an initialiser that lists values by position. Version 1 has
   the six CAN-IDs only, 2 adds the address extensions and format, 3 the session and security
   tables, 4 the active flag and 5 the authentication table. */
typedef struct {
    UNSIGNED32 serverPhysAddrReqCanID;
    UNSIGNED32 serverPhysAddrRespCanID;
    UNSIGNED32 clientPhysAddrReqCanID;
    UNSIGNED32 clientPhysAddrRespCanID;
    UNSIGNED32 serverFuncAddrReqCanID;
    UNSIGNED32 clientFuncAddrReqCanID;
#if GEN_UDS_INIT_STRUCT_VERSION >= 4 && !defined(UDS_STUB_CLASSIC)
    /* Version 4 puts this ID in the middle and not at the end, so a positional list written for
       version 3 would shift from here on. The classic form leaves it out. */
    UNSIGNED32 rdbiPeriodicCanID;
#endif
#if GEN_UDS_INIT_STRUCT_VERSION >= 2
    UNSIGNED8 serverPhysAddrReqExt;
    UNSIGNED8 serverPhysAddrRespExt;
    UNSIGNED8 serverFuncAddrReqExt;
    UNSIGNED8 clientPhysAddrReqExt;
    ISOTP_FORMAT_T addrFormat;
#endif
#if GEN_UDS_INIT_STRUCT_VERSION >= 3
    const UDS_REQ_SESSION_TYPE_TABLE_T *pSessionTable;
    UNSIGNED16 sessionTableCnt;
    const UDS_SECURITY_LEVEL_TABLE_T *pSecurityTable;
    UNSIGNED16 securityTableCnt;
#endif
#if GEN_UDS_INIT_STRUCT_VERSION >= 4
    BOOL_T serverActive;
#endif
#if GEN_UDS_INIT_STRUCT_VERSION >= 5 && !defined(UDS_STUB_CLASSIC)
    /* Needs version 5 and the non-classic stack. With UDS_STUB_CLASSIC, versions 4 and 5 have the
       same members. */
    const UDS_AUTHENT_TABLE_T *pAuthenticationTable;
    UNSIGNED16 authenticationTableCnt;
#endif
} UDS_CONFIG_INIT_VAL_T;

RET_T udsStackInit_common(const UDS_SERVICE_INIT_VAL_T *pInitVals);
#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE) || (defined(CORE_LINE_CNT) && (CORE_LINE_CNT > 1))
/* A CORE_LINE_CNT of 2 gives this form; a count of 1 without a multi-line define gives the one
   below. The argument counts differ, so a call written for the other form does not compile. */
RET_T udsStackInit_line(UNSIGNED8 canLine, const UDS_CONFIG_INIT_VAL_T *pInitVals);
#else
RET_T udsStackInit_line(const UDS_CONFIG_INIT_VAL_T *pInitVals);
#endif

/* default CAN-IDs of line 0 */
UNSIGNED32 udsCfgRequestId(void);
UNSIGNED32 udsCfgResponseId(void);
UNSIGNED32 udsCfgFunctionalId(void);
/* These expand to function calls, so they are not constant expressions: C accepts them inside a
   function but not in the initialiser of a static object. */
#define CFG_UDS_REQ_ID()  udsCfgRequestId()
#define CFG_UDS_RES_ID()  udsCfgResponseId()
#define CFG_UDS_FUNC_ID() udsCfgFunctionalId()

/* static indication functions: the parameters they get, and their types
 * as "gen_indication.h" declares them */
typedef struct { UNSIGNED8 sid; UNSIGNED8 session; } UDS_CHECK_REQUIRED_SESSION_PARA_T;
typedef struct { UNSIGNED32 group; } UDS_CLEAR_DTC_INFO_PARA_T;
/* pLen is a pointer, so the callee can change the length its caller sees; the structures with a
   plain len carry it one way only. */
typedef struct { UNSIGNED8 subFunction; UNSIGNED8 *pData; UNSIGNED16 *pLen; } UDS_DTC_INFO_PARA_T;
typedef struct { UNSIGNED16 id; UNSIGNED8 *pData; UNSIGNED16 *pLen; } UDS_DATA_TRANSMIT_PARA_T;
typedef struct { UNSIGNED32 address; UNSIGNED8 *pData; UNSIGNED16 len; } UDS_MEM_DATA_TRANSMIT_PARA_T;
typedef struct { UNSIGNED8 level; UNSIGNED8 *pSeed; UNSIGNED16 len; } UDS_SECURITY_ACCESS_REQ_KEY_PARA_T;
typedef enum { UDS_REQ_COMMGT_ENABLE = 0, UDS_REQ_COMMGT_DISABLE } UDS_REQ_COMMGT_STATE_T;
typedef struct { UNSIGNED8 control; UNSIGNED8 type; } UDS_REQ_COMMGT_PARA_T;
typedef enum { UDS_REQ_AUTHENT_START = 0, UDS_REQ_AUTHENT_CHECK } UDS_REQ_AUTHENT_CMD_T;
typedef struct { UNSIGNED8 task; UNSIGNED8 *pData; UNSIGNED16 len; } UDS_REQ_AUTHENT_PARA_T;
typedef struct { UNSIGNED16 id; UNSIGNED8 *pData; UNSIGNED16 len; } UDS_ROUTINE_IOCTRL_PARA_T;
typedef struct { UNSIGNED8 type; UNSIGNED16 id; UNSIGNED8 *pData; UNSIGNED16 len; } UDS_EVENT_ROUTINE_CTRL_PARA_T;
typedef struct { UNSIGNED8 counter; UNSIGNED8 *pData; UNSIGNED16 len; } UDS_DATA_TRANSFER_PARA_T;
typedef struct { UNSIGNED8 sid; UNSIGNED8 *pData; UNSIGNED16 len; } UDS_GENERIC_PARA_T;

/* Stands directly before the first parameter with no comma between, so its expansion must bring
   its own trailing comma or be empty. */
#define UDS_STUB_LINE CORE_STUB_LINE_ARG(CAN_LINE_TYPE)
typedef RET_T (*UDS_EVENT_CHECK_REQUIRED_SESSION_TYPE_T)(UDS_STUB_LINE UDS_CHECK_REQUIRED_SESSION_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_CLEAR_DTC_INFO_FCT_T)(UDS_STUB_LINE UDS_CLEAR_DTC_INFO_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_DTC_INFO_FCT_T)(UDS_STUB_LINE UDS_DTC_INFO_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_DATA_TRANSMIT_T)(UDS_STUB_LINE UDS_DATA_TRANSMIT_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_MEM_DATA_TRANSMIT_T)(UDS_STUB_LINE UDS_MEM_DATA_TRANSMIT_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_SECURITY_ACCESS_REQ_KEY_T)(UDS_STUB_LINE UDS_SECURITY_ACCESS_REQ_KEY_PARA_T *pPara);
/* Unlike most of these types, this one takes a state by value ahead of the parameter pointer; the
   authentication type does the same with its command. */
typedef RET_T (*UDS_EVENT_REQ_COMMGT_T)(UDS_STUB_LINE UDS_REQ_COMMGT_STATE_T state, UDS_REQ_COMMGT_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_AUTHENTICATION_REQ_T)(UDS_STUB_LINE UDS_REQ_AUTHENT_CMD_T cmd, UDS_REQ_AUTHENT_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_ROUTINE_IOCTRL_T)(UDS_STUB_LINE UDS_ROUTINE_IOCTRL_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_ROUTINE_CTRL_T)(UDS_STUB_LINE UDS_EVENT_ROUTINE_CTRL_PARA_T *pPara);
typedef RET_T (*UDS_EVENT_DATA_TRANSFER_T)(UDS_STUB_LINE UDS_DATA_TRANSFER_PARA_T *pPara);
/* Returns UNSIGNED8 and not RET_T, so a function written to the common pattern does not match this
   type. */
typedef UNSIGNED8 (*UDS_EVENT_GENERIC_FCT_T)(UDS_STUB_LINE UDS_GENERIC_PARA_T *pPara);

/* which static indications the stack was built with */
#ifndef UDS_EVENT_STATIC_CHECK_REQ_SESSION
# define UDS_EVENT_STATIC_CHECK_REQ_SESSION 1
#endif
#ifndef UDS_EVENT_STATIC_CLEAR_DTC_INFO
/* A value set before the include is kept, for example 0. The name is defined either way, so code
   has to test it with #if and not with #ifdef. */
# define UDS_EVENT_STATIC_CLEAR_DTC_INFO 1
#endif
#ifndef UDS_EVENT_STATIC_DTC_INFO
# define UDS_EVENT_STATIC_DTC_INFO 1
#endif
#ifndef UDS_EVENT_STATIC_ID_DATA_TRANSMIT
# define UDS_EVENT_STATIC_ID_DATA_TRANSMIT 1
#endif
#ifndef UDS_EVENT_STATIC_MEM_DATA_TRANSMIT
# define UDS_EVENT_STATIC_MEM_DATA_TRANSMIT 1
#endif
#ifndef UDS_EVENT_STATIC_SEC_ACCESS_REQ_KEY
# define UDS_EVENT_STATIC_SEC_ACCESS_REQ_KEY 1
#endif
#ifndef UDS_EVENT_STATIC_REQ_COMMGT
# define UDS_EVENT_STATIC_REQ_COMMGT 1
#endif
#ifndef UDS_EVENT_STATIC_AUTHENT_REQ
# define UDS_EVENT_STATIC_AUTHENT_REQ 1
#endif
#ifndef UDS_EVENT_STATIC_IOCTRL
# define UDS_EVENT_STATIC_IOCTRL 1
#endif
#ifndef UDS_EVENT_STATIC_ROUTINE_CTRL
# define UDS_EVENT_STATIC_ROUTINE_CTRL 1
#endif
#ifndef UDS_EVENT_STATIC_DATA_TRANSFER
# define UDS_EVENT_STATIC_DATA_TRANSFER 1
#endif
#ifndef UDS_EVENT_STATIC_GENERIC_FCT
# define UDS_EVENT_STATIC_GENERIC_FCT 1
#endif

#endif /* UDS_UDS_H */
