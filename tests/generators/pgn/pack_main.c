/* Calls j1939StackInit, fills the variables of the transmit PGNs of line 0
 * with a pattern and packs each PGN the way the stack does: a V4 mapping row
 * at its bit position, the classic stack one value after the other, bits in
 * little-endian order. Prints per PGN the SPN and the packed value of every
 * row with a variable, then the data bytes in hexadecimal:
 *   pgn 65296 6001:165 6002:2771 ... data a5d30a...
 */

#include <gen_define.h>
#include <j1939_j1939.h>

#include <stdio.h>
#include <string.h>

#define STUB_LINES 32
#define MAX_BYTES 64

extern const J1939_CONFIG_T *stubConfigs[STUB_LINES];
RET_T j1939StackInit(void);

static UNSIGNED8 *variableOf(const J1939_PGN_CONFIG_T *cfg, UNSIGNED16 j)
{
#ifdef J1939_STUB_V4
    return cfg->pData[j];
#else
    return (UNSIGNED8 *)cfg->pMapping[j].pVariable;
#endif
}

int main(void)
{
    const J1939_CONFIG_T *config;
    UNSIGNED16 i, j;
    if (j1939StackInit() != RET_OK || (config = stubConfigs[0]) == 0) {
        printf("init failed\n");
        return 1;
    }
    for (i = 0; i < config->transmitCnt; i++) {
        const J1939_PGN_CONFIG_T *cfg = &config->pTransmitConfig[i];
        unsigned char data[MAX_BYTES];
        unsigned next = 0, end = 0, b;
        memset(data, 0, sizeof data);
        printf("pgn %lu", (unsigned long)cfg->pgn);
        for (j = 0; j < cfg->mappingCnt; j++) {
            const unsigned length = cfg->pMapping[j].bitLength;
#ifdef J1939_STUB_V4
            const unsigned start = cfg->pMapping[j].bitPosition;
            (void)next;
#else
            const unsigned start = next;
#endif
            UNSIGNED8 *variable = variableOf(cfg, j);
            unsigned long long value = 0;
            next = start + length;
            if (variable == 0)
                continue;
            if (start + length > 8 * MAX_BYTES) {
                printf(" beyond the buffer\n");
                return 1;
            }
            if (start + length > end)
                end = start + length;
            for (b = 0; b < (length + 7) / 8; b++)
                variable[b] = (UNSIGNED8)(0xA5u ^ (j * 0x3Bu) ^ (b * 0x5Du));
            for (b = 0; b < length; b++) {
                const unsigned bit = (variable[b / 8] >> (b % 8)) & 1u;
                data[(start + b) / 8] |= (unsigned char)(bit << ((start + b) % 8));
                if (b < 64)
                    value |= (unsigned long long)bit << b;
            }
            printf(" %lu:%llu", (unsigned long)cfg->pMapping[j].spn, value);
        }
        printf(" data ");
        for (b = 0; b < (end + 7) / 8; b++)
            printf("%02x", data[b]);
        printf("\n");
    }
    return 0;
}
