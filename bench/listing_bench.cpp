// Reading and writing back a full listing (9,999 lines), and the line parser alone.
#include "core/DataTable.h"
#include "core/ListingFile.h"
#include "core/ListingLine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

namespace {

// Times ReadListing, WriteListing and parseListingLine on one generated listing. makeListing
// builds it in memory with no random input, so runs are comparable. The read and write benchmarks
// share a copy on disk, held by a static fixture, while the parser benchmark splits its own copy
// in memory and touches no file.
constexpr int Lines = 9999;

// A forum listing in the host's layout: descending numbers, some marks, CP932 names.
QByteArray makeListing()
{
    const QByteArray sjis("\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67"); // a name with 0x5C trail bytes
    QByteArray out;
    // A line takes at most 59 bytes, so 72 for each leaves room and the buffer never regrows.
    out.reserve(Lines * 72);
    for (int n = Lines; n >= 1; --n) {
        // Multiples of seven get the mark: 9996 starts "9996* ", while 9999 gives "9999 NIF19999
        // 97/04/04  369963  999 B " and then the name.
        QByteArray line = QByteArray::number(n) + (n % 7 == 0 ? "* " : " ");
        line += "NIF" + QByteArray::number(10000 + n % 50000).rightJustified(5, '0');
        line += " 97/" + QByteArray::number(1 + n % 12).rightJustified(2, '0') + "/"
            + QByteArray::number(1 + n % 28).rightJustified(2, '0');
        line += " " + QByteArray::number(n * 37 % 2000000).rightJustified(7, ' ');
        line += " " + QByteArray::number(n % 1000).rightJustified(4, ' ');
        line += n % 2 ? " B " : " T ";
        line += sjis + QByteArray::number(n) + ".LZH\r\n";
        out += line;
    }
    return out;
}

struct Fixture {
    Fixture()
    {
        path = dir.filePath(QStringLiteral("BENCH.LOG"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeListing()) < 0)
            std::abort();
    }
    QTemporaryDir dir;
    QString path;
};

Fixture& fixture()
{
    // Built on the first call, so running the parser benchmark alone writes no file; the temporary
    // folder goes at exit.
    static Fixture f;
    return f;
}

qm::ListingReadOptions forumOptions()
{
    qm::ListingReadOptions o;
    o.CurrentForumName = "FBENCH";
    o.CurrentLibraryNo = 7;
    return o;
}

void BM_ReadListing(benchmark::State& state)
{
    qm::DataTable table;
    const auto options = forumOptions();
    for (auto _ : state) {
        // The table is reused, so the count stays at Lines only if each read replaces the records
        // of the last.
        const auto result = qm::ReadListing(fixture().path, table, options);
        if (result.formatError || table.count() != Lines)
            state.SkipWithError("listing did not read");
        benchmark::DoNotOptimize(result.count);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_ReadListing)->Unit(benchmark::kMillisecond);

// The first read of a process: the listing read ahead on a worker thread into a new table,
// with memory the allocator has still to take from the system (page faults included). Each
// read runs on a thread of its own, and the pages freed before it went back to the system.
void BM_ReadListingCold(benchmark::State& state)
{
    const auto options = forumOptions();
    double faults = 0;
    for (auto _ : state) {
        auto table = std::make_unique<qm::DataTable>();
        malloc_trim(0);
        double seconds = 0;
        qm::ListingReadResult result;
        std::thread reader([&] {
            pthread_setname_np(pthread_self(), "cold-read"); // for a profile of this thread alone
            rusage before{};
            getrusage(RUSAGE_THREAD, &before);
            const auto start = std::chrono::steady_clock::now();
            result = qm::ReadListing(fixture().path, *table, options);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            rusage after{};
            getrusage(RUSAGE_THREAD, &after);
            faults += double(after.ru_minflt - before.ru_minflt);
        });
        reader.join();
        if (result.formatError || table->count() != Lines)
            state.SkipWithError("listing did not read");
        state.SetIterationTime(seconds);
        table.reset();
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadListingCold)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteListing(benchmark::State& state)
{
    qm::DataTable table;
    qm::ReadListing(fixture().path, table, forumOptions());
    // A separate name keeps the input of the read benchmark unchanged.
    const QString out = fixture().dir.filePath(QStringLiteral("OUT.LOG"));
    for (auto _ : state)
        qm::WriteListing(out, table, false);
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_WriteListing)->Unit(benchmark::kMillisecond);

void BM_ParseLines(benchmark::State& state)
{
    const QByteArray bytes = makeListing();
    // Each piece keeps its trailing CR, and the final newline leaves an empty last piece, so
    // 10,000 pieces are parsed and counted.
    const QList<QByteArray> lines = bytes.split('\n');
    qm::ListingLine fields;
    for (auto _ : state) {
        for (const QByteArray& line : lines)
            benchmark::DoNotOptimize(qm::parseListingLine(line, fields));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ParseLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
