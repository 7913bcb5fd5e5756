#pragma once
// A small deterministic generator (splitmix64): the same seed gives the same archive on every
// machine and library version, which std::uniform_int_distribution does not promise.
#include <QList>
#include <cstdint>

namespace qm::sample {

class Rng final {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A value in [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }
    // True with the given chance in percent.
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <typename T> const T& pick(const QList<T>& list) { return list[range(0, int(list.size()) - 1)]; }
    template <typename T> void shuffle(QList<T>& list)
    {
        for (qsizetype i = list.size() - 1; i > 0; --i)
            list.swapItemsAt(i, range(0, int(i)));
    }
private:
    std::uint64_t state_;
};

} // namespace qm::sample
