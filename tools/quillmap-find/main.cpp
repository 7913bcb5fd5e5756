// quillmap-find: searches library listing logs from the command line with the program's own
// search engine, for users who script over their archives.
#include "ExitStatus.h"
#include "FindOptions.h"
#include "HelpText.h"
#include "HitFormats.h"
#include "TerminalText.h"

#include "platform/FileSizeSignal.h"
#include "platform/WorkerPool.h"
#include "search/HitList.h"
#include "search/RegexLibrary.h"
#include "search/TSearchExec.h"

#include <QHash>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>

using namespace qm;
using namespace qm::find;

namespace {

void printError(const QString& message)
{
    std::fprintf(stderr, "quillmap-find: %s\n", message.toLocal8Bit().constData());
}

int usageError(const QString& message)
{
    printError(message);
    std::fputs("Try 'quillmap-find --help'.\n", stderr);
    return ExitUsage;
}

// Throws UsageError when the name or explanation text is a pattern that cannot be used.
void checkPattern(const SearchCriteria& criteria, RegexLibrary& regex)
{
    if (!criteria.UseRegex)
        return;
    if (!regex.LoadRegexLibrary())
        throw UsageError(QStringLiteral("--regex and --fuzzy need the regular-expression library "
                                        "(Oniguruma, libonig.so.5), which could not be loaded"));
    for (const QByteArray* text : {&criteria.Substring, &criteria.ExplanationText}) {
        if (text->isEmpty())
            continue;
        const auto probe = regex.compile(*text, criteria.Fuzzy);
        if (!probe || !probe->isValid())
            throw UsageError(QStringLiteral("the regular expression cannot be used: %1")
                                 .arg(QString::fromLocal8Bit(probe ? probe->errorText() : QByteArray())));
    }
}

QByteArray formatHits(const HitList& hits, const FindOptions& options)
{
    QByteArray out;
    out.reserve(hits.HitCount() * 96);
    switch (options.format) {
    case HitFormat::Raw:
        for (int i = 1; i <= hits.HitCount(); ++i)
            appendRawHit(out, *hits.at(i));
        break;
    case HitFormat::Terminal: {
        TerminalText text(nl_langinfo(CODESET));
        for (int i = 1; i <= hits.HitCount(); ++i)
            appendTerminalHit(out, *hits.at(i), text);
        break;
    }
    case HitFormat::Json: {
        // The options allow one log per library, so a hit's library names its log.
        QHash<QPair<QByteArray, qint32>, QString> logOfLibrary;
        for (const RangeEntry& entry : options.range)
            logOfLibrary.insert({entry.goWord, entry.libraryNo}, entry.logPath);
        for (int i = 1; i <= hits.HitCount(); ++i) {
            const DataRecord& hit = *hits.at(i);
            appendJsonHit(out, hit, logOfLibrary.value({hit.ForumName.toByteArray(), hit.LibraryNo}));
        }
        break;
    }
    }
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    // Hits written to a file past a file-size limit end the run with an error, not a signal.
    qm::ignoreFileSizeSignal();
    // The hits are written in the locale's encoding.
    std::setlocale(LC_ALL, "");
    // No application object: the tool needs none, and starting faster matters to scripts.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    FindOptions options;
    RegexLibrary regex;
    try {
        options = parseFindOptions(arguments);
        if (options.help) {
            std::fputs(HelpText, stdout);
            return ExitOk;
        }
        checkPattern(options.criteria, regex);
    } catch (const UsageError& e) {
        return usageError(e.text());
    }

    HitList hits;
    WorkerPool workers; // the log readers
    TSearchExec search(workers, options.criteria, options.range, hits, &regex, nullptr, options.tuning);
    search.Execute();

    for (const UnreadableLog& log : search.unreadableLogList())
        printError(QStringLiteral("skipped listing log %1: %2").arg(log.path, log.reason));
    const QByteArray out = options.countOnly ? QByteArray::number(hits.HitCount()) + '\n'
                                             : formatHits(hits, options);
    if (search.listingsWithoutExplanation() > 0)
        printError(QStringLiteral("note: %1 listing logs have no explanation file; their items have no explanation to match")
                       .arg(search.listingsWithoutExplanation()));
    if (search.stoppedAtLimit())
        printError(QStringLiteral("stopped at %1 hits; more items may match").arg(MaxHits));
    const bool written = std::fwrite(out.constData(), 1, out.size(), stdout) == static_cast<size_t>(out.size())
        && std::fflush(stdout) == 0;
    if (!written) {
        printError(QStringLiteral("cannot write the hits: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return ExitOutputFailed;
    }
    return search.unreadableLogs() > 0 ? ExitLogsUnreadable : ExitOk;
}
