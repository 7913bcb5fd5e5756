// Listing line parser: any bytes parse without reading outside the line, and whatever parses
// as a table item survives being written back and read again.
#include "core/DataTable.h"
#include "core/ListingFile.h"
#include "core/ListingLine.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool inside(QByteArrayView part, QByteArrayView whole)
{
    return part.isEmpty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void store(qm::DataRecord& r, const qm::ListingLine& f)
{
    qm::storeListingFields(f, r);
    r.State = f.starred ? qm::State::Marked : qm::State::Listed;
}

QByteArray written(int slot, const qm::DataRecord& r, bool fileFind)
{
    QByteArray line;
    qm::appendListingLine(line, slot, r, fileFind);
    return line;
}

// Reads a written line back into `r`; it must parse as an item in the same slot.
void readBack(const QByteArray& line, int slot, qm::DataRecord& r)
{
    qm::ListingLine f;
    check(qm::parseListingLine(line, f) == qm::ListingLineResult::Item);
    check(f.number == slot);
    store(r, f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader hands lines without their line end.
    QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const qsizetype lf = line.indexOf('\n'); lf >= 0)
        line = line.first(lf);

    qm::ListingLine f;
    if (qm::parseListingLine(line, f) != qm::ListingLineResult::Item)
        return 0;
    check(inside(f.uploaderID, line) && inside(f.date, line) && inside(f.kind, line) && inside(f.name, line));
    check(f.uploaderID.size() >= 1 && f.uploaderID.size() <= 8);
    check(f.date.size() == 8 && f.kind.size() <= 1);
    check(f.name.isEmpty() || static_cast<unsigned char>(f.name.back()) > 32);
    if (!qm::DataTable::isSlot(f.number))
        return 0;

    for (const bool fileFind : {false, true}) {
        qm::DataRecord first;
        store(first, f);
        // The first trip may pad an empty kind or drop blanks at the end of a cut name;
        // from then on the line stays the same.
        const QByteArray a = written(f.number, first, fileFind);
        qm::DataRecord second;
        readBack(a, f.number, second);
        check(second.UploaderID == first.UploaderID && second.Date == first.Date);
        check(second.Size == first.Size && second.RefCount == first.RefCount);
        check(first.Kind.isEmpty() ? second.Kind.view() == " " : second.Kind == first.Kind);
        check(first.Name.view().startsWith(second.Name.view()));
        check(second.State == (fileFind ? qm::State::Listed : first.State));
        const QByteArray b = written(f.number, second, fileFind);
        qm::DataRecord third;
        readBack(b, f.number, third);
        check(written(f.number, third, fileFind) == b);
    }
    return 0;
}
