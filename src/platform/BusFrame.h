#pragma once
// Wire format of the window bus. Every frame is a 32-bit little-endian payload length and the
// payload; a length beyond the largest valid payload is refused before anything is read.
//   request: kind u8 | target u64 | number u32 | wParam u64 | lParam u64 | hasText u8 (0/1)
//            | textLength u16 (≤ 255, 0 without text) | text
//   answer:  kind u8 | result i64 | textLength u16 (≤ 254) | text
// All integers little-endian. A payload whose length does not match its own fields, or with an
// unknown kind, is malformed.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace qm::busframe {

enum class RequestKind : quint8 {
    Hello = 1, // find: answered by Welcome with the endpoint's handle
    Send = 2,  // answered by Answer after the handler ran
    Post = 3,  // answered by Received before the handler runs
};

enum class AnswerKind : quint8 {
    Welcome = 0x81,     // result = the endpoint's handle
    Answer = 0x82,      // result and atom text of a sent message
    Received = 0x83,    // a posted message was queued
    WrongWindow = 0x84, // the target handle is not this endpoint's (it was restarted)
};

// An atom name holds at most 255 bytes; an atom answer is read through a 255-byte buffer.
inline constexpr qsizetype MaxArgumentText = 255;
inline constexpr qsizetype MaxAnswerText = 254;
inline constexpr qsizetype LengthSize = 4;
inline constexpr qsizetype RequestFixedSize = 1 + 8 + 4 + 8 + 8 + 1 + 2;
inline constexpr qsizetype AnswerFixedSize = 1 + 8 + 2;
inline constexpr qsizetype MaxRequestPayload = RequestFixedSize + MaxArgumentText;
inline constexpr qsizetype MaxAnswerPayload = AnswerFixedSize + MaxAnswerText;

struct Request {
    RequestKind kind = RequestKind::Hello;
    quint64 target = 0;
    quint32 number = 0;
    quint64 wParam = 0;
    quint64 lParam = 0;
    std::optional<QByteArray> text;
};

struct Answer {
    AnswerKind kind = AnswerKind::Answer;
    qint64 result = 0;
    QByteArray text;
};

// Whole frames (length prefix included). Texts longer than their limit are cut to it.
QByteArray encode(const Request& request);
QByteArray encode(const Answer& answer);

// Payload (without the length prefix) to message; nothing when malformed.
std::optional<Request> parseRequest(QByteArrayView payload);
std::optional<Answer> parseAnswer(QByteArrayView payload);

enum class Split { NeedMore, Frame, Bad };
// Takes the first complete frame's payload off the front of `buffer`. Bad when the length
// prefix exceeds `maxPayload` (the connection is then to be closed).
Split takeFrame(QByteArray& buffer, qsizetype maxPayload, QByteArray& payload);
// How many more bytes the frame that `buffer` begins needs to be complete, for a buffer that
// takeFrame found short (NeedMore); at least 1.
qsizetype bytesMissing(QByteArrayView buffer);

} // namespace qm::busframe
