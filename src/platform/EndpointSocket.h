#pragma once
// The socket files behind window-bus endpoints and named mutexes: where they lie, whether a
// live process listens on one, and claiming one for a new listener. A socket file outlives a
// process killed with SIGKILL (it then refuses connections), and removing a file cuts off a
// live listener as readily as a dead one, so only the holder of the name's claim lock may
// judge a socket stale and remove it, and a listener removes
// only the file it made.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace qm::endpointsocket {

struct PeerCred {
    qint64 pid = 0;
    uid_t uid = 0;
};

// The peer of a connected Unix socket (SO_PEERCRED).
std::optional<PeerCred> peerCred(qintptr fd);
// Is the peer of a connected socket this user?
bool peerIsThisUser(qintptr fd);

// The socket path of an endpoint name in the private folder; empty when the name is not a
// valid class name or the folder is unusable.
QString pathOf(const QString& name);

enum class State {
    Absent,  // no file
    Stale,   // a socket nobody listens on (its holder died)
    Live,    // a live process listens (a stopped one included: its backlog takes or refuses us)
    Foreign, // not a socket of this user, or not reachable
};
// What lies at `path`, found by a non-blocking connect that never waits for an answer.
State probe(const QString& path);
// Is `path` a socket file (not a link) owned by this user?
bool isOurSocketFile(const QString& path);

// Under the claim lock of `path`: false for a live or foreign socket; a stale one is removed;
// then `listen(path)` decides.
bool claim(const QString& path, const std::function<bool(const QString&)>& listen);

// A non-blocking listening socket bound at `path` (close-on-exec, so programs this process
// starts do not inherit it); -1 on failure. Call it inside claim().
int listenAt(const QString& path, int backlog);

// The identity of the file at a path, so that a listener removes only the socket file it made
// and notices when that file is gone or replaced.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};
// The file at `path` itself (links not followed); nothing when there is none.
std::optional<FileId> fileIdOf(const QString& path);
// Removes `path` when it is still the file `id`; a file another listener put there stays.
void removeIfSame(const QString& path, const FileId& id);

} // namespace qm::endpointsocket
