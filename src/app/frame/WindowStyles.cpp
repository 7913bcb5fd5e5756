#include "WindowStyles.h"

#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "settings/WindowStyle.h"

#include <QPalette>
#include <QTabBar>

namespace qm {

using namespace settings;

void WindowStyles::load(const Settings& own)
{
    win98UI_ = own.read(Win98UI);
    if (win98UI_)
        w_.fileTray->setHotTracking(true);
    w_.viewer->setWin98UI(win98UI_);
    for (int i = 0; i < SlotCount; ++i) {
        const SlotStyle s = own.readSlot(i);
        colors_[static_cast<size_t>(i)] = s.color;
        fonts_[static_cast<size_t>(i)] = s.font;
    }
}

void WindowStyles::save(Settings& own) const
{
    for (int i = 0; i < SlotCount; ++i)
        own.writeSlot(i, SlotStyle{colors_[static_cast<size_t>(i)], fonts_[static_cast<size_t>(i)]});
}

QFont WindowStyles::inspectorFont() const { return fontFromSlot(fonts_[InspectorSlot]); }

void WindowStyles::applySlot(QWidget* widget, int slot, bool withFont) const
{
    const QColor background = colorFromCode(colors_[static_cast<size_t>(slot)]);
    const SlotFont& f = fonts_[static_cast<size_t>(slot)];
    const QColor text = colorFromCode(f.color);
    if (auto* tray = qobject_cast<FileTray*>(widget)) {
        tray->applyStyle(withFont ? fontFromSlot(f) : tray->font(), background, text);
        return;
    }
    if (withFont)
        widget->setFont(fontFromSlot(f));
    QPalette p = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, background);
        if (withFont)
            p.setColor(group, QPalette::Text, text);
    }
    widget->setPalette(p);
}

void WindowStyles::apply() const
{
    applySlot(w_.fileTray, dataListStyleSlot(w_.tabs->currentIndex() <= 0), true);
    applySlot(w_.inspector, InspectorSlot, true);
    const SlotFont& viewerFont = fonts_[ViewerSlot];
    w_.viewer->applyStyle(fontFromSlot(viewerFont), colorFromCode(colors_[ViewerSlot]),
                          colorFromCode(viewerFont.color));
    applySlot(w_.archTray, ViewerSlot, false);
}

} // namespace qm
