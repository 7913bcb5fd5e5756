#pragma once
// One data item of a listing (or a search hit). Text fields are CP932: the name whole, the
// others with fixed capacities.
#include "DataName.h"
#include "FixedText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace qm {

// Values and meaning: 1 listed, 2/3 explanation read (answer not "1" / "1"), 4 listed out of
// order, 5 listed with "*", 7/8 as 5 then explanation read, 9 as 4 with "*". 6 is unused.
using DataState = quint16;

namespace State {
inline constexpr DataState Listed = 1;
inline constexpr DataState ExplOther = 2;
inline constexpr DataState ExplYes = 3;
inline constexpr DataState OutOfOrder = 4;
inline constexpr DataState Marked = 5;
inline constexpr DataState MarkedExplOther = 7;
inline constexpr DataState MarkedExplYes = 8;
inline constexpr DataState MarkedOutOfOrder = 9;
} // namespace State

// The icon pair the data list draws for a state: an image index and an overlay (-1: none).
struct StateIconPair {
    int image = 4;
    int overlay = -1;
    friend bool operator==(const StateIconPair&, const StateIconPair&) = default;
};
// From 5 on the state carries overlay 2 and counts as state - 5; then 0/1 -> image 4, 2 -> 5,
// 3 -> 6, 4 -> 3. Values no one sets show as image 4.
StateIconPair StateIcon(DataState state);

// For a search hit found through its explanation: the first line of a linked block that held
// the text, and where that line starts in the explanation file.
struct ExplanationHit {
    qint64 offset = 0;
    QByteArray line; // CP932, without its line end
};

// The reserved auto-pilot script lines of a record.
using Reservation = QList<QByteArray>;

struct DataRecord {
    qint32 Number = 0; // data number; the explanation may replace it (not the slot)
    FixedText<8> UploaderID;
    FixedText<8> Date; // as listed
    qint32 Size = 0;
    qint32 RefCount = 0;
    FixedText<1> Kind;
    DataName Name;           // whole as listed; matched by NameKey (its first 40 bytes)
    FixedText<10> ForumName; // GO word; empty for a file-find listing until explained
    quint16 LibraryNo = 0;   // 0 for a file-find listing until explained
    qint32 ExplStart = -1;   // byte range of the explanation block, -1 when none
    qint32 ExplEnd = -1;
    // Row of the data list showing the record, -1 when none (the list's model keeps it).
    int ListItem = -1;
    std::unique_ptr<Reservation> reservation; // owned; null when nothing is reserved
    DataState State = State::Listed;
    // A search hit's listing log (empty for the records of an open listing), so that a
    // narrowing search can read its explanation file.
    QString ListingPath;
    // Set on a hit that an explanation text found; shared, never changed once made.
    std::shared_ptr<const ExplanationHit> ExplanationMatch;
};

} // namespace qm
