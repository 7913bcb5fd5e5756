#pragma once
// Window messages between processes. A window class is a local socket endpoint in a private
// per-user folder ($XDG_RUNTIME_DIR/orrin, else a 0700 folder under the temp dir); peers of
// another user are refused. A message is {number, wParam, lParam, optional text}; the answer
// is {result, optional text}. An atom answer is a non-zero result with at most 254 bytes of
// CP932 text; a result of 0 reads as empty text.
//
// A sent message waits for its answer up to a time-out that counts as no answer. While it
// waits, messages arriving for this process's own endpoints are still handled, as Windows
// does for sent messages, so two peers may send to each other without deadlock: the wait is
// a local event loop that excludes user input but runs everything else (sockets, timers,
// queued calls). send, post and findWindow may be called from any thread that Qt knows
// (the GUI thread, a QThread, or a plain thread, which Qt adopts); only endpoints owned by
// the calling thread are served while it waits. Unlike Windows, the wait also runs posted
// messages and timers of that thread. A worker sending to an endpoint of a thread that is
// itself blocked waiting for the worker gets no answer (the time-out ends the wait).
//
// Trust: endpoints live only in the private folder (see PrivateRuntimeDir.h). A connecting
// side refuses a socket file that is not a socket owned by this user and a server whose
// SO_PEERCRED uid is not ours; an endpoint closes every accepted connection whose peer uid
// is not ours. A sender's process id comes from SO_PEERCRED, never from the frame.
//
// Peers of this user may still misbehave; an endpoint stays reachable and bounded whatever
// they do: it serves a bounded number of connections (a new one displaces the one unused
// longest), drops connections that send nothing whole or do not take their answers, reads
// nothing more from a peer whose answers pile up, and claims its name again when its socket
// file disappears or when accepting fails for lack of files.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

// Non-zero 64-bit id of an endpoint; 0 is no window.
using WindowHandle = quint64;

inline constexpr qsizetype MaxAtomText = 254;
// An atom argument (a message's text) holds at most 255 bytes.
inline constexpr qsizetype MaxAtomArgument = 255;
inline constexpr int DefaultSendTimeoutMs = 3000;
// find and post wait only for the endpoint's own acknowledgement, which a live endpoint gives
// at once from its event loop; one that is stopped or hangs counts as absent after this.
inline constexpr int FindTimeoutMs = 1000;
inline constexpr int PostTimeoutMs = 1000;
// Connections an endpoint serves at once at most; a new one beyond them takes the place of
// the one unused longest, so peers that hold connections open cannot use up the process's
// files. Under a low limit of open files the cap is lower (endpointConnectionCap), and a
// connection is refused room whenever the descriptor it came on lies in the part of the
// limit kept for the rest of the program.
inline constexpr int MaxEndpointConnections = 64;
// The cap under a limit of `descriptorLimit` open files, and under the process's own limit.
int endpointConnectionCap(int descriptorLimit);
int endpointConnectionCap();

struct BusMessage {
    quint32 number = 0;
    quint64 wParam = 0;
    quint64 lParam = 0;
    std::optional<QByteArray> text; // atom argument (CP932)
    qint64 senderPid = 0;           // filled in on receipt from the connection's peer credentials
};

struct BusAnswer {
    qint64 result = 0;
    QByteArray text; // atom answer text, at most MaxAtomText bytes
};

// A window of some class that receives messages on the thread that owns it.
class WindowEndpoint final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<BusAnswer(const BusMessage&)>;
    explicit WindowEndpoint(const QString& windowClass, QObject* parent = nullptr);
    ~WindowEndpoint() override;
    // Starts listening; false when a live endpoint of this class exists already (a stopped
    // process counts as live), or the class name or the private folder is unusable. A socket
    // left by a dead process is reclaimed.
    bool listen();
    // Stops listening and removes the socket; the handle stays the same.
    void close();
    // True while peers can reach it; an endpoint whose socket file was taken away is briefly
    // not listening until it has claimed the name again.
    bool isListening() const;
    // Non-zero, unique per endpoint object (random 64 bits).
    WindowHandle handle() const;
    QString windowClass() const;
    // Called on the endpoint's thread for every sent or posted message; a posted message's
    // answer is discarded. A result of 0 answers empty text; text beyond MaxAtomText is cut.
    // An exception from the handler answers 0. The handler must not destroy its endpoint.
    void setHandler(Handler handler);
    // Connections open to this endpoint now.
    int connectionCount() const;
    // Bytes held for its connections: requests read but not handled, and answers not yet taken.
    qint64 bufferedBytes() const;
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A found window: its class and handle.
struct WindowTarget {
    QString windowClass;
    WindowHandle handle = 0;
};

namespace WindowBus {
// Folder holding the endpoints (created 0700 on first use); empty when it is unusable.
QString endpointFolder();
// True for a usable class name: 1–64 characters, no '/', no NUL, not starting with '.'.
bool isValidClassName(const QString& windowClass);
// The live window of this class, or nothing when none answers within the time-out (a stale
// socket refuses at once; a stopped process never answers).
std::optional<WindowTarget> findWindow(const QString& windowClass, int timeoutMs = FindTimeoutMs);
// Does a live process listen under this class? Stopped processes count: this only connects
// and does not wait for an answer.
bool endpointExists(const QString& windowClass);
// Sends and waits; nothing when the window is absent, the handle is no longer that window's,
// the text is longer than MaxAtomArgument, the time-out passed or the peer failed.
std::optional<BusAnswer> send(const WindowTarget& target, BusMessage message, int timeoutMs = DefaultSendTimeoutMs);
// Delivers without waiting for the handler: waits only until the endpoint acknowledges
// receipt (its handler runs later from its event loop). False when the window is absent or
// did not acknowledge within the time-out.
bool post(const WindowTarget& target, BusMessage message, int timeoutMs = PostTimeoutMs);

// While one lives on a thread, that thread's finds, sends and posts to a window go over one
// connection, opened by the first and closed when the outermost scope ends, rather than over a
// connection each; the frames are the same. For a run of requests with nothing long between
// them (no box): an endpoint drops a connection that stays idle for seconds. A message sent
// while another waits for its answer still gets a connection of its own.
class ConnectionScope final {
public:
    ConnectionScope();
    ~ConnectionScope();
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;
};
} // namespace WindowBus

} // namespace qm
