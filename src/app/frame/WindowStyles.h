#pragma once
// The window's slot styles (settings/SlotStyles.h: the background colour and font of the
// inspector, the data list, the search list, the viewer and tray) and the Windows 98 look.
// Read at creation, edited in place by the settings dialog, stored at destruction.
#include "settings/SlotStyles.h"

#include <QFont>

class QTabBar;
class QWidget;

namespace qm {

class ExplanationViewer;
class FileTray;

// The widgets the styles fall on; all must be set.
struct StyledWidgets {
    FileTray* fileTray = nullptr;
    QTabBar* tabs = nullptr; // the data list's style follows its tab
    QWidget* inspector = nullptr;
    ExplanationViewer* viewer = nullptr;
    QWidget* archTray = nullptr;
};

class WindowStyles final {
public:
    explicit WindowStyles(StyledWidgets widgets) : w_(widgets) {}

    // Reads the slots and "Win98UI"; the latter's look (hot tracking, single-click opening)
    // goes onto the list and the viewer at once.
    void load(const settings::Settings& own);
    // Writes the slots (inside the caller's edit of the settings).
    void save(settings::Settings& own) const;

    // Win98UI as read at creation: a click on a row opens its explanation.
    bool win98UI() const { return win98UI_; }
    settings::SlotColors& colors() { return colors_; }
    settings::SlotFonts& fonts() { return fonts_; }
    QFont inspectorFont() const;

    // Every slot onto its widget.
    void apply() const;
    // One slot onto `widget`: the background, and with `withFont` the font and text colour.
    void applySlot(QWidget* widget, int slot, bool withFont) const;

private:
    StyledWidgets w_;
    settings::SlotColors colors_{};
    settings::SlotFonts fonts_{};
    bool win98UI_ = false;
};

} // namespace qm
