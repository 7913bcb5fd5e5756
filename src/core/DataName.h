#pragma once
// A record's data name, kept whole as listed, and the key by which records are matched.
#include <QByteArray>
#include <QByteArrayView>

namespace qm {

// The CP932 bytes of a data name, whole: a listing written back holds every byte it was read
// with. Spelled like the fixed-capacity fields so that readers need not tell them apart.
class DataName final {
public:
    DataName() = default;
    DataName(QByteArrayView bytes) : bytes_(bytes.toByteArray()) {} // NOLINT: fields take plain bytes
    DataName& operator=(QByteArrayView bytes)
    {
        bytes_ = bytes.toByteArray();
        return *this;
    }
    QByteArrayView view() const { return bytes_; }
    QByteArray toByteArray() const { return bytes_; } // shares the bytes, no copy
    qsizetype size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.isEmpty(); }
    friend bool operator==(const DataName& a, const DataName& b) { return a.bytes_ == b.bytes_; }
private:
    QByteArray bytes_;
};

// Bytes of a name that take part in matching it: the explanation reader's data names, the
// search's name test and the script's comment line see at most this many.
inline constexpr qsizetype NameKeyBytes = 40;

// The name as matched: a name of up to NameKeyBytes bytes whole, a longer one cut at the last
// CP932 character boundary at or before NameKeyBytes (a double-byte character is never split).
// A view into `name`.
QByteArrayView NameKey(QByteArrayView name);

} // namespace qm
