/*
 * Saves a toolbar's docked or floating place to the registry and puts it back. load reads a
 * ToolbarPlace and hands it to apply; save takes the live state from current and writes it. kept_
 * links the two directions: it holds the values the bar cannot report at the moment, such as the
 * floating rectangle while docked. An event filter on window and toolbar keeps that rectangle up
 * to date and delays showing a floating bar until the main window is shown.
 */
#include "ToolbarPlacement.h"

#include "platform/Registry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <algorithm>

namespace qm {

namespace {

// These names are the stored format: renaming one makes the values already saved under it read as
// defaults.
const QString VisibleName = QStringLiteral("Visible");
const QString DockedToName = QStringLiteral("DockedTo");
const QString DockRowName = QStringLiteral("DockRow");
const QString DockPosName = QStringLiteral("DockPos");
const QString FloatLeftName = QStringLiteral("FloatLeft");
const QString FloatTopName = QStringLiteral("FloatTop");
const QString FloatRightName = QStringLiteral("FloatRight");
const QString FloatBottomName = QStringLiteral("FloatBottom");
const QString FloatRightXName = QStringLiteral("FloatRightX");

Qt::ToolBarArea areaOf(ToolbarPlace::Dock dock)
{
    switch (dock) {
    case ToolbarPlace::Dock::Left: return Qt::LeftToolBarArea;
    case ToolbarPlace::Dock::Right: return Qt::RightToolBarArea;
    case ToolbarPlace::Dock::Top:
    case ToolbarPlace::Dock::Floating: break;
    }
    return Qt::TopToolBarArea;
}

ToolbarPlace::Dock dockOf(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea: return ToolbarPlace::Dock::Left;
    case Qt::RightToolBarArea: return ToolbarPlace::Dock::Right;
    default: return ToolbarPlace::Dock::Top;
    }
}

// Any overlap counts, even a single pixel, and the available geometry leaves out space reserved by
// the desktop, such as a taskbar.
bool onSomeScreen(const QRect& rect)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* s) { return s->availableGeometry().intersects(rect); });
}

} // namespace

// QRect's corner constructor includes both corners, hence the -1 on the exclusive edges: left 100
// and right 300 give columns 100 to 299, width 200. With all four values 0 the width and height
// are 0, so the rectangle is empty and apply picks another place.
QRect ToolbarPlace::floatRect() const
{
    return QRect(QPoint(floatLeft, floatTop), QPoint(floatRight - 1, floatBottom - 1));
}

// Adds width and height instead of using QRect::right() and bottom(), which are inclusive and
// would shrink the rectangle by one pixel on each save and load.
void ToolbarPlace::setFloatRect(const QRect& rect)
{
    floatLeft = rect.left();
    floatTop = rect.top();
    floatRight = rect.left() + rect.width();
    floatBottom = rect.top() + rect.height();
    floatRightX = floatRight;
}

// The window is the QObject parent, so it deletes this object; window, toolbar and registry are
// held by reference and must stay alive while it is in use.
ToolbarPlacement::ToolbarPlacement(QMainWindow& window, QToolBar& toolbar, Registry& registry, QString subkey)
    : QObject(&window),
      window_(window),
      toolbar_(toolbar),
      registry_(registry),
      subkey_(std::move(subkey))
{
    window_.installEventFilter(this);
    // The floating place is followed while the bar floats, so docking it keeps that place.
    toolbar_.installEventFilter(this);
}

QString ToolbarPlacement::dockName(ToolbarPlace::Dock dock)
{
    switch (dock) {
    case ToolbarPlace::Dock::Top: return QStringLiteral("Dock971");
    case ToolbarPlace::Dock::Left: return QStringLiteral("Dock97Left");
    case ToolbarPlace::Dock::Right: return QStringLiteral("Dock972");
    case ToolbarPlace::Dock::Floating: return QStringLiteral("nil");
    }
    return QStringLiteral("Dock971");
}

ToolbarPlace::Dock ToolbarPlacement::dockFromName(const QString& name)
{
    // Searches through dockName, so the names are spelled in one function and both directions
    // agree.
    for (const auto dock :
         {ToolbarPlace::Dock::Top, ToolbarPlace::Dock::Left, ToolbarPlace::Dock::Right, ToolbarPlace::Dock::Floating}) {
        if (name == dockName(dock))
            return dock;
    }
    return ToolbarPlace::Dock::Top;
}

std::optional<ToolbarPlace> ToolbarPlacement::read(const Registry& registry, const QString& subkey)
{
    if (!registry.keyExists(subkey))
        return std::nullopt;
    ToolbarPlace p;
    p.visible = registry.readInteger(subkey, VisibleName, 1) != 0;
    p.dock = dockFromName(registry.readString(subkey, DockedToName, dockName(ToolbarPlace::Dock::Top)));
    p.row = registry.readInteger(subkey, DockRowName, 0);
    p.pos = registry.readInteger(subkey, DockPosName, 0);
    p.floatLeft = registry.readInteger(subkey, FloatLeftName, 0);
    p.floatTop = registry.readInteger(subkey, FloatTopName, 0);
    p.floatRight = registry.readInteger(subkey, FloatRightName, 0);
    p.floatBottom = registry.readInteger(subkey, FloatBottomName, 0);
    // Falls back to the right edge just read, so an entry without this value still gets a
    // consistent pair.
    p.floatRightX = registry.readInteger(subkey, FloatRightXName, p.floatRight);
    return p;
}

void ToolbarPlacement::write(Registry& registry, const QString& subkey, const ToolbarPlace& p)
{
    const auto number = [](int v) { return QString::number(v); };
    registry.writeStrings(subkey,
                          {
                              {VisibleName, number(p.visible ? 1 : 0)},
                              {DockedToName, dockName(p.dock)},
                              {DockRowName, number(p.row)},
                              {DockPosName, number(p.pos)},
                              {FloatLeftName, number(p.floatLeft)},
                              {FloatTopName, number(p.floatTop)},
                              {FloatRightName, number(p.floatRight)},
                              {FloatBottomName, number(p.floatBottom)},
                              {FloatRightXName, number(p.floatRightX)},
                          });
}

// Starts from kept_ and overwrites what the bar can tell now. A floating bar returns early with
// its last docked row and position intact; a docked one keeps its last floating rectangle.
ToolbarPlace ToolbarPlacement::current() const
{
    ToolbarPlace p = kept_;
    // A floating bar waiting for the main window is hidden for the moment but is meant to be
    // visible, so it is reported as such.
    p.visible = !toolbar_.isHidden() || showWithWindow_;
    if (toolbar_.isFloating()) {
        p.dock = ToolbarPlace::Dock::Floating;
        p.setFloatRect(toolbar_.geometry());
        return p;
    }
    const Qt::ToolBarArea area = window_.toolBarArea(&toolbar_);
    p.dock = dockOf(area);
    const bool horizontal = area == Qt::TopToolBarArea;
    // Rows count from the window's edge; a position is the offset from the row's first bar.
    const auto across = [&](const QToolBar* bar) {
        if (horizontal)
            return bar->y();
        // Negated because rows in the right area count leftwards from the edge: bars at x 1000 and
        // 970 become -1000 and -970, so the one at 1000 comes first and the other gets row 1.
        return area == Qt::RightToolBarArea ? -bar->x() : bar->x();
    };
    const auto along = [&](const QToolBar* bar) { return horizontal ? bar->x() : bar->y(); };
    QList<int> rowsBefore;
    int rowStart = along(&toolbar_);
    for (const QToolBar* bar : window_.findChildren<QToolBar*>()) {
        if (bar->isFloating() || bar->isHidden() || window_.toolBarArea(bar) != area)
            continue;
        // Bars sharing a row have the same across value, so each row is counted once however many
        // bars it holds.
        if (across(bar) < across(&toolbar_) && !rowsBefore.contains(across(bar)))
            rowsBefore << across(bar);
        if (across(bar) == across(&toolbar_))
            rowStart = std::min(rowStart, along(bar));
    }
    // A hidden bar has no current place in the area's layout, so the row and position from kept_
    // stand.
    if (!toolbar_.isHidden()) {
        p.row = static_cast<int>(rowsBefore.size());
        p.pos = along(&toolbar_) - rowStart;
    }
    return p;
}

void ToolbarPlacement::apply(const ToolbarPlace& place)
{
    kept_ = place;
    // Drops a show still pending from an earlier place; otherwise the next Show event of the
    // window could reveal a bar that this place wants hidden.
    showWithWindow_ = false;
    if (place.dock != ToolbarPlace::Dock::Floating) {
        // Adding a bar that the window manages already moves it, docked, into the area.
        window_.addToolBar(areaOf(place.dock), &toolbar_);
        toolbar_.setVisible(place.visible);
        return;
    }
    QRect rect = place.floatRect();
    // The substitute is the bar's preferred size, 40 pixels right of and below the window's top
    // left corner. It also goes into kept_, so that a later save does not bring back the unusable
    // rectangle.
    if (rect.isEmpty() || !onSomeScreen(rect)) {
        rect = QRect(window_.geometry().topLeft() + QPoint(40, 40), toolbar_.sizeHint());
        kept_.setFloatRect(rect);
    }
    // The same state a bar dragged out of its dock is left in: a frameless tool window that
    // the window's layout skips and that docks again when dragged back.
    toolbar_.hide();
    // The Qt::Tool flag makes the bar a window of its own, which is what isFloating() tests.
    // Changing window flags hides a widget, so the bar has to be shown after this, by
    // showFloating.
    toolbar_.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    toolbar_.setGeometry(rect);
    showFloating(place.visible);
}

void ToolbarPlacement::showFloating(bool visible)
{
    // A floating bar is a window of its own: it appears with the main window, not before.
    if (visible && !window_.isVisible()) {
        showWithWindow_ = true;
        return;
    }
    toolbar_.setVisible(visible);
}

bool ToolbarPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Only a floating bar's geometry is in screen coordinates; taking moves made while docked
    // would overwrite the kept floating place with an offset inside the window.
    if (watched == &toolbar_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && toolbar_.isFloating())
        kept_.setFloatRect(toolbar_.geometry());
    // Closing the main window takes its floating tool window down with it (on X11 the bar is
    // hidden after the window is): the bar still counts as shown, and comes back with the window.
    if (watched == &window_ && event->type() == QEvent::Hide && !event->spontaneous() && toolbar_.isFloating()
        && !toolbar_.isHidden())
        showWithWindow_ = true;
    // The flag is used up even if the bar was docked in the meantime, since a docked bar appears
    // with its window by itself.
    if (watched == &window_ && event->type() == QEvent::Show && showWithWindow_) {
        showWithWindow_ = false;
        if (toolbar_.isFloating())
            toolbar_.show();
    }
    return QObject::eventFilter(watched, event);
}

// Without a saved subkey apply is not called, and kept_ stays as it was.
void ToolbarPlacement::load()
{
    if (const auto place = read(registry_, subkey_))
        apply(*place);
}

void ToolbarPlacement::save()
{
    kept_ = current();
    write(registry_, subkey_, kept_);
}

} // namespace qm
