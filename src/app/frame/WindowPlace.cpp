/*
 * Restores a window to its stored position, moving it only if too little of its top edge could be
 * reached on a screen. restorePlace gathers the screens and reachablePlace decides, without
 * touching any widget.
 */
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qm {

namespace {

// The strip's full height and enough of its width must lie on this one screen; parts on two
// screens are not added up. The minimum of 1 keeps the strip from being empty for an empty size.
bool reachableOn(const QRect& screen, QPoint place, QSize size)
{
    const int stripHeight = std::min(ReachableStripHeight, std::max(1, size.height()));
    const QRect strip(place, QSize(std::max(1, size.width()), stripHeight));
    const QRect onScreen = strip.intersected(screen);
    return onScreen.height() == stripHeight && onScreen.width() >= std::min(ReachableStripWidth, strip.width());
}

// The start of a span of `length` moved into [low, high] by as little as needed; `low` when
// it does not fit.
int moveInto(int start, int length, int low, int high) { return std::max(low, std::min(start, high + 1 - length)); }

} // namespace

QPoint reachablePlace(QPoint stored, QSize size, const QList<QRect>& screens, const QRect& fallback)
{
    for (const QRect& screen : screens)
        if (reachableOn(screen, stored, size))
            return stored;
    if (fallback.isEmpty())
        return stored;
    const int top =
        fallback.height() - TitleBarAllowance >= size.height() ? fallback.top() + TitleBarAllowance : fallback.top();
    // Both edges are inclusive: on a fallback spanning 0 to 999, a window 400 wide stored at 900
    // moves to 600 and covers 600 to 999.
    return {moveInto(stored.x(), size.width(), fallback.left(), fallback.right()),
            moveInto(stored.y(), size.height(), top, fallback.bottom())};
}

QPoint storedPlace(const QWidget& window) { return window.geometry().topLeft(); }

void restorePlace(QWidget& window, QPoint stored)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect fallback = primary ? primary->availableGeometry() : QRect();
    // The size is read here and kept, so the window must have its final size before this call.
    const QSize size = window.size();
    window.setGeometry(QRect(reachablePlace(stored, size, screens, fallback), size));
}

} // namespace qm
