#include "DataRecord.h"

namespace qm {

StateIconPair StateIcon(DataState state)
{
    StateIconPair icon;
    int base = state;
    if (state >= 5) {
        icon.overlay = 2;
        base = state - 5;
    }
    switch (base) {
    case 2: icon.image = 5; break;
    case 3: icon.image = 6; break;
    case 4: icon.image = 3; break;
    default: icon.image = 4; break; // 0 and 1; values no one sets show as plainly listed
    }
    return icon;
}

} // namespace qm
