#include "ByteSearch.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {

namespace {

inline unsigned char foldByte(unsigned char c)
{
    return static_cast<unsigned char>(c - (static_cast<unsigned>(c - 'a') < 26u ? 'a' - 'A' : 0));
}

bool equalFrom(const char* s, QByteArrayView needle, qsizetype from, bool fold)
{
    for (qsizetype j = from; j < needle.size(); ++j) {
        const auto c = static_cast<unsigned char>(s[j]);
        if ((fold ? foldByte(c) : c) != static_cast<unsigned char>(needle[j]))
            return false;
    }
    return true;
}

qsizetype findScalar(const char* data, qsizetype size, QByteArrayView needle, bool fold, qsizetype from)
{
    const qsizetype k = needle.size();
    for (qsizetype i = from; i + k <= size; ++i) {
        if (equalFrom(data + i, needle, 0, fold))
            return i;
    }
    return -1;
}

#if defined(__x86_64__)
// Compare the needle's first and last bytes at many positions at once; check the rest of the
// needle only where both agree. Folded, a letter of the needle is compared with the text's
// byte OR 0x20, which takes both of its cases (and nothing else) in one comparison; other
// bytes compare as they are.
struct EdgeBytes {
    char first, last;     // the needle's bytes, lower-cased when they are letters
    char firstOr, lastOr; // 0x20 for a letter, else 0
};

EdgeBytes edgeBytes(QByteArrayView needle, bool fold)
{
    const auto edge = [fold](char b, char& value, char& orMask) {
        const bool letter = fold && b >= 'A' && b <= 'Z';
        orMask = letter ? 0x20 : 0;
        value = static_cast<char>(b | orMask);
    };
    EdgeBytes e{};
    edge(needle[0], e.first, e.firstOr);
    edge(needle[needle.size() - 1], e.last, e.lastOr);
    return e;
}

// The filter 32 positions at once; returns the offset of a match, or -1 with `i` at the first
// position it did not look at.
__attribute__((target("avx2"))) qsizetype findAvx2(const char* data, qsizetype size, QByteArrayView needle, bool fold,
                                                   qsizetype& i)
{
    const qsizetype k = needle.size();
    const EdgeBytes e = edgeBytes(needle, fold);
    const __m256i first = _mm256_set1_epi8(e.first);
    const __m256i last = _mm256_set1_epi8(e.last);
    const __m256i firstOr = _mm256_set1_epi8(e.firstOr);
    const __m256i lastOr = _mm256_set1_epi8(e.lastOr);
    // Folded, a needle byte a–z can match nothing, but the filter lets it through: check it.
    const qsizetype verifyFrom = fold ? 0 : 1;
    for (; i + k - 1 + 32 <= size; i += 32) {
        const __m256i a = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i)), firstOr);
        const __m256i b =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + k - 1)), lastOr);
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (equalFrom(data + i + bit, needle, verifyFrom, fold))
                return i + bit;
            mask &= mask - 1;
        }
    }
    return -1;
}

const bool HasAvx2 = [] {
    __builtin_cpu_init(); // runs before main: the CPU data must be set up first
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

qsizetype findNeedle(const char* data, qsizetype size, QByteArrayView needle, bool foldBlock)
{
    const qsizetype k = needle.size();
    if (k == 0)
        return 0;
    if (k > size)
        return -1;
    if (k == 1 && !foldBlock) {
        const void* p = std::memchr(data, needle[0], size);
        return p ? static_cast<const char*>(p) - data : -1;
    }
    qsizetype i = 0;
#if defined(__x86_64__)
    if (HasAvx2) {
        if (const qsizetype at = findAvx2(data, size, needle, foldBlock, i); at >= 0)
            return at;
    }
    // The same filter 16 positions at once.
    const EdgeBytes e = edgeBytes(needle, foldBlock);
    const __m128i first = _mm_set1_epi8(e.first);
    const __m128i last = _mm_set1_epi8(e.last);
    const __m128i firstOr = _mm_set1_epi8(e.firstOr);
    const __m128i lastOr = _mm_set1_epi8(e.lastOr);
    const qsizetype verifyFrom = foldBlock ? 0 : 1;
    for (; i + k - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), firstOr);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k - 1)), lastOr);
        unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (equalFrom(data + i + bit, needle, verifyFrom, foldBlock))
                return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    return findScalar(data, size, needle, foldBlock, i);
}

} // namespace qm
