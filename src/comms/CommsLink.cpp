/*
 * Carries requests to Tidewire's window as bus messages and turns the answers into bytes, numbers
 * or paths. A link comes from a window lookup or a known handle and keeps just that target and a
 * time-out. The asking methods go through send, which reports a missing answer as an empty
 * optional; they turn that into a CommsError, so a caller that can carry on without an answer uses
 * send itself.
 */
#include "CommsLink.h"

#include "CommsMessages.h"
#include "platform/Cp932.h"

#include <limits>

namespace qm {

CommsLink::CommsLink(WindowTarget target, int timeoutMs) : target_(std::move(target)), timeoutMs_(timeoutMs) {}

std::optional<CommsLink> CommsLink::find(int timeoutMs)
{
    auto target = WindowBus::findWindow(comms::TidewireWindowClass);
    if (!target || target->handle == 0)
        return std::nullopt;
    return CommsLink(*target, timeoutMs);
}

CommsLink CommsLink::forHandle(WindowHandle handle, int timeoutMs)
{
    return CommsLink(WindowTarget{comms::TidewireWindowClass, handle}, timeoutMs);
}

std::optional<BusAnswer> CommsLink::send(quint32 number, const std::optional<QByteArray>& atom, quint64 wParam,
                                         quint64 lParam) const
{
    BusMessage message;
    message.number = number;
    message.wParam = wParam;
    message.lParam = lParam;
    if (atom)
        message.text = cp932::cut(*atom, MaxAtomText);
    return WindowBus::send(target_, std::move(message), timeoutMs_);
}

bool CommsLink::post(quint32 number, quint64 wParam, quint64 lParam) const
{
    BusMessage message;
    message.number = number;
    message.wParam = wParam;
    message.lParam = lParam;
    return WindowBus::post(target_, std::move(message));
}

namespace {
[[noreturn]] void noAnswer(quint32 number)
{
    throw CommsError(QStringLiteral("Tidewireがメッセージ%1に応答しません").arg(number));
}
} // namespace

QByteArray CommsLink::askText(quint32 number) const
{
    const auto answer = send(number);
    if (!answer)
        noAnswer(number);
    if (answer->result == 0)
        return {};
    // The requester reads the atom through a 255-byte buffer: at most 254 bytes of text.
    return cp932::cut(answer->text, MaxAtomText);
}

qint64 CommsLink::askNumber(quint32 number) const
{
    const auto answer = send(number);
    if (!answer)
        noAnswer(number);
    return answer->result;
}

// A result of 0 arrives here as empty text, which parseDecimal refuses, so unlike askText this
// throws when Tidewire answers with nothing.
qint32 CommsLink::askInteger(quint32 number) const
{
    const QByteArray text = askText(number);
    const auto value = parseDecimal(text);
    if (!value)
        throw CommsError(QStringLiteral("'%1'は整数ではありません").arg(cp932::toUnicode(text)));
    return *value;
}

std::optional<QString> CommsLink::libraryLogPath(QByteArrayView query) const
{
    const auto answer = send(comms::LibraryLogPath, query.toByteArray());
    if (!answer)
        noAnswer(comms::LibraryLogPath);
    // The low 16 bits alone decide, so a result of 0x10000 also means no log, whereas askText
    // tests the whole result.
    if ((answer->result & 0xFFFF) == 0)
        return std::nullopt;
    return cp932::toUnicode(cp932::cut(answer->text, MaxAtomText));
}

std::optional<qint32> parseDecimal(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the most negative value fits too.
    qint64 value = 0;
    // Without a sign, "2147483648" brings value to -2147483648, below the limit of -2147483647,
    // and is refused; after a minus sign the limit is one lower and the same digits pass. Testing
    // after every digit also keeps the 64-bit value from overflowing on a long run of digits.
    const qint64 limit =
        negative ? qint64(std::numeric_limits<qint32>::min()) : -qint64(std::numeric_limits<qint32>::max());
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 - (c - '0');
        if (value < limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? value : -value);
}

} // namespace qm
