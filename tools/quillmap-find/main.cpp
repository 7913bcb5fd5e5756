// quillmap-find: searches library listing logs from the command line with the program's own
// search engine, for users who script over their archives.
#include "Completions.h"
#include "ExitStatus.h"
#include "FindOptions.h"
#include "FindText.h"
#include "HelpText.h"
#include "HitFormats.h"
#include "TerminalText.h"
#include "WithinHits.h"

#include "platform/Cp932.h"
#include "platform/FileSizeSignal.h"
#include "platform/WorkerPool.h"
#include "search/HitList.h"
#include "search/RegexLibrary.h"
#include "search/TSearchExec.h"
#include "search/TidewireTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>

using namespace qm;
using namespace qm::find;

namespace {

// Messages go to stderr in the locale's encoding, so a script that reads stdout gets the hits
// alone.
void printError(const QString& message)
{
    std::fprintf(stderr, "quillmap-find: %s\n", message.toLocal8Bit().constData());
}

int usageError(const QString& message)
{
    printError(message);
    std::fputs(FindText::tr("Try 'quillmap-find --help'.").toLocal8Bit().append('\n').constData(), stderr);
    return ExitUsage;
}

// Writes all of `out` to standard output; false when it could not.
bool writeOut(const QByteArray& out)
{
    return std::fwrite(out.constData(), 1, out.size(), stdout) == static_cast<size_t>(out.size())
        && std::fflush(stdout) == 0;
}

int writeOrFail(const QByteArray& out, int status)
{
    if (!writeOut(out)) {
        // A reader that has seen enough (`| head`) ends the run as it ends grep: silently, by
        // SIGPIPE. Talking to Tidewire over the bus leaves that signal ignored, so raise it.
        if (errno == EPIPE) {
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
            return ExitOutputFailed;
        }
        printError(FindText::tr("cannot write the hits: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return ExitOutputFailed;
    }
    return status;
}

// Throws UsageError when the name or explanation text is a pattern that cannot be used.
void checkPattern(const SearchCriteria& criteria, RegexLibrary& regex)
{
    if (!criteria.UseRegex)
        return;
    if (!regex.LoadRegexLibrary())
        throw UsageError(FindText::tr("--regex and --fuzzy need the regular-expression library "
                                      "(Oniguruma, libonig.so.5), which could not be loaded"));
    for (const QByteArray* text : {&criteria.Substring, &criteria.ExplanationText}) {
        if (text->isEmpty())
            continue;
        const auto probe = regex.compile(*text, criteria.Fuzzy);
        if (!probe || !probe->isValid())
            throw UsageError(FindText::tr("the regular expression cannot be used: %1")
                                 .arg(QString::fromLocal8Bit(probe ? probe->errorText() : QByteArray())));
    }
}

// The range from the running Tidewire's tree: the whole tree, or the --forum and --library
// entries added in turn as the add-range dialog adds them. Throws UsageError.
SearchRange tidewireRange(const FindOptions& options)
{
    TidewireTree tidewire;
    if (!tidewire.load())
        throw UsageError(FindText::tr("Tidewire is not running"));
    if (options.treeEntries.empty())
        return tidewire.wholeTree();
    std::vector<InspectorObject*> items;
    for (const TreeEntryArg& arg : options.treeEntries) {
        const QString go = cp932::toUnicode(arg.goWord);
        InspectorObject* forum = tidewire.forum(arg.goWord);
        if (!forum)
            throw UsageError(FindText::tr("Tidewire's tree has no forum with the GO word '%1'").arg(go));
        InspectorObject* entry = forum;
        if (arg.libraryNo >= 0) {
            entry = tidewire.library(*forum, arg.libraryNo);
            if (!entry)
                throw UsageError(
                    FindText::tr("the forum '%1' has no library %2 with a listing log").arg(go).arg(arg.libraryNo));
        }
        AddRangeItem(items, entry, tidewire.tree().size());
    }
    return tidewire.range(items);
}

// The range as --range-file reads it.
QByteArray rangeLines(const SearchRange& range)
{
    QByteArray out;
    for (const RangeEntry& entry : range)
        out += cp932::toUnicode(entry.goWord).toUtf8() + '\t' + QByteArray::number(entry.libraryNo) + '\t'
            + entry.logPath.toUtf8() + '\n';
    return out;
}

// A hit to print and the log it came from.
struct PrintedHit {
    const DataRecord* hit;
    QString log;
};

QByteArray formatHits(const std::vector<PrintedHit>& hits, HitFormat format)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(hits.size()) * 96);
    switch (format) {
    case HitFormat::Raw:
        for (const PrintedHit& h : hits)
            appendRawHit(out, *h.hit);
        break;
    case HitFormat::Terminal: {
        TerminalText text(nl_langinfo(CODESET));
        for (const PrintedHit& h : hits)
            appendTerminalHit(out, *h.hit, text);
        break;
    }
    case HitFormat::Json:
        for (const PrintedHit& h : hits)
            appendJsonHit(out, *h.hit, h.log);
        break;
    }
    return out;
}

// A FIFO, a device or a socket named as a log would hold the reader in open() or read() for
// ever (or without end): such logs are taken out of the range before it is searched. A folder
// stays in, so that the engine names it with its own reason.
std::vector<bool> takeOutNonFiles(SearchRange& range)
{
    std::vector<bool> takenOut;
    SearchRange kept;
    for (RangeEntry& entry : range) {
        const QFileInfo info(entry.logPath);
        const bool out = info.exists() && !info.isFile() && !info.isDir();
        takenOut.push_back(out);
        if (!out)
            kept.push_back(std::move(entry));
    }
    range = std::move(kept);
    return takenOut;
}

int search(FindOptions& options, RegexLibrary& regex)
{
    PreviousHits previous;
    if (!options.within.isEmpty()) {
        QFile file;
        const bool stdIn = options.within == QLatin1String("-");
        const bool opened = stdIn ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(options.within), file.open(QIODevice::ReadOnly));
        if (!opened)
            throw UsageError(FindText::tr("cannot read --within %1: %2").arg(options.within, file.errorString()));
        readPreviousHits(file, stdIn ? FindText::tr("(standard input)") : options.within, previous);
        options.criteria.Narrow = true;
    } else if (options.rangeFromTidewire) {
        options.range = tidewireRange(options);
        checkOneLogPerLibrary(options.range);
    }
    if (options.listRange)
        return writeOrFail(rangeLines(options.range), ExitOk);
    checkPattern(options.criteria, regex);
    const SearchRange asGiven = options.range;
    const std::vector<bool> takenOut = takeOutNonFiles(options.range);

    HitList hits;
    WorkerPool workers; // the log readers
    TSearchExec search(workers, options.criteria, options.range, hits, &regex, nullptr, options.tuning);
    if (options.criteria.Narrow)
        search.narrowFrom(&previous.hits);
    search.Execute();

    std::vector<PrintedHit> printed;
    if (options.criteria.Narrow) {
        // As the window keeps them: a hit keeps the explanation line it was found by, unless
        // this narrowing looked for one.
        const std::vector<int>& kept = search.keptPositions();
        const auto& explained = search.keptExplanations();
        for (size_t i = 0; i < kept.size(); ++i) {
            DataRecord* hit = previous.hits.at(kept[i]);
            if (i < explained.size())
                hit->ExplanationMatch = explained[i];
            printed.push_back({hit, hit->ListingPath});
        }
    } else {
        // The options allow one log per library, so a hit's library names its log.
        QHash<QPair<QByteArray, qint32>, QString> logOfLibrary;
        for (const RangeEntry& entry : options.range)
            logOfLibrary.insert({entry.goWord, entry.libraryNo}, entry.logPath);
        for (int i = 1; i <= hits.HitCount(); ++i) {
            const DataRecord* hit = hits.at(i);
            printed.push_back({hit, logOfLibrary.value({hit->ForumName.toByteArray(), hit->LibraryNo})});
        }
    }

    // Every unreadable log in range order, those taken out above among the engine's.
    const std::vector<UnreadableLog>& unreadable = search.unreadableLogList();
    size_t nextUnreadable = 0;
    for (size_t i = 0; i < asGiven.size(); ++i) {
        if (takenOut[i]) {
            printError(
                FindText::tr("skipped listing log %1: %2").arg(asGiven[i].logPath, FindText::tr("not a regular file")));
        } else if (nextUnreadable < unreadable.size() && unreadable[nextUnreadable].path == asGiven[i].logPath) {
            printError(FindText::tr("skipped listing log %1: %2")
                           .arg(unreadable[nextUnreadable].path, unreadable[nextUnreadable].reason));
            ++nextUnreadable;
        }
    }
    for (; nextUnreadable < unreadable.size(); ++nextUnreadable)
        printError(FindText::tr("skipped listing log %1: %2")
                       .arg(unreadable[nextUnreadable].path, unreadable[nextUnreadable].reason));
    const bool anyTakenOut = std::find(takenOut.begin(), takenOut.end(), true) != takenOut.end();
    const QByteArray out = options.countOnly ? QByteArray::number(static_cast<qsizetype>(printed.size())) + '\n'
                                             : formatHits(printed, options.format);
    if (search.listingsWithoutExplanation() > 0)
        printError(
            FindText::tr("note: %1 listing logs have no explanation file; their items have no explanation to match")
                .arg(search.listingsWithoutExplanation()));
    if (search.stoppedAtLimit())
        printError(FindText::tr("stopped at %1 hits; more items may match").arg(MaxHits));
    return writeOrFail(out, search.unreadableLogs() > 0 || anyTakenOut ? ExitLogsUnreadable : ExitOk);
}

} // namespace

int main(int argc, char* argv[])
{
    // Hits written to a file past a file-size limit end the run with an error, not a signal.
    qm::ignoreFileSizeSignal();
    // The hits are written in the locale's encoding.
    std::setlocale(LC_ALL, "");
    // For the translations and the window bus; no event loop runs.
    QCoreApplication app(argc, argv);
    loadTranslation();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    try {
        FindOptions options = parseFindOptions(arguments);
        switch (options.action) {
        case FindAction::Help: return writeOrFail(helpText().toLocal8Bit(), ExitOk);
        case FindAction::ManualPage: return writeOrFail(manualPage().toUtf8(), ExitOk);
        case FindAction::Completion: return writeOrFail(completionScript(options.completionShell).toUtf8(), ExitOk);
        case FindAction::Search: break;
        }
        RegexLibrary regex;
        return search(options, regex);
    } catch (const UsageError& e) {
        return usageError(e.text());
    }
}
