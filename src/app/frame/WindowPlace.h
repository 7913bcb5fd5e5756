#pragma once
// The main window's stored place is the top-left corner of its client area (geometry()), read
// and set as such. The frame around it belongs to the window manager and is not known before
// the window is mapped: storing the frame's corner and restoring the client area there moves
// the window by the title bar at every start.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qm {

// The part of a window's top edge that must lie on a screen for it to count as reachable: the
// menu bar and the frame's title bar above it can then be taken with the mouse.
inline constexpr int ReachableStripHeight = 30;
inline constexpr int ReachableStripWidth = 100;
// Room left above a window moved back onto a screen for the title bar that the window manager
// puts above the client area (its height is not known before the window is mapped).
inline constexpr int TitleBarAllowance = 30;

// Where a window of `size` stored at `stored` comes back, given the screens' available areas:
// as stored while its top strip lies on one of them; otherwise moved into `fallback` (the
// primary screen's available area, less TitleBarAllowance at its top when the window fits
// below that) by as little as puts the whole window on it (its top-left corner on it when the
// window is larger).
QPoint reachablePlace(QPoint stored, QSize size, const QList<QRect>& screens, const QRect& fallback);

// The client area's top-left corner, as stored.
QPoint storedPlace(const QWidget& window);
// Puts the client area's top-left corner at `stored`, or onto the primary screen when that
// place lies on none of the application's screens; the size stays.
void restorePlace(QWidget& window, QPoint stored);

} // namespace qm
