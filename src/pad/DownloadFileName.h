#pragma once
// The file name under which an item is downloaded, derived from its data name. Tidewire saves
// the download under this name, the data list shows it, and the download tray looks for it.
#include <QByteArray>
#include <QByteArrayView>

namespace qm {

// The CP932 bytes of the download file name for a data name. A name such as "LHA255.EXE text"
// keeps the file part and its following blank ("LHA255.EXE "); a "/" or "／" ends the name;
// every ":" goes. The result may be empty or still unusable as a file name: callers check.
QByteArray DataNameToFileName(QByteArrayView name);

// A derived (or typed) CP932 name that can only be a file directly inside a folder: not empty,
// not "." or "..", no "/" or "\" character (a separator here or where Tidewire runs), no NUL,
// and valid CP932. A trail byte 0x5C ("ソ", "表") is no backslash.
bool IsPlainFileName(QByteArrayView name);

} // namespace qm
