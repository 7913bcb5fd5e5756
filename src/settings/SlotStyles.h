#pragma once
// The background colours and fonts of the four window slots as the settings dialog edits them,
// and which slot styles which window.
#include "Settings.h"

#include <array>

namespace qm::settings {

inline constexpr int InspectorSlot = 0;
inline constexpr int DataListSlot = 1;
inline constexpr int SearchListSlot = 2;
inline constexpr int ViewerSlot = 3; // also the download tray's background

using SlotColors = std::array<quint32, SlotCount>;
using SlotFonts = std::array<SlotFont, SlotCount>;

// The dialog edits the colours of every slot but the inspector's (its font it does edit).
constexpr bool slotColorsEditable(int slot) { return slot != InspectorSlot; }

// "最初の色設定に戻す": the window background and window text system colours again.
void resetSlotColors(SlotColors& colors, SlotFonts& fonts, int slot);

// The data list shows a listing on the data-list tab and search hits on the others.
constexpr int dataListStyleSlot(bool dataListTabActive) { return dataListTabActive ? DataListSlot : SearchListSlot; }

} // namespace qm::settings
