#include "LineEnds.h"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qm {

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

bool isStart(unsigned char c, const LineStartBytes& s)
{
    return c == s.bytes[0] || c == s.bytes[1] || c == s.bytes[2] || c == s.bytes[3];
}

#if defined(__SSE2__)
inline __m128i lineEndBytes16(__m128i v)
{
    return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
}

// Bit i set when p[i] is CR or LF, for 16 bytes.
inline unsigned lineEnds16(const char* p)
{
    return static_cast<unsigned>(
        _mm_movemask_epi8(lineEndBytes16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
}
#endif

// lineEndMask without the wider registers.
std::uint64_t lineEndMask16(const char* data)
{
#if defined(__SSE2__)
    return std::uint64_t(lineEnds16(data)) | (std::uint64_t(lineEnds16(data + 16)) << 16)
        | (std::uint64_t(lineEnds16(data + 32)) << 32) | (std::uint64_t(lineEnds16(data + 48)) << 48);
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= std::uint64_t(isLineEnd(data[i])) << i;
    return mask;
#endif
}

} // namespace

const char* findLineEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        if (const unsigned bits = lineEnds16(p))
            return p + std::countr_zero(bits);
    }
#endif
    while (p != end && !isLineEnd(*p))
        ++p;
    return p;
}

const char* findLastLineEnd(const char* begin, const char* end)
{
#if defined(__SSE2__)
    for (; end - begin >= 16; end -= 16) {
        if (const unsigned bits = lineEnds16(end - 16))
            return end - 16 + (31 - std::countl_zero(bits));
    }
#endif
    while (end != begin) {
        if (isLineEnd(*--end))
            return end;
    }
    return nullptr;
}

namespace {

// The lines that begin in [p, p + 64) after a line end inside the block: bit i for p[i + 1].
// The line ends are found 64 bytes at a time, and only the byte after each (one in about
// every line's length) is compared with the wanted bytes.
// The hit, or null with `p` where the whole blocks ended.
template <typename Mask>
inline const char* findStartAfterEnds(const char*& p, const char* end, const LineStartBytes& starts, Mask mask)
{
    for (; end - p >= 65; p += 64) {
        for (std::uint64_t ends = mask(p); ends != 0; ends &= ends - 1) {
            const char* const at = p + std::countr_zero(ends) + 1;
            if (isStart(static_cast<unsigned char>(*at), starts))
                return at;
        }
    }
    return nullptr;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline std::uint64_t lineEndMaskAvx2(const char* data)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
    const auto lo = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(a, lf))));
    const auto hi = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(b, cr), _mm256_cmpeq_epi8(b, lf))));
    return std::uint64_t(lo) | (std::uint64_t(hi) << 32);
}

__attribute__((target("avx2"))) const char* findStartAfterEndsAvx2(const char*& p, const char* end,
                                                                   const LineStartBytes& starts)
{
    for (; end - p >= 65; p += 64) {
        for (std::uint64_t ends = lineEndMaskAvx2(p); ends != 0; ends &= ends - 1) {
            const char* const at = p + std::countr_zero(ends) + 1;
            if (isStart(static_cast<unsigned char>(*at), starts))
                return at;
        }
    }
    return nullptr;
}

const bool HasAvx2 = [] {
    __builtin_cpu_init(); // runs before main: the CPU data must be set up first
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

std::uint64_t lineEndMask(const char* data)
{
#if defined(__x86_64__)
    if (HasAvx2)
        return lineEndMaskAvx2(data);
#endif
    return lineEndMask16(data);
}

const char* findLineStartWith(const char* data, const char* from, const char* end, const LineStartBytes& starts,
                              bool lineEndBefore)
{
    const char* p = from;
    if (p == data && p != end) {
        if (lineEndBefore && isStart(static_cast<unsigned char>(*p), starts))
            return p;
        ++p;
    }
    // From here on p > data: a line begins at p when p[-1] ends one. The blocks look at the
    // line ends from p − 1 on, and so at the line starts from p on.
    const char* q = p - 1;
#if defined(__x86_64__)
    const char* const hit =
        HasAvx2 ? findStartAfterEndsAvx2(q, end, starts) : findStartAfterEnds(q, end, starts, lineEndMask16);
#else
    const char* const hit = findStartAfterEnds(q, end, starts, lineEndMask16);
#endif
    if (hit)
        return hit;
    for (p = q + 1; p < end; ++p) {
        if (isLineEnd(p[-1]) && isStart(static_cast<unsigned char>(*p), starts))
            return p;
    }
    return end;
}

} // namespace qm
