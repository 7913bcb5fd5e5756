#pragma once
// The private per-user folder for sockets and other per-session files:
// $XDG_RUNTIME_DIR/orrin when XDG_RUNTIME_DIR is an absolute path, else "orrin-<uid>" under
// the temp folder. It is created with mode 0700; an existing one is used only when it is a
// real folder (not a link) owned by this user with mode 0700, since anyone who can write there
// could stand in for our endpoints.
#include <QString>

namespace qm {

// The folder's absolute path without a trailing separator, created when missing; empty when it
// cannot be created or fails the owner and mode check (*error then says why).
QString privateRuntimeDir(QString* error = nullptr);

// True when `path` is a folder (not a link) owned by this user with mode 0700.
bool isPrivateFolder(const QString& path, QString* error = nullptr);

} // namespace qm
