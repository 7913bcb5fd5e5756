#pragma once
// The data list's seven 16×16 images, drawn once, and the row icons made of an image with an
// overlay on top. Images 0 … 2 double as overlays 0 … 2 (pencils and the "*" mark).
#include <QIcon>
#include <QPixmap>
#include <array>

namespace qm {

class FileImage final {
public:
    static constexpr int Count = 7;
    static constexpr int OverlayCount = 3;
    static constexpr int Size = 16;

    enum Index {
        YellowPencil = 0, // overlay 0: explanation reservation
        GreenPencil = 1,  // overlay 1: download reservation
        RedCorner = 2,    // overlay 2: the listing's "*" mark
        RaysSheet = 3,    // listed out of order
        TealBall = 4,     // listed, explanation not read
        BluePage = 5,     // explanation read, answer not "1"
        GreenBox = 6,     // explanation read, answer "1"
    };

    FileImage();

    // Image `index` (0 … 6); an out-of-range index gives an empty pixmap.
    const QPixmap& image(int index) const;
    // Image `index` with overlay `overlay` (0 … 2, -1 none) drawn over it; cached.
    const QIcon& icon(int index, int overlay) const;

    // Draws image `index` from scratch (what the constructor keeps).
    static QPixmap draw(int index);

private:
    std::array<QPixmap, Count> images_;
    std::array<QIcon, Count*(OverlayCount + 1)> icons_;
    QPixmap empty_;
    QIcon emptyIcon_;
};

} // namespace qm
