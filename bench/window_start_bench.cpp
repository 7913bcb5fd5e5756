// The window's start: the real quillmap, beside tidewire-standin serving a 9,999-item listing
// (with its explanation file), from exec to the first paint of the data list with rows in,
// against the smallest Qt Widgets program that shows and paints one window (first_paint_window,
// built in the same tree). Both write the monotonic clock at that paint to QM_FIRST_PAINT_LOG;
// the time from just before the start to that stamp is the iteration's time. Runs under the
// DISPLAY it is given, else under an Xvfb of its own. The two start in turn; prints the
// medians and the median ratio of the pairs after the runs.
#include "platform/Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int Items = 9999;

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString binPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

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
        // The runtime folder in memory, as a desktop session's /run/user/<uid> is: its lock
        // files are synced to the disk otherwise, which a user's start never waits for.
        const QString runtime = (runtimeDir.isValid() ? runtimeDir.path() : root) + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QDir().mkpath(root + QStringLiteral("/config/Orrin"));
        settingsPath = root + QStringLiteral("/config/Orrin/Quillmap.ini");
        // A window as the demo shows it, the viewer on.
        writeFile(settingsPath,
                  "[Env]\nInspectorDisp=1\nInspectorWidth=230\nWidth=900\nHeight=600\n"
                  "FileTrayHeight=300\nFullChange=0\nExplEditDisp=1\n");
        paintLog = root + QStringLiteral("/first-paint");
        qputenv("QM_FIRST_PAINT_LOG", QFile::encodeName(paintLog));

        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            for (int n = 90; n < 99 && !xvfb; ++n) {
                const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
                if (QFileInfo::exists(socket))
                    continue;
                xvfb.emplace();
                xvfb->start(QStringLiteral("Xvfb"),
                            {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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
        const QByteArray text = "[folders]\nLogFolder=" + QFile::encodeName(root)
            + "/log/\nUploadFolder=" + QFile::encodeName(root) + "/upload/\nDownloadFolder=" + QFile::encodeName(root)
            + "/download/\nPAD=PAD\n\n[context]\nkind=4\nforumTitle=ベンチマーク\nforum=FBENCH\nlog="
            + QFile::encodeName(log)
            + "\nlibraryTitle=グラフィック\nlibrary=1\n\n[libraries]\nFBENCH,1=" + QFile::encodeName(log) + "\n";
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
        // Every start finds the same listing: the close writes it back with the states the
        // reader set. The settings are the ones the previous start left, as for a user's
        // every start but the first.
        writeFile(log, listingBytes);
        writeFile(lfd, explanationBytes);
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
    QTemporaryDir runtimeDir{QStringLiteral("/dev/shm/window_start_bench-XXXXXX")};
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
    double minimalMs = 0;
    double quillmapMs = 0;
    double ratio = 0; // the median of the ratios of each pair of starts
};
std::optional<Figures> figures;

// The two programs start in turn, a pair per iteration, so that a drift of the machine's speed
// moves both alike; the iteration's time is quillmap's.
void BM_WindowStart(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("the listing, the stand-in or the display could not be set up");
        return;
    }
    std::vector<double> minimal, quillmap, ratios;
    for (auto _ : state) {
        const std::optional<double> m = setup().start(binPath("first_paint_window"), true);
        const std::optional<double> q = setup().start(binPath("quillmap"), false);
        if (!m || !q) {
            state.SkipWithError("no first paint within 30 s");
            return;
        }
        minimal.push_back(*m * 1e3);
        quillmap.push_back(*q * 1e3);
        ratios.push_back(*q / *m);
        state.SetIterationTime(*q);
    }
    figures = Figures{median(minimal), median(quillmap), median(ratios)};
    state.counters["minimal_ms"] = figures->minimalMs;
    state.counters["quillmap_ms"] = figures->quillmapMs;
    state.counters["ratio"] = figures->ratio;
}
// One warm-up pair first: the first starts of a run read their libraries from the disk.
BENCHMARK(BM_WindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (setup().ok) { // the warm-up pair
        setup().start(binPath("first_paint_window"), true);
        setup().start(binPath("quillmap"), false);
    }
    benchmark::RunSpecifiedBenchmarks();
    if (figures)
        std::printf("\nwindow start: quillmap %.1f ms to its first paint with %d rows, a minimal Qt Widgets window "
                    "%.1f ms (medians of 21 pairs): %.2f x\n",
                    figures->quillmapMs, Items, figures->minimalMs, figures->ratio);
    theSetup.reset(); // the stand-in and the display end before the program
    benchmark::Shutdown();
    return 0;
}
