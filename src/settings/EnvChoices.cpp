/*
 * Carries the dialog's values between the stored settings and the main window, whose hooks may
 * each be left unset.
 */
#include "EnvChoices.h"

#include <algorithm>

namespace qm::settings {

namespace {

qint32 within(const IntegerSetting& s, qint32 value) { return std::clamp(value, s.min, s.max); }

// Calling an empty std::function would throw, so an unset hook is skipped.
void call(const std::function<void()>& f)
{
    if (f)
        f();
}

template <class T> void call(const std::function<void(T)>& f, T value)
{
    if (f)
        f(value);
}

} // namespace

EnvChoices readEnvChoices(const Settings& own, const EnvSetHooks& window)
{
    EnvChoices c;
    c.fullChange = own.read(FullChange);
    // Without a hook the setting's fallback stands in, not the stored value.
    c.pageSize = within(PageOffset, window.pageSize ? window.pageSize() : PageOffset.fallback);
    c.inspectorDisp = own.read(InspectorDisp);
    c.archTrayWidth = within(ArchTrayWidth, window.archTrayExtent ? window.archTrayExtent() : ArchTrayWidth.fallback);
    c.win98UI = own.read(Win98UIInDialog);
    return c;
}

void applyEnvChoices(Settings& own, const EnvChoices& choices, const EnvSetHooks& window)
{
    // Clamped once up front, so the store and the window get the same number.
    const qint32 pageSize = within(PageOffset, choices.pageSize);
    const qint32 trayWidth = within(ArchTrayWidth, choices.archTrayWidth);
    // Each value is written before its hook runs: a failed write leaves the window's value as it
    // was, while earlier writes remain.
    own.write(FullChange, choices.fullChange);
    call(window.setFullChangeMode, choices.fullChange);
    own.write(PageOffset, pageSize);
    own.write(InspectorDisp, choices.inspectorDisp);
    call(window.setPageSize, pageSize);
    own.write(ArchTrayWidth, trayWidth);
    own.write(Win98UIInDialog, choices.win98UI);
    call(window.setArchTrayExtent, trayWidth);
    call(window.applyStyles);
}

} // namespace qm::settings
