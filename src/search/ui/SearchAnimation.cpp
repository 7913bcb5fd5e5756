/*
 * Plays a looping picture whose only changing state is frame_. Showing the widget resets the
 * counter and starts the timer; each tick advances it modulo FrameCount and asks for a repaint,
 * and hiding stops the ticks. paintEvent works out the whole scene from frame_ and keeps nothing
 * between calls.
 */
#include "SearchAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

namespace qm {

SearchAnimation::SearchAnimation(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("SearchAnimation"));
    setFixedSize(sizeHint());
    timer_->setInterval(FrameInterval);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % FrameCount;
        update();
    });
}

void SearchAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    frame_ = 0; // each showing starts from the first frame
    timer_->start();
}

void SearchAnimation::hideEvent(QHideEvent* event)
{
    timer_->stop();
    QWidget::hideEvent(event);
}

void SearchAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect().adjusted(4, 4, -4, -4);

    // Three pages, fanned slightly, with lines of text.
    const QRectF page(area.left() + 8, area.top() + 6, 40, area.height() - 10);
    // Painted from back to front, so the front page (i = 0) covers the others; the rearmost is
    // shifted 14 right and 6 up.
    for (int i = 2; i >= 0; --i) {
        const QRectF r = page.translated(i * 7, -i * 3);
        p.setPen(QPen(QColor(90, 90, 110), 1));
        p.setBrush(i == 0 ? QColor(255, 255, 250) : QColor(230, 232, 240));
        p.drawRect(r);
        if (i == 0) {
            p.setPen(QPen(QColor(150, 160, 190), 2));
            // At the fixed 96 x 64 size the page runs from y = 10 to 56, which gives five lines,
            // at 18, 25, 32, 39 and 46.
            for (qreal y = r.top() + 8; y < r.bottom() - 4; y += 7)
                p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
        }
    }

    // The glass travels along a flat ellipse over the front page and tilts as it goes.
    const qreal t = 2 * M_PI * frame_ / FrameCount;
    // The sideways swing makes one cycle per loop and the vertical one two, so the path closes
    // when frame_ wraps from 47 to 0. At frame 12, t is π/2: the centre lies 14 right of the
    // page's centre and the tilt is at its full 10 degrees.
    const QPointF centre(page.center().x() + 14 + 18 * qCos(t), page.center().y() + 8 * qSin(2 * t));
    const qreal radius = 11;
    p.save();
    p.translate(centre);
    p.rotate(10 * qSin(t));
    p.setPen(QPen(QColor(110, 70, 30), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(radius * 0.7, radius * 0.7), QPointF(radius * 1.9, radius * 1.9));
    p.setPen(QPen(QColor(60, 60, 70), 3));
    p.setBrush(QColor(170, 210, 255, 150));
    p.drawEllipse(QPointF(0, 0), radius, radius);
    // A glint that turns with the glass.
    p.setPen(QPen(QColor(255, 255, 255, 220), 2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath glint;
    glint.arcMoveTo(QRectF(-radius + 3, -radius + 3, 2 * radius - 6, 2 * radius - 6), 110);
    glint.arcTo(QRectF(-radius + 3, -radius + 3, 2 * radius - 6, 2 * radius - 6), 110, 60);
    p.setBrush(Qt::NoBrush);
    p.drawPath(glint);
    p.restore();
}

} // namespace qm
