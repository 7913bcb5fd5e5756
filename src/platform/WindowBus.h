#pragma once
// Window messages between processes. A window class is a local socket endpoint in a private
// per-user folder ($XDG_RUNTIME_DIR/orrin, else a 0700 folder under the temp dir); peers of
// another user are refused. A message is {number, wParam, lParam, optional text}; the answer
// is {result, optional text}. An atom answer is a non-zero result with at most 254 bytes of
// CP932 text; a result of 0 reads as empty text.
//
// A sent message waits for its answer up to a time-out that counts as no answer. While it
// waits, messages arriving for this process's own endpoints are still handled, as Windows
// does for sent messages, so two peers may send to each other without deadlock.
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
inline constexpr int DefaultSendTimeoutMs = 3000;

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
    // Starts listening; false when a live endpoint of this class exists already.
    bool listen();
    void close();
    WindowHandle handle() const;
    QString windowClass() const;
    // Called for every sent or posted message; a posted message's answer is discarded.
    void setHandler(Handler handler);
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
// Folder holding the endpoints (created 0700 on first use).
QString endpointFolder();
// The live window of this class, or nothing when none answers.
std::optional<WindowTarget> findWindow(const QString& windowClass);
// Sends and waits; nothing when the window is absent, the time-out passed or the peer failed.
std::optional<BusAnswer> send(const WindowTarget& target, BusMessage message, int timeoutMs = DefaultSendTimeoutMs);
// Delivers without waiting for the handler; false when the window is absent.
bool post(const WindowTarget& target, BusMessage message);
} // namespace WindowBus

} // namespace qm
