#pragma once
// CommsLink client: synchronous requests to Tidewire's window over the window bus. Text
// answers arrive as atoms (CP932, at most 254 bytes); a result of 0 reads as empty text.
#include "platform/Errors.h"
#include "platform/WindowBus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace qm {

// Tidewire did not answer, or an answer did not convert.
class CommsError final : public CommandError {
public:
    using CommandError::CommandError;
};

class CommsLink final {
public:
    explicit CommsLink(WindowTarget target, int timeoutMs = DefaultSendTimeoutMs);

    // Tidewire's window (class TTidewireMain), or nothing when none answers.
    static std::optional<CommsLink> find(int timeoutMs = DefaultSendTimeoutMs);
    // The link to a handle found earlier (the class is always Tidewire's).
    static CommsLink forHandle(WindowHandle handle, int timeoutMs = DefaultSendTimeoutMs);

    WindowHandle handle() const { return target_.handle; }
    const WindowTarget& target() const { return target_; }

    // One synchronous message; `atom` travels as the message's text. Nothing when the window
    // is gone or did not answer in time.
    std::optional<BusAnswer> send(quint32 number, const std::optional<QByteArray>& atom = {}, quint64 wParam = 0,
                                  quint64 lParam = 0) const;
    // Posts without waiting; false when the window is gone.
    bool post(quint32 number, quint64 wParam = 0, quint64 lParam = 0) const;

    // Text answer of a request (0 = empty). Throws CommsError when there is no answer.
    QByteArray askText(quint32 number) const;
    // Numeric answer of a request. Throws CommsError when there is no answer.
    qint64 askNumber(quint32 number) const;
    // Text answer read as a decimal integer. Throws CommsError when there is no answer or the
    // text is not a 32-bit decimal integer.
    qint32 askInteger(quint32 number) const;

    // Listing log path of a "GO,number" query (message 1045); nothing when Tidewire knows no
    // log (low 16 bits of the answer 0). Throws CommsError when there is no answer.
    std::optional<QString> libraryLogPath(QByteArrayView query) const;

private:
    WindowTarget target_;
    int timeoutMs_;
};

// An optional sign and decimal digits that fit a 32-bit signed integer; nothing otherwise.
std::optional<qint32> parseDecimal(QByteArrayView text);

// The information box's text for a Tidewire that is not running (or no longer answers).
inline QString tidewireNotRunningText() { return QStringLiteral("Tidewireが起動していません"); }

} // namespace qm
