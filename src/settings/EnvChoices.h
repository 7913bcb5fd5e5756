#pragma once
// The start-up choices, the search page size and the download tray size as the settings dialog
// edits them: what it shows when it opens, and what its OK stores and changes in the main window.
#include "Settings.h"

#include <functional>

namespace qm::settings {

// The values of the dialog's first page.
struct EnvChoices {
    bool fullChange = true;
    bool inspectorDisp = false;
    qint32 archTrayWidth = 100; // the tray's width when docked on the right, else its height
    qint32 pageSize = 100;
    bool win98UI = true;
    friend bool operator==(const EnvChoices&, const EnvChoices&) = default;
};

// What the dialog reads from and changes in the main window.
struct EnvSetHooks {
    std::function<qint32()> pageSize;       // the search page size in memory
    std::function<qint32()> archTrayExtent; // the tray's width when docked on the right, else its height
    std::function<void(bool)> setFullChangeMode;
    std::function<void(qint32)> setPageSize; // the page size and the paging buttons' captions
    std::function<void(qint32)> setArchTrayExtent;
    std::function<void()> applyStyles; // the slot styles onto the four windows
};

// The dialog's values when it opens: the stored flags (Win98UI with the dialog's own default),
// the page size in memory and the tray's present size, each within its setting's range.
EnvChoices readEnvChoices(const Settings& own, const EnvSetHooks& window);

// OK: stores the choices and hands them to the window, in this order: FullChange and the
// full-change mode, PageOffset, InspectorDisp, the page size in memory, ArchTrayWidth and
// Win98UI, the tray's size, the styles. A failed write stops there.
void applyEnvChoices(Settings& own, const EnvChoices& choices, const EnvSetHooks& window);

} // namespace qm::settings
