#include "DataName.h"

#include "platform/Cp932.h"

namespace qm {

QByteArrayView NameKey(QByteArrayView name)
{
    if (name.size() <= NameKeyBytes)
        return name;
    qsizetype boundary = 0;
    for (;;) {
        const qsizetype next = boundary + (cp932::isLeadByte(static_cast<unsigned char>(name[boundary])) ? 2 : 1);
        if (next > NameKeyBytes)
            break;
        boundary = next;
    }
    return name.first(boundary);
}

} // namespace qm
