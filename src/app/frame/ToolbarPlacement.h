#pragma once
// The toolbar's place, kept under the own key's subkey named after the toolbar ("Toolbar1"):
// "Visible" (0 or 1), "DockedTo" ("Dock971" top, "Dock97Left" left, "Dock972" right, "nil"
// floating), "DockRow", "DockPos" and the floating window's "FloatLeft", "FloatTop",
// "FloatRight", "FloatBottom" (right and bottom exclusive) and "FloatRightX" (its right edge).
//
// The three docks are the window's top, left and right tool bar areas. A tool bar area packs
// its bars from its start, so a bar's row and position are what the area gives it: they are
// written as found and, with one bar per area, read back without effect. Floating values are
// kept while the bar is docked, so its last floating place is not lost.
#include <QObject>
#include <QRect>
#include <QString>
#include <optional>

class QMainWindow;
class QToolBar;

namespace qm {

class Registry;

struct ToolbarPlace {
    enum class Dock { Top, Left, Right, Floating };
    bool visible = true;
    Dock dock = Dock::Top;
    int row = 0;
    int pos = 0;
    int floatLeft = 0;
    int floatTop = 0;
    int floatRight = 0;
    int floatBottom = 0;
    int floatRightX = 0;

    // The floating window's rectangle (empty when none is stored).
    QRect floatRect() const;
    void setFloatRect(const QRect& rect);
    friend bool operator==(const ToolbarPlace&, const ToolbarPlace&) = default;
};

class ToolbarPlacement final : public QObject {
    Q_OBJECT
public:
    // Places `toolbar`, which `window` manages, under `subkey` of `registry`.
    ToolbarPlacement(QMainWindow& window, QToolBar& toolbar, Registry& registry,
                     QString subkey = QStringLiteral("Toolbar1"));

    // Puts the toolbar where it was saved; with nothing saved it stays where it is.
    void load();
    // Writes the toolbar's place now.
    void save();

    // Where the toolbar is now.
    ToolbarPlace current() const;
    // Docks or floats the toolbar as `place` says. A floating place that lies on no screen,
    // or is empty, is moved beside the window.
    void apply(const ToolbarPlace& place);

    // The stored values of a subkey; nothing when the subkey does not exist. Values that are
    // missing or unreadable take their defaults (visible, top dock, 0).
    static std::optional<ToolbarPlace> read(const Registry& registry, const QString& subkey);
    static void write(Registry& registry, const QString& subkey, const ToolbarPlace& place);
    // "Dock971", "Dock97Left", "Dock972", "nil"; an unknown name reads as the top dock.
    static QString dockName(ToolbarPlace::Dock dock);
    static ToolbarPlace::Dock dockFromName(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFloating(bool visible);

    QMainWindow& window_;
    QToolBar& toolbar_;
    Registry& registry_;
    QString subkey_;
    ToolbarPlace kept_; // floating values and the last docked row and position
    bool showWithWindow_ = false;
};

} // namespace qm
