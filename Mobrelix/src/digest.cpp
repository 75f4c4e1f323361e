// MD5 (RFC 1321) and SHA-1 (FIPS 180-4), streaming. SHA-1 uses the processor's SHA
// extensions when it has them.
#include <mobrelix/mobrelix.h>
#include <cpuid.h>
#include <immintrin.h>

namespace {

inline ULONG Rol(ULONG x, int n) { return (x << n) | (x >> (32 - n)); }

inline ULONG LoadLe(const UCHAR* p) {
    ULONG v;
    memcpy(&v, p, 4);
    return v;
}

inline ULONG LoadBe(const UCHAR* p) { return __builtin_bswap32(LoadLe(p)); }

// ---- MD5 ------------------------------------------------------------------------------------

#define MD5_STEP(f, a, b, c, d, x, t, s) \
    a += f(b, c, d) + (x) + (t);         \
    a = Rol(a, s) + b

#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

void Md5Blocks(ULONG state[4], const UCHAR* data, SIZE_T blocks) {
    ULONG a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks; blocks--, data += 64) {
        ULONG x[16];
        for (int i = 0; i < 16; i++) x[i] = LoadLe(data + 4 * i);
        ULONG aa = a, bb = b, cc = c, dd = d;
        MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

        MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

        MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

        MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

// ---- SHA-1 ----------------------------------------------------------------------------------

void Sha1BlocksPortable(ULONG state[5], const UCHAR* data, SIZE_T blocks) {
    for (; blocks; blocks--, data += 64) {
        ULONG w[80];
        for (int i = 0; i < 16; i++) w[i] = LoadBe(data + 4 * i);
        for (int i = 16; i < 80; i++) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        ULONG a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        for (int i = 0; i < 80; i++) {
            ULONG f, k;
            if (i < 20) {
                f = d ^ (b & (c ^ d));
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (d & (b | c));
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            ULONG t = Rol(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = Rol(b, 30);
            b = a;
            a = t;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

// Four rounds per step: W(i) = msg2(msg1(W(i-4), W(i-3)) ^ W(i-2), W(i-1)); E for step i
// comes from the ABCD of two steps back (sha1nexte).
__attribute__((target("sha,sse4.1"))) void Sha1BlocksShaNi(ULONG state[5], const UCHAR* data, SIZE_T blocks) {
    const __m128i shuffle = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; blocks; blocks--, data += 64) {
        const __m128i abcdSave = abcd, eSave = e0;
        __m128i w[4];
        for (int i = 0; i < 4; i++)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), shuffle);
        __m128i prev = abcd;
        __m128i e = _mm_add_epi32(e0, w[0]);
        abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
#define SHA1_STEP(i, func)                                                                                          \
    do {                                                                                                            \
        if ((i) >= 4)                                                                                               \
            w[(i)&3] = _mm_sha1msg2_epu32(                                                                          \
                _mm_xor_si128(_mm_sha1msg1_epu32(w[(i)&3], w[((i) + 1) & 3]), w[((i) + 2) & 3]), w[((i) + 3) & 3]); \
        e = _mm_sha1nexte_epu32(prev, w[(i)&3]);                                                                    \
        prev = abcd;                                                                                                \
        abcd = _mm_sha1rnds4_epu32(abcd, e, func);                                                                  \
    } while (0)
        SHA1_STEP(1, 0);
        SHA1_STEP(2, 0);
        SHA1_STEP(3, 0);
        SHA1_STEP(4, 0);
        SHA1_STEP(5, 1);
        SHA1_STEP(6, 1);
        SHA1_STEP(7, 1);
        SHA1_STEP(8, 1);
        SHA1_STEP(9, 1);
        SHA1_STEP(10, 2);
        SHA1_STEP(11, 2);
        SHA1_STEP(12, 2);
        SHA1_STEP(13, 2);
        SHA1_STEP(14, 2);
        SHA1_STEP(15, 3);
        SHA1_STEP(16, 3);
        SHA1_STEP(17, 3);
        SHA1_STEP(18, 3);
        SHA1_STEP(19, 3);
#undef SHA1_STEP
        e0 = _mm_sha1nexte_epu32(prev, eSave);
        abcd = _mm_add_epi32(abcd, abcdSave);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<ULONG>(_mm_extract_epi32(e0, 3));
}

bool HasShaExtensions() {
    unsigned a, b, c, d;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    bool sha = b & (1u << 29);
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    return sha && ssse3 && sse41;
}

using BlockFunction = void (*)(ULONG*, const UCHAR*, SIZE_T);

BlockFunction Sha1Blocks() {
#ifdef MOBRELIX_SHA1_PORTABLE_ONLY
    constexpr bool useExtensions = false;  // the test build of the fallback
#else
    const bool useExtensions = true;
#endif
    static BlockFunction function = useExtensions && HasShaExtensions() ? Sha1BlocksShaNi : Sha1BlocksPortable;
    return function;
}

// ---- Shared buffering -------------------------------------------------------------------------

template <typename Context>
void Update(Context* context, const UCHAR* data, SIZE_T length, BlockFunction blocks) {
    SIZE_T used = static_cast<SIZE_T>(context->Count % 64);
    context->Count += length;
    if (used) {
        SIZE_T take = 64 - used;
        if (take > length) take = length;
        memcpy(context->Buffer + used, data, take);
        data += take;
        length -= take;
        if (used + take < 64) return;
        blocks(context->State, context->Buffer, 1);
    }
    if (length >= 64) {
        blocks(context->State, data, length / 64);
        data += length & ~SIZE_T(63);
        length &= 63;
    }
    if (length) memcpy(context->Buffer, data, length);
}

// Appends the 0x80 byte, zeros and the bit count (little- or big-endian).
template <typename Context>
void Pad(Context* context, BlockFunction blocks, bool bigEndianLength) {
    ULONG64 bits = context->Count * 8;
    UCHAR tail[72] = {0x80};
    SIZE_T used = static_cast<SIZE_T>(context->Count % 64);
    SIZE_T padding = (used < 56) ? 56 - used : 120 - used;
    for (int i = 0; i < 8; i++)
        tail[padding + i] = static_cast<UCHAR>(bigEndianLength ? bits >> (56 - 8 * i) : bits >> (8 * i));
    Update(context, tail, padding + 8, blocks);
}

void Md5BlocksAdapter(ULONG* state, const UCHAR* data, SIZE_T blocks) { Md5Blocks(state, data, blocks); }

}  // namespace

MOBRELIX_API VOID rtlMd5Init(PMX_MD5_CONTEXT Context) {
    if (!Context) return;
    Context->State[0] = 0x67452301;
    Context->State[1] = 0xefcdab89;
    Context->State[2] = 0x98badcfe;
    Context->State[3] = 0x10325476;
    Context->Count = 0;
}

MOBRELIX_API VOID rtlMd5Update(PMX_MD5_CONTEXT Context, const VOID* Data, SIZE_T Length) {
    if (Context && Data && Length) Update(Context, static_cast<const UCHAR*>(Data), Length, Md5BlocksAdapter);
}

MOBRELIX_API VOID rtlMd5Final(PMX_MD5_CONTEXT Context, UCHAR Digest[16]) {
    if (!Context) return;
    Pad(Context, Md5BlocksAdapter, false);
    if (Digest) memcpy(Digest, Context->State, 16);
}

MOBRELIX_API VOID rtlSha1Init(PMX_SHA1_CONTEXT Context) {
    if (!Context) return;
    Context->State[0] = 0x67452301;
    Context->State[1] = 0xEFCDAB89;
    Context->State[2] = 0x98BADCFE;
    Context->State[3] = 0x10325476;
    Context->State[4] = 0xC3D2E1F0;
    Context->Count = 0;
}

MOBRELIX_API VOID rtlSha1Update(PMX_SHA1_CONTEXT Context, const VOID* Data, SIZE_T Length) {
    if (Context && Data && Length) Update(Context, static_cast<const UCHAR*>(Data), Length, Sha1Blocks());
}

MOBRELIX_API VOID rtlSha1Final(PMX_SHA1_CONTEXT Context, UCHAR Digest[20]) {
    if (!Context) return;
    Pad(Context, Sha1Blocks(), true);
    if (Digest) {
        for (int i = 0; i < 5; i++) {
            ULONG v = __builtin_bswap32(Context->State[i]);
            memcpy(Digest + 4 * i, &v, 4);
        }
    }
}

MOBRELIX_API VOID rtlMd5Sha1Init(PMX_MD5_SHA1_CONTEXT Context) {
    if (!Context) return;
    rtlMd5Init(&Context->Md5);
    rtlSha1Init(&Context->Sha1);
}

MOBRELIX_API VOID rtlMd5Sha1Update(PMX_MD5_SHA1_CONTEXT Context, const VOID* Data, SIZE_T Length) {
    if (!Context || !Data) return;
    // Work in pieces that stay in the first-level cache, so the second pass reads them there.
    constexpr SIZE_T kPiece = 16 * 1024;
    auto bytes = static_cast<const UCHAR*>(Data);
    while (Length) {
        SIZE_T take = Length < kPiece ? Length : kPiece;
        rtlMd5Update(&Context->Md5, bytes, take);
        rtlSha1Update(&Context->Sha1, bytes, take);
        bytes += take;
        Length -= take;
    }
}

MOBRELIX_API VOID rtlMd5Sha1Final(PMX_MD5_SHA1_CONTEXT Context, UCHAR Md5[16], UCHAR Sha1[20]) {
    if (!Context) return;
    rtlMd5Final(&Context->Md5, Md5);
    rtlSha1Final(&Context->Sha1, Sha1);
}

MOBRELIX_API BOOLEAN MiscRtlBuildMd5raw(const VOID* Data, SIZE_T Length, UCHAR Digest[16]) {
    if (!Digest || (!Data && Length)) return FALSE;
    MX_MD5_CONTEXT context;
    rtlMd5Init(&context);
    rtlMd5Update(&context, Data, Length);
    rtlMd5Final(&context, Digest);
    return TRUE;
}
