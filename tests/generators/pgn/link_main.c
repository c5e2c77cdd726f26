/* Calls j1939StackInit and prints what the stack was configured with:
 * per line the transmit and receive tables (PGN, mappings, and per mapping
 * the SPN and the value of its variable), the NAME fields, the start
 * address, and how many mapped variables share their storage. */

#include <gen_define.h>
#include <j1939_j1939.h>

#ifdef STUB_UDS
#ifndef J1939_STUB_V4
#include <iso_tp.h>
#endif
#include <uds_uds.h>
#endif

#include <stdio.h>

/* The extern arrays below are declared with this size and main walks all of it, so their
   definitions need at least this many elements. */
#define STUB_LINES 32

extern const J1939_CONFIG_T *stubConfigs[STUB_LINES];
extern int stubCommonCalls;
extern int stubServiceCalls;
#ifdef STUB_UDS
extern int stubUdsCommonCalls;
extern UDS_CONFIG_INIT_VAL_T stubUdsLines[STUB_LINES];
extern int stubUdsLineSeen[STUB_LINES];
#endif

#ifdef STUB_CAN_FD
RET_T j1939StackInit(BOOL_T *pModes);
#else
RET_T j1939StackInit(void);
#endif

/* Distinct variable addresses in the order first met, kept across all lines; only the first
   seenCount entries are valid. */
static const void *seen[4096];
static int seenCount;
static int aliased;

/* Searches the recorded addresses and either counts a repeat or records a new one. It counts
   repeats, not pairs: three rows on one address add 2 to aliased. Null pointers are ignored, so
   rows without a variable never count as sharing. */
static void note(const void *p)
{
    int i;
    if (p == 0)
        return;
    for (i = 0; i < seenCount; i++) {
        if (seen[i] == p) {
            aliased++;
            return;
        }
    }
    if (seenCount < 4096)
        seen[seenCount++] = p;
}

static int isString(UNSIGNED8 type)
{
    return type == CORE_DTYPE_STRING_NULL || type == CORE_DTYPE_STRING_ASTERIKS || type == CORE_DTYPE_NON_NUMERIC;
}

/* Prints one " spn:value" item. The null test must come before any read through p, and strings
   return before note, so shared string storage does not enter the aliased count. */
static void printValue(UNSIGNED32 spn, const void *p, UNSIGNED8 type, int track)
{
    if (p == 0) {
        printf(" %u:null", (unsigned)spn);
        return;
    }
    if (isString(type)) {
        printf(" %u:s", (unsigned)spn);
        return;
    }
    if (track)
        note(p);
    /* The data type decides how many bytes are read and whether they are signed: a 16-bit variable
       holding 0xFFFF prints 65535 as CORE_DTYPE_U16 but -1 as CORE_DTYPE_I16. A type without its
       own case is read as one unsigned byte. */
    switch (type) {
    case CORE_DTYPE_U64: printf(" %u:%llu", (unsigned)spn, (unsigned long long)*(const UNSIGNED64 *)p); break;
    case CORE_DTYPE_U32: printf(" %u:%lu", (unsigned)spn, (unsigned long)*(const UNSIGNED32 *)p); break;
    case CORE_DTYPE_U16: printf(" %u:%u", (unsigned)spn, (unsigned)*(const UNSIGNED16 *)p); break;
    case CORE_DTYPE_I8: printf(" %u:%d", (unsigned)spn, (int)*(const INTEGER8 *)p); break;
    case CORE_DTYPE_I16: printf(" %u:%d", (unsigned)spn, (int)*(const INTEGER16 *)p); break;
    case CORE_DTYPE_I32: printf(" %u:%ld", (unsigned)spn, (long)*(const INTEGER32 *)p); break;
    default: printf(" %u:%u", (unsigned)spn, (unsigned)*(const UNSIGNED8 *)p); break;
    }
}

/* Under J1939_STUB_V4 the variable pointers sit in pData, a separate array with the same index as
   pMapping; otherwise each mapping row carries its own pointer. */
static void printEntry(const J1939_PGN_CONFIG_T *cfg, UNSIGNED16 j, int track)
{
#ifdef J1939_STUB_V4
    printValue(cfg->pMapping[j].spn, cfg->pData[j], cfg->pMapping[j].dataType, track);
#else
    printValue(cfg->pMapping[j].spn, cfg->pMapping[j].pVariable, cfg->pMapping[j].dataType, track);
#endif
}

/* Keeps the table's own order, which expectedStackDump in pgnfixture.cpp has to reproduce. A PGN
   without mappings still gets its line, ending in "maps 0". */
static void printTable(const char *name, const J1939_PGN_CONFIG_T *table, UNSIGNED16 count)
{
    UNSIGNED16 i, j;
    printf("%s %u\n", name, (unsigned)count);
    for (i = 0; i < count; i++) {
        const J1939_PGN_CONFIG_T *cfg = &table[i];
        printf("pgn %lu maps %u", (unsigned long)cfg->pgn, (unsigned)cfg->mappingCnt);
        for (j = 0; j < cfg->mappingCnt; j++)
            printEntry(cfg, j, 1);
        printf("\n");
    }
}

int main(void)
{
    int line;
    UNSIGNED16 j;
    RET_T retVal;
#ifdef STUB_CAN_FD
    BOOL_T modes[STUB_LINES];
    for (line = 0; line < STUB_LINES; line++)
        modes[line] = CO_TRUE;
    retVal = j1939StackInit(modes);
#else
    retVal = j1939StackInit();
#endif
    /* Success needs more than RET_OK: the common and the service counters must both be exactly 1,
       so a step that was left out or ran twice fails as well. */
    if (retVal != RET_OK || stubCommonCalls != 1 || stubServiceCalls != 1) {
        printf("init failed\n");
        return 1;
    }
    for (line = 0; line < STUB_LINES; line++) {
        const J1939_CONFIG_T *config = stubConfigs[line];
        const J1939_PGN_CONFIG_T *claim;
        /* A null entry means that no configuration is held for this line, so it leaves no trace in
           the output. */
        if (config == 0)
            continue;
        printf("line %d\n", line);
        printTable("tx", config->pTransmitConfig, config->transmitCnt);
        printTable("rx", config->pReceiveConfig, config->receiveCnt);
        claim = config->pAddressClaimConfig;
        printf("name %lu", (unsigned long)claim->pgn);
        for (j = 0; j < claim->mappingCnt; j++) {
#ifdef J1939_STUB_V4
            printValue(claim->pMapping[j].spn, claim->pData[j], claim->pMapping[j].dataType, 1);
#else
            printEntry(claim, j, 1);
#endif
        }
        printf("\naddress %u\n", (unsigned)config->startAddress);
    }
    /* Printed after the loop because note collects over all lines, tables and NAME fields; one
       variable used by two lines counts too. */
    printf("aliased %d\n", aliased);
#ifdef STUB_UDS
    printf("uds common %d\n", stubUdsCommonCalls);
    for (line = 0; line < STUB_LINES; line++) {
        const UDS_CONFIG_INIT_VAL_T *uds = &stubUdsLines[line];
        unsigned security = 0;
        if (!stubUdsLineSeen[line])
            continue;
        /* every table row the configuration counts must be a real row */
        for (j = 0; j < uds->sessionTableCnt; j++) {
            /* The expected text has no such line, so a single zero row makes the comparison fail. */
            if (uds->pSessionTable[j].sessionCnt == 0)
                printf("empty session row %u\n", (unsigned)j);
        }
        /* Without a security table the count is reported as 0, whatever securityTableCnt holds. */
        if (uds->pSecurityTable != 0)
            security = uds->securityTableCnt;
        printf("uds line %d ids %u %u %u sessions %u security %u\n", line,
               (unsigned)uds->serverPhysAddrReqCanID, (unsigned)uds->serverPhysAddrRespCanID,
               (unsigned)uds->serverFuncAddrReqCanID, (unsigned)uds->sessionTableCnt, security);
    }
#endif
    return 0;
}
