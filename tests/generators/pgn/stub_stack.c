/* A stack stand-in that keeps what j1939StackInit hands it. */

#include <gen_define.h>
#include <j1939_j1939.h>
#ifdef STUB_UDS
#ifndef J1939_STUB_V4
#include <iso_tp.h>
#endif
#include <uds_uds.h>
#endif

#define STUB_LINES 32

/* Keeps the pointers as handed over, without a copy, so a configuration has to stay alive as long
   as this table is read. A null entry means the line was not initialised; without
   J1939_STUB_MULTI_LINE only entry 0 gets filled. */
const J1939_CONFIG_T *stubConfigs[STUB_LINES];
int stubCommonCalls;
int stubServiceCalls;

/* Generated files of the older initialisation form only refer to these. */
__attribute__((weak)) J1939_STUB_COMMON_INIT_VAL_T commonInitVars;
/* Being weak, the symbol gives way at link time to an ordinary definition of the same name in a
   generated file instead of clashing with it. */
__attribute__((weak)) const J1939_SERVICE_INIT_VAL_T serviceInitVars;

#ifdef J1939_STUB_V4
#ifdef J1939_DYNAMIC_PGN
/* The comma belongs to the macro, so that one set of table rows fits the mapping structure with
   and without its extra last member. */
# define STUB_STATIC , 0u
#else
# define STUB_STATIC
#endif
/* Start bits add up the lengths before them: 2837 takes bits 0 to 20, so 2838 starts at 21. Bit 48
   has no row, which is why 2842 starts at 49; 2844 closes the 64 bits at 63. */
const J1939_MAPPING_T j1939AddressClaimMapping[] = {
    { 2837u, 0u, 21u, CORE_DTYPE_U32 STUB_STATIC },
    { 2838u, 21u, 11u, CORE_DTYPE_U16 STUB_STATIC },
    { 2840u, 32u, 3u, CORE_DTYPE_U3 STUB_STATIC },
    { 2839u, 35u, 5u, CORE_DTYPE_U5 STUB_STATIC },
    { 2841u, 40u, 8u, CORE_DTYPE_U8 STUB_STATIC },
    { 2842u, 49u, 7u, CORE_DTYPE_U7 STUB_STATIC },
    { 2843u, 56u, 4u, CORE_DTYPE_U4 STUB_STATIC },
    { 2846u, 60u, 3u, CORE_DTYPE_U3 STUB_STATIC },
    { 2844u, 63u, 1u, CORE_DTYPE_U1 STUB_STATIC }
};

RET_T coreStackInit(const CORE_COMMON_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    ++stubCommonCalls;
    return RET_OK;
}
#else
RET_T commonStackInit(const CO_COMMON_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    ++stubCommonCalls;
    return RET_OK;
}
#endif

RET_T j1939StackInit_common(const J1939_SERVICE_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    ++stubServiceCalls;
    return RET_OK;
}

#ifdef J1939_STUB_MULTI_LINE
RET_T j1939StackInit_line(UNSIGNED8 canLine, const J1939_CONFIG_T *pConfig)
{
    if (canLine >= STUB_LINES || pConfig == 0)
        return RET_INVALID_PARAMETER;
    stubConfigs[canLine] = pConfig;
    return RET_OK;
}

RET_T j1939OdInit(UNSIGNED8 canLine)
{
    (void)canLine;
    return RET_OK;
}
#else
RET_T j1939StackInit_line(const J1939_CONFIG_T *pConfig)
{
    if (pConfig == 0)
        return RET_INVALID_PARAMETER;
    stubConfigs[0] = pConfig;
    return RET_OK;
}

RET_T j1939OdInit(void)
{
    return RET_OK;
}
#endif

#ifdef STUB_UDS
int stubUdsCommonCalls;
UDS_CONFIG_INIT_VAL_T stubUdsLines[STUB_LINES];
int stubUdsLineSeen[STUB_LINES];

RET_T udsStackInit_common(const UDS_SERVICE_INIT_VAL_T *pInitVals)
{
    if (pInitVals == 0)
        return RET_INVALID_PARAMETER;
    ++stubUdsCommonCalls;
    return RET_OK;
}

/* The stack copies the line's configuration; the tables it points at are
 * static. */
static RET_T keepUdsLine(UNSIGNED8 canLine, const UDS_CONFIG_INIT_VAL_T *pInitVals)
{
    if (canLine >= STUB_LINES || pInitVals == 0)
        return RET_INVALID_PARAMETER;
    stubUdsLines[canLine] = *pInitVals;
    /* Tells a line set up with all-zero values from one that was not set up. */
    stubUdsLineSeen[canLine] = 1;
    return RET_OK;
}

#ifdef J1939_STUB_MULTI_LINE
RET_T udsStackInit_line(UNSIGNED8 canLine, const UDS_CONFIG_INIT_VAL_T *pInitVals)
{
    return keepUdsLine(canLine, pInitVals);
}
#else
RET_T udsStackInit_line(const UDS_CONFIG_INIT_VAL_T *pInitVals)
{
    return keepUdsLine(0u, pInitVals);
}
#endif
#endif /* STUB_UDS */
