// A whole-tree search from the main window over the large sample archive (over a million
// listing lines), as the user meets it: how often the searching dialog shows new figures and
// how long the window's event loop is held meanwhile, how soon the stop is answered, and how
// long a result page of 100 hits takes to fill; beside it the engine alone, quillmap-find,
// on the same range and criteria.
//
// Usage: search_window_bench [--archive DIR] [--runs N] [--shot PNG]
// The archive is generated into DIR (default $TMPDIR/quillmap-bench-large) on the first run
// and kept. --shot writes a picture of the result tab on page 2 of 3.
#include "app/TQmapMain.h"
#include "app/search/SearchPresenter.h"
#include "core/ui/FileTray.h"
#include "platform/RecordingPrompt.h"
#include "platform/RecordingShell.h"
#include "platform/WorkerPool.h"
#include "search/ui/TSearchDlg.h"
#include "session/ListingSession.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qm;

namespace {

// The window's search, as the tests find it.
SearchPresenter& searchOf(TQmapMain& w) { return *w.findChild<SearchPresenter*>(); }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maxOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

QString findArchive(const QString& dir)
{
    if (QFile::exists(dir + QStringLiteral("/.bench-complete")))
        return dir;
    const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/quillmap-sample-archive");
    std::fprintf(stderr, "generating the large sample archive into %s ...\n", qPrintable(dir));
    QDir(dir).removeRecursively();
    if (QProcess::execute(generator, {QStringLiteral("--out"), dir, QStringLiteral("--size"), QStringLiteral("large")})
        != 0) {
        std::fprintf(stderr, "could not run %s\n", qPrintable(generator));
        std::exit(2);
    }
    QFile(dir + QStringLiteral("/.bench-complete")).open(QIODevice::WriteOnly);
    return dir;
}

// Every listing log of the archive in path order, its forum from the folder, its library from
// the digits of its name, as the range file of bench/search-vs-grep.sh.
SearchRange wholeTree(const QString& archive, qint64* lines)
{
    QStringList logs;
    QDirIterator it(archive + QStringLiteral("/log"), {QStringLiteral("*.log"), QStringLiteral("*.LOG")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        logs << it.next();
    std::sort(logs.begin(), logs.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    SearchRange range;
    *lines = 0;
    for (const QString& path : logs) {
        const QFileInfo info(path);
        QString digits;
        for (const QChar c : info.fileName())
            if (c.isDigit())
                digits += c;
        range.push_back({path, info.dir().dirName().toLatin1(), digits.toInt()});
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            *lines += f.readAll().count('\n'); // also brings the file into the page cache
    }
    return range;
}

void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct SearchFigures {
    double totalMs = 0;               // startSearch to the result page shown
    double firstDialogMs = 0;         // startSearch to the dialog on the screen
    std::vector<double> updateGapsMs; // between changes of the dialog's figures
    double longestLoopGapMs = 0;      // the event loop's longest pause while searching
    int hits = 0;
};

// One search from the window; the dialog's labels are sampled every millisecond.
SearchFigures timedSearch(TQmapMain& w, const SearchCriteria& criteria, const SearchRange& range)
{
    SearchFigures f;
    QElapsedTimer clock;
    QString lastText;
    double lastChange = -1, lastTick = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        f.longestLoopGapMs = std::max(f.longestLoopGapMs, now - lastTick);
        lastTick = now;
        auto* dialog = w.findChild<TSearchDlg*>();
        if (!dialog)
            return;
        if (f.firstDialogMs == 0)
            f.firstDialogMs = now;
        const QString text = dialog->findChild<QLabel*>(QStringLiteral("LogsLabel"))->text()
            + dialog->findChild<QLabel*>(QStringLiteral("HitsLabel"))->text();
        if (text != lastText) {
            if (lastChange >= 0)
                f.updateGapsMs.push_back(now - lastChange);
            lastChange = now;
            lastText = text;
        }
    });
    clock.start();
    probe.start();
    searchOf(w).startSearch(criteria, range);
    waitUntil([&] { return !searchOf(w).searchRunning(); });
    f.totalMs = clock.nsecsElapsed() / 1e6;
    probe.stop();
    f.hits = w.session().hitList().HitCount();
    return f;
}

// Stops a search `afterMs` after its start; returns the ms from the stop to the worker's end
// and to the result page shown.
std::pair<double, double> timedStop(TQmapMain& w, const SearchCriteria& criteria, const SearchRange& range, int afterMs)
{
    SearchSession& search = w.session().search();
    QElapsedTimer clock;
    double workerEnded = -1;
    const auto ended =
        QObject::connect(&search, &SearchSession::finished, [&] { workerEnded = clock.nsecsElapsed() / 1e6; });
    searchOf(w).startSearch(criteria, range);
    QElapsedTimer started;
    started.start();
    waitUntil([&] { return started.elapsed() >= afterMs || !searchOf(w).searchRunning(); });
    TSearchDlg* dialog = w.findChild<TSearchDlg*>();
    clock.start();
    if (dialog)
        dialog->StopButtonClick();
    else
        search.requestStop();
    waitUntil([&] { return !searchOf(w).searchRunning(); });
    const double shown = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(ended);
    return {workerEnded, shown};
}

double quillmapFindMs(const QString& rangeFile, const QStringList& criteria, int runs, QByteArray* count)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quillmap-find");
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(program, QStringList{QStringLiteral("--range-file"), rangeFile, QStringLiteral("--count")} + criteria);
        p.waitForFinished(-1);
        if (i > 0) // the first is a warm-up
            times.push_back(clock.nsecsElapsed() / 1e6);
        *count = p.readAllStandardOutput().trimmed();
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    const QByteArray root = sandbox.path().toLocal8Bit();
    ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    QString archiveDir = QDir::tempPath() + QStringLiteral("/quillmap-bench-large");
    QString shot;
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--archive"))
            archiveDir = args[++i];
        else if (args[i] == QStringLiteral("--runs"))
            runs = args[++i].toInt();
        else if (args[i] == QStringLiteral("--shot"))
            shot = args[++i];
    }
    const QString archive = findArchive(archiveDir);
    qint64 lines = 0;
    const SearchRange range = wholeTree(archive, &lines);
    std::printf("archive: %zu listing logs, %lld lines\n", range.size(), static_cast<long long>(lines));

    RecordingPrompt prompt;
    RecordingShell shell;
    WorkerPool workers;
    TQmapMain window(AppServices{prompt, shell, workers, QStringLiteral("quillmap"), {}});
    bool settled = false;
    QObject::connect(&window, &TQmapMain::firstShowFinished, [&] { settled = true; });
    window.show();
    waitUntil([&] { return settled; });
    window.resize(1100, 560); // wide enough for every column of the picture
    QCoreApplication::processEvents();

    // Rare enough that the whole archive is read (as in bench/search-vs-grep.sh); the fuzzy
    // one folds every name and is the slowest the criteria dialog offers.
    SearchCriteria rare;
    rare.Substring = "SHOGI12";
    SearchCriteria fuzzy = rare;
    fuzzy.Substring = "shogi12";
    fuzzy.UseRegex = true;
    fuzzy.Fuzzy = true;
    // An explanation text found nowhere reads every explanation file of the range too.
    SearchCriteria explained;
    explained.ExplanationText = "ZQXJWV";
    for (const auto& [name, criteria] : {std::pair{"\"SHOGI12\"", rare}, std::pair{"fuzzy \"shogi12\"", fuzzy},
                                         std::pair{"explanation \"ZQXJWV\"", explained}}) {
        std::vector<double> totals, firstDialog, gaps, loopGaps;
        int hits = 0;
        for (int i = 0; i <= runs; ++i) {
            const SearchFigures f = timedSearch(window, criteria, range);
            if (i == 0)
                continue; // warm-up
            totals.push_back(f.totalMs);
            firstDialog.push_back(f.firstDialogMs);
            gaps.insert(gaps.end(), f.updateGapsMs.begin(), f.updateGapsMs.end());
            loopGaps.push_back(f.longestLoopGapMs);
            hits = f.hits;
        }
        std::printf("whole-tree search %s from the window: %d hits, median %.1f ms (start to page shown)\n", name, hits,
                    median(totals));
        std::printf("  searching dialog on the screen after %.1f ms (median); its figures changed every %.1f ms "
                    "(median of %zu changes, longest %.1f ms); longest event-loop pause %.1f ms\n",
                    median(firstDialog), median(gaps), gaps.size(), maxOf(gaps), maxOf(loopGaps));
    }

    // Stops at several points of the fuzzy search and of a fuzzy explanation search (which
    // tests every line of the explanations); only those that came before its end count.
    SearchCriteria fuzzyExplained;
    fuzzyExplained.ExplanationText = "zqxjwv";
    fuzzyExplained.UseRegex = true;
    fuzzyExplained.Fuzzy = true;
    for (const auto& [name, criteria] :
         {std::pair{"fuzzy search", fuzzy}, std::pair{"fuzzy explanation search", fuzzyExplained}}) {
        std::vector<double> toWorkerEnd, toPageShown;
        int late = 0;
        for (const int after : {2, 5, 10, 20, 30, 40, 60, 100, 200}) {
            for (int i = 0; i < std::max(1, runs / 2); ++i) {
                const auto [worker, shown] = timedStop(window, criteria, range, after);
                if (!window.session().search().lastStoppedEarly()) {
                    ++late;
                    continue;
                }
                toWorkerEnd.push_back(worker);
                toPageShown.push_back(shown);
            }
        }
        std::printf("stop (%s): the worker ended %.2f ms after 中止 (median, longest %.2f ms); the page with "
                    "the hits so far shown after %.2f ms (median, longest %.2f ms); %zu stops, %d came after the end\n",
                    name, median(toWorkerEnd), maxOf(toWorkerEnd), median(toPageShown), maxOf(toPageShown),
                    toPageShown.size(), late);
    }

    // A result page of 100 hits out of 10000.
    SearchCriteria many;
    many.Substring = "LZH";
    timedSearch(window, many, range);
    const int manyHits = window.session().hitList().HitCount();
    std::vector<double> fills;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        searchOf(window).showResultPage(PageMove::Current);
        fills.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents(); // draws the page as the user sees it
    }
    std::printf("filling a result page of 100 hits (of %d): median %.2f ms, longest %.2f ms\n", manyHits, median(fills),
                maxOf(fills));

    // The engine alone on the same range.
    const QString rangeFile = sandbox.filePath(QStringLiteral("range.tsv"));
    {
        QFile f(rangeFile);
        f.open(QIODevice::WriteOnly);
        for (const RangeEntry& e : range)
            f.write(e.goWord + '\t' + QByteArray::number(e.libraryNo) + '\t' + e.logPath.toUtf8() + '\n');
    }
    QByteArray count;
    const double findMs =
        quillmapFindMs(rangeFile, {QStringLiteral("--name"), QStringLiteral("SHOGI12")}, runs, &count);
    std::printf("quillmap-find --name SHOGI12 over the same range: %s hits, median %.1f ms (process start to end)\n",
                count.constData(), findMs);
    const double fuzzyMs = quillmapFindMs(
        rangeFile, {QStringLiteral("--fuzzy"), QStringLiteral("--name"), QStringLiteral("shogi12")}, runs, &count);
    std::printf("quillmap-find --fuzzy --name shogi12 over the same range: %s hits, median %.1f ms\n",
                count.constData(), fuzzyMs);

    if (!shot.isEmpty()) {
        // Page 2 of 3: the first libraries of the tree that hold 201 or more of the rare items.
        SearchRange few;
        for (const RangeEntry& e : range) {
            few.push_back(e);
            timedSearch(window, rare, few);
            if (window.session().hitList().HitCount() > 200)
                break;
        }
        window.findChild<QPushButton*>(QStringLiteral("NextButton"))->click();
        QCoreApplication::processEvents();
        if (!window.grab().save(shot, "PNG"))
            std::fprintf(stderr, "could not write %s\n", qPrintable(shot));
        else
            std::printf("picture of page 2 (%d hits) written to %s\n", window.session().hitList().HitCount(),
                        qPrintable(shot));
    }
    return 0;
}
