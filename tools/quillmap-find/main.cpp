// quillmap-find: searches library listing logs from the command line with the program's own
// search engine, for users who script over their archives.
#include "core/ListingFile.h"
#include "platform/Cp932.h"
#include "search/HitList.h"
#include "search/RegexLibrary.h"
#include "search/SearchCriteria.h"
#include "search/SearchRange.h"
#include "search/TSearchExec.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <optional>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitUsage = 2;

const char HelpText[] = R"(Usage: quillmap-find [OPTION]... --log PATH:GO:NUMBER...
Searches Quillmap/Tidewire library listing logs for data items and prints the hits.

The range (where to look), in order; the first occurrence of an item wins:
  --log PATH:GO:NUMBER   a listing log with its forum's GO word and library number
                         (repeatable; PATH may itself contain ':')
  --range-file FILE      range entries, one per line: GO<TAB>NUMBER<TAB>PATH (UTF-8)

What to look for (all given tests must pass; none given: every distinct item):
  -n, --name TEXT        text in the data name; ASCII letter case is ignored unless
                         --case-sensitive; found only where it starts a character
  -s, --case-sensitive   compare the name's bytes exactly
  -e, --regex            TEXT is a regular expression (Oniguruma, Ruby syntax, CP932)
  -z, --fuzzy            fuzzy regular expression ("あいまい検索"): ignores letter case,
                         full-/half-width letters, digits and katakana, hiragana/katakana
                         (implies --regex)
  -u, --uploader ID      uploader ID, exactly
  -d, --date YYYY/MM/DD  items dated on or after this day (two-digit years 00-50 are 20xx)
      --on-or-before     ... on or before the day instead
  -r, --refs N           items referenced at least N times (N >= 1)
      --refs-at-most     ... at most N times instead
  -k, --size-kb N        items of at least N KB (N x 1024 bytes, N >= 1)
      --size-at-most     ... of at most N KB instead

Output:
  -c, --count            print only the number of hits
  Otherwise one hit per line: the listing line as Quillmap writes it (number, uploader ID,
  date, size, reference count, kind, name), a TAB, the GO word, a TAB, the library number.
  Data bytes are written as they are in the logs (CP932); lines end with LF. At most 10000
  hits are found; when that limit stops the search, a note goes to standard error.

Other:
      --threads N        logs read at once (default: one per core, at most 16)
      --line-by-line     read every line with the reference reader (slow; same results)
  -h, --help             this text

Exit status: 0 when the search ran (with or without hits), 2 for bad options or a pattern
that cannot be used. TEXT, ID and GO are converted from the terminal's encoding to CP932.
)";

[[noreturn]] void usageError(const QString& message)
{
    std::fprintf(stderr, "quillmap-find: %s\nTry 'quillmap-find --help'.\n",
                 message.toLocal8Bit().constData());
    std::exit(ExitUsage);
}

QByteArray toCp932(const QString& text, const char* what)
{
    bool ok = true;
    const QByteArray bytes = qm::cp932::fromUnicode(text, &ok);
    if (!ok)
        usageError(QStringLiteral("%1 holds characters that CP932 cannot hold: %2")
                       .arg(QLatin1String(what), text));
    return bytes;
}

qint32 positiveNumber(const QString& text, const char* option, qint64 max = INT32_MAX)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > max)
        usageError(QStringLiteral("%1 wants a whole number from 1 to %2, not '%3'")
                       .arg(QLatin1String(option)).arg(max).arg(text));
    return static_cast<qint32>(value);
}

qm::RangeEntry rangeEntry(const QString& path, const QString& go, const QString& number,
                          const QString& where)
{
    bool ok = false;
    const int library = number.toInt(&ok);
    if (path.isEmpty() || go.isEmpty() || !ok || library < 0)
        usageError(QStringLiteral("bad range entry %1 (want PATH, GO word and library number)")
                       .arg(where));
    return {path, toCp932(go, "GO word"), library};
}

void readRangeFile(const QString& fileName, qm::SearchRange& range)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        usageError(QStringLiteral("cannot read range file %1: %2").arg(fileName, file.errorString()));
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString where = QStringLiteral("%1:%2").arg(fileName).arg(lineNo);
        if (parts.size() != 3)
            usageError(QStringLiteral("bad range entry %1 (want GO<TAB>NUMBER<TAB>PATH)").arg(where));
        range.push_back(rangeEntry(parts[2], parts[0], parts[1], where));
    }
}

// One hit: the listing line as the listing writer writes it, then forum and library.
void appendHit(QByteArray& out, const qm::DataRecord& r)
{
    qm::appendListingLine(out, r.Number, r, false);
    out.append('\t');
    out.append(r.ForumName.view());
    out.append('\t');
    out.append(QByteArray::number(r.LibraryNo));
    out.append('\n');
}

} // namespace

int main(int argc, char* argv[])
{
    // No application object: the tool needs none, and starting faster matters to scripts.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption logOpt(QStringLiteral("log"), {}, QStringLiteral("PATH:GO:NUMBER"));
    const QCommandLineOption rangeFileOpt(QStringLiteral("range-file"), {}, QStringLiteral("FILE"));
    const QCommandLineOption nameOpt({QStringLiteral("n"), QStringLiteral("name")}, {}, QStringLiteral("TEXT"));
    const QCommandLineOption caseOpt({QStringLiteral("s"), QStringLiteral("case-sensitive")}, {});
    const QCommandLineOption regexOpt({QStringLiteral("e"), QStringLiteral("regex")}, {});
    const QCommandLineOption fuzzyOpt({QStringLiteral("z"), QStringLiteral("fuzzy")}, {});
    const QCommandLineOption uploaderOpt({QStringLiteral("u"), QStringLiteral("uploader")}, {}, QStringLiteral("ID"));
    const QCommandLineOption dateOpt({QStringLiteral("d"), QStringLiteral("date")}, {}, QStringLiteral("DATE"));
    const QCommandLineOption beforeOpt(QStringLiteral("on-or-before"), {});
    const QCommandLineOption refsOpt({QStringLiteral("r"), QStringLiteral("refs")}, {}, QStringLiteral("N"));
    const QCommandLineOption refsMostOpt(QStringLiteral("refs-at-most"), {});
    const QCommandLineOption sizeOpt({QStringLiteral("k"), QStringLiteral("size-kb")}, {}, QStringLiteral("N"));
    const QCommandLineOption sizeMostOpt(QStringLiteral("size-at-most"), {});
    const QCommandLineOption countOpt({QStringLiteral("c"), QStringLiteral("count")}, {});
    const QCommandLineOption threadsOpt(QStringLiteral("threads"), {}, QStringLiteral("N"));
    const QCommandLineOption slowOpt(QStringLiteral("line-by-line"), {});
    const QCommandLineOption helpOpt({QStringLiteral("h"), QStringLiteral("help")}, {});
    parser.addOptions({logOpt, rangeFileOpt, nameOpt, caseOpt, regexOpt, fuzzyOpt, uploaderOpt,
                       dateOpt, beforeOpt, refsOpt, refsMostOpt, sizeOpt, sizeMostOpt, countOpt,
                       threadsOpt, slowOpt, helpOpt});
    if (!parser.parse(arguments))
        usageError(parser.errorText());
    if (parser.isSet(helpOpt)) {
        std::fputs(HelpText, stdout);
        return ExitOk;
    }
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    qm::SearchRange range;
    for (const QString& spec : parser.values(logOpt)) {
        const qsizetype numberColon = spec.lastIndexOf(QLatin1Char(':'));
        const qsizetype goColon = numberColon > 0 ? spec.lastIndexOf(QLatin1Char(':'), numberColon - 1) : -1;
        if (goColon < 0)
            usageError(QStringLiteral("bad --log '%1' (want PATH:GO:NUMBER)").arg(spec));
        range.push_back(rangeEntry(spec.left(goColon), spec.mid(goColon + 1, numberColon - goColon - 1),
                                   spec.mid(numberColon + 1), QStringLiteral("'%1'").arg(spec)));
    }
    for (const QString& file : parser.values(rangeFileOpt))
        readRangeFile(file, range);
    if (range.empty())
        usageError(QStringLiteral("no listing log given (--log or --range-file)"));

    qm::SearchCriteria criteria;
    criteria.Substring = toCp932(parser.value(nameOpt), "the name");
    if (criteria.Substring.size() > qm::MaxSubstringBytes)
        usageError(QStringLiteral("the name is longer than %1 bytes").arg(qm::MaxSubstringBytes));
    criteria.Fuzzy = parser.isSet(fuzzyOpt);
    criteria.UseRegex = parser.isSet(regexOpt) || criteria.Fuzzy;
    criteria.CaseSensitive = parser.isSet(caseOpt) || criteria.UseRegex;
    if (parser.isSet(uploaderOpt)) {
        criteria.UploaderId = toCp932(parser.value(uploaderOpt), "the uploader ID");
        if (criteria.UploaderId.size() > qm::MaxUploaderIdBytes)
            usageError(QStringLiteral("an uploader ID has at most %1 bytes").arg(qm::MaxUploaderIdBytes));
    }
    if (parser.isSet(dateOpt)) {
        static const QRegularExpression form(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
        const QString date = parser.value(dateOpt);
        if (!form.match(date).hasMatch())
            usageError(QStringLiteral("--date wants YYYY/MM/DD, not '%1'").arg(date));
        criteria.Date = date.toLatin1();
    } else if (parser.isSet(beforeOpt)) {
        usageError(QStringLiteral("--on-or-before needs --date"));
    }
    criteria.DateOnOrAfter = !parser.isSet(beforeOpt);
    if (parser.isSet(refsOpt))
        criteria.RefCountLimit = positiveNumber(parser.value(refsOpt), "--refs");
    else if (parser.isSet(refsMostOpt))
        usageError(QStringLiteral("--refs-at-most needs --refs"));
    criteria.RefCountAtLeast = !parser.isSet(refsMostOpt);
    if (parser.isSet(sizeOpt))
        criteria.SizeLimit = positiveNumber(parser.value(sizeOpt), "--size-kb", INT32_MAX / 1024) * 1024;
    else if (parser.isSet(sizeMostOpt))
        usageError(QStringLiteral("--size-at-most needs --size-kb"));
    criteria.SizeAtLeast = !parser.isSet(sizeMostOpt);

    qm::SearchTuning tuning;
    tuning.fastPath = !parser.isSet(slowOpt);
    if (parser.isSet(threadsOpt))
        tuning.threads = positiveNumber(parser.value(threadsOpt), "--threads", 64);

    qm::RegexLibrary regex;
    if (criteria.UseRegex) {
        if (!regex.LoadRegexLibrary())
            usageError(QStringLiteral("--regex and --fuzzy need the regular-expression library "
                                      "(Oniguruma, libonig.so.5), which could not be loaded"));
        const auto probe = regex.compile(criteria.Substring, criteria.Fuzzy);
        if (!probe || !probe->isValid())
            usageError(QStringLiteral("the regular expression cannot be used: %1")
                           .arg(QString::fromLocal8Bit(probe ? probe->errorText() : QByteArray())));
    }

    qm::HitList hits;
    qm::TSearchExec search(criteria, range, hits, &regex, nullptr, tuning);
    search.Execute();

    if (search.unreadableLogs() > 0)
        std::fprintf(stderr, "quillmap-find: %d listing log(s) could not be read and were skipped\n",
                     search.unreadableLogs());
    if (parser.isSet(countOpt)) {
        std::printf("%d\n", hits.HitCount());
    } else {
        QByteArray out;
        out.reserve(hits.HitCount() * 96);
        for (int i = 1; i <= hits.HitCount(); ++i)
            appendHit(out, *hits.at(i));
        std::fwrite(out.constData(), 1, out.size(), stdout);
    }
    if (search.stoppedAtLimit())
        std::fprintf(stderr, "quillmap-find: stopped at %d hits; more items may match\n", qm::MaxHits);
    std::fflush(stdout);
    return ExitOk;
}
