/*
 * Computes a SHA-256 digest through one of three engines, chosen once in the constructor and kept
 * in State. addData() and hexResult() branch on that engine: the processor path buffers input into
 * 64-byte blocks and compresses them here, while the others pass the data on to libcrypto or
 * QCryptographicHash. What the machine offers is found out once and remembered in function-local
 * statics. On the processor path hexResult() feeds the padding into the same state, so it has to
 * come after the last addData().
 */
#include "sha256.h"

#include <QCryptographicHash>
#include <QString>

#include <cstdint>
#include <cstring>

#ifdef OZL_LIBCRYPTO_NAME
#include <dlfcn.h>
#endif

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define OZL_SHA_INSTRUCTIONS
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr int kShaBlock = 64;

#ifdef OZL_SHA_INSTRUCTIONS
// The alignment is required by the aligned load _mm_load_si128 in the rounds, which takes four
// entries for each group.
alignas(16) constexpr std::uint32_t kShaRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Tests every extension named in the target attribute of shaCompressBlocks(), as running it
// without one of them would be an illegal instruction. A CPUID leaf the processor does not have
// counts as no support.
bool processorHasSha()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return ssse3 && sse41 && (b & (1u << 29));
}

// The compression of whole 64-byte blocks with the processor's SHA
// instructions; the state is kept as two vectors, ABEF and CDGH.
__attribute__((target("sha,ssse3,sse4.1"))) void shaCompressBlocks(std::uint32_t state[8], const unsigned char* data,
                                                                 std::size_t blocks)
{
    // Reverses the bytes within each 32-bit word, because SHA-256 reads its input big-endian: the
    // bytes 61 62 63 80 become the word 0x61626380.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The state arrives as the words a to h in order. Named from the highest lane down, the
    // shuffles give CDAB and EFGH; the align then joins them to ABEF and the blend to CDGH, the
    // layout the round instruction expects.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);
    for (; blocks > 0; --blocks, data += kShaBlock) {
        // Kept because the state before a block is added to the result of its 64 rounds.
        const __m128i abef = state0;
        const __m128i cdgh = state1;
        __m128i words[4];
        // Unrolled, the words stay in registers.
#pragma GCC unroll 16
        for (int group = 0; group < 16; ++group) {
            __m128i w;
            if (group < 4) {
                // The first four groups take the 16 message words straight from the block; the
                // load may be unaligned, as the data comes from anywhere in the caller's buffer.
                w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * group)), byteOrder);
            } else {
                // words[] holds the last 16 words, the oldest four at group & 3.
                const __m128i& oldest = words[group & 3];
                const __m128i& newest = words[(group + 3) & 3];
                // Each new word needs those 16, 15, 7 and 2 places before it. In group 4, which
                // makes words 16 to 19, msg1 combines words 0 to 4, the align picks words 9 to 12,
                // and msg2 adds the part from words 14 and 15 and from the new words themselves.
                w = _mm_sha256msg1_epu32(oldest, words[(group + 1) & 3]);
                w = _mm_add_epi32(w, _mm_alignr_epi8(newest, words[(group + 2) & 3], 4));
                w = _mm_sha256msg2_epu32(w, newest);
            }
            // Overwrites the oldest four words, so this has to follow their use above.
            words[group & 3] = w;
            __m128i rounds = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(kShaRound + 4 * group)));
            // One instruction does two rounds with the low two words of `rounds` and returns the
            // new ABEF; the old ABEF serves as the new CDGH. The shuffle brings the upper two
            // words down for the second pair, after which state0 and state1 have their roles back.
            state1 = _mm_sha256rnds2_epu32(state1, state0, rounds);
            rounds = _mm_shuffle_epi32(rounds, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, rounds);
        }
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }
    // Undoes the rearrangement from the start, so that the caller's array holds a to h in order
    // again.
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}
#endif

#ifdef OZL_LIBCRYPTO_NAME
// libcrypto is loaded when a hash first needs it: linked to the library, its
// relocation and its initialisation would cost every start of the programs.
struct Crypto
{
    // The signatures use void* for OpenSSL's own types, as none of its headers is included; they
    // have to match the functions bound by name in crypto().
    void* (*newContext)() = nullptr;
    void (*freeContext)(void*) = nullptr;
    const void* (*sha256)() = nullptr;
    int (*init)(void*, const void*, void*) = nullptr;
    int (*update)(void*, const void*, std::size_t) = nullptr;
    int (*final)(void*, unsigned char*, unsigned int*) = nullptr;
};

const Crypto* crypto()
{
    // The static's initialiser runs once even with several threads calling, and a failure is
    // remembered as null, so the load is not tried again.
    static const Crypto* const loaded = []() -> const Crypto* {
        void* library = dlopen(OZL_LIBCRYPTO_NAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Crypto functions;
        // Converts the symbol to the type of the pointer it fills. The table is handed out only
        // when all six names were found, so a caller that gets one can use every entry. The
        // library stays loaded, as the pointers lead into it.
        const auto bind = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        if (bind(functions.newContext, "EVP_MD_CTX_new") && bind(functions.freeContext, "EVP_MD_CTX_free")
            && bind(functions.sha256, "EVP_sha256") && bind(functions.init, "EVP_DigestInit_ex")
            && bind(functions.update, "EVP_DigestUpdate") && bind(functions.final, "EVP_DigestFinal_ex"))
            return &functions;
        return nullptr;
    }();
    return loaded;
}
#endif

Sha256::Engine bestShaEngine()
{
    static const Sha256::Engine best = []() {
        if (Sha256::available(Sha256::Engine::Processor))
            return Sha256::Engine::Processor;
        if (Sha256::available(Sha256::Engine::Crypto))
            return Sha256::Engine::Crypto;
        return Sha256::Engine::Portable;
    }();
    return best;
}

} // namespace

// The running state for all engines; `engine` tells which members count. For the processor engine,
// `words` covers the bytes of all complete blocks, `pending` holds the rest, and between calls
// pendingSize is below 64.
struct Sha256::State
{
    Engine engine = Engine::Portable;
    QCryptographicHash portable{QCryptographicHash::Sha256};
    void* context = nullptr;
    std::uint32_t words[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char pending[kShaBlock] = {};
    std::size_t pendingSize = 0;
    std::uint64_t total = 0;

    ~State()
    {
#ifdef OZL_LIBCRYPTO_NAME
        if (context)
            crypto()->freeContext(context);
#endif
    }

    // Without the instructions this does nothing, but the constructor then never selects the
    // processor engine.
    void compress(const unsigned char* data, std::size_t blocks)
    {
#ifdef OZL_SHA_INSTRUCTIONS
        shaCompressBlocks(words, data, blocks);
#else
        Q_UNUSED(data)
        Q_UNUSED(blocks)
#endif
    }
    void add(const unsigned char* data, std::size_t size);
    QByteArray finish();
};

void Sha256::State::add(const unsigned char* data, std::size_t size)
{
    // An empty view may come without data at all.
    if (size == 0)
        return;
    total += size;
    if (pendingSize > 0) {
        // Fills up a block begun earlier. With 60 bytes pending and 10 added, 4 complete the block
        // and 6 become the new pending bytes.
        const std::size_t taken = std::min(size, std::size_t(kShaBlock) - pendingSize);
        std::memcpy(pending + pendingSize, data, taken);
        pendingSize += taken;
        data += taken;
        size -= taken;
        // Returning here keeps the partial block; the code below would set pendingSize from the
        // now empty input.
        if (pendingSize < std::size_t(kShaBlock))
            return;
        compress(pending, 1);
        pendingSize = 0;
    }
    // Whole blocks are compressed from the caller's memory without a copy through `pending`.
    const std::size_t blocks = size / kShaBlock;
    if (blocks > 0)
        compress(data, blocks);
    pendingSize = size - blocks * kShaBlock;
    std::memcpy(pending, data + blocks * kShaBlock, pendingSize);
}

QByteArray Sha256::State::finish()
{
    // The padding: a one bit, zeros up to 8 bytes before a block's end and
    // the length in bits, big-endian.
    const std::uint64_t bits = total * 8;
    unsigned char tail[2 * kShaBlock] = {0x80};
    // Chosen so that pending, padding and the 8 length bytes end on a block. For 3 pending bytes
    // it is 53, and 3 + 53 + 8 = 64; for 60 it is 60, which makes 128, since the length no longer
    // fits in the first block.
    const std::size_t padded = pendingSize < 56 ? 56 - pendingSize : 120 - pendingSize;
    for (int i = 0; i < 8; ++i)
        tail[padded + std::size_t(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    // This raises `total` too, so the bit count had to be taken before.
    add(tail, padded + 8);
    QByteArray digest(32, Qt::Uninitialized);
    // Each word is written highest byte first, whatever the machine's byte order.
    for (int i = 0; i < 32; ++i)
        digest[i] = char(words[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

bool Sha256::available(Engine engine)
{
    switch (engine) {
    case Engine::Best:
    case Engine::Portable:
        return true;
    case Engine::Processor: {
#ifdef OZL_SHA_INSTRUCTIONS
        static const bool has = processorHasSha();
        return has;
#else
        return false;
#endif
    }
    case Engine::Crypto:
#ifdef OZL_LIBCRYPTO_NAME
        return crypto() != nullptr;
#else
        return false;
#endif
    }
    return false;
}

Sha256::Sha256(Engine engine)
    : mState(std::make_unique<State>())
{
    // An engine asked for by name that cannot run is replaced silently by Portable. The stored
    // engine is therefore never Best and can always run.
    if (engine == Engine::Best)
        engine = bestShaEngine();
    else if (!available(engine))
        engine = Engine::Portable;
    mState->engine = engine;
#ifdef OZL_LIBCRYPTO_NAME
    if (engine == Engine::Crypto) {
        mState->context = crypto()->newContext();
        crypto()->init(mState->context, crypto()->sha256(), nullptr);
    }
#endif
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView data)
{
    switch (mState->engine) {
    case Engine::Processor:
        mState->add(reinterpret_cast<const unsigned char*>(data.data()), std::size_t(data.size()));
        return;
    case Engine::Crypto:
#ifdef OZL_LIBCRYPTO_NAME
        crypto()->update(mState->context, data.data(), std::size_t(data.size()));
#endif
        return;
    default:
        mState->portable.addData(data);
        return;
    }
}

QString Sha256::hexResult()
{
    QByteArray digest;
    switch (mState->engine) {
    case Engine::Processor:
        digest = mState->finish();
        break;
    case Engine::Crypto: {
#ifdef OZL_LIBCRYPTO_NAME
        unsigned char bytes[64];
        unsigned int length = 0;
        crypto()->final(mState->context, bytes, &length);
        // The length comes from the library; it is 32 for SHA-256, less than the buffer holds.
        digest = QByteArray(reinterpret_cast<const char*>(bytes), int(length));
#endif
        break;
    }
    default:
        digest = mState->portable.result();
        break;
    }
    return QString::fromLatin1(digest.toHex());
}
