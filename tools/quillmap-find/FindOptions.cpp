/*
 * Turns the command line into FindOptions, or throws UsageError with a message for the user at the
 * first thing wrong. parseFindOptions parses through CommandLine, which takes its options from the
 * shared table, and answers help, manual page and completion before it looks at the rest. It then
 * refuses stray or doubled input and fills in range, criteria, format and tuning in that order.
 * Texts are converted to CP932 before they are measured, because the limits count bytes. Range
 * entries from options and from range files pass through the same checks in libraryOf.
 */
#include "FindOptions.h"

#include "FindText.h"
#include "OptionTable.h"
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
#include <map>
#include <string>

namespace qm::find {

namespace {

// What a hit can hold: a longer GO word or a larger library number would be cut and could
// merge two libraries into one.
constexpr int MaxGoWordBytes = decltype(DataRecord::ForumName)::capacity();
constexpr int MaxLibraryNo = std::numeric_limits<decltype(DataRecord::LibraryNo)>::max();

// A character without a CP932 form is refused rather than replaced, since the search would then
// look for other text than was typed. `what` names the value in the message.
QByteArray toCp932(const QString& text, const QString& what)
{
    bool ok = true;
    const QByteArray bytes = cp932::fromUnicode(text, &ok);
    if (!ok)
        throw UsageError(FindText::tr("%1 holds characters that CP932 cannot hold: %2").arg(what, text));
    return bytes;
}

// The value is read as 64 bits, so 3000000000 is parsed and refused by the range check instead of
// wrapping in the cast. `max` must not exceed INT32_MAX, or the cast could lose bits. Empty text
// fails as not a number.
qint32 positiveNumber(const QString& text, const char* option, qint64 max = INT32_MAX)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > max)
        throw UsageError(FindText::tr("%1 wants a whole number from 1 to %2, not '%3'")
                             .arg(QLatin1String(option))
                             .arg(max)
                             .arg(text));
    return static_cast<qint32>(value);
}

// A GO word and a library number as a hit holds them; `where` names the entry in messages.
TreeEntryArg libraryOf(const QString& go, const QString& number, const QString& where)
{
    bool ok = false;
    const int library = number.toInt(&ok);
    if (go.isEmpty() || !ok)
        throw UsageError(FindText::tr("bad range entry %1 (want PATH, GO word and library number)").arg(where));
    // A negative number such as -1 parses well and is refused here, with the permitted range in
    // the message.
    if (library < 0 || library > MaxLibraryNo)
        throw UsageError(FindText::tr("bad range entry %1: the library number must be from 0 to %2, not %3")
                             .arg(where)
                             .arg(MaxLibraryNo)
                             .arg(number));
    const QByteArray goWord = toCp932(go, FindText::tr("the GO word of %1").arg(where));
    // Measured after the conversion: a double-byte character takes two of the bytes.
    if (goWord.size() > MaxGoWordBytes)
        throw UsageError(FindText::tr("bad range entry %1: a GO word has at most %2 bytes, '%3' has %4")
                             .arg(where)
                             .arg(MaxGoWordBytes)
                             .arg(go)
                             .arg(goWord.size()));
    return {goWord, library};
}

// Checks the path and leaves GO word and number to libraryOf, so --log and --range-file accept the
// same entries.
RangeEntry rangeEntry(const QString& path, const QString& go, const QString& number, const QString& where)
{
    if (path.isEmpty())
        throw UsageError(FindText::tr("bad range entry %1 (want PATH, GO word and library number)").arg(where));
    const TreeEntryArg library = libraryOf(go, number, where);
    return {path, library.goWord, library.libraryNo};
}

RangeEntry logEntry(const QString& spec)
{
    // Split from the right, so the path may hold colons itself: "a:b.log:GO:12" has its last two
    // colons at 10 and 7 and gives the path "a:b.log", GO and 12.
    const qsizetype numberColon = spec.lastIndexOf(QLatin1Char(':'));
    // The check for a colon past position 0 matters: a start of -1 means the last character to
    // lastIndexOf, and ":5" would find its only colon twice.
    const qsizetype goColon = numberColon > 0 ? spec.lastIndexOf(QLatin1Char(':'), numberColon - 1) : -1;
    if (goColon < 0)
        throw UsageError(FindText::tr("bad --log '%1' (want PATH:GO:NUMBER)").arg(spec));
    return rangeEntry(spec.left(goColon), spec.mid(goColon + 1, numberColon - goColon - 1), spec.mid(numberColon + 1),
                      QStringLiteral("--log '%1'").arg(spec));
}

TreeEntryArg forumEntry(const QString& go)
{
    const QString where = QStringLiteral("--forum '%1'").arg(go);
    if (go.isEmpty())
        throw UsageError(FindText::tr("--forum wants a GO word"));
    // The "0" only satisfies the number check of libraryOf. The entry carries -1 instead, which
    // libraryOf refuses from the user, so a forum entry cannot be taken for a library.
    return {libraryOf(go, QStringLiteral("0"), where).goWord, -1};
}

TreeEntryArg libraryEntry(const QString& spec)
{
    const qsizetype colon = spec.lastIndexOf(QLatin1Char(':'));
    // Refuses both a missing colon (-1) and an empty GO word (0, as in ":3").
    if (colon <= 0)
        throw UsageError(FindText::tr("bad --library '%1' (want GO:NUMBER)").arg(spec));
    return libraryOf(spec.left(colon), spec.mid(colon + 1), QStringLiteral("--library '%1'").arg(spec));
}

// Entries are added to what `range` holds, so several files and --log options build one range. The
// first bad line throws.
void readRangeFile(const QString& fileName, SearchRange& range)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(FindText::tr("cannot read range file %1: %2").arg(fileName, file.errorString()));
    int lineNo = 0;
    while (!file.atEnd()) {
        // Counted before blank lines are skipped, so the number in a message is the line's place
        // in the file.
        ++lineNo;
        // Removing both characters makes files with CRLF and LF line ends read alike.
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString where = QStringLiteral("--range-file %1:%2").arg(fileName).arg(lineNo);
        // Fields are not trimmed and empty ones count. A tab inside the path makes a fourth field,
        // and the line is refused.
        if (parts.size() != 3)
            throw UsageError(FindText::tr("bad range entry %1 (want GO<TAB>NUMBER<TAB>PATH)").arg(where));
        // The file puts the path last, while rangeEntry takes it first.
        range.push_back(rangeEntry(parts[2], parts[0], parts[1], where));
    }
}

// The calendar day of a --date value, checked as a day, not only as a form.
QByteArray dateCriterion(const QString& text)
{
    // The form insists on leading zeros and four digits of year; the QDate check then refuses days
    // such as 1997/02/30.
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
    if (!form.match(text).hasMatch() || !QDate::fromString(text, QStringLiteral("yyyy/MM/dd")).isValid())
        throw UsageError(FindText::tr("--date wants a day of the calendar as YYYY/MM/DD, not '%1'").arg(text));
    return text.toLatin1();
}

// The command line parsed with the options of the table; options are named by their long name.
class CommandLine final {
public:
    explicit CommandLine(const QStringList& arguments)
    {
        // Each option goes to the parser and, under its long name, into options_, from which the
        // queries below take it. A short name is thus only another spelling for the parser.
        for (const OptionSpec& spec : findOptionTable()) {
            QStringList names;
            if (spec.shortName)
                names << QLatin1String(spec.shortName);
            names << QLatin1String(spec.longName);
            QCommandLineOption option(names, {}, spec.valueName ? QLatin1String(spec.valueName) : QString());
            parser_.addOption(option);
            options_.emplace(spec.longName, std::move(option));
        }
        // parse() reports an error to the caller, where process() would print it and end the
        // program; here it becomes a UsageError like the others.
        if (!parser_.parse(arguments)) {
            const QStringList unknown = parser_.unknownOptionNames();
            // The parser gives unknown names without dashes, so they are put back by length: "q"
            // is shown as -q and "qq" as --qq. Other errors, such as a missing value, come with
            // the parser's own text.
            if (!unknown.isEmpty())
                throw UsageError(FindText::tr("unknown option '%1%2'")
                                     .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                          unknown.first()));
            throw UsageError(parser_.errorText());
        }
    }
    bool isSet(const char* name) const { return parser_.isSet(option(name)); }
    QString value(const char* name) const { return parser_.value(option(name)); }
    QStringList values(const char* name) const { return parser_.values(option(name)); }
    // The names of the options as given, one for each time (short names as given).
    QStringList namesInOrder() const { return parser_.optionNames(); }

    // Refuses what would be lost: stray arguments, a second value that would replace the first.
    void checkNothingIsIgnored() const
    {
        if (!parser_.positionalArguments().isEmpty())
            throw UsageError(FindText::tr("unexpected argument '%1'").arg(parser_.positionalArguments().first()));
        // value() returns the last of several values, so a doubled option would silently drop the
        // first. Flags are left out, as repeating them changes nothing.
        for (const OptionSpec& spec : findOptionTable()) {
            if (spec.valueName && !spec.repeatable && values(spec.longName).size() > 1)
                throw UsageError(FindText::tr("--%1 is given more than once").arg(QLatin1String(spec.longName)));
        }
    }
    // Refuses a flag that only qualifies another option when that one is not given.
    void requireFor(const char* flag, bool given, const char* needed) const
    {
        // The caller works out `given`, so a flag can depend on either of two options, as --regex
        // does on --name or --explanation.
        if (isSet(flag) && !given)
            throw UsageError(FindText::tr("--%1 needs %2").arg(QLatin1String(flag), QLatin1String(needed)));
    }
    // Refuses two options that exclude each other.
    void exclusive(const char* a, const char* b) const
    {
        if (isSet(a) && isSet(b))
            throw UsageError(FindText::tr("--%1 cannot be used with --%2").arg(QLatin1String(a), QLatin1String(b)));
    }

private:
    const QCommandLineOption& option(const char* name) const
    {
        // Called for its check alone; the result is not used.
        findOption(name); // a name outside the table is a programming error
        return options_.at(name);
    }

    QCommandLineParser parser_;
    std::map<std::string, QCommandLineOption> options_;
};

// --forum and --library in the order given, which is the order adding entries in the dialog
// would take.
std::vector<TreeEntryArg> treeEntriesOf(const CommandLine& line)
{
    const QStringList forums = line.values("forum");
    const QStringList libraries = line.values("library");
    qsizetype forum = 0;
    qsizetype library = 0;
    std::vector<TreeEntryArg> entries;
    // The parser gives the order of the names but keeps the values apart by option, so two
    // counters put them together. For --library A:1 --forum B --library C:2 the names are library,
    // forum, library, and the entries come out as A:1, B, C:2.
    for (const QString& name : line.namesInOrder()) {
        if (name == QLatin1String("forum") && forum < forums.size())
            entries.push_back(forumEntry(forums[forum++]));
        else if (name == QLatin1String("library") && library < libraries.size())
            entries.push_back(libraryEntry(libraries[library++]));
    }
    return entries;
}

void rangeOf(const CommandLine& line, FindOptions& options)
{
    // Forum and library entries exclude the options that name logs themselves, and --within
    // excludes those as well. With the clashes refused first, no range file is opened for a
    // command line that fails here.
    for (const char* tree : {"forum", "library"}) {
        for (const char* explicitRange : {"log", "range-file", "within"})
            line.exclusive(tree, explicitRange);
    }
    for (const char* explicitRange : {"log", "range-file", "list-range"})
        line.exclusive("within", explicitRange);
    // The --log entries come before those of range files, whatever their order on the command
    // line.
    for (const QString& spec : line.values("log"))
        options.range.push_back(logEntry(spec));
    for (const QString& file : line.values("range-file"))
        readRangeFile(file, options.range);
    const bool given = line.isSet("log") || line.isSet("range-file");
    if (line.isSet("within")) {
        options.within = line.value("within");
        // Catches an option given with an empty value, which isSet alone would let through.
        if (options.within.isEmpty())
            throw UsageError(FindText::tr("--within wants a file, or - for standard input"));
    }
    options.listRange = line.isSet("list-range");
    // True when neither logs, range files nor --within are given. It stays true with --forum and
    // --library, whose entries are handed on beside it.
    options.rangeFromTidewire = !given && !line.isSet("within");
    options.treeEntries = treeEntriesOf(line);
    // Sees only the entries gathered above; with none, the check passes.
    checkOneLogPerLibrary(options.range);
}

SearchCriteria criteriaOf(const CommandLine& line)
{
    SearchCriteria criteria;
    // An option that is not given yields an empty value, which the check for `text` below reads as
    // no text to search for.
    criteria.Substring = toCp932(line.value("name"), FindText::tr("the name"));
    if (criteria.Substring.size() > MaxSubstringBytes)
        throw UsageError(FindText::tr("the name is longer than %1 bytes").arg(MaxSubstringBytes));
    criteria.ExplanationText = toCp932(line.value("explanation"), FindText::tr("the explanation text"));
    if (criteria.ExplanationText.size() > MaxExplanationTextBytes)
        throw UsageError(FindText::tr("the explanation text is longer than %1 bytes").arg(MaxExplanationTextBytes));
    const bool text = !criteria.Substring.isEmpty() || !criteria.ExplanationText.isEmpty();
    line.requireFor("case-sensitive", text, "--name or --explanation");
    line.requireFor("regex", text, "--name or --explanation");
    line.requireFor("fuzzy", text, "--name or --explanation");
    // Refused on what the user typed, because further down --fuzzy switches CaseSensitive on by
    // itself.
    if (line.isSet("case-sensitive") && line.isSet("fuzzy"))
        throw UsageError(FindText::tr("--case-sensitive cannot be used with --fuzzy, which ignores letter case"));
    criteria.Fuzzy = line.isSet("fuzzy");
    // The order counts, as each line reads the one before: --fuzzy alone sets Fuzzy, UseRegex and
    // CaseSensitive, and --regex alone sets the last two.
    criteria.UseRegex = line.isSet("regex") || criteria.Fuzzy;
    criteria.CaseSensitive = line.isSet("case-sensitive") || criteria.UseRegex;

    if (line.isSet("uploader")) {
        criteria.UploaderId = toCp932(line.value("uploader"), FindText::tr("the uploader ID"));
        if (criteria.UploaderId.size() > MaxUploaderIdBytes)
            throw UsageError(FindText::tr("an uploader ID has at most %1 bytes").arg(MaxUploaderIdBytes));
    }

    line.requireFor("on-or-before", line.isSet("date"), "--date");
    if (line.isSet("date")) {
        criteria.Date = dateCriterion(line.value("date"));
        criteria.DateAlwaysTested = true; // also the day that means "no date" in the dialog
    }
    // Without --on-or-before the test is "on or after"; the reference count and size below
    // likewise default to "at least".
    criteria.DateOnOrAfter = !line.isSet("on-or-before");

    line.requireFor("refs-at-most", line.isSet("refs"), "--refs");
    if (line.isSet("refs"))
        criteria.RefCountLimit = positiveNumber(line.value("refs"), "--refs");
    criteria.RefCountAtLeast = !line.isSet("refs-at-most");

    line.requireFor("size-at-most", line.isSet("size-kb"), "--size-kb");
    // The limit is typed in KB and kept in bytes. The largest value let through is 2097151, and
    // 2097151 * 1024 = 2147482624 still fits 32 bits.
    if (line.isSet("size-kb"))
        criteria.SizeLimit = positiveNumber(line.value("size-kb"), "--size-kb", INT32_MAX / 1024) * 1024;
    criteria.SizeAtLeast = !line.isSet("size-at-most");
    return criteria;
}

HitFormat formatOf(const CommandLine& line)
{
    line.exclusive("raw", "json");
    for (const char* format : {"raw", "json"}) {
        if (line.isSet("count") && line.isSet(format))
            throw UsageError(
                FindText::tr("--%1 cannot be used with --count, which prints no hits").arg(QLatin1String(format)));
    }
    // raw and json exclude each other, so the order of the tests decides nothing. --count ends up
    // with Terminal, as both other formats are refused beside it.
    return line.isSet("json") ? HitFormat::Json : line.isSet("raw") ? HitFormat::Raw : HitFormat::Terminal;
}

} // namespace

// Throws when a library appears with two logs. The same log given twice for a library passes, and
// the range keeps both entries.
void checkOneLogPerLibrary(const SearchRange& range)
{
    QHash<QPair<QByteArray, qint32>, QString> logOfLibrary;
    for (const RangeEntry& entry : range) {
        // Compared as absolute, cleaned paths, so "a.log" and "./a.log" are one log. Symbolic
        // links are not followed: two links to one file count as two logs.
        const QString path = QDir::cleanPath(QFileInfo(entry.logPath).absoluteFilePath());
        const QPair<QByteArray, qint32> library{entry.goWord, entry.libraryNo};
        const auto known = logOfLibrary.constFind(library);
        if (known == logOfLibrary.cend())
            logOfLibrary.insert(library, path);
        else if (*known != path)
            throw UsageError(FindText::tr("library %1:%2 is given two different logs, %3 and %4")
                                 .arg(cp932::toUnicode(entry.goWord))
                                 .arg(entry.libraryNo)
                                 .arg(*known, path));
    }
}

FindOptions parseFindOptions(const QStringList& arguments)
{
    const CommandLine line(arguments);
    FindOptions options;
    // These three return before the checks below, so --help works beside a stray argument; an
    // unknown option has already thrown in the constructor. Given together, help wins over the
    // manual page, and that over completion.
    if (line.isSet("help")) {
        options.action = FindAction::Help;
        return options;
    }
    if (line.isSet("manual-page")) {
        options.action = FindAction::ManualPage;
        return options;
    }
    if (line.isSet("completion")) {
        options.action = FindAction::Completion;
        options.completionShell = line.value("completion");
        if (!QStringList{QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("fish")}.contains(
                options.completionShell))
            throw UsageError(
                FindText::tr("--completion knows bash, zsh and fish, not '%1'").arg(options.completionShell));
        return options;
    }
    // Runs before the range is read, so doubled values are refused before a file is opened.
    line.checkNothingIsIgnored();
    rangeOf(line, options);
    options.criteria = criteriaOf(line);
    options.countOnly = line.isSet("count");
    options.format = formatOf(line);
    options.tuning.fastPath = !line.isSet("line-by-line");
    // Without --threads the default of the tuning stays; given, it must be from 1 to 64.
    if (line.isSet("threads"))
        options.tuning.threads = positiveNumber(line.value("threads"), "--threads", 64);
    return options;
}

} // namespace qm::find
