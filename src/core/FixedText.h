#pragma once
// A text field of fixed byte capacity: CP932 bytes, cut when stored at the last character
// boundary within the capacity, so a field written back is valid CP932 if its source was.
#include "platform/Cp932.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace qm {

template <int Capacity> class FixedText {
    static_assert(Capacity > 0 && Capacity < 256);
public:
    FixedText() = default;
    FixedText(QByteArrayView bytes) { assign(bytes); } // NOLINT: stored fields take plain bytes
    void assign(QByteArrayView bytes)
    {
        const QByteArrayView kept = cp932::prefixOnBoundary(bytes, Capacity);
        // Never more than Capacity; said again for the compiler, which then copies the few
        // bytes with a few moves instead of a string instruction (a record stores three).
        const auto size = static_cast<std::size_t>(std::min<qsizetype>(kept.size(), Capacity));
        size_ = static_cast<unsigned char>(size);
        if (size)
            std::memcpy(bytes_.data(), kept.data(), size);
    }
    FixedText& operator=(QByteArrayView bytes)
    {
        assign(bytes);
        return *this;
    }
    QByteArrayView view() const { return QByteArrayView(bytes_.data(), size_); }
    QByteArray toByteArray() const { return QByteArray(bytes_.data(), size_); }
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    static constexpr int capacity() { return Capacity; }
    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
private:
    std::array<char, Capacity> bytes_{};
    unsigned char size_ = 0;
};

} // namespace qm
