/*
 * Holds the table of command line options and the texts that describe their groups, from which
 * --help and the manual page are made. Entries carry English help text that is only marked for
 * translation; the caller passes it to FindText::tr when it prints. The group functions translate
 * at once, so they give the user's language only after loadTranslation() has installed it. Nothing
 * here changes at run time, and references into the table stay valid for the whole program.
 */
#include "OptionTable.h"

#include "FindText.h"

#include <cstring>
#include <stdexcept>

namespace qm::find {

namespace {

using G = OptionGroup;
using V = ValueCompletion;

// Order matters within a group, because the help prints options as they stand here. A null short
// name means there is only the long form, and a null value name means the option is a plain
// switch. QT_TRANSLATE_NOOP leaves the string as it is and only lets the translation tools collect
// it under the context FindText, so the table can be constexpr. Help lines are broken by hand,
// since helpText() indents them but does not wrap them. The last entry is hidden from both
// outputs, which is why its text is not marked.
constexpr OptionSpec Options[] = {
    {nullptr, "log", "PATH:GO:NUMBER",
     QT_TRANSLATE_NOOP("FindText",
                       "a listing log with its forum's GO word (at most 10 bytes) and\n"
                       "library number (0 to 65535); repeatable; PATH may itself contain\n"
                       "':'; a library has one log (the same GO word and number with two\n"
                       "different logs is refused)"),
     G::Range, V::File, true},
    {nullptr, "range-file", "FILE",
     QT_TRANSLATE_NOOP("FindText",
                       "range entries, one per line: GO<TAB>NUMBER<TAB>PATH (UTF-8), the\n"
                       "form --list-range prints"),
     G::Range, V::File, true},
    {nullptr, "forum", "GO",
     QT_TRANSLATE_NOOP("FindText",
                       "the libraries of the running Tidewire's forum of this GO word;\n"
                       "repeatable"),
     G::Range, V::Forum, true},
    {nullptr, "library", "GO:NUMBER",
     QT_TRANSLATE_NOOP("FindText",
                       "the running Tidewire's library NUMBER of the forum GO; repeatable;\n"
                       "a forum or library given inside another one given is searched once,\n"
                       "with it"),
     G::Range, V::Library, true},
    {nullptr, "list-range", nullptr,
     QT_TRANSLATE_NOOP("FindText",
                       "print the range instead of searching it: GO<TAB>NUMBER<TAB>PATH,\n"
                       "one library a line (the form of --range-file)"),
     G::Range},
    {nullptr, "within", "FILE",
     QT_TRANSLATE_NOOP("FindText",
                       "re-test the hits of an earlier run printed with --json (FILE, or -\n"
                       "for standard input) instead of reading listings, as the search\n"
                       "dialog's narrowing search does; the hits keep their order"),
     G::Range, V::FileOrStdin},
    {"n", "name", "TEXT",
     QT_TRANSLATE_NOOP("FindText",
                       "text in the data name; ASCII letter case is ignored unless\n"
                       "--case-sensitive; found only where it starts a character"),
     G::Tests},
    {"x", "explanation", "TEXT",
     QT_TRANSLATE_NOOP("FindText",
                       "text in an explanation the item's listing holds for it (the\n"
                       "listing's \".lfd\" file, each capture of the item): in the lines\n"
                       "after the number line and before the prompt, one line at a\n"
                       "time; tested as --name is, with the same options below"),
     G::Tests},
    {"s", "case-sensitive", nullptr,
     QT_TRANSLATE_NOOP("FindText", "compare the bytes exactly (needs --name or --explanation)"), G::Tests},
    {"e", "regex", nullptr,
     QT_TRANSLATE_NOOP("FindText",
                       "TEXT is a regular expression (Oniguruma, Ruby syntax, CP932;\n"
                       "letter case counts; needs --name or --explanation)"),
     G::Tests},
    {"z", "fuzzy", nullptr,
     QT_TRANSLATE_NOOP("FindText",
                       "fuzzy regular expression (\"あいまい検索\"): ignores letter case,\n"
                       "full-/half-width letters, digits and katakana, hiragana/katakana\n"
                       "(implies --regex; needs --name or --explanation; not with\n"
                       "--case-sensitive)"),
     G::Tests},
    {"u", "uploader", "ID", QT_TRANSLATE_NOOP("FindText", "uploader ID, exactly (at most 8 bytes)"), G::Tests},
    {"d", "date", "YYYY/MM/DD",
     QT_TRANSLATE_NOOP("FindText",
                       "items dated on or after this day; listed two-digit years 00-50\n"
                       "are 2000-2050, 51-99 are 1951-1999"),
     G::Tests},
    {nullptr, "on-or-before", nullptr, QT_TRANSLATE_NOOP("FindText", "... on or before the day instead (needs --date)"),
     G::Tests},
    {"r", "refs", "N", QT_TRANSLATE_NOOP("FindText", "items referenced at least N times (N >= 1)"), G::Tests},
    {nullptr, "refs-at-most", nullptr, QT_TRANSLATE_NOOP("FindText", "... at most N times instead (needs --refs)"),
     G::Tests},
    {"k", "size-kb", "N", QT_TRANSLATE_NOOP("FindText", "items of at least N KB (N x 1024 bytes, N >= 1)"), G::Tests},
    {nullptr, "size-at-most", nullptr, QT_TRANSLATE_NOOP("FindText", "... of at most N KB instead (needs --size-kb)"),
     G::Tests},
    {nullptr, "raw", nullptr, QT_TRANSLATE_NOOP("FindText", "the same lines with the data bytes as stored (CP932)"),
     G::Output},
    {nullptr, "json", nullptr,
     QT_TRANSLATE_NOOP("FindText",
                       "one JSON object (UTF-8) per hit: number, uploader, date (ISO\n"
                       "8601, the century as --date reads it; null when the listed date\n"
                       "is no day), dateListed (the date as listed), size (bytes),\n"
                       "references, kind, name, go (the GO word), library, log (the\n"
                       "listing log's path); a text whose bytes do not come back from its\n"
                       "characters (bytes that are not valid CP932 show U+FFFD) is followed\n"
                       "by the same key with \"Bytes\" appended (e.g. nameBytes): the stored\n"
                       "bytes in hexadecimal; with --explanation also explanationLine (the\n"
                       "first line that matched) and explanationOffset (its byte offset in\n"
                       "the file)"),
     G::Output},
    {"c", "count", nullptr, QT_TRANSLATE_NOOP("FindText", "print only the number of hits (not with --raw or --json)"),
     G::Output},
    {nullptr, "threads", "N",
     QT_TRANSLATE_NOOP("FindText", "logs read at once (1 to 64; default: one per core, at most 16)"), G::Other},
    {nullptr, "line-by-line", nullptr,
     QT_TRANSLATE_NOOP("FindText", "read every line with the reference reader (slow; same results)"), G::Other},
    {nullptr, "completion", "SHELL",
     QT_TRANSLATE_NOOP("FindText",
                       "print the completion script for bash, zsh or fish (the installed\n"
                       "program has them in the shells' folders already)"),
     G::Other, V::Shell},
    {"h", "help", nullptr, QT_TRANSLATE_NOOP("FindText", "print this help and exit"), G::Other},
    {nullptr, "manual-page", nullptr, "the manual page (troff) in the user's language", G::Other, V::None, false, true},
};

} // namespace

// Hidden options are included, so a caller that shows the table to the user has to skip them
// itself.
std::span<const OptionSpec> findOptionTable() { return Options; }

// Looks an option up by its long name, given without the dashes. The name must not be null, as
// strcmp reads it directly.
const OptionSpec& findOption(const char* longName)
{
    // The whole name is compared, and letter case counts: "size" does not find "size-kb". If two
    // entries shared a name, the first would be returned.
    for (const OptionSpec& option : Options)
        if (std::strcmp(option.longName, longName) == 0)
            return option;
    // Asking for a name that is not in the table is a mistake in the program rather than in the
    // user's input, hence logic_error and not UsageError. Callers get a valid reference or an
    // exception and need no null check. For "nme" the message ends in "--nme".
    throw std::logic_error(std::string("quillmap-find has no option --") + longName);
}

// Gives the left column of --help, such as "-n, --name TEXT" or "    --json". The manual page
// builds its own form because it needs font changes between the parts.
QString optionSynopsis(const OptionSpec& option)
{
    // Four blanks are as wide as "-n, ", so long names line up whether or not there is a short
    // one. This holds as long as short names are a single letter.
    QString text =
        option.shortName ? QStringLiteral("-%1, ").arg(QLatin1String(option.shortName)) : QStringLiteral("    ");
    text += QStringLiteral("--") + QLatin1String(option.longName);
    // A switch gets no trailing blank, which would otherwise count towards the width helpText()
    // measures.
    if (option.valueName)
        text += QLatin1Char(' ') + QLatin1String(option.valueName);
    return text;
}

// The heading is the line above a group's options in --help and the opening paragraph of the
// group's section in the manual page. The English text is also the key of its translation: after a
// change of wording, even of a line break, the old translation is no longer found and English
// appears until it is updated.
QString groupHeading(OptionGroup group)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // group that was added without a heading.
    switch (group) {
    case OptionGroup::Range:
        return FindText::tr("The range (where to look), in order; the first occurrence of an item wins:");
    case OptionGroup::Tests:
        return FindText::tr("What to look for (all given tests must pass; none given: every distinct item):");
    case OptionGroup::Output:
        // The line breaks suit the terminal, where helpText() prints this text flush left as it
        // stands. In the manual page they vanish, because troff fills the paragraph.
        return FindText::tr("Output (one hit per line, lines end with LF). By default: the listing line as\n"
                            "Quillmap writes it (number, uploader ID, date, size, reference count, kind, name),\n"
                            "a TAB, the GO word, a TAB, the library number, in the locale's character encoding\n"
                            "(LC_ALL, LC_CTYPE, LANG), so that a name reads as it is shown: a backslash (CP932\n"
                            "0x5C, often shown as ¥) is one backslash; control bytes and bytes that do not\n"
                            "convert are written as \\xNN (two hex digits). --raw and --json are the exact forms:");
    case OptionGroup::Other: return FindText::tr("Other:");
    }
    // Reached only with a value that is none of the enumerators; the empty string keeps the
    // function's result defined.
    return {};
}

// Gives the rules that concern a group as a whole and fit no single option, printed after its
// options. An empty result means there are none, and both callers then leave the paragraph out
// together with its line feed or macro.
QString groupNotes(OptionGroup group)
{
    switch (group) {
    case OptionGroup::Range:
        return FindText::tr("Without --log, --range-file and --within the range is the running Tidewire's whole\n"
                            "tree, as the search dialog's whole-tree range (全範囲検索) builds it: every library\n"
                            "with a listing log, in tree order, each once; --forum and --library narrow it as\n"
                            "adding entries to the search range does.");
    case OptionGroup::Tests:
        // The limit counts bytes, not characters: 255 bytes hold 127 double-byte characters and
        // one single-byte character. The number is plain text here, so a change of the limit in
        // the code has to be repeated in this sentence and its translations.
        return FindText::tr("TEXT, ID and GO are read as UTF-8 and must be text that CP932 can hold; TEXT has at most\n"
                            "255 bytes in CP932. An option that takes a value may be given once, unless it is\n"
                            "repeatable.");
    case OptionGroup::Output:
        // The limit of hits is likewise written out as text and is not taken from a constant.
        return FindText::tr("At most 10000 hits are found; when that limit stops the search, a note goes to standard\n"
                            "error. Each log that cannot be read is named there with the reason, and the search goes\n"
                            "on without it. With --explanation, the number of logs without an explanation file is\n"
                            "noted there once (their items fail that test; this is no error).");
    // Listed although it has nothing to say, so that the switch names each group and an empty
    // result is seen to be intended.
    case OptionGroup::Other: return {};
    }
    return {};
}

// Short titles for the manual page's .SH lines, in capitals as is usual there. --help does not use
// them, since the full heading already introduces each group.
QString groupSectionName(OptionGroup group)
{
    switch (group) {
    case OptionGroup::Range: return FindText::tr("RANGE");
    case OptionGroup::Tests: return FindText::tr("TESTS");
    case OptionGroup::Output: return FindText::tr("OUTPUT");
    case OptionGroup::Other: return FindText::tr("OTHER OPTIONS");
    }
    return {};
}

} // namespace qm::find
