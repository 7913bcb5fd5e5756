// Window-bus frames come from another process: any bytes split and parse without reading
// outside the buffer, and whatever parses encodes back to the same message.
#include "platform/BusFrame.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qm::busframe;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (auto request = parseRequest(input)) {
        check(!request->text || request->text->size() <= MaxArgumentText);
        const QByteArray frame = encode(*request);
        check(frame.mid(LengthSize) == input);
    }
    if (auto answer = parseAnswer(input)) {
        check(answer->text.size() <= MaxAnswerText);
        check(encode(*answer).mid(LengthSize) == input);
    }

    // A stream of frames: each step either takes a frame, waits for more, or refuses.
    QByteArray buffer = input;
    QByteArray payload;
    for (int steps = 0; steps < 64; ++steps) {
        const qsizetype before = buffer.size();
        const Split split = takeFrame(buffer, MaxRequestPayload, payload);
        if (split != Split::Frame)
            break;
        check(payload.size() <= MaxRequestPayload);
        check(buffer.size() == before - LengthSize - payload.size());
        (void)parseRequest(payload);
    }
    return 0;
}
