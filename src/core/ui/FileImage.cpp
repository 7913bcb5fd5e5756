#include "FileImage.h"
#include "platform/ui/IconPainting.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace qm {

namespace {

// A pencil over the lower-right corner, pointing down to the left: the reservation mark over a
// state icon, big enough to see at a glance (more than half the icon each way) and kept out
// of the upper-left corner, where the "*" mark sits. A white rim and a dark outline make it
// stand out on a light list and on a dark selection alike.
void drawPencil(QPainter& p, const QColor& body, const QColor& dark)
{
    p.save();
    p.setClipRect(QRect(6, 6, 10, 10));
    p.translate(7.0, 15.0);
    p.scale(0.8, 0.8);
    p.rotate(-45);
    const QPainterPath outlinePath = polygon({{0, 0}, {3.5, -2}, {13.2, -2}, {13.2, 2}, {3.5, 2}});
    p.setPen(QPen(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(outlinePath);
    const QColor outline(30, 30, 30);
    // Tip: bare wood with a graphite point.
    const QPainterPath tip = polygon({{0, 0}, {3.5, -2}, {3.5, 2}});
    p.setPen(QPen(outline, 1.5));
    p.setBrush(QColor(235, 200, 150));
    p.drawPath(tip);
    p.setBrush(outline);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0.8, 0), 0.9, 0.9);
    // Body with a darker edge, then the eraser.
    p.setPen(QPen(outline, 1.5));
    p.setBrush(body);
    p.drawRect(QRectF(3.5, -2, 7.5, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawRect(QRectF(3.9, 0.6, 6.8, 1.1));
    p.setPen(QPen(outline, 1.5));
    p.setBrush(QColor(230, 120, 140));
    p.drawRect(QRectF(11, -2, 2.2, 4));
    p.restore();
}

void drawRedCorner(QPainter& p)
{
    p.setPen(QColor(120, 0, 0));
    p.setBrush(QColor(230, 20, 20));
    // The one-unit outline is centred on the edge, so the mark covers units 0 to 5 and leaves the
    // rest of the canvas untouched.
    p.drawRect(QRectF(0.5, 0.5, 4, 4));
}

void drawRaysSheet(QPainter& p)
{
    // Rays first, the sheet over their inner ends.
    p.setPen(QPen(QColor(220, 30, 30), 1.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(8, 8);
    for (int i = 0; i < 8; ++i) {
        // The extra eighth of pi turns the rays to 22.5°, 67.5° and so on, so none runs straight
        // along an axis.
        const double a = i * M_PI / 4 + M_PI / 8;
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(centre + dir * 5.2, centre + dir * 7.4);
    }
    const QPainterPath sheet = polygon({{4.5, 3.5}, {9.5, 3.5}, {11.5, 5.5}, {11.5, 12.5}, {4.5, 12.5}});
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(QPointF(9.5, 3.5), QPointF(9.5, 5.5));
    p.drawLine(QPointF(9.5, 5.5), QPointF(11.5, 5.5));
}

void drawTealBall(QPainter& p)
{
    QRadialGradient shade(QPointF(6, 5), 9);
    shade.setColorAt(0, QColor(150, 235, 230));
    shade.setColorAt(0.6, QColor(0, 150, 150));
    shade.setColorAt(1, QColor(0, 90, 95));
    p.setPen(QColor(0, 70, 75));
    p.setBrush(shade);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    // One outline for the cross, so no seams show where its arms meet.
    const QPolygonF cross({{6.5, 3.5},
                           {9.5, 3.5},
                           {9.5, 6.5},
                           {12.5, 6.5},
                           {12.5, 9.5},
                           {9.5, 9.5},
                           {9.5, 12.5},
                           {6.5, 12.5},
                           {6.5, 9.5},
                           {3.5, 9.5},
                           {3.5, 6.5},
                           {6.5, 6.5}});
    p.setPen(QColor(0, 90, 20));
    p.setBrush(QColor(20, 170, 40));
    p.drawPolygon(cross);
}

void drawBluePage(QPainter& p)
{
    p.setPen(QColor(10, 30, 100));
    p.setBrush(QColor(40, 90, 210));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(Qt::white, 1));
    // Five lines at 4.5, 6.5 … 12.5; the half unit makes a one-unit pen fill whole rows, and the
    // last line stops short at 8.5.
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(y == 12 ? 8.5 : 11.5, y + 0.5));
}

void drawGreenBox(QPainter& p)
{
    // Box: front face and a lighter lid.
    p.setPen(QColor(0, 80, 0));
    p.setBrush(QColor(30, 160, 50));
    p.drawRect(QRectF(2.5, 9.5, 11, 5));
    p.setBrush(QColor(90, 200, 100));
    const QPainterPath lid = polygon({{2.5, 9.5}, {4.5, 7.5}, {15.0, 7.5}, {13.5, 9.5}});
    p.drawPath(lid);
    // Arrow pointing down into the box.
    const QPainterPath arrow =
        polygon({{6.5, 0.5}, {9.5, 0.5}, {9.5, 3.5}, {12.0, 3.5}, {8.0, 7.5}, {4.0, 3.5}, {6.5, 3.5}});
    p.setPen(QColor(110, 0, 0));
    p.setBrush(QColor(225, 30, 30));
    p.drawPath(arrow);
}

} // namespace

// An index outside 0 … Count - 1 gives a null pixmap.
QPixmap FileImage::draw(int index)
{
    if (index < 0 || index >= Count)
        return {};
    QPixmap pm = iconCanvas(Size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case YellowPencil: drawPencil(p, QColor(250, 210, 30), QColor(200, 150, 0)); break;
    case GreenPencil: drawPencil(p, QColor(40, 190, 60), QColor(0, 120, 20)); break;
    case RedCorner: drawRedCorner(p); break;
    case RaysSheet: drawRaysSheet(p); break;
    case TealBall: drawTealBall(p); break;
    case BluePage: drawBluePage(p); break;
    case GreenBox: drawGreenBox(p); break;
    default: break;
    }
    return pm;
}

FileImage::FileImage()
{
    // All images must exist before any icon is composed, since image 0 already needs the later
    // overlays.
    for (int i = 0; i < Count; ++i)
        images_[i] = draw(i);
    for (int i = 0; i < Count; ++i) {
        // -1 stands for the plain image without an overlay.
        for (int o = -1; o < OverlayCount; ++o) {
            QPixmap pm = images_[i];
            if (o >= 0) {
                // Painting detaches the copy, so images_[i] keeps its plain form; the painter ends
                // with this block, before the icon is made.
                QPainter p(&pm);
                p.drawPixmap(0, 0, images_[o]);
            }
            // Each image owns a run of OverlayCount + 1 icons, the plain one first. With two
            // overlays, image 3 with overlay 1 would sit at 3 * 3 + 2 = 11. icon() must use the
            // same formula.
            icons_[i * (OverlayCount + 1) + (o + 1)] = QIcon(pm);
        }
    }
}

const QPixmap& FileImage::image(int index) const { return index >= 0 && index < Count ? images_[index] : empty_; }

const QIcon& FileImage::icon(int index, int overlay) const
{
    if (index < 0 || index >= Count)
        return emptyIcon_;
    // An unknown overlay falls back to the plain icon, whereas an unknown image gives the empty
    // one.
    if (overlay < -1 || overlay >= OverlayCount)
        overlay = -1;
    return icons_[index * (OverlayCount + 1) + (overlay + 1)];
}

} // namespace qm
