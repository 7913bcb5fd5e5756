/*
 * Derives a name's matching key without copying its bytes.
 */
#include "DataName.h"

#include "platform/Cp932.h"

namespace qm {

QByteArrayView NameKey(QByteArrayView name) { return cp932::prefixOnBoundary(name, NameKeyBytes); }

} // namespace qm
