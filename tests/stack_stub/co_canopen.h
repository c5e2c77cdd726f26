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
#define CORE_PROT_TYPE_CANOPEN 0x01u
#define CORE_PROT_TYPE_J1939   0x02u
#define CORE_PROT_TYPE_RAWCAN  0x04u
#define CORE_PROT_TYPE_UDS     0x08u

typedef struct {
    UNSIGNED8  structVersion;
    UNSIGNED16 recBufferCnt[CORE_MAX_LINES];
    UNSIGNED16 trBufferCnt[CORE_MAX_LINES];
    UNSIGNED16 cobCnt[CORE_MAX_LINES];
    UNSIGNED8  protType[CORE_MAX_LINES];
    UNSIGNED8  isoTpClientCnt[CORE_MAX_LINES];
    UNSIGNED8  isoTpServerCnt[CORE_MAX_LINES];
    BOOL_T     canFd[CORE_MAX_LINES];
} CORE_COMMON_INIT_VAL_T;


/* indication (call-back) types; the stand-in gives all of them one signature */
typedef void (*CO_EVENT_SDO_SERVER_T)(void);
typedef void (*CO_EVENT_SDO_SERVER_CHECK_WRITE_T)(void);
typedef void (*CO_EVENT_PDO_T)(void);
typedef void (*CO_EVENT_NMT_T)(void);
typedef void (*CO_EVENT_ERRCTRL_T)(void);
typedef void (*CO_EVENT_SYNC_T)(void);
typedef void (*CO_EVENT_SYNC_FINISHED_T)(void);
typedef void (*CO_EVENT_LED_T)(void);
typedef void (*CO_EVENT_CAN_STATE_T)(void);
typedef void (*CO_EVENT_CFG_MANAGER_T)(void);
typedef void (*CO_EVENT_FLYMA_T)(void);
typedef void (*CO_EVENT_SDO_CLIENT_READ_T)(void);
typedef void (*CO_EVENT_SDO_CLIENT_WRITE_T)(void);
typedef void (*CO_EVENT_EMCY_T)(void);
typedef void (*CO_EVENT_EMCY_CONS_T)(void);
typedef void (*CO_EVENT_TIME_T)(void);
typedef void (*CO_EVENT_STORE_T)(void);
typedef void (*CO_EVENT_LSS_T)(void);
typedef void (*CO_EVENT_LSS_MASTER_T)(void);
typedef void (*CO_EVENT_COMM_T)(void);
typedef void (*CO_EVENT_MANAGER_BOOTUP_T)(void);
typedef void (*CO_EVENT_MPDO_T)(void);
typedef void (*CO_EVENT_USDO_SERVER_T)(void);
typedef void (*CO_EVENT_USDO_SERVER_FINISHED_T)(void);
typedef void (*CO_EVENT_USDO_SERVER_CHECK_WRITE_T)(void);
typedef void (*CO_EVENT_USDO_SERVER_DOMAIN_READ_T)(void);
typedef void (*CO_EVENT_USDO_SERVER_DOMAIN_WRITE_T)(void);
typedef void (*CO_EVENT_USDO_CLIENT_READ_T)(void);
typedef void (*CO_EVENT_USDO_CLIENT_WRITE_T)(void);
typedef void (*CO_EVENT_USDO_CLIENT_DOMAIN_TRANSFER_T)(void);
typedef void (*CO_EVENT_SDO_SERVER_FUNCTION_T)(void);
typedef void (*CO_EVENT_PDO_UPDATE_T)(void);
typedef void (*CORE_EVENT_CAN_STATE_T)(void);
typedef void (*CO_EVENT_EMCY_CONSUMER_T)(void);
typedef void (*CORE_EVENT_COMM_T)(void);
typedef void (*CO_EVENT_USDO_CLIENT_T)(void);

/* options of a line's initialisation */
typedef struct {
    UNSIGNED8 nodeId;
    UNSIGNED16 bitRate;
} CO_INIT_OPTION_T;

RET_T coreStackInit(const CORE_COMMON_INIT_VAL_T *pInitVals);

#endif /* CO_CANOPEN_H */
