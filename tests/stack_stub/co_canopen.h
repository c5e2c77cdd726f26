/*
 * Declares the constants, structures, indication signatures and service functions that code for a
 * CANopen stack compiles against; it holds no function bodies. Macros set before the include
 * decide its shape: CO_OD_STUB_V4 picks the V4 signatures and the mapping type, and the feature
 * macros add members to the structures. Layouts and signatures change with them, so source files
 * that share these types need the same settings. The count macros have defaults that apply only
 * where no earlier definition exists.
 */
#ifndef CO_CANOPEN_H
#define CO_CANOPEN_H 1

#include <string.h>

#include <core_datatype.h>
#include <co_odaccess.h>

/* number of CAN lines the structures are sized for */
#ifndef CORE_MAX_LINES
# define CORE_MAX_LINES 32
#endif

/* per-line counts, normally written into gen_define.h */
#ifndef CORE_REC_BUFFER_COUNTS
# define CORE_REC_BUFFER_COUNTS 20u
#endif
#ifndef CORE_TR_BUFFER_COUNTS
# define CORE_TR_BUFFER_COUNTS 20u
#endif
#ifndef CORE_COB_COUNTS
# define CORE_COB_COUNTS 64u
#endif

/* protocols of a CAN line */
#define CORE_PROT_TYPE_UNKNOWN 0x00u
/* Each protocol has a bit of its own, so a combination stays readable, such as 0x01 | 0x08 = 0x09,
   and fits the UNSIGNED8 cells of protocolType. UNKNOWN is 0, the value a zero-filled structure
   holds. */
#define CORE_PROT_TYPE_CANOPEN 0x01u
#define CORE_PROT_TYPE_J1939   0x02u
#define CORE_PROT_TYPE_RAWCAN  0x04u
#define CORE_PROT_TYPE_UDS     0x08u

/* The arrays are indexed by CAN line and have CORE_MAX_LINES cells however many lines are in use.
   A value list without member names has to follow this order and the same #ifdefs, or its values
   land in the wrong members. */
typedef struct {
    UNSIGNED8  structVersion;
    UNSIGNED16 recBufferCnt[CORE_MAX_LINES];
    UNSIGNED16 trBufferCnt[CORE_MAX_LINES];
    UNSIGNED16 cobCnt[CORE_MAX_LINES];
    UNSIGNED8  protocolType[CORE_MAX_LINES];
#ifdef ISOTP_CLIENT_CONNECTION_CNT
    /* Both ISO-TP arrays depend on the client macro alone; a build that defines only a server
       count gets neither. */
    UNSIGNED8  isoTpClientCnt[CORE_MAX_LINES];
    UNSIGNED8  isoTpServerCnt[CORE_MAX_LINES];
#endif
#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
    /* Either of the two macros adds this array. It stands last, so the members before it keep
       their offsets with and without CAN FD. */
    BOOL_T     fdMode[CORE_MAX_LINES];
#endif
} CORE_COMMON_INIT_VAL_T;

/* the classic stack's common structure */
#ifndef CO_REC_BUFFER_COUNTS
# define CO_REC_BUFFER_COUNTS 20u
#endif
#ifndef CO_TR_BUFFER_COUNTS
# define CO_TR_BUFFER_COUNTS 20u
#endif
#ifndef CO_COB_COUNTS
# define CO_COB_COUNTS 64u
#endif
#ifndef ISOTP_CLIENT_COUNTS
# define ISOTP_CLIENT_COUNTS 1u
#endif
#ifndef ISOTP_SERVER_COUNTS
# define ISOTP_SERVER_COUNTS 1u
#endif

/* The same numbers as the CORE_PROT_TYPE values, under the names of the classic stack; a change to
   one set has to be made in the other as well. */
#define MP_PROT_TYPE_UNKNOWN 0x00u
#define MP_PROT_TYPE_CANOPEN 0x01u
#define MP_PROT_TYPE_J1939   0x02u
#define MP_PROT_TYPE_RAWCAN  0x04u
#define MP_PROT_TYPE_UDS     0x08u

/* Has the same members and conditions as CORE_COMMON_INIT_VAL_T, yet it is a type of its own:
   commonStackInit takes this one and coreStackInit the other, and the pointers do not convert
   without a cast. */
typedef struct {
    UNSIGNED8  structVersion;
    UNSIGNED16 recBufferCnt[CORE_MAX_LINES];
    UNSIGNED16 trBufferCnt[CORE_MAX_LINES];
    UNSIGNED16 cobCnt[CORE_MAX_LINES];
    UNSIGNED8  protocolType[CORE_MAX_LINES];
#ifdef ISOTP_CLIENT_CONNECTION_CNT
    UNSIGNED8  isoTpClientCnt[CORE_MAX_LINES];
    UNSIGNED8  isoTpServerCnt[CORE_MAX_LINES];
#endif
#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
    BOOL_T     fdMode[CORE_MAX_LINES];
#endif
} CO_COMMON_INIT_VAL_T;

RET_T commonStackInit(const CO_COMMON_INIT_VAL_T *pInitVals);


/* what the indications pass; the stand-in gives each a plain form */
typedef enum { CO_ERRCTRL_NEW_STATE = 0, CO_ERRCTRL_HB_FAILED, CO_ERRCTRL_GUARD_FAILED } CO_ERRCTRL_T;
typedef enum { CO_CAN_STATE_BUS_OFF = 0, CO_CAN_STATE_BUS_ON, CO_CAN_STATE_PASSIVE } CO_CAN_STATE_T;
/* An alias, not a second enumeration, so the CO_CAN_STATE constants serve the signatures of both
   stacks. */
typedef CO_CAN_STATE_T CORE_CAN_STATE_T;
typedef enum { CO_CFG_TRANSFER_START = 0, CO_CFG_TRANSFER_FINISHED, CO_CFG_TRANSFER_ERROR } CO_CFG_TRANSFER_T;
typedef enum { CO_FLYMA_STATE_MASTER = 0, CO_FLYMA_STATE_SLAVE } CO_FLYMA_STATE_T;
typedef struct { UNSIGNED32 msec; UNSIGNED16 days; } CO_TIME_T;
typedef enum { CO_LSS_SERVICE_STORE = 0, CO_LSS_SERVICE_NEW_BITRATE, CO_LSS_SERVICE_NEW_NODEID } CO_LSS_SERVICE_T;
typedef enum { CO_LSS_MASTER_SERVICE_NODEID = 0, CO_LSS_MASTER_SERVICE_BITRATE } CO_LSS_MASTER_SERVICE_T;
typedef enum { CO_COMM_STATE_EVENT_NONE = 0, CO_COMM_STATE_EVENT_BUS_OFF } CO_COMM_STATE_EVENT_T;
typedef CO_COMM_STATE_EVENT_T CORE_COMM_STATE_EVENT_T;
typedef enum { CO_MANAGER_EVENT_BOOTUP = 0, CO_MANAGER_EVENT_FAILED } CO_MANAGER_EVENT_T;
/* In the V4 signatures a service value like this one tells reading from writing; the classic SDO
   server function has a BOOL_T argument instead. */
typedef enum { CO_SDO_SERVER_SERVICE_READ = 0, CO_SDO_SERVER_SERVICE_WRITE } CO_EVENT_SDO_SERVER_SERVICE_T;
typedef enum { CO_PDO_SERVICE_RECEIVED = 0, CO_PDO_SERVICE_SYNC } CO_EVENT_PDO_SERVICE_T;
typedef enum { CO_NMT_SERVICE_CHECK = 0, CO_NMT_SERVICE_CHANGED } CO_EVENT_NMT_SERVICE_T;
typedef enum { CO_USDO_SERVER_SERVICE_READ = 0, CO_USDO_SERVER_SERVICE_WRITE } CO_EVENT_USDO_SERVER_SERVICE_T;
/* These parameter structures gather what the classic functions receive as single arguments. Only
   the V4 signatures below use them, but they are declared for both stacks. */
typedef struct { UNSIGNED16 index; UNSIGNED8 subIndex; } CO_EVENT_SDO_SERVER_PARA_T;
typedef struct { UNSIGNED16 pdoNr; } CO_EVENT_PDO_PARA_T;
typedef struct { UNSIGNED8 nodeId; CO_ERRCTRL_T state; CO_NMT_STATE_T nmtState; } CO_EVENT_ERRCTRL_PARA_T;
typedef struct { UNSIGNED8 sdoNr; UNSIGNED32 reason; } CO_EVENT_CFG_PARA_T;
typedef struct { CO_FLYMA_STATE_T state; UNSIGNED8 node; } CO_EVENT_FLYING_MASTER_PARA_T;
typedef struct { UNSIGNED8 sdoNr; UNSIGNED32 result; } CO_EVENT_SDO_CLIENT_PARA_T;
/* The V4 producer function gets this structure without const, so it can change the error code as
   well as the bytes behind the pointer. */
typedef struct { UNSIGNED16 errCode; UNSIGNED8 *pAddErrorCode; } CO_EVENT_EMCY_PRODUCER_PARA_T;
typedef struct { UNSIGNED8 node; UNSIGNED16 errCode; } CO_EVENT_EMCY_CONSUMER_PARA_T;
typedef struct { UNSIGNED16 bitrate; } CO_EVENT_LSS_SLAVE_PARA_T;
/* The slave function receives its input as const and this structure as writable, which makes it
   the way to hand back an error. */
typedef struct { UNSIGNED8 errCode; UNSIGNED8 errSpec; } CO_EVENT_LSS_SLAVE_RET_PARA_T;
typedef struct { CO_LSS_MASTER_SERVICE_T service; UNSIGNED32 *pIdentity; } CO_EVENT_LSS_MASTER_PARA_T;
typedef struct { UNSIGNED16 pdoNr; UNSIGNED16 index; UNSIGNED8 subIndex; } CO_EVENT_MPDO_PARA_T;
typedef struct { UNSIGNED8 nodeId; UNSIGNED16 index; UNSIGNED8 subIndex; } CO_EVENT_USDO_SERVER_PARA_T;
typedef struct { UNSIGNED16 index; UNSIGNED8 subIndex; UNSIGNED32 transferSize; } CO_EVENT_USDO_SERVER_DOMAIN_PARA_T;
typedef struct { UNSIGNED8 nodeId; RET_T result; } CO_EVENT_USDO_CLIENT_PARA_T;
typedef struct { UNSIGNED8 nodeId; UNSIGNED32 transferSize; } CO_EVENT_USDO_CLIENT_DOMAIN_PARA_T;

/* indication (call-back) types: the signatures the application functions
 * of "gen_indication.h" must have, for the classic and the V4 stack */
#ifdef CO_OD_STUB_V4
# define CO_STUB_LINE CORE_STUB_LINE_ARG(CAN_LINE_TYPE)
/* No comma follows CO_STUB_LINE in these lists, so the macro has to bring its own whenever it
   yields a line argument. An application function must match the whole signature, including the
   line, to be assigned without a cast. */
typedef RET_T (*CO_EVENT_SDO_SERVER_FUNCTION_T)(CO_STUB_LINE CORE_CONST CO_EVENT_SDO_SERVER_SERVICE_T,
                                                CORE_CONST CO_EVENT_SDO_SERVER_PARA_T *);
typedef void (*CO_EVENT_PDO_T)(CO_STUB_LINE CO_EVENT_PDO_SERVICE_T, CORE_CONST CO_EVENT_PDO_PARA_T *);
typedef void (*CO_EVENT_PDO_UPDATE_T)(CO_STUB_LINE UNSIGNED16, UNSIGNED8);
/* Functions of type RET_T give the stack an answer, while the void ones, such as the PDO and SYNC
   types, only take note of an event. */
typedef RET_T (*CO_EVENT_NMT_T)(CO_STUB_LINE CO_EVENT_NMT_SERVICE_T, CO_NMT_STATE_T);
typedef void (*CO_EVENT_ERRCTRL_T)(CO_STUB_LINE CORE_CONST CO_EVENT_ERRCTRL_PARA_T *);
typedef void (*CO_EVENT_SYNC_T)(CO_STUB_LINE UNSIGNED8);
typedef void (*CO_EVENT_SYNC_FINISHED_T)(CO_STUB_LINE UNSIGNED8);
typedef void (*CO_EVENT_LED_T)(CO_STUB_LINE BOOL_T);
/* The V4 branch names this type and the next with the CORE prefix; the classic branch calls its
   counterparts CO_EVENT_CAN_STATE_T and CO_EVENT_COMM_T. Code that registers them has to follow
   the chosen stack. */
typedef void (*CORE_EVENT_CAN_STATE_T)(CO_STUB_LINE CORE_CAN_STATE_T);
typedef void (*CORE_EVENT_COMM_T)(CO_STUB_LINE CORE_COMM_STATE_EVENT_T);
typedef void (*CO_EVENT_CFG_MANAGER_T)(CO_STUB_LINE CO_CFG_TRANSFER_T, CO_EVENT_CFG_PARA_T *);
typedef RET_T (*CO_EVENT_FLYMA_T)(CO_STUB_LINE CORE_CONST CO_EVENT_FLYING_MASTER_PARA_T *);
typedef void (*CO_EVENT_SDO_CLIENT_READ_T)(CO_STUB_LINE CORE_CONST CO_EVENT_SDO_CLIENT_PARA_T *);
typedef void (*CO_EVENT_SDO_CLIENT_WRITE_T)(CO_STUB_LINE CORE_CONST CO_EVENT_SDO_CLIENT_PARA_T *);
typedef RET_T (*CO_EVENT_EMCY_T)(CO_STUB_LINE CO_EVENT_EMCY_PRODUCER_PARA_T *);
typedef void (*CO_EVENT_EMCY_CONSUMER_T)(CO_STUB_LINE CORE_CONST CO_EVENT_EMCY_CONSUMER_PARA_T *);
typedef void (*CO_EVENT_TIME_T)(CO_STUB_LINE CO_TIME_T *);
typedef RET_T (*CO_EVENT_STORE_T)(CO_STUB_LINE UNSIGNED8);
typedef void (*CO_EVENT_LSS_T)(CO_STUB_LINE CO_LSS_SERVICE_T, CORE_CONST CO_EVENT_LSS_SLAVE_PARA_T *,
                               CO_EVENT_LSS_SLAVE_RET_PARA_T *);
typedef void (*CO_EVENT_LSS_MASTER_T)(CO_STUB_LINE CO_EVENT_LSS_MASTER_PARA_T *);
typedef void (*CO_EVENT_MANAGER_BOOTUP_T)(CO_STUB_LINE UNSIGNED8, CO_MANAGER_EVENT_T);
typedef void (*CO_EVENT_MPDO_T)(CO_STUB_LINE CORE_CONST CO_EVENT_MPDO_PARA_T *);
typedef RET_T (*CO_EVENT_USDO_SERVER_T)(CO_STUB_LINE CORE_CONST CO_EVENT_USDO_SERVER_SERVICE_T,
                                        CORE_CONST CO_EVENT_USDO_SERVER_PARA_T *);
typedef RET_T (*CO_EVENT_USDO_SERVER_DOMAIN_READ_T)(CO_STUB_LINE CORE_CONST CO_EVENT_USDO_SERVER_DOMAIN_PARA_T *);
typedef RET_T (*CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T)(CO_STUB_LINE CORE_CONST CO_EVENT_USDO_SERVER_DOMAIN_PARA_T *);
/* One type serves the USDO client here, where the classic stack has separate ones for reading and
   writing. */
typedef void (*CO_EVENT_USDO_CLIENT_T)(CO_STUB_LINE CO_EVENT_USDO_CLIENT_PARA_T *);
typedef RET_T (*CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T)(CO_STUB_LINE CORE_CONST CO_EVENT_USDO_CLIENT_DOMAIN_PARA_T *);
#else
/* In the classic stack the line is a plain UNSIGNED8 instead of CAN_LINE_TYPE. */
# define CO_STUB_LINE CORE_STUB_LINE_ARG(UNSIGNED8)
/* Many type names below also exist in the V4 branch with other argument lists, CO_EVENT_PDO_T for
   instance. The two branches therefore exclude each other, and a program cannot mix them. */
typedef RET_T (*CO_EVENT_SDO_SERVER_T)(CO_STUB_LINE BOOL_T, UNSIGNED8, UNSIGNED16, UNSIGNED8);
/* The same arguments as CO_EVENT_SDO_SERVER_T and a data pointer in addition. The const lets the
   function inspect the bytes but not alter them. */
typedef RET_T (*CO_EVENT_SDO_SERVER_CHECK_WRITE_T)(CO_STUB_LINE BOOL_T, UNSIGNED8, UNSIGNED16, UNSIGNED8,
                                                   const UNSIGNED8 *);
typedef void (*CO_EVENT_PDO_T)(CO_STUB_LINE UNSIGNED16);
typedef RET_T (*CO_EVENT_NMT_T)(CO_STUB_LINE BOOL_T, CO_NMT_STATE_T);
typedef void (*CO_EVENT_ERRCTRL_T)(CO_STUB_LINE UNSIGNED8, CO_ERRCTRL_T, CO_NMT_STATE_T);
typedef void (*CO_EVENT_SYNC_T)(CO_STUB_LINE UNSIGNED8);
typedef void (*CO_EVENT_SYNC_FINISHED_T)(CO_STUB_LINE UNSIGNED8);
typedef void (*CO_EVENT_LED_T)(CO_STUB_LINE BOOL_T);
typedef void (*CO_EVENT_CAN_STATE_T)(CO_STUB_LINE CO_CAN_STATE_T);
typedef void (*CO_EVENT_CFG_MANAGER_T)(CO_STUB_LINE CO_CFG_TRANSFER_T, UNSIGNED8, UNSIGNED16, UNSIGNED8, UNSIGNED32);
typedef RET_T (*CO_EVENT_FLYMA_T)(CO_STUB_LINE CO_FLYMA_STATE_T, UNSIGNED8, UNSIGNED8);
typedef void (*CO_EVENT_SDO_CLIENT_READ_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8, UNSIGNED32, UNSIGNED32);
typedef void (*CO_EVENT_SDO_CLIENT_WRITE_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8, UNSIGNED32);
typedef RET_T (*CO_EVENT_EMCY_T)(CO_STUB_LINE UNSIGNED16, UNSIGNED8 *);
/* The classic name ends in CONS, the V4 name in CONSUMER. */
typedef void (*CO_EVENT_EMCY_CONS_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8, UNSIGNED8 const *);
typedef void (*CO_EVENT_TIME_T)(CO_STUB_LINE CO_TIME_T *);
typedef RET_T (*CO_EVENT_STORE_T)(CO_STUB_LINE UNSIGNED8);
/* The last two pointers are writable and take the place of the V4 return structure. */
typedef void (*CO_EVENT_LSS_T)(CO_STUB_LINE CO_LSS_SERVICE_T, UNSIGNED16, UNSIGNED8 *, UNSIGNED8 *);
typedef void (*CO_EVENT_LSS_MASTER_T)(CO_STUB_LINE CO_LSS_MASTER_SERVICE_T, UNSIGNED16, UNSIGNED8, UNSIGNED32 *);
typedef void (*CO_EVENT_COMM_T)(CO_STUB_LINE CO_COMM_STATE_EVENT_T);
typedef void (*CO_EVENT_MANAGER_BOOTUP_T)(CO_STUB_LINE UNSIGNED8, CO_MANAGER_EVENT_T);
typedef void (*CO_EVENT_MPDO_T)(CO_STUB_LINE UNSIGNED16, UNSIGNED16, UNSIGNED8);
typedef RET_T (*CO_EVENT_USDO_SERVER_T)(CO_STUB_LINE BOOL_T, UNSIGNED8, UNSIGNED16, UNSIGNED8);
typedef void (*CO_EVENT_USDO_SERVER_FINISHED_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8);
typedef RET_T (*CO_EVENT_USDO_SERVER_CHECK_WRITE_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8, CO_CONST UNSIGNED8 *);
typedef RET_T (*CO_EVENT_USDO_SERVER_DOMAIN_READ_T)(CO_STUB_LINE UNSIGNED16, UNSIGNED8, UNSIGNED32, UNSIGNED32);
typedef RET_T (*CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T)(CO_STUB_LINE UNSIGNED16, UNSIGNED8, UNSIGNED32, UNSIGNED32);
typedef void (*CO_EVENT_USDO_CLIENT_READ_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8, RET_T);
typedef void (*CO_EVENT_USDO_CLIENT_WRITE_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8, RET_T);
typedef RET_T (*CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T)(CO_STUB_LINE UNSIGNED8, UNSIGNED16, UNSIGNED8, UNSIGNED32,
                                                        UNSIGNED32);
#endif

/* options of a line's initialisation */
typedef struct {
    /* Describes a single line, unlike the initialisation structures with their arrays;
       coCanOpenStackInit_line gets one of these for the line it is called with. */
    UNSIGNED8 nodeId;
    UNSIGNED16 bitRate;
    UNSIGNED8 master;
} CO_INIT_OPTION_T;

RET_T coreStackInit(const CORE_COMMON_INIT_VAL_T *pInitVals);

/* instance counts of the services per line, normally in gen_define.h */
#define CO_STUB_COUNT(name) \
    UNSIGNED16 name[CORE_MAX_LINES]
#ifndef CO_OBJECT_COUNTS
/* Each count below falls back to one instance, so a gen_define.h needs to name only those that
   differ, provided it is included first. */
# define CO_OBJECT_COUNTS 1u
#endif
#ifndef CO_TXPDO_COUNTS
# define CO_TXPDO_COUNTS 1u
#endif
#ifndef CO_RXPDO_COUNTS
# define CO_RXPDO_COUNTS 1u
#endif
#ifndef CO_SRDO_COUNTS
# define CO_SRDO_COUNTS 1u
#endif
#ifndef CO_SSDO_COUNTS
# define CO_SSDO_COUNTS 1u
#endif
#ifndef CO_CSDO_COUNTS
# define CO_CSDO_COUNTS 1u
#endif
#ifndef CO_USDO_SERVER_MAX_CONN_COUNTS
# define CO_USDO_SERVER_MAX_CONN_COUNTS 1u
#endif
#ifndef CO_USDO_CLIENT_MAX_CONN_COUNTS
# define CO_USDO_CLIENT_MAX_CONN_COUNTS 1u
#endif
#ifndef CO_ERR_CTRL_COUNTS
# define CO_ERR_CTRL_COUNTS 1u
#endif
#ifndef CO_ERR_HIST_COUNTS
# define CO_ERR_HIST_COUNTS 1u
#endif
#ifndef CO_ACT_ERR_HIST_COUNTS
# define CO_ACT_ERR_HIST_COUNTS 1u
#endif
#ifndef CO_EMCY_CONS_COUNTS
# define CO_EMCY_CONS_COUNTS 1u
#endif
#ifndef CO_NETWORK_ROUTING_COUNTS
# define CO_NETWORK_ROUTING_COUNTS 1u
#endif
#ifndef CO_ASSIGN_COUNTS
# define CO_ASSIGN_COUNTS 1u
#endif
#ifndef CO_GUARDING_COUNTS
# define CO_GUARDING_COUNTS 1u
#endif
#ifndef CO_NODE_IDS
# define CO_NODE_IDS 1u
#endif
#ifndef CO_NODE_ID_FUNCTIONS
/* NULL comes from string.h and stands for a line without a function to read its node-ID. */
# define CO_NODE_ID_FUNCTIONS NULL
#endif
/* a function that reads a line's node-ID */
typedef UNSIGNED8 (*CO_STUB_NODE_ID_FCT_T)(void);

/* the instance counts handed to coCanOpenStackVarInit; the generated
 * value list follows the same #ifdefs. A test defines STUB_NEW_INIT_STRUCTURE
 * (in its gen_define.h or on the command line) for the form that starts with
 * the version. */
typedef struct {
#ifdef STUB_NEW_INIT_STRUCTURE
    /* As the first member it moves all the others. A value list written for the form without the
       version would put its first count in here, so the macro must be set alike for the list and
       for this header. */
    UNSIGNED8 structVersion;
#endif
    /* Expands to UNSIGNED16 objectCnt[CORE_MAX_LINES], as do the lines below with their names, so
       every service has one cell per CAN line. */
    CO_STUB_COUNT(objectCnt);
    CO_STUB_COUNT(txPdoCnt);
    CO_STUB_COUNT(rxPdoCnt);
#ifdef CO_SRDO_SUPPORTED
    CO_STUB_COUNT(srdoCnt);
#endif
    CO_STUB_COUNT(ssdoCnt);
    CO_STUB_COUNT(csdoCnt);
#if defined(CO_OD_STUB_V4) && defined(CO_USDO_SERVER_MAX_CONN_CNT)
    /* Present only if both conditions hold: the classic stack has no USDO counts here even when
       the connection macro is defined. */
    CO_STUB_COUNT(usdoServerCnt);
#endif
#if defined(CO_OD_STUB_V4) && defined(CO_USDO_CLIENT_MAX_CONN_CNT)
    CO_STUB_COUNT(usdoClientCnt);
#endif
    CO_STUB_COUNT(errCtrlCnt);
    CO_STUB_COUNT(errHistCnt);
    CO_STUB_COUNT(actErrHistCnt);
    CO_STUB_COUNT(emcyConsCnt);
#ifdef CO_NETWORK_ROUTING_CNT
    /* The same macro adds the routing column to the receive mapping entries, so counts and tables
       change together. */
    CO_STUB_COUNT(networkRoutingCnt);
#endif
    CO_STUB_COUNT(assignCnt);
    CO_STUB_COUNT(guardingCnt);
    /* The node-ID uses the same 16-bit array form as the counts, although the functions in the
       next member return UNSIGNED8. */
    CO_STUB_COUNT(nodeId);
    CO_STUB_NODE_ID_FCT_T nodeIdFunction[CORE_MAX_LINES];
    /* with the new structures the CAN FD modes are common */
#if !defined(STUB_NEW_INIT_STRUCTURE) && (defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED))
    BOOL_T fdMode[CORE_MAX_LINES];
#endif
} CO_SERVICE_INIT_VAL_T;

/* static PDO mapping tables; the third column is the numeric flag
 * (classic) or the data type (V4), the routing column (with PDO routing)
 * names the TPDOs of the lines that send a received value on */
#define CO_STUB_MAP_ENTRIES 64
#ifdef CO_OD_STUB_V4
typedef CORE_DTYPE_T CO_STUB_MAP_TYPE_T;
#else
typedef BOOL_T CO_STUB_MAP_TYPE_T;
#endif
/* pVar points to const here because sending only reads the variable; the receive entry further
   down has a plain pointer, since received data is written through it. */
typedef struct {
    const void *pVar;
    UNSIGNED8 len;
    CO_STUB_MAP_TYPE_T type;
    UNSIGNED32 mapVal;
} PDO_TR_MAP_ENTRY_T;
typedef struct {
    /* Tells how many entries are in use. The array always has room for 64, and nothing in this
       header keeps the count from exceeding it. */
    UNSIGNED8 mapCnt;
    PDO_TR_MAP_ENTRY_T mapEntry[CO_STUB_MAP_ENTRIES];
} PDO_TR_MAP_TABLE_T;
typedef struct {
    void *pVar;
    UNSIGNED8 len;
    CO_STUB_MAP_TYPE_T type;
    UNSIGNED32 mapVal;
#ifdef CO_NETWORK_ROUTING_CNT
    /* One cell for each CAN line in each entry, so with the default sizes a receive table carries
       64 * 32 = 2048 routing cells. */
    UNSIGNED16 routing[CORE_MAX_LINES];
#endif
} PDO_REC_MAP_ENTRY_T;
typedef struct {
    UNSIGNED8 mapCnt;
    PDO_REC_MAP_ENTRY_T mapEntry[CO_STUB_MAP_ENTRIES];
} PDO_REC_MAP_TABLE_T;

/* the loop variable of the multi-line CAN FD modes */
typedef UNSIGNED8 CO_LINE_TYPE;
typedef UNSIGNED8 CAN_LINE_TYPE;
#ifndef CAN_LINE_ARRAY_DECL
/* Follows CORE_MAX_LINES unless it was defined before, so arrays declared with it match the
   per-line arrays of the structures. */
# define CAN_LINE_ARRAY_DECL CORE_MAX_LINES
#endif

/* the services; multi-line code passes the line first (CO_STUB_CAN_LINE of
 * co_odaccess.h) */
RET_T coCanOpenStackVarInit(const CO_SERVICE_INIT_VAL_T *pServiceInitVals);
/* CO_STUB_CAN_LINE stands before further parameters and has to bring its own comma;
   CO_STUB_CAN_LINE_ONLY forms the whole list and must not have one. Swapping them breaks the
   declaration in one of the build forms. */
RET_T coSdoServerInit(CO_STUB_CAN_LINE UNSIGNED8 sdoNr);
RET_T coUsdoServerInit(CO_STUB_CAN_LINE_ONLY);
RET_T coSdoClientInit(CO_STUB_CAN_LINE UNSIGNED8 sdoNr);
RET_T coUsdoClientInit(CO_STUB_CAN_LINE_ONLY);
RET_T coErrorCtrlInit(CO_STUB_CAN_LINE UNSIGNED16 hbProducerTime, UNSIGNED8 hbConsumerCnt);
RET_T coEmcyProducerInit(CO_STUB_CAN_LINE_ONLY);
RET_T coSyncInit(CO_STUB_CAN_LINE UNSIGNED32 cobId);
RET_T coEmcyConsumerInit(CO_STUB_CAN_LINE UNSIGNED8 consumerCnt);
RET_T coTimeInit(CO_STUB_CAN_LINE BOOL_T producer, BOOL_T consumer);
/* Sending has the argument syncStart that coPdoReceiveInit lacks, so the two calls are not
   interchangeable even apart from the table type. */
RET_T coPdoTransmitInit(CO_STUB_CAN_LINE UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit,
                        UNSIGNED16 eventTime, UNSIGNED8 syncStart, const PDO_TR_MAP_TABLE_T *pMapTable);
RET_T coPdoReceiveInit(CO_STUB_CAN_LINE UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit,
                       UNSIGNED16 eventTime, const PDO_REC_MAP_TABLE_T *pMapTable);
RET_T coSrdInit(CO_STUB_CAN_LINE_ONLY);
RET_T coGfcInit(CO_STUB_CAN_LINE BOOL_T producer, BOOL_T consumer);
RET_T coSrdoInit(CO_STUB_CAN_LINE UNSIGNED16 srdoNr);
RET_T isoTpInit(CO_STUB_CAN_LINE_ONLY);
/* Returns nothing, as does coLedInit, so code that checks a RET_T after each step has to leave
   these two out. */
void coIdNegoInit(CO_STUB_CAN_LINE_ONLY);
RET_T coGuardingInit(CO_STUB_CAN_LINE_ONLY);
/* Takes no line argument even in multi-line builds; one load function is registered for the whole
   stack. */
RET_T coEventRegister_LOAD_PARA(CO_EVENT_STORE_T pFunction);
RET_T coLssMasterInit(CO_STUB_CAN_LINE_ONLY);
RET_T coLssInit(CO_STUB_CAN_LINE_ONLY);
RET_T coNmtInit(CO_STUB_CAN_LINE UNSIGNED8 master);
void coLedInit(CO_STUB_CAN_LINE_ONLY);
RET_T coPdoNetworkRouting(void);

/* what the COB-ID overwrite functions use */
UNSIGNED8 coNmtGetNodeId(CO_STUB_CAN_LINE_ONLY);
/* The value comes back through the pointer and the return value reports the outcome, so it has to
   be checked before the value is used. */
RET_T coOdGetDefaultVal_u32(CO_STUB_CAN_LINE UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 *pValue);
RET_T coOdSetCobid(CO_STUB_CAN_LINE UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 cobId);

/* the parts of a multi-line initialisation (the V4 stack's header
 * declares them; gen_define.h defines <prefix>_CANFD_SUPPORTED for CAN FD) */
#ifdef CO_STUB_MULTI_LINE
# if defined(STUB_CAN_FD) || defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction, BOOL_T *pModes);
/* The line is written out as UNSIGNED8 because this function exists only in multi-line builds.
   With CAN FD a pointer to the modes is added here and in the common part, so callers have to test
   the same macros. */
RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);
# else
RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction);
RET_T coCanOpenStackInit_line(UNSIGNED8 canLine, CO_INIT_OPTION_T *pCoOptions);
# endif
RET_T coCanOpenStackInit_finish(void);
#endif

#endif /* CO_CANOPEN_H */
