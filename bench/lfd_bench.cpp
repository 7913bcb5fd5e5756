// The explanation reader over a 9,999-record listing and a 50 MB explanation file, against
// reading the file's bytes once. Prints the ratios after the runs.
#include "core/DataTable.h"
#include "core/ExplanationReader.h"
#include "core/TReadLfd.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"
#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Records = 9999;
constexpr qint64 TargetBytes = 50LL << 20;

QByteArray sj(QStringView text) { return qm::cp932::fromUnicode(text); }

QByteArray itemName(int slot)
{
    return QByteArray("\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67") + QByteArray::number(slot) + ".LZH";
}

// Blocks for 90 % of the records, three captures of every fourth of those, in a shuffled
// order with other captured lines between them; the explanation text fills up to 50 MB.
QByteArray makeExplanationFile()
{
    std::vector<int> captures;
    for (int slot = 1; slot <= Records; ++slot) {
        if (slot % 10 == 0)
            continue;
        captures.push_back(slot);
        if (slot % 4 == 0) {
            captures.push_back(slot);
            captures.push_back(slot);
        }
    }
    QRandomGenerator gen(4711);
    std::shuffle(captures.begin(), captures.end(), gen);

    const QByteArray textLine =
        sj(u"　このソフトは表示を速くします。説明文の一行です。ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\r\n");
    const qint64 perBlock = TargetBytes / qint64(captures.size());
    const QByteArray header = sj(u"データ名：");
    const QByteArray forum = sj(u"  フォーラム名：FBENCH\r\n");
    const QByteArray library = sj(u"ライブラリ番号：7\r\n");
    const QByteArray number = sj(u"    データ番号：");
    const QByteArray prompt = sj(u"処理 (1:ダウンロード  E:終了)\r\n");
    const QByteArray other = sj(u"ﾗｲﾌﾞﾗﾘ 7 の ﾃﾞｰﾀ一覧を表示しています\r\n");
    QByteArray out;
    out.reserve(TargetBytes + (1 << 20));
    for (size_t i = 0; i < captures.size(); ++i) {
        const int slot = captures[i];
        const qsizetype blockStart = out.size();
        out += header + itemName(slot) + "\r\n" + QByteArray::number(slot).rightJustified(5, ' ') + "\r\n";
        out += forum + library + number + QByteArray::number(20000 + slot) + "\r\n";
        while (out.size() - blockStart < perBlock - 200)
            out += textLine;
        out += prompt;
        out += i % 3 ? sj(u"：1\r\n") : sj(u"：2\r\n");
        out += other;
    }
    return out;
}

struct Corpus {
    Corpus()
    {
        path = dir.filePath(QStringLiteral("BENCH.lfd"));
        bytes = makeExplanationFile();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
        for (int slot = 1; slot <= Records; ++slot) {
            qm::DataRecord& r = table.create(slot);
            r.Name = itemName(slot);
            r.State = slot % 7 == 0 ? qm::State::Marked : qm::State::Listed;
        }
    }
    void resetTable()
    {
        for (int slot = 1; slot <= Records; ++slot) {
            qm::DataRecord& r = *table.at(slot);
            r.ExplStart = r.ExplEnd = -1;
            r.State = slot % 7 == 0 ? qm::State::Marked : qm::State::Listed;
        }
    }
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    qm::DataTable table;
};

Corpus& corpus()
{
    static Corpus c;
    return c;
}

// The floor: every byte of the file once, through the same 8,192-byte reads.
void BM_ReadBytesOnce(benchmark::State& state)
{
    std::vector<char> buffer(8192);
    for (auto _ : state) {
        QFile f(corpus().path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            state.SkipWithError("cannot open");
        qint64 total = 0;
        for (qint64 n; (n = f.read(buffer.data(), qint64(buffer.size()))) > 0;)
            total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes.size());
}
BENCHMARK(BM_ReadBytesOnce)->Unit(benchmark::kMillisecond);

// Splitting the file into lines through the shared text reader, nothing else: the part of the
// scan that is line reading.
void BM_ReadLinesOnce(benchmark::State& state)
{
    for (auto _ : state) {
        qm::TextReader in(corpus().path);
        QByteArray line;
        qint64 lines = 0;
        while (in.readLine(line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes.size());
}
BENCHMARK(BM_ReadLinesOnce)->Unit(benchmark::kMillisecond);

// The same without a copy per line, as the explanation scanner reads.
void BM_ReadLineViewsOnce(benchmark::State& state)
{
    for (auto _ : state) {
        qm::TextReader in(corpus().path);
        QByteArrayView line;
        qint64 lines = 0;
        while (in.readLineView(line))
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * corpus().bytes.size());
}
BENCHMARK(BM_ReadLineViewsOnce)->Unit(benchmark::kMillisecond);

// The block rules and the name index on the calling thread, the file read in blocks.
void BM_ScanExplanations(benchmark::State& state)
{
    int blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        corpus().resetTable();
        state.ResumeTiming();
        blocks = qm::readExplanations(corpus().path, corpus().table).blocks;
    }
    state.counters["blocks"] = blocks;
    state.SetBytesProcessed(state.iterations() * corpus().bytes.size());
}
BENCHMARK(BM_ScanExplanations)->Unit(benchmark::kMillisecond);

// The whole reader as the window runs it: worker thread, hand-overs through the event loop
// with a row hook per block, progress, completion.
void BM_TReadLfd(benchmark::State& state)
{
    qm::WorkerPool workers;
    int updates = 0;
    int handovers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        corpus().resetTable();
        updates = 0;
        handovers = 0;
        int lastSlot = -1;
        state.ResumeTiming();
        QEventLoop loop;
        qm::TReadLfd reader(workers, corpus().table, corpus().path,
                            {[&](int slot) {
                                 ++updates;
                                 lastSlot = slot;
                             },
                             [&](int) { ++handovers; },
                             [&](const qm::ExplanationReadResult& r) {
                                 if (!r.error.isEmpty())
                                     state.SkipWithError(r.error.toStdString().c_str());
                                 loop.quit();
                             }});
        reader.start();
        loop.exec();
        benchmark::DoNotOptimize(lastSlot);
    }
    state.counters["updates"] = updates;
    state.counters["progress_calls"] = handovers;
    state.SetBytesProcessed(state.iterations() * corpus().bytes.size());
}
BENCHMARK(BM_TReadLfd)->Unit(benchmark::kMillisecond);

// How responsive the user-interface thread stays while the reader runs: a 1 ms timer ticks on
// it, and the largest gap between ticks (from start() to the completion) is reported. Reported,
// not judged: the figure depends on the machine's load.
void BM_TReadLfdUiTickGap(benchmark::State& state)
{
    qm::WorkerPool workers;
    double worstGap = 0;
    double sumGaps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        corpus().resetTable();
        state.ResumeTiming();
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 maxGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            maxGap = std::max(maxGap, now - lastTick);
            lastTick = now;
        });
        qm::TReadLfd reader(workers, corpus().table, corpus().path,
                            {[](int) {}, [](int) {},
                             [&](const qm::ExplanationReadResult& r) {
                                 if (!r.error.isEmpty())
                                     state.SkipWithError(r.error.toStdString().c_str());
                                 loop.quit();
                             }});
        clock.start();
        ticker.start();
        reader.start(); // the name index is built here, on this thread
        loop.exec();
        maxGap = std::max(maxGap, clock.nsecsElapsed() - lastTick);
        ticker.stop();
        worstGap = std::max(worstGap, maxGap / 1e6);
        sumGaps += maxGap / 1e6;
    }
    state.counters["max_tick_gap_ms"] = worstGap;
    state.counters["mean_max_gap_ms"] = sumGaps / double(state.iterations());
}
BENCHMARK(BM_TReadLfdUiTickGap)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each run's time per iteration.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions the mean stands for the benchmark, else its single run.
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if (mean || (r.run_type == Run::RT_Iteration && !means.count(r.run_name.function_name)))
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (mean)
                means.insert(r.run_name.function_name);
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> means;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    corpus(); // build the 50 MB file outside every timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.times.find("BM_ReadBytesOnce");
    if (floor != reporter.times.end() && floor->second > 0) {
        std::printf("\nexplanation file: %lld bytes, %d records\n", static_cast<long long>(corpus().bytes.size()),
                    Records);
        for (const auto& [name, t] : reporter.times) {
            if (name != floor->first && name != "BM_TReadLfdUiTickGap")
                std::printf("%-24s %8.1f ms = %5.2f x reading the bytes once (%.1f ms)\n", name.c_str(), t,
                            t / floor->second, floor->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
