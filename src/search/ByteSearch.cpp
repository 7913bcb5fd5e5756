#include "ByteSearch.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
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
// Upper-cases the bytes a–z of a vector.
inline __m128i foldVector(__m128i v)
{
    const __m128i shifted = _mm_xor_si128(_mm_sub_epi8(v, _mm_set1_epi8('a')), _mm_set1_epi8(char(0x80)));
    const __m128i isLower = _mm_cmplt_epi8(shifted, _mm_set1_epi8(char(26 ^ 0x80)));
    return _mm_sub_epi8(v, _mm_and_si128(isLower, _mm_set1_epi8('a' - 'A')));
}

__attribute__((target("avx2"))) inline __m256i foldVector256(__m256i v)
{
    const __m256i shifted = _mm256_xor_si256(_mm256_sub_epi8(v, _mm256_set1_epi8('a')), _mm256_set1_epi8(char(0x80)));
    const __m256i isLower = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(26 ^ 0x80)), shifted);
    return _mm256_sub_epi8(v, _mm256_and_si256(isLower, _mm256_set1_epi8('a' - 'A')));
}

// The same first-and-last-byte filter as below, 32 positions at once; returns the offset of
// a match, or -1 with `i` at the first position it did not look at.
__attribute__((target("avx2"))) qsizetype findAvx2(const char* data, qsizetype size,
                                                   QByteArrayView needle, bool fold, qsizetype& i)
{
    const qsizetype k = needle.size();
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[k - 1]);
    for (; i + k - 1 + 32 <= size; i += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + k - 1));
        if (fold) {
            a = foldVector256(a);
            b = foldVector256(b);
        }
        auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (equalFrom(data + i + bit, needle, 1, fold))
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
    // Compare the needle's first and last bytes at 16 positions at once; check the rest of
    // the needle only where both agree.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[k - 1]);
    for (; i + k - 1 + 16 <= size; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k - 1));
        if (foldBlock) {
            a = foldVector(a);
            b = foldVector(b);
        }
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (equalFrom(data + i + bit, needle, 1, foldBlock))
                return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    return findScalar(data, size, needle, foldBlock, i);
}

} // namespace qm
