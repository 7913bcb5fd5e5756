/*
 * Converts requests and answers to byte frames and back. A frame is a 32-bit little-endian payload
 * length followed by the payload, whose fixed fields come first and whose text comes last. On the
 * way out, encode builds the payload and withLength puts the length before it. On the way in,
 * bytesMissing tells how much more to read, takeFrame cuts a whole frame off the buffer, and
 * parseRequest or parseAnswer checks its payload. The parsers must read the fields in the order
 * and widths that encode writes.
 */
#include "BusFrame.h"

#include <QtEndian>

#include <algorithm>

namespace qm::busframe {

namespace {
// T sets the width on the wire, so callers name it explicitly; put<quint16> of 258 appends the
// bytes 02 01 on any host.
template <typename T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Reads fixed-size fields off a payload, tracking whether it ran short.
class Reader {
public:
    explicit Reader(QByteArrayView data) : data_(data) {}
    template <typename T> T get()
    {
        // A short read yields zero and leaves the position alone. The failure sticks in ok_, so
        // callers may read several fields and learn of it once, from rest().
        if (pos_ + qsizetype(sizeof(T)) > data_.size()) {
            ok_ = false;
            return T{};
        }
        const T value = qFromLittleEndian<T>(data_.data() + pos_);
        pos_ += sizeof(T);
        return value;
    }
    // The rest of the payload, which must be exactly `size` bytes.
    std::optional<QByteArray> rest(qsizetype size)
    {
        // Bytes left over are refused just as missing ones are, so the length field and the
        // payload size must agree.
        if (!ok_ || data_.size() - pos_ != size)
            return std::nullopt;
        // The copy lets the text outlive the buffer behind the view.
        return data_.sliced(pos_).toByteArray();
    }
private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

QByteArray withLength(const QByteArray& payload)
{
    QByteArray frame;
    frame.reserve(LengthSize + payload.size());
    put<quint32>(frame, quint32(payload.size()));
    frame.append(payload);
    return frame;
}
} // namespace

QByteArray encode(const Request& request)
{
    // The text is cut before its length is written, so the two agree; a longer text loses its end
    // without an error.
    const QByteArray text = request.text ? request.text->left(MaxArgumentText) : QByteArray();
    QByteArray payload;
    payload.reserve(RequestFixedSize + text.size());
    put<quint8>(payload, quint8(request.kind));
    put<quint64>(payload, request.target);
    put<quint32>(payload, request.number);
    put<quint64>(payload, request.wParam);
    put<quint64>(payload, request.lParam);
    // An absent text and an empty one both have length 0, and only this flag tells them apart.
    // With it the fixed fields take 1+8+4+8+8+1+2 = 32 bytes, so a text of 5 bytes makes a payload
    // of 37.
    put<quint8>(payload, request.text ? 1 : 0);
    put<quint16>(payload, quint16(text.size()));
    payload.append(text);
    return withLength(payload);
}

QByteArray encode(const Answer& answer)
{
    const QByteArray text = answer.text.left(MaxAnswerText);
    QByteArray payload;
    payload.reserve(AnswerFixedSize + text.size());
    put<quint8>(payload, quint8(answer.kind));
    put<qint64>(payload, answer.result);
    put<quint16>(payload, quint16(text.size()));
    payload.append(text);
    return withLength(payload);
}

std::optional<Request> parseRequest(QByteArrayView payload)
{
    if (payload.size() < RequestFixedSize || payload.size() > MaxRequestPayload)
        return std::nullopt;
    Reader in(payload);
    Request r;
    const auto kind = in.get<quint8>();
    // The number is checked before the cast, so r.kind stays between Hello and Post; a kind added
    // after Post needs this bound moved.
    if (kind < quint8(RequestKind::Hello) || kind > quint8(RequestKind::Post))
        return std::nullopt;
    r.kind = RequestKind(kind);
    r.target = in.get<quint64>();
    r.number = in.get<quint32>();
    r.wParam = in.get<quint64>();
    r.lParam = in.get<quint64>();
    const auto hasText = in.get<quint8>();
    const auto length = in.get<quint16>();
    // The flag must be 0 or 1, and a text marked absent cannot have a length.
    if (hasText > 1 || length > MaxArgumentText || (hasText == 0 && length != 0))
        return std::nullopt;
    auto text = in.rest(length);
    if (!text)
        return std::nullopt;
    if (hasText)
        r.text = std::move(*text);
    return r;
}

std::optional<Answer> parseAnswer(QByteArrayView payload)
{
    if (payload.size() < AnswerFixedSize || payload.size() > MaxAnswerPayload)
        return std::nullopt;
    Reader in(payload);
    Answer a;
    const auto kind = in.get<quint8>();
    if (kind < quint8(AnswerKind::Welcome) || kind > quint8(AnswerKind::WrongWindow))
        return std::nullopt;
    a.kind = AnswerKind(kind);
    a.result = in.get<qint64>();
    const auto length = in.get<quint16>();
    if (length > MaxAnswerText)
        return std::nullopt;
    auto text = in.rest(length);
    if (!text)
        return std::nullopt;
    a.text = std::move(*text);
    return a;
}

Split takeFrame(QByteArray& buffer, qsizetype maxPayload, QByteArray& payload)
{
    if (buffer.size() < LengthSize)
        return Split::NeedMore;
    const quint32 length = qFromLittleEndian<quint32>(buffer.constData());
    // The length is judged as soon as it has arrived, so an oversized frame is refused without
    // waiting for its bytes. Comparing in 64 bits keeps a large length from turning negative.
    if (qint64(length) > qint64(maxPayload))
        return Split::Bad;
    if (buffer.size() < LengthSize + qsizetype(length))
        return Split::NeedMore;
    // The payload is copied out before the frame is removed; bytes of a following frame stay at
    // the front for the next call. NeedMore and Bad change neither argument.
    payload = buffer.mid(LengthSize, length);
    buffer.remove(0, LengthSize + length);
    return Split::Frame;
}

qsizetype bytesMissing(QByteArrayView buffer)
{
    if (buffer.size() < LengthSize)
        return LengthSize - buffer.size();
    const qint64 whole = LengthSize + qint64(qFromLittleEndian<quint32>(buffer.data()));
    // With a length of 10 and 6 bytes buffered, 14 - 6 = 8 are missing. A buffer that already
    // holds the whole frame still gives 1, so the result is never zero or negative.
    return qsizetype(std::max<qint64>(whole - buffer.size(), 1));
}

} // namespace qm::busframe
