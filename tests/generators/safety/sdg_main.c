/* Packs the fixture's transmitted safety PGN through the generated code,
 * prints the bytes, unpacks them into the received PGN's variables and
 * prints their values. SDG_FD selects the CAN FD layout. */

#include <stdio.h>
#include <string.h>

#include <gen_define.h>
#include <co_datatype.h>
#include <j1939_sdg.h>

#ifdef SDG_FD
# define SDG_BYTES 64
extern UNSIGNED64 txW0, txW1, txW2, txW3, txY, rxW0, rxW1, rxW2, rxW3, rxY;
extern UNSIGNED16 txX, rxX;
extern UNSIGNED8 txZ, rxZ;
#else
# define SDG_BYTES 8
extern UNSIGNED8 txA, txC, txD, txF, rxA, rxC, rxD, rxF;
extern UNSIGNED16 txB, txE, rxB, rxE;
#endif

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
#ifdef SDG_FD
    txW0 = 0x0123456789abcdefull; txW1 = 0xfedcba9876543210ull; txW2 = 0x8000000000000001ull;
    txW3 = 0x00ff00ff00ff00ffull; txX = 0xfed; txY = 0xa5a5a5a5a5ull; txZ = 3;
    if (sdgTransmitMapping(0, buffer, &length) != RET_OK)
        return 1;
#elif defined(SDG_CLASSIC)
    txA = 2; txB = 0xabc; txC = 0x5a; txD = 5; txE = 0x1234; txF = 1;
    if (genSdgTransmitMapping(0x18ff10ul, buffer) != RET_OK)
        return 1;
#else
    txA = 2; txB = 0xabc; txC = 0x5a; txD = 5; txE = 0x1234; txF = 1;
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
#ifdef SDG_FD
    printf("rx %llx %llx %llx %llx %llx %llx %llx\n", (unsigned long long)rxW0, (unsigned long long)rxW1,
           (unsigned long long)rxW2, (unsigned long long)rxW3, (unsigned long long)rxX, (unsigned long long)rxY,
           (unsigned long long)rxZ);
#else
    printf("rx %llx %llx %llx %llx %llx %llx\n", (unsigned long long)rxA, (unsigned long long)rxB,
           (unsigned long long)rxC, (unsigned long long)rxD, (unsigned long long)rxE, (unsigned long long)rxF);
#endif
    return 0;
}
