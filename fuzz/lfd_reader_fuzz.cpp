// Fuzz target for the explanation file reader: arbitrary bytes as an ".lfd" file against a
// small listing. Checks that every range the reader stores lies inside the file and starts at
// a header line, that the viewer's range read gives exactly those bytes, and that reading in
// blocks (small ones here, so that lines cross them) finds the blocks that reading line by
// line finds.
#include "core/DataTable.h"
#include "core/ExplanationFile.h"
#include "core/ExplanationReader.h"
#include "platform/BlockLineReader.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <vector>

namespace {

QTemporaryFile& scratch()
{
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        std::abort();
    return file;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

using Seen = std::tuple<int, qint32, qint32, QByteArray, int, qint64, int>;

template <typename Reader> std::vector<Seen> blocksOf(Reader& in, const qm::DataTable& table, qint64 limit)
{
    std::vector<Seen> out;
    qm::ExplanationScanOptions options;
    options.offsetLimit = limit;
    qm::scanExplanations(in, qm::ExplanationNameIndex(table), options, {}, [&](const qm::ExplanationBlock& b) {
        out.emplace_back(b.slot, b.start, b.end, b.forumName.value_or("-"), b.libraryNo ? int(*b.libraryNo) : -1,
                         b.number ? qint64(*b.number) : -1, int(b.answer));
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTemporaryFile& file = scratch();
    check(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size() && file.flush());

    qm::DataTable table;
    const char* names[] = {"A.LZH", "B.LZH", "A.LZH", "", "1"};
    for (int i = 0; i < 5; ++i) {
        qm::DataRecord& r = table.create(i + 1);
        r.Name = QByteArray(names[i]);
        r.State = i == 2 ? qm::State::Marked : qm::State::Listed;
    }
    table.create(qm::DataTable::LastSlot).Name = QByteArray("A.LZH");

    // A low offset limit now and then exercises the stop before 32-bit offsets overflow.
    const qint64 limit = size > 0 && data[0] == 0xFF ? qint64(size / 2) : INT32_MAX;
    {
        qm::TextReader lines(file.fileName());
        const std::vector<Seen> reference = blocksOf(lines, table, limit);
        qm::BlockLineReader blocks(file.fileName(), std::numeric_limits<qint64>::max(),
                                   16 + (size > 1 ? data[1] % 64 : 0));
        check(blocksOf(blocks, table, limit) == reference);
    }
    qm::readExplanations(file.fileName(), table, limit);

    const QByteArray header = qm::cp932::fromUnicode(u"データ名：");
    for (int slot = 1; slot <= table.MaxDataNo(); ++slot) {
        const qm::DataRecord* r = table.at(slot);
        if (!r)
            continue;
        if (r->ExplStart == -1) {
            check(r->ExplEnd == -1);
            continue;
        }
        check(r->ExplStart >= 0 && r->ExplStart <= r->ExplEnd && r->ExplEnd <= bytes.size());
        check(r->ExplEnd <= limit);
        check(bytes.mid(r->ExplStart).startsWith(header));
        const qm::ExplanationText shown = qm::readExplanationRange(file.fileName(), r->ExplStart, r->ExplEnd);
        check(shown.bytes == bytes.mid(r->ExplStart, r->ExplEnd - r->ExplStart));
        check(r->State == qm::State::ExplOther || r->State == qm::State::ExplYes
              || r->State == qm::State::MarkedExplOther || r->State == qm::State::MarkedExplYes);
    }
    return 0;
}
