/* Runs the generated SRDO mapping of the fixture: the normal and the
 * inverted frame of every SRDO, their unpacking and comparison, and the
 * default configuration. Prints "ok" or the first mismatch. */

#include <stdio.h>
#include <string.h>

#include <gen_define.h>
#include <co_datatype.h>
#include <co_srdo.h>

/* These variables live in the generated gen_srdo.c, which is linked with this program, so their
   names and types must match the objects that buildSrdoProject() maps. */
extern UNSIGNED16 srdoVal, srdoValInv;
extern INTEGER8 srdoSmall, srdoSmallInv;
extern REAL32 srdoReal, srdoRealInv;
extern INTEGER16 srdoWord, srdoWordInv;
extern UNSIGNED64 srdoBig, srdoBigInv;

RET_T srdoTransmitMapping(UNSIGNED16 srdoNr, UNSIGNED8 *pBufferNormal, UNSIGNED8 *pBufferInverted);
RET_T srdoReceiveMapping1(UNSIGNED16 srdoNr, const UNSIGNED8 *pData);
RET_T srdoReceiveMapping2(UNSIGNED16 srdoNr, const UNSIGNED8 *pData);
CO_SRDO_DATA_T *srdoGetDataPtr(UNSIGNED16 index);
void srdoSetDefaultValue(UNSIGNED8 ownNodeId);

/* Returns 1 from the function it stands in, so it fits only where an int is returned. The first
   failed condition ends the run. */
#define CHECK(cond) do { if (!(cond)) { printf("failed: %s (line %d)\n", #cond, __LINE__); return 1; } } while (0)

static UNSIGNED32 bitsOf(REAL32 value)
{
    UNSIGNED32 bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

/* The inverted copy of a REAL32 is the complement of its bits, not its negative: 1.5f is
   0x3fc00000, so the copy holds 0xc03fffff. */
static REAL32 realOf(UNSIGNED32 bits)
{
    REAL32 value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

int main(void)
{
    UNSIGNED8 normal[8];
    UNSIGNED8 inverted[8];
    UNSIGNED32 realBits;
    CO_SRDO_DATA_T *pSrdo;
    int i;

    /* SRDO 1: UNSIGNED16 and INTEGER8, each with its inverted copy */
    srdoVal = 0x1234u; srdoValInv = (UNSIGNED16)~0x1234u;
    srdoSmall = -5; srdoSmallInv = (INTEGER8)~(-5);
    memset(normal, 0, 8); memset(inverted, 0, 8);
    CHECK(srdoTransmitMapping(1u, normal, inverted) == RET_OK);
    /* Little-endian: 0x1234 gives 34 12, and -5 is 0xfb in byte 2. The complements in the other
       frame are cb ed 04. */
    CHECK(normal[0] == 0x34u && normal[1] == 0x12u && normal[2] == 0xfbu);
    CHECK(inverted[0] == 0xcbu && inverted[1] == 0xedu && inverted[2] == 0x04u);
    /* Cleared so that the values checked below can only come from the two frames. */
    srdoVal = 0u; srdoValInv = 0u; srdoSmall = 0; srdoSmallInv = 0;
    CHECK(srdoReceiveMapping1(1u, normal) == RET_OK);
    CHECK(srdoReceiveMapping2(1u, inverted) == RET_OK);
    CHECK(srdoVal == 0x1234u && srdoValInv == (UNSIGNED16)~0x1234u && srdoSmall == -5 && srdoSmallInv == 4);
    /* The flipped bit turns 0xed into 0xfd, and 0xfdcb is not the complement of 0x1234. The first
       frame is still accepted; the second one brings the mismatch to light. */
    inverted[1] ^= 0x10u;
    CHECK(srdoReceiveMapping1(1u, normal) == RET_OK);
    CHECK(srdoReceiveMapping2(1u, inverted) == RET_MAP_ERROR);

    /* SRDO 2: REAL32 and INTEGER16 */
    srdoReal = 1.5f; srdoRealInv = realOf(~bitsOf(1.5f));
    srdoWord = -300; srdoWordInv = (INTEGER16)~(-300);
    memset(normal, 0, 8); memset(inverted, 0, 8);
    CHECK(srdoTransmitMapping(2u, normal, inverted) == RET_OK);
    realBits = bitsOf(1.5f);
    for (i = 0; i < 4; i++) {
        CHECK(normal[i] == (UNSIGNED8)(realBits >> (8 * i)));
        /* The cast drops the bits above the byte, which ~ sets as well. */
        CHECK(inverted[i] == (UNSIGNED8)~(realBits >> (8 * i)));
    }
    /* -300 is 0xfed4 and its complement 299 is 0x012b. */
    CHECK(normal[4] == 0xd4u && normal[5] == 0xfeu && inverted[4] == 0x2bu && inverted[5] == 0x01u);
    srdoReal = 0.0f; srdoRealInv = 0.0f; srdoWord = 0; srdoWordInv = 0;
    CHECK(srdoReceiveMapping1(2u, normal) == RET_OK);
    CHECK(srdoReceiveMapping2(2u, inverted) == RET_OK);
    CHECK(srdoReal == 1.5f && bitsOf(srdoRealInv) == ~bitsOf(1.5f) && srdoWord == -300 && srdoWordInv == 299);

    /* SRDO 3: UNSIGNED64 fills the frame */
    srdoBig = 0x0123456789abcdefull; srdoBigInv = ~0x0123456789abcdefull;
    /* The frames need no clearing here, as the eight bytes are all overwritten. */
    CHECK(srdoTransmitMapping(3u, normal, inverted) == RET_OK);
    for (i = 0; i < 8; i++) {
        CHECK(normal[i] == (UNSIGNED8)(0x0123456789abcdefull >> (8 * i)));
        CHECK(inverted[i] == (UNSIGNED8)~(0x0123456789abcdefull >> (8 * i)));
    }
    srdoBig = 0u; srdoBigInv = 0u;
    CHECK(srdoReceiveMapping1(3u, normal) == RET_OK);
    CHECK(srdoReceiveMapping2(3u, inverted) == RET_OK);
    CHECK(srdoBig == 0x0123456789abcdefull && srdoBigInv == ~0x0123456789abcdefull);

    /* an SRDO that is not configured */
    CHECK(srdoTransmitMapping(9u, normal, inverted) == RET_INVALID_PARAMETER);
    /* Receiving reports an unknown SRDO with another code than transmitting does. */
    CHECK(srdoReceiveMapping2(9u, inverted) == RET_PARAMETER_INVALID);

    /* default configuration */
    srdoSetDefaultValue(5u);
    pSrdo = srdoGetDataPtr(0x1381u);
    CHECK(pSrdo != NULL && pSrdo == srdoGetDataPtr(0x1301u));
    /* Both COB-IDs are 0 in the fixture, so the defaults apply: 0xff and 0x100 plus twice the
       node-ID, 0x109 and 0x10a for node 5. */
    CHECK(pSrdo->cobId1 == 0xffu + 10u && pSrdo->cobId2 == 0x100u + 10u);
    /* mapLen counts the bytes of one frame, 2 + 1, while mapCnt counts the inverted entries too. */
    CHECK(pSrdo->mapCnt == 4u && pSrdo->mapLen == 3u && pSrdo->signature == 0x1234u && pSrdo->direction == 1u);
    pSrdo = srdoGetDataPtr(0x1302u);
    CHECK(pSrdo != NULL && pSrdo->cobId1 == 0x103u && pSrdo->cobId2 == 0x104u + 5u && pSrdo->mapLen == 6u);
    pSrdo = srdoGetDataPtr(0x1303u);
    CHECK(pSrdo != NULL && pSrdo->cobId1 == 0x105u + 10u && pSrdo->cobId2 == 0x106u + 10u);
    CHECK(srdoGetDataPtr(0x1399u) == NULL);

    printf("ok\n");
    return 0;
}
