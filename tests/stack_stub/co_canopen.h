#ifndef CO_CANOPEN_H
#define CO_CANOPEN_H 1

#include <core_datatype.h>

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

RET_T coreStackInit(const CORE_COMMON_INIT_VAL_T *pInitVals);

#endif /* CO_CANOPEN_H */
