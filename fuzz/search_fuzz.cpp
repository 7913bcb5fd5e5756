// Search over a listing log of any content with a mix of criteria chosen by the input: the
// worker never crashes or hangs, and the fast reading gives exactly the hits of the
// line-by-line reading.
#include "platform/WorkerPool.h"
#include "search/HitList.h"
#include "search/RegexLibrary.h"
#include "search/SearchCriteria.h"
#include "search/SearchRange.h"
#include "search/TSearchExec.h"

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QList<QByteArray> hitsOf(qm::WorkerPool& workers, const qm::SearchCriteria& criteria, const qm::SearchRange& range,
                         qm::RegexLibrary& regex, qm::SearchTuning tuning)
{
    qm::HitList hits;
    qm::TSearchExec exec(workers, criteria, range, hits, &regex, nullptr, tuning);
    exec.Execute();
    QList<QByteArray> out;
    for (int i = 1; i <= hits.HitCount(); ++i) {
        const qm::DataRecord& r = *hits.at(i);
        out << QByteArray::number(r.Number) + '|' + r.UploaderID.toByteArray() + '|' + r.Date.toByteArray() + '|'
                + QByteArray::number(r.Size) + '|' + QByteArray::number(r.RefCount) + '|' + r.Kind.toByteArray() + '|'
                + r.Name.toByteArray() + '|' + r.ForumName.toByteArray();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qm::RegexLibrary regex;
    static const bool loaded = regex.LoadRegexLibrary();
    static const QString path = QStringLiteral("/tmp/qm-search-fuzz-%1.log").arg(::getpid());
    if (size < 3)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const uint8_t flags = data[0];
    const size_t nameLength = std::min<size_t>(data[1] % 16, size - 2);
    qm::SearchCriteria criteria;
    criteria.Substring = QByteArray(bytes + 2, static_cast<qsizetype>(nameLength));
    criteria.CaseSensitive = flags & 1;
    criteria.UseRegex = loaded && (flags & 2);
    criteria.Fuzzy = criteria.UseRegex && (flags & 4);
    if (flags & 8)
        criteria.Date = (flags & 16) ? "1996/06/01" : "2010/01/01";
    criteria.DateOnOrAfter = flags & 32;
    if (flags & 64)
        criteria.RefCountLimit = 50;
    if (flags & 128)
        criteria.SizeLimit = 100000;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes + 2 + nameLength, static_cast<qint64>(size - 2 - nameLength));
    file.close();
    // The same log twice (same library) and once more as another library.
    const qm::SearchRange range{{path, "FFUZZ", 1}, {path, "FFUZZ", 1}, {path, "FFUZZ", 2}};

    qm::WorkerPool workers; // the readers of this input's searches
    const QList<QByteArray> reference = hitsOf(workers, criteria, range, regex, {false, 1});
    if (hitsOf(workers, criteria, range, regex, {true, 1}) != reference
        || hitsOf(workers, criteria, range, regex, {true, 3}) != reference)
        std::abort();
    return 0;
}
