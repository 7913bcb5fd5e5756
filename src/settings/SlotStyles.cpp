/*
 * Puts one slot's background and text colours back to the system ones, leaving font size, name and
 * style alone; an index outside 0 to 3 changes nothing.
 */
#include "SlotStyles.h"

namespace qm::settings {

void resetSlotColors(SlotColors& colors, SlotFonts& fonts, int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    colors[static_cast<size_t>(slot)] = WindowBackgroundColor;
    fonts[static_cast<size_t>(slot)].color = WindowTextColor;
}

} // namespace qm::settings
