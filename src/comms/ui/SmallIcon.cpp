/*
 * Paints the tree's images in code and keeps them as icons while the application object lives. The
 * first valid call to icon draws the whole set through draw and fills the cache; later calls
 * return references into it, and pixmap goes the same way.
 */
#include "SmallIcon.h"
#include "platform/ui/IconPainting.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace qm::SmallIcon {

namespace {

void drawFace(QPainter& p)
{
    p.setPen(QColor(0x80, 0x50, 0x00));
    p.setBrush(QColor(0xFF, 0xD8, 0x40));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4.5, 5, 2, 2.5));
    p.drawEllipse(QRectF(9.5, 5, 2, 2.5));
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: from 200 over 140
    // to 340 degrees, through the bottom at 270, which gives a smile.
    p.drawArc(QRectF(4.5, 6, 7, 5.5), 200 * 16, 140 * 16);
}

void drawOverlay(QPainter& p, int index)
{
    // Small corner marks: a tick (1) and a cross (2).
    p.setPen(QPen(index == 1 ? QColor(0x00, 0x90, 0x00) : QColor(0xC0, 0x00, 0x00), 2));
    if (index == 1) {
        p.drawLine(QPointF(9, 12), QPointF(11, 14));
        p.drawLine(QPointF(11, 14), QPointF(15, 9));
    } else {
        p.drawLine(QPointF(10, 9), QPointF(15, 14));
        p.drawLine(QPointF(15, 9), QPointF(10, 14));
    }
}

void drawBox(QPainter& p)
{
    p.setPen(QColor(0x60, 0x40, 0x10));
    p.setBrush(QColor(0xD8, 0xA8, 0x60));
    // Edges on half coordinates put a one-pixel outline on whole pixels, so it stays sharp under
    // antialiasing.
    p.drawRect(QRectF(2.5, 5.5, 11, 8));
    p.setBrush(QColor(0xF0, 0xC8, 0x80));
    const QPainterPath lid = polygon({{2.5, 5.5}, {5.5, 2.5}, {15.5, 2.5}, {13.5, 5.5}});
    p.drawPath(lid);
    // These two lines close the right side from the front's lower corner up to the lid's back
    // corner; the side is outlined, not filled.
    p.drawLine(QPointF(13.5, 13.5), QPointF(15.5, 10.5));
    p.drawLine(QPointF(15.5, 2.5), QPointF(15.5, 10.5));
}

void drawHouse(QPainter& p)
{
    p.setPen(QColor(0x60, 0x20, 0x20));
    p.setBrush(QColor(0xC8, 0x30, 0x30));
    const QPainterPath roof = polygon({{0.5, 8}, {8, 1.5}, {15.5, 8}});
    p.drawPath(roof);
    p.setBrush(QColor(0xF4, 0xEC, 0xD0));
    // The wall is painted after the roof and covers its lower edge; the door follows and ends at
    // the same base, 8 + 6.5 = 10 + 4.5 = 14.5.
    p.drawRect(QRectF(3, 8, 10, 6.5));
    p.setBrush(QColor(0x70, 0x48, 0x20));
    p.drawRect(QRectF(7, 10, 3, 4.5));
}

void drawFolder(QPainter& p, bool open)
{
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.setBrush(QColor(0xE8, 0xC0, 0x40));
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.drawRect(QRectF(1.5, 5, 13, 9));
    if (open) {
        p.setBrush(QColor(0xFF, 0xE8, 0x90));
        // The front flap starts at y 8 and the body at 5, so a strip of the darker back stays
        // visible above it.
        const QPainterPath front = polygon({{1.5, 14}, {4, 8}, {15.5, 8}, {13.5, 14}});
        p.drawPath(front);
    }
}

QPixmap draw(int index)
{
    QPixmap pm = iconCanvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case Face: drawFace(p); break;
    case 1:
    case 2: drawOverlay(p, index); break;
    case Box: drawBox(p); break;
    case House: drawHouse(p); break;
    case ClosedFolder: drawFolder(p, false); break;
    case OpenFolder: drawFolder(p, true); break;
    default: break;
    }
    return pm;
}

// Pixmaps must go before the application object does, so the cache is released by a post
// routine of the application rather than at static destruction.
std::array<QIcon, Count>*& cache()
{
    // Returned by reference to the pointer, so that icon can set it and the post routine can reset
    // it.
    static std::array<QIcon, Count>* icons = nullptr;
    return icons;
}

} // namespace

// Needs the application object, since pixmaps are made here. The reference is good until that
// object goes and the cache is deleted.
const QIcon& icon(int index)
{
    static const QIcon none;
    if (index < 0 || index >= Count)
        return none;
    if (!cache()) {
        cache() = new std::array<QIcon, Count>;
        for (int i = 0; i < Count; ++i) {
            // A selected item shows its image unchanged, not tinted by the style.
            const QPixmap pm = draw(i);
            QIcon& ic = (*cache())[static_cast<size_t>(i)];
            ic.addPixmap(pm, QIcon::Normal);
            ic.addPixmap(pm, QIcon::Selected);
        }
        // Registered once per filled cache; resetting the pointer lets a later application object
        // fill it anew.
        qAddPostRoutine([] {
            delete cache();
            cache() = nullptr;
        });
    }
    return (*cache())[static_cast<size_t>(index)];
}

// An index out of range gives a null pixmap, taken from the empty icon.
QPixmap pixmap(int index) { return icon(index).pixmap(16, 16); }

} // namespace qm::SmallIcon
