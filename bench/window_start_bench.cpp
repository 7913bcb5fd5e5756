// The window's start: the real quillmap, beside tidewire-standin serving a 9,999-item listing
// (with its explanation file), from exec to the first paint of the data list with rows in,
// against the smallest Qt Widgets program that shows and paints one window (first_paint_window,
// built in the same tree). Both write the monotonic clock at that paint to QM_FIRST_PAINT_LOG;
// the time from just before the start to that stamp is the iteration's time. Runs under the
// DISPLAY it is given, else under an Xvfb of its own. Prints the ratio after the runs.
#include "platform/Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

constexpr int Items = 9999;

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString binPath(const char* name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const qint64 end = monotonicNs() + qint64(timeoutMs) * 1000000;
    while (!done()) {
        if (monotonicNs() > end)
            return false;
        QThread::usleep(500);
    }
    return true;
}

// The 9,999 lines of a forum listing, newest first, with Japanese titles after the file names.
QByteArray listing()
{
    const QByteArray title = qm::cp932::fromUnicode(u"グラフィック表示ソフト　ﾃｽﾄ版");
    QByteArray out;
    for (int n = Items; n >= 1; --n) {
        char line[96];
        std::snprintf(line, sizeof line, "%4d%c MMP%05d %02d/%02d/%02d %7d %4d B GRAPH%04d.LZH ", n,
                      n % 13 == 0 ? '*' : ' ', (n * 37) % 100000, 90 + (n / 1200) % 9, 1 + n % 12, 1 + n % 28,
                      1000 + (n * 7919) % 900000, (n * 31) % 500, n);
        out += line + title + "\r\n";
    }
    return out;
}

// Explanation blocks for every tenth item.
QByteArray explanations()
{
    const auto sj = [](QStringView s) { return qm::cp932::fromUnicode(s); };
    QByteArray out;
    for (int n = 10; n <= Items; n += 10) {
        out += sj(u"データ名：") + "GRAPH" + QByteArray::number(n).rightJustified(4, '0') + ".LZH\r\n";
        out += QByteArray::number(n).rightJustified(5, ' ') + "\r\n";
        out += sj(u"  フォーラム名：FBENCH\r\nライブラリ番号：1\r\n補足説明：\r\n");
        out += sj(u"　グラフィックを速く表示するソフトです。\r\n");
        out += sj(u"処理 (1:ダウンロード  E:終了)\r\n：2\r\n");
    }
    return out;
}

struct Setup {
    Setup()
    {
        const QString root = dir.path();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        const QString runtime = root + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QDir().mkpath(root + QStringLiteral("/config/Orrin"));
        settingsPath = root + QStringLiteral("/config/Orrin/Quillmap.ini");
        paintLog = root + QStringLiteral("/first-paint");
        qputenv("QM_FIRST_PAINT_LOG", QFile::encodeName(paintLog));

        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            for (int n = 90; n < 99 && !xvfb; ++n) {
                const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
                if (QFileInfo::exists(socket))
                    continue;
                xvfb.emplace();
                xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                                      QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
                if (!xvfb->waitForStarted(5000) || !waitUntil([&] { return QFileInfo::exists(socket); }, 10000)) {
                    xvfb.reset();
                    continue;
                }
                qputenv("DISPLAY", QStringLiteral(":%1").arg(n).toLatin1());
            }
        }
        qputenv("QT_QPA_PLATFORM", "xcb");

        const QString logs = root + QStringLiteral("/log/FBENCH/");
        QDir().mkpath(logs);
        log = logs + QStringLiteral("LIB01.LOG");
        lfd = logs + QStringLiteral("LIB01.lfd");
        listingBytes = listing();
        explanationBytes = explanations();
        ok = writeFile(log, listingBytes) && writeFile(lfd, explanationBytes);
        const QString manifest = root + QStringLiteral("/manifest.ini");
        const QByteArray text = "[folders]\nLogFolder=" + QFile::encodeName(root) + "/log/\nUploadFolder="
                                + QFile::encodeName(root) + "/upload/\nDownloadFolder=" + QFile::encodeName(root)
                                + "/download/\nPAD=PAD\n\n[context]\nkind=4\nforumTitle=ベンチマーク\nforum=FBENCH\nlog="
                                + QFile::encodeName(log) + "\nlibraryTitle=グラフィック\nlibrary=1\n\n[libraries]\nFBENCH,1="
                                + QFile::encodeName(log) + "\n";
        ok = ok && writeFile(manifest, text);
        standin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        standin.start(binPath("tidewire-standin"), {QStringLiteral("--manifest"), manifest});
        const QString endpoint = runtime + QStringLiteral("/orrin/TTidewireMain");
        ok = ok && standin.waitForStarted(5000) && waitUntil([&] { return QFileInfo::exists(endpoint); }, 10000);
    }
    ~Setup()
    {
        standin.terminate();
        standin.waitForFinished(5000);
        if (xvfb) {
            xvfb->terminate();
            xvfb->waitForFinished(5000);
        }
    }
    // One start of `program`: the time from just before it to its first paint, or nothing.
    std::optional<double> start(const QString& program, bool endsItself)
    {
        // Every start finds the same files: the close writes the listing back with the states
        // the reader set, and the window's settings.
        writeFile(log, listingBytes);
        writeFile(lfd, explanationBytes);
        writeFile(settingsPath, "[Env]\nInspectorDisp=1\nInspectorWidth=230\nWidth=900\nHeight=600\n"
                                "FileTrayHeight=300\nFullChange=0\nExplEditDisp=1\n");
        QFile::remove(paintLog);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 before = monotonicNs();
        p.start(program, {});
        std::optional<double> seconds;
        if (p.waitForStarted(10000) && waitUntil([&] { return QFileInfo(paintLog).size() > 0; }, 30000)) {
            QFile f(paintLog);
            if (f.open(QIODevice::ReadOnly))
                seconds = double(f.readAll().trimmed().toLongLong() - before) / 1e9;
        }
        if (!endsItself || !p.waitForFinished(5000))
            p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
        return seconds;
    }
    QTemporaryDir dir;
    QString log;
    QString lfd;
    QByteArray listingBytes;
    QByteArray explanationBytes;
    QString settingsPath;
    QString paintLog;
    std::optional<QProcess> xvfb;
    QProcess standin;
    bool ok = false;
};

std::unique_ptr<Setup> theSetup;

Setup& setup()
{
    if (!theSetup)
        theSetup = std::make_unique<Setup>();
    return *theSetup;
}

void run(benchmark::State& state, const char* program, bool endsItself)
{
    if (!setup().ok) {
        state.SkipWithError("the listing, the stand-in or the display could not be set up");
        return;
    }
    for (auto _ : state) {
        const std::optional<double> t = setup().start(binPath(program), endsItself);
        if (!t) {
            state.SkipWithError("no first paint within 30 s");
            return;
        }
        state.SetIterationTime(*t);
    }
}

void BM_MinimalWindowFirstPaint(benchmark::State& state) { run(state, "first_paint_window", true); }
// One start per repetition; the median of the starts stands for the program.
BENCHMARK(BM_MinimalWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_QuillmapFirstPaint(benchmark::State& state) { run(state, "quillmap", false); }
BENCHMARK(BM_QuillmapFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true);

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.function_name)))
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (median)
                medians.insert(r.run_name.function_name);
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto minimal = reporter.times.find("BM_MinimalWindowFirstPaint");
    const auto quillmap = reporter.times.find("BM_QuillmapFirstPaint");
    if (minimal != reporter.times.end() && quillmap != reporter.times.end() && minimal->second > 0)
        std::printf("\nwindow start: quillmap %.1f ms to its first paint with %d rows = %.2f x a minimal "
                    "Qt Widgets window (%.1f ms)\n",
                    quillmap->second, Items, quillmap->second / minimal->second, minimal->second);
    theSetup.reset(); // the stand-in and the display end before the program
    benchmark::Shutdown();
    return 0;
}
