// Library list line parser: any bytes parse without reading outside the line, a parsed line
// obeys the line rules, and the label built from it fits the entry's Name.
#include "comms/LibraryList.h"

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
    // The reader hands over lines without their line end; the fuzzer's input is one line.
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = qm::ParseLibraryListLine(line);
    if (!parsed)
        return 0;
    check(line.contains('/'));
    check(line.contains(' '));
    // The title is a tail of the line after its first '/'.
    check(line.endsWith(parsed->title));
    check(parsed->title.size() < line.size() - line.indexOf('/'));
    const QByteArray label = qm::LibraryLabel(parsed->number, parsed->title);
    check(label.size() <= 100);
    check(label.startsWith("LIB(" + QByteArray::number(parsed->number) + ')') || label.size() == 100);
    return 0;
}
