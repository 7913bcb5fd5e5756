// The reservation marks (overlays 0 and 1): small marks in the lower-right corner of a state
// icon, one look for each kind, apart from the "*" mark in the upper-left corner.
#include "core/ui/FileImage.h"

#include <QImage>
#include <gtest/gtest.h>

namespace qm {
namespace {

QImage iconImage(const FileImage& images, int image, int overlay)
{
    return images.icon(image, overlay).pixmap(FileImage::Size, FileImage::Size).toImage();
}

// The pixels where two pictures differ.
QList<QPoint> changed(const QImage& a, const QImage& b)
{
    QList<QPoint> points;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                points.append({x, y});
    return points;
}

TEST(ReservationMarks, SitInTheLowerRightCornerAndDifferByKind)
{
    const FileImage images;
    for (const int state : {int(FileImage::TealBall), int(FileImage::BluePage), int(FileImage::GreenBox)}) {
        const QImage plain = iconImage(images, state, -1);
        for (const int mark : {int(FileImage::YellowPencil), int(FileImage::GreenPencil)}) {
            const QList<QPoint> points = changed(plain, iconImage(images, state, mark));
            ASSERT_FALSE(points.isEmpty()) << state << ' ' << mark;
            for (const QPoint& p : points)
                EXPECT_TRUE(p.x() >= 6 && p.y() >= 6) << state << ' ' << mark << " at " << p.x() << ',' << p.y();
        }
        EXPECT_NE(iconImage(images, state, FileImage::YellowPencil), iconImage(images, state, FileImage::GreenPencil));
    }
}

} // namespace
} // namespace qm
