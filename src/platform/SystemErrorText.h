#pragma once
// The reasons that end file error messages. The system's own texts are English; the common
// file errors get Japanese ones and the rest keep the system's text.
#include <QString>

class QFileDevice;

namespace qm {

// The text of a system error number (errno).
QString systemErrorText(int errnum);

// Why the last operation on `file` failed, in the words of systemErrorText. Qt reports only an
// English text, built from the error number or, for a folder opened for reading, a fixed
// sentence; the number is recovered from that text, and a text of Qt's own is kept as it is.
QString fileErrorText(const QFileDevice& file);

} // namespace qm
