/* Packs the fixture's transmitted safety PGN through the generated code,
 * prints the bytes, unpacks them into the received PGN's variables and
 * prints their values (REALs as their bit pattern). The test writes the
 * layout's part, sdg_signals.h. SDG_FD selects the CAN FD functions. */

#include <stdio.h>
#include <string.h>

#include <gen_define.h>
#include <co_datatype.h>
#include <j1939_sdg.h>

#ifdef SDG_FD
# define SDG_BYTES 64
#else
# define SDG_BYTES 8
#endif

unsigned long long real32Bits(REAL32 value)
{
    UNSIGNED32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

unsigned long long real64Bits(REAL64 value)
{
    UNSIGNED64 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

/* the layout's variables, SDG_SET_TX() and SDG_PRINT_RX() */
#include <sdg_signals.h>

#ifdef SDG_CLASSIC
void sdgProducerIndication(UNSIGNED32 pgn)
{
    (void)pgn;
}
#elif defined(SDG_FD)
RET_T sdgTransmitMapping(UNSIGNED16 sdgNr, UNSIGNED8 *pData, UNSIGNED16 *pLen);
RET_T sdgReceiveMapping(UNSIGNED16 sdgNr, const UNSIGNED8 *pBuffer);
#else
RET_T sdgTransmitMapping(UNSIGNED16 sdgNr, UNSIGNED8 *pData);
RET_T sdgReceiveMapping(UNSIGNED16 sdgNr, const UNSIGNED8 *pBuffer);
#endif

int main(void)
{
    UNSIGNED8 buffer[SDG_BYTES];
    UNSIGNED16 length = SDG_BYTES;
    int i;

    memset(buffer, 0, sizeof(buffer));
    SDG_SET_TX();
#ifdef SDG_FD
    if (sdgTransmitMapping(0, buffer, &length) != RET_OK)
        return 1;
#elif defined(SDG_CLASSIC)
    if (genSdgTransmitMapping(0x18ff10ul, buffer) != RET_OK)
        return 1;
#else
    if (sdgTransmitMapping(0, buffer) != RET_OK)
        return 1;
#endif
    printf("tx");
    for (i = 0; i < length; i++)
        printf(" %02x", buffer[i]);
    printf("\n");

#ifdef SDG_CLASSIC
    if (genSdgReceiveMapping(0x18ff20ul, buffer) != RET_OK)
        return 2;
    /* unknown PGNs and records are refused, not read */
    if (genSdgTransmitMapping(0x12345ul, buffer) != RET_INVALID_PARAMETER)
        return 3;
    if (genSdgGetRecord(99u, 0x10u) != NULL || genSdgGetRecConfig(99u) != NULL)
        return 4;
#else
    if (sdgReceiveMapping(0, buffer) != RET_OK)
        return 2;
#endif
    printf("rx");
    SDG_PRINT_RX();
    printf("\n");
    return 0;
}
