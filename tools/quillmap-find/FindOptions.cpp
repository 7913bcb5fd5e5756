#include "FindOptions.h"

#include "core/DataRecord.h"
#include "platform/Cp932.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <limits>

namespace qm::find {

namespace {

// What a hit can hold: a longer GO word or a larger library number would be cut and could
// merge two libraries into one.
constexpr int MaxGoWordBytes = decltype(DataRecord::ForumName)::capacity();
constexpr int MaxLibraryNo = std::numeric_limits<decltype(DataRecord::LibraryNo)>::max();

QByteArray toCp932(const QString& text, const QString& what)
{
    bool ok = true;
    const QByteArray bytes = cp932::fromUnicode(text, &ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1 holds characters that CP932 cannot hold: %2").arg(what, text));
    return bytes;
}

qint32 positiveNumber(const QString& text, const char* option, qint64 max = INT32_MAX)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > max)
        throw UsageError(QStringLiteral("%1 wants a whole number from 1 to %2, not '%3'")
                             .arg(QLatin1String(option)).arg(max).arg(text));
    return static_cast<qint32>(value);
}

// `where` names the entry in messages: "--log '...'" or "--range-file FILE:LINE".
RangeEntry rangeEntry(const QString& path, const QString& go, const QString& number, const QString& where)
{
    bool ok = false;
    const int library = number.toInt(&ok);
    if (path.isEmpty() || go.isEmpty() || !ok)
        throw UsageError(QStringLiteral("bad range entry %1 (want PATH, GO word and library number)").arg(where));
    if (library < 0 || library > MaxLibraryNo)
        throw UsageError(QStringLiteral("bad range entry %1: the library number must be from 0 to %2, not %3")
                             .arg(where).arg(MaxLibraryNo).arg(number));
    const QByteArray goWord = toCp932(go, QStringLiteral("the GO word of %1").arg(where));
    if (goWord.size() > MaxGoWordBytes)
        throw UsageError(QStringLiteral("bad range entry %1: a GO word has at most %2 bytes, '%3' has %4")
                             .arg(where).arg(MaxGoWordBytes).arg(go).arg(goWord.size()));
    return {path, goWord, library};
}

RangeEntry logEntry(const QString& spec)
{
    const qsizetype numberColon = spec.lastIndexOf(QLatin1Char(':'));
    const qsizetype goColon = numberColon > 0 ? spec.lastIndexOf(QLatin1Char(':'), numberColon - 1) : -1;
    if (goColon < 0)
        throw UsageError(QStringLiteral("bad --log '%1' (want PATH:GO:NUMBER)").arg(spec));
    return rangeEntry(spec.left(goColon), spec.mid(goColon + 1, numberColon - goColon - 1),
                      spec.mid(numberColon + 1), QStringLiteral("--log '%1'").arg(spec));
}

void readRangeFile(const QString& fileName, SearchRange& range)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(QStringLiteral("cannot read range file %1: %2").arg(fileName, file.errorString()));
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString where = QStringLiteral("--range-file %1:%2").arg(fileName).arg(lineNo);
        if (parts.size() != 3)
            throw UsageError(QStringLiteral("bad range entry %1 (want GO<TAB>NUMBER<TAB>PATH)").arg(where));
        range.push_back(rangeEntry(parts[2], parts[0], parts[1], where));
    }
}

// A hit is known by its number, GO word and library alone, so one library read from two
// different logs would merge them (and a hit could not name its log).
void checkOneLogPerLibrary(const SearchRange& range)
{
    QHash<QPair<QByteArray, qint32>, QString> logOfLibrary;
    for (const RangeEntry& entry : range) {
        const QString path = QDir::cleanPath(QFileInfo(entry.logPath).absoluteFilePath());
        const QPair<QByteArray, qint32> library{entry.goWord, entry.libraryNo};
        const auto known = logOfLibrary.constFind(library);
        if (known == logOfLibrary.cend())
            logOfLibrary.insert(library, path);
        else if (*known != path)
            throw UsageError(QStringLiteral("library %1:%2 is given two different logs, %3 and %4")
                                 .arg(cp932::toUnicode(entry.goWord)).arg(entry.libraryNo)
                                 .arg(*known, path));
    }
}

// The calendar day of a --date value, checked as a day, not only as a form.
QByteArray dateCriterion(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
    if (!form.match(text).hasMatch() || !QDate::fromString(text, QStringLiteral("yyyy/MM/dd")).isValid())
        throw UsageError(QStringLiteral("--date wants a day of the calendar as YYYY/MM/DD, not '%1'").arg(text));
    return text.toLatin1();
}

// The options the tool knows, parsed.
struct CommandLine {
    QCommandLineParser parser;
    const QCommandLineOption log{QStringLiteral("log"), {}, QStringLiteral("PATH:GO:NUMBER")};
    const QCommandLineOption rangeFile{QStringLiteral("range-file"), {}, QStringLiteral("FILE")};
    const QCommandLineOption name{{QStringLiteral("n"), QStringLiteral("name")}, {}, QStringLiteral("TEXT")};
    const QCommandLineOption explanation{{QStringLiteral("x"), QStringLiteral("explanation")}, {}, QStringLiteral("TEXT")};
    const QCommandLineOption caseSensitive{{QStringLiteral("s"), QStringLiteral("case-sensitive")}, {}};
    const QCommandLineOption regex{{QStringLiteral("e"), QStringLiteral("regex")}, {}};
    const QCommandLineOption fuzzy{{QStringLiteral("z"), QStringLiteral("fuzzy")}, {}};
    const QCommandLineOption uploader{{QStringLiteral("u"), QStringLiteral("uploader")}, {}, QStringLiteral("ID")};
    const QCommandLineOption date{{QStringLiteral("d"), QStringLiteral("date")}, {}, QStringLiteral("DATE")};
    const QCommandLineOption onOrBefore{QStringLiteral("on-or-before"), {}};
    const QCommandLineOption refs{{QStringLiteral("r"), QStringLiteral("refs")}, {}, QStringLiteral("N")};
    const QCommandLineOption refsAtMost{QStringLiteral("refs-at-most"), {}};
    const QCommandLineOption sizeKb{{QStringLiteral("k"), QStringLiteral("size-kb")}, {}, QStringLiteral("N")};
    const QCommandLineOption sizeAtMost{QStringLiteral("size-at-most"), {}};
    const QCommandLineOption count{{QStringLiteral("c"), QStringLiteral("count")}, {}};
    const QCommandLineOption raw{QStringLiteral("raw"), {}};
    const QCommandLineOption json{QStringLiteral("json"), {}};
    const QCommandLineOption threads{QStringLiteral("threads"), {}, QStringLiteral("N")};
    const QCommandLineOption lineByLine{QStringLiteral("line-by-line"), {}};
    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, {}};

    explicit CommandLine(const QStringList& arguments)
    {
        parser.addOptions({log, rangeFile, name, explanation, caseSensitive, regex, fuzzy, uploader, date, onOrBefore,
                           refs, refsAtMost, sizeKb, sizeAtMost, count, raw, json, threads, lineByLine, help});
        if (!parser.parse(arguments))
            throw UsageError(parser.errorText());
    }
    bool isSet(const QCommandLineOption& option) const { return parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return parser.value(option); }

    // Refuses what would be lost: stray arguments, a second value that would replace the first.
    void checkNothingIsIgnored() const
    {
        if (!parser.positionalArguments().isEmpty())
            throw UsageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
        for (const QCommandLineOption* single : {&name, &explanation, &uploader, &date, &refs, &sizeKb, &threads}) {
            if (parser.values(*single).size() > 1)
                throw UsageError(QStringLiteral("--%1 is given more than once").arg(single->names().last()));
        }
    }
    // Refuses a flag that only qualifies another option when that one is not given.
    void requireFor(const QCommandLineOption& flag, bool given, const char* needed) const
    {
        if (isSet(flag) && !given)
            throw UsageError(QStringLiteral("--%1 needs %2").arg(flag.names().last(), QLatin1String(needed)));
    }
};

SearchRange rangeOf(const CommandLine& line)
{
    SearchRange range;
    for (const QString& spec : line.parser.values(line.log))
        range.push_back(logEntry(spec));
    for (const QString& file : line.parser.values(line.rangeFile))
        readRangeFile(file, range);
    if (range.empty())
        throw UsageError(QStringLiteral("no listing log given (--log or --range-file)"));
    checkOneLogPerLibrary(range);
    return range;
}

SearchCriteria criteriaOf(const CommandLine& line)
{
    SearchCriteria criteria;
    criteria.Substring = toCp932(line.value(line.name), QStringLiteral("the name"));
    if (criteria.Substring.size() > MaxSubstringBytes)
        throw UsageError(QStringLiteral("the name is longer than %1 bytes").arg(MaxSubstringBytes));
    criteria.ExplanationText = toCp932(line.value(line.explanation), QStringLiteral("the explanation text"));
    if (criteria.ExplanationText.size() > MaxExplanationTextBytes)
        throw UsageError(QStringLiteral("the explanation text is longer than %1 bytes").arg(MaxExplanationTextBytes));
    const bool text = !criteria.Substring.isEmpty() || !criteria.ExplanationText.isEmpty();
    line.requireFor(line.caseSensitive, text, "--name or --explanation");
    line.requireFor(line.regex, text, "--name or --explanation");
    line.requireFor(line.fuzzy, text, "--name or --explanation");
    if (line.isSet(line.caseSensitive) && line.isSet(line.fuzzy))
        throw UsageError(QStringLiteral("--case-sensitive cannot be used with --fuzzy, which ignores letter case"));
    criteria.Fuzzy = line.isSet(line.fuzzy);
    criteria.UseRegex = line.isSet(line.regex) || criteria.Fuzzy;
    criteria.CaseSensitive = line.isSet(line.caseSensitive) || criteria.UseRegex;

    if (line.isSet(line.uploader)) {
        criteria.UploaderId = toCp932(line.value(line.uploader), QStringLiteral("the uploader ID"));
        if (criteria.UploaderId.size() > MaxUploaderIdBytes)
            throw UsageError(QStringLiteral("an uploader ID has at most %1 bytes").arg(MaxUploaderIdBytes));
    }

    line.requireFor(line.onOrBefore, line.isSet(line.date), "--date");
    if (line.isSet(line.date)) {
        criteria.Date = dateCriterion(line.value(line.date));
        criteria.DateAlwaysTested = true; // also the day that means "no date" in the dialog
    }
    criteria.DateOnOrAfter = !line.isSet(line.onOrBefore);

    line.requireFor(line.refsAtMost, line.isSet(line.refs), "--refs");
    if (line.isSet(line.refs))
        criteria.RefCountLimit = positiveNumber(line.value(line.refs), "--refs");
    criteria.RefCountAtLeast = !line.isSet(line.refsAtMost);

    line.requireFor(line.sizeAtMost, line.isSet(line.sizeKb), "--size-kb");
    if (line.isSet(line.sizeKb))
        criteria.SizeLimit = positiveNumber(line.value(line.sizeKb), "--size-kb", INT32_MAX / 1024) * 1024;
    criteria.SizeAtLeast = !line.isSet(line.sizeAtMost);
    return criteria;
}

HitFormat formatOf(const CommandLine& line)
{
    if (line.isSet(line.raw) && line.isSet(line.json))
        throw UsageError(QStringLiteral("--raw and --json cannot be used together"));
    for (const QCommandLineOption* format : {&line.raw, &line.json}) {
        if (line.isSet(line.count) && line.isSet(*format))
            throw UsageError(QStringLiteral("--%1 cannot be used with --count, which prints no hits")
                                 .arg(format->names().last()));
    }
    return line.isSet(line.json) ? HitFormat::Json : line.isSet(line.raw) ? HitFormat::Raw : HitFormat::Terminal;
}

} // namespace

FindOptions parseFindOptions(const QStringList& arguments)
{
    const CommandLine line(arguments);
    FindOptions options;
    if (line.isSet(line.help)) {
        options.help = true;
        return options;
    }
    line.checkNothingIsIgnored();
    options.range = rangeOf(line);
    options.criteria = criteriaOf(line);
    options.countOnly = line.isSet(line.count);
    options.format = formatOf(line);
    options.tuning.fastPath = !line.isSet(line.lineByLine);
    if (line.isSet(line.threads))
        options.tuning.threads = positiveNumber(line.value(line.threads), "--threads", 64);
    return options;
}

} // namespace qm::find
