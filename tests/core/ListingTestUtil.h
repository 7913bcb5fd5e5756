#pragma once
// Checks shared by the listing tests.
#include "platform/Cp932.h"

#include <QByteArrayView>
#include <QChar>

namespace qm::test {

// True when `bytes` decode as CP932 without a single invalid or cut sequence (a lead byte
// followed by CR LF is one). CP932 has no code for U+FFFD, so any U+FFFD marks a fault.
inline bool isValidCp932(QByteArrayView bytes) { return !cp932::toUnicode(bytes).contains(QChar(0xFFFD)); }

} // namespace qm::test
