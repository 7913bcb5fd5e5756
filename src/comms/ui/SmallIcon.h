#pragma once
// The inspector's 16 by 16 images: 0 a face (the root), 1 and 2 overlay marks the tree does
// not use, 3 a box (grouping entries), 4 a house (forums), 5 a closed folder (libraries),
// 6 an open folder (the library whose listing is open).
#include <QIcon>
#include <QPixmap>

namespace qm {

namespace SmallIcon {
inline constexpr int Face = 0;
inline constexpr int Box = 3;
inline constexpr int House = 4;
inline constexpr int ClosedFolder = 5;
inline constexpr int OpenFolder = 6;
inline constexpr int Count = 7;

// Image `index` (0 … Count-1); drawn once per process, the same QIcon on every call.
const QIcon& icon(int index);
QPixmap pixmap(int index);
} // namespace SmallIcon

} // namespace qm
