// The reservation marks (overlays 0 and 1): marks over the lower-right corner of a state
// icon, one look for each kind, apart from the "*" mark in the upper-left corner.
#include "core/ui/FileImage.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Goes through icon() because that is where image and overlay are put together. An overlay of -1
// gives the bare state icon to compare with.
QImage iconImage(const FileImage& images, int image, int overlay)
{
    return images.icon(image, overlay).pixmap(FileImage::Size, FileImage::Size).toImage();
}

// The pixels where two pictures differ.
QList<QPoint> changed(const QImage& a, const QImage& b)
{
    // The bounds are those of the first picture, so both must have the same size.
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
    // The casts give the list one element type and let the enum values be printed in failure
    // messages.
    for (const int state : {int(FileImage::TealBall), int(FileImage::BluePage), int(FileImage::GreenBox)}) {
        const QImage plain = iconImage(images, state, -1);
        for (const int mark : {int(FileImage::YellowPencil), int(FileImage::GreenPencil)}) {
            const QList<QPoint> points = changed(plain, iconImage(images, state, mark));
            // Without this check a mark that drew nothing would pass, as the loop below would have
            // no points to test.
            ASSERT_FALSE(points.isEmpty()) << state << ' ' << mark;
            for (const QPoint& p : points)
                EXPECT_TRUE(p.x() >= 6 && p.y() >= 6) << state << ' ' << mark << " at " << p.x() << ',' << p.y();
        }
        EXPECT_NE(iconImage(images, state, FileImage::YellowPencil), iconImage(images, state, FileImage::GreenPencil));
    }
}

// WCAG's contrast ratio of two colours (1 … 21).
double contrast(const QColor& a, const QColor& b)
{
    // Each channel is made linear before weighting. The weights add up to 1, so black gives 0 and
    // white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant. White and
    // black give 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ReservationMarks, AreAtLeastHalfTheIconEachWay)
{
    const FileImage images;
    for (const int mark : {int(FileImage::YellowPencil), int(FileImage::GreenPencil)}) {
        const QImage image = images.image(mark).toImage().convertToFormat(QImage::Format_ARGB32);
        // Starts as a null rectangle and grows to the box around the visible pixels. If none are
        // found the width stays 0 and the checks fail.
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 64)
                    drawn |= QRect(x, y, 1, 1);
        EXPECT_GE(drawn.width(), FileImage::Size / 2) << mark;
        EXPECT_GE(drawn.height(), FileImage::Size / 2) << mark;
    }
}

TEST(ReservationMarks, ShowOnTheListsBackgroundAndOnTheSelection)
{
    const FileImage images;
    // The list's background, the usual selection colours of desktop styles, and this
    // process's own.
    const QList<QColor> backgrounds{Qt::white,
                                    QColor(0, 120, 215),
                                    QColor(48, 140, 198),
                                    QColor(61, 174, 233),
                                    QColor(51, 153, 255),
                                    QPalette().color(QPalette::Highlight)};
    for (const int mark : {int(FileImage::YellowPencil), int(FileImage::GreenPencil)}) {
        for (const QColor& background : backgrounds) {
            QImage shown(FileImage::Size, FileImage::Size, QImage::Format_ARGB32);
            // The background goes in first, so half-transparent edge pixels are judged as blended,
            // the way they are seen.
            shown.fill(background);
            // The temporary painter ends with this statement, so the drawing is finished before
            // the pixels are read.
            QPainter(&shown).drawPixmap(0, 0, images.image(mark));
            // A ring round the mark stands out: dark on light colours, white on dark ones.
            int standing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    standing += contrast(shown.pixelColor(x, y), background) >= 3.0 ? 1 : 0;
            EXPECT_GE(standing, 20) << mark << " on " << background.name().toStdString();
        }
    }
}

} // namespace
} // namespace qm
