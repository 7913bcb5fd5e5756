#pragma once
// The program's small images are drawn at run time rather than shipped as files; these are
// the pieces every drawing shares.
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <initializer_list>

namespace qm {

// A closed outline through the points, in order.
inline QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    auto it = points.begin();
    if (it == points.end())
        return path;
    path.moveTo(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    path.closeSubpath();
    return path;
}

// A transparent square canvas of `size` pixels.
inline QPixmap iconCanvas(int size = 16)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace qm
