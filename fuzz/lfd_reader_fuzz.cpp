// Fuzz target for the explanation file reader: arbitrary bytes as an ".lfd" file against a
// small listing. Checks that every range the reader stores lies inside the file and starts at
// a header line, and that the viewer's range read gives exactly those bytes.
#include "core/DataTable.h"
#include "core/ExplanationFile.h"
#include "core/ExplanationReader.h"
#include "platform/Cp932.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <cstdint>
#include <cstdlib>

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
        const qm::ExplanationText shown =
            qm::readExplanationRange(file.fileName(), r->ExplStart, r->ExplEnd);
        check(shown.bytes == bytes.mid(r->ExplStart, r->ExplEnd - r->ExplStart));
        check(r->State == qm::State::ExplOther || r->State == qm::State::ExplYes
              || r->State == qm::State::MarkedExplOther || r->State == qm::State::MarkedExplYes);
    }
    return 0;
}
