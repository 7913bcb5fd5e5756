/*
 * Builds the --help text and the troff manual page from one option table. Both functions walk the
 * groups in the same order, pick each group's options out of findOptionTable(), skip hidden ones,
 * and share the summary, exit statuses and examples. helpText() pads plain text into two columns,
 * while manualPage() wraps the same texts in man macros and escapes them through troff(). No state
 * is kept between calls, but texts are looked up when a function runs, so loadTranslation() has to
 * come first for the user's language to appear.
 */
#include "HelpText.h"

#include "FindText.h"
#include "OptionTable.h"

#include <QStringList>

namespace qm::find {

namespace {

// Where the descriptions of --help begin.
constexpr int HelpColumn = 25;

// The order of the sections in both outputs. A group missing here would drop out of both, with its
// options.
constexpr OptionGroup Groups[] = {OptionGroup::Range, OptionGroup::Tests, OptionGroup::Output, OptionGroup::Other};

QString usageLine() { return FindText::tr("Usage: quillmap-find [OPTION]..."); }

QString summary()
{
    return FindText::tr("Searches the library listing logs that Tidewire captured for data items and prints the\n"
                        "hits.");
}

// The statuses and their meaning, one a line: "N  text" with lines after the first indented.
QString exitStatuses()
{
    // The manual page cuts these lines by position, so a translation must keep the digit, the two
    // blanks after it and the leading blanks of the continuation lines.
    return FindText::tr("0  the search ran over every log of the range (with or without hits)\n"
                        "1  some logs of the range could not be read (named on standard error); the hits of the\n"
                        "   others are printed\n"
                        "2  bad options, a range file that cannot be read, a --within line that is no hit, a\n"
                        "   pattern that cannot be used (--regex and --fuzzy also need the library\n"
                        "   libonig.so.5), or Tidewire not running when the range is asked from it; nothing is\n"
                        "   searched\n"
                        "3  the hits could not be written to standard output");
}

QString examples()
{
    // Commands are the same in every language, so they do not go through tr().
    return QStringLiteral("quillmap-find --name LZH\n"
                          "quillmap-find --forum FSAMPLE --date 1997/01/01\n"
                          "quillmap-find -n LZH --json | quillmap-find --within - -d 1995/01/01\n"
                          "quillmap-find --name LZH --log log/FSAMPLE/LIB01.LOG:FSAMPLE:1\n"
                          "quillmap-find --explanation X68000 --json --forum FSAMPLE\n"
                          "quillmap-find --list-range > range.txt");
}

// Puts the blanks before each line, empty ones too: "a\nb" by 2 gives "  a\n  b". No line feed is
// added at the end, so the caller appends it.
QString indented(const QString& text, int by)
{
    const QString pad(by, QLatin1Char(' '));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.prepend(pad);
    return lines.join(QLatin1Char('\n'));
}

// Text for troff: backslashes and minus signs escaped, a line starting with a dot or an
// apostrophe guarded.
QString troff(const QString& text)
{
    // One pass over the source text, so the backslashes added here are never escaped a second
    // time.
    QString out;
    // The extra eighth is only room for escapes (800 characters reserve 900); a text that needs
    // more still grows.
    out.reserve(text.size() + text.size() / 8);
    bool lineStart = true;
    for (const QChar c : text) {
        // At the start of a line troff takes these two characters as the beginning of a request
        // and would swallow the line. The zero-width \& prevents that: the help "... on or before"
        // becomes "\&... on or before".
        if (lineStart && (c == QLatin1Char('.') || c == QLatin1Char('\'')))
            out += QStringLiteral("\\&");
        // "\xNN" becomes "\exNN", and "--json" becomes "\-\-json", which keeps real minus signs
        // that can be copied into a shell.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
        lineStart = c == QLatin1Char('\n');
    }
    return out;
}

} // namespace

QString helpText()
{
    QString text = usageLine() + QLatin1Char('\n') + summary() + QLatin1Char('\n');
    for (const OptionGroup group : Groups) {
        text += QLatin1Char('\n') + groupHeading(group) + QLatin1Char('\n');
        for (const OptionSpec& option : findOptionTable()) {
            // The table is scanned once per group, so options keep their table order within a
            // group even if groups were mixed there.
            if (option.group != group || option.hidden)
                continue;
            QString row = QStringLiteral("  ") + optionSynopsis(option);
            const QStringList help = FindText::tr(option.help).split(QLatin1Char('\n'));
            // At least two blanks must separate the columns. "  -n, --name TEXT" has 17 characters
            // and shares its line with the help; "      --log PATH:GO:NUMBER" has 26, so it gets a
            // line of its own and the help starts below it.
            if (row.size() + 2 > HelpColumn) {
                text += row + QLatin1Char('\n');
                row.clear();
            }
            for (const QString& line : help) {
                text += row.leftJustified(HelpColumn) + line + QLatin1Char('\n');
                // Once the synopsis is printed the row is empty, so the following help lines are
                // padded with blanks alone up to the column.
                row.clear();
            }
        }
        if (const QString notes = groupNotes(group); !notes.isEmpty())
            text += notes + QLatin1Char('\n');
    }
    text += QLatin1Char('\n') + FindText::tr("Exit status:") + QLatin1Char('\n') + indented(exitStatuses(), 2)
        + QLatin1Char('\n');
    text +=
        QLatin1Char('\n') + FindText::tr("Examples:") + QLatin1Char('\n') + indented(examples(), 2) + QLatin1Char('\n');
    return text;
}

QString manualPage()
{
    // Paragraphs of --help become filled text: its line breaks are only where the terminal
    // needs them.
    const auto para = [](const QString& text) { return troff(text) + QLatin1Char('\n'); };
    // The three values go in with one arg() call, so a percent sign inside one of them is not
    // taken for a placeholder. QM_RELEASE_DATE and QM_VERSION must be string literals for
    // QStringLiteral to accept them.
    QString page = QStringLiteral(".TH QUILLMAP-FIND 1 \"%1\" \"Quillmap %2\" \"%3\"\n")
                       .arg(QStringLiteral(QM_RELEASE_DATE), QStringLiteral(QM_VERSION), FindText::tr("User Commands"));
    // Left-adjusted: stretching the blanks of a line does not suit text that breaks only where
    // the source breaks it (Japanese has no blanks between words).
    page += QStringLiteral(".ad l\n");
    page += QStringLiteral(".SH ") + FindText::tr("NAME") + QLatin1Char('\n');
    // The "name \- description" form is what manual page indexers such as whatis read, so the
    // separator is written by hand.
    page += QStringLiteral("quillmap-find \\- ")
        + troff(FindText::tr("search library listing logs captured by Tidewire")) + QLatin1Char('\n');
    page += QStringLiteral(".SH ") + FindText::tr("SYNOPSIS") + QLatin1Char('\n');
    page += QStringLiteral(".B quillmap-find\n[\\fI") + troff(FindText::tr("OPTION")) + QStringLiteral("\\fR]...\n");
    page += QStringLiteral(".SH ") + FindText::tr("DESCRIPTION") + QLatin1Char('\n') + para(summary());
    for (const OptionGroup group : Groups) {
        page += QStringLiteral(".SH ") + troff(groupSectionName(group)) + QLatin1Char('\n');
        page += para(groupHeading(group));
        for (const OptionSpec& option : findOptionTable()) {
            if (option.group != group || option.hidden)
                continue;
            // .TP takes the next line as the tag and what follows as its indented body. The whole
            // synopsis must therefore stay on one line: "\fB\-n\fR, \fB\-\-name\fR \fITEXT\fR".
            page += QStringLiteral(".TP\n");
            if (option.shortName)
                page += QStringLiteral("\\fB\\-%1\\fR, ").arg(QLatin1String(option.shortName));
            // The leading dashes are already escaped in the pattern; only the name passes through
            // troff(), for dashes inside it such as in case-sensitive.
            page += QStringLiteral("\\fB\\-\\-%1\\fR").arg(troff(QLatin1String(option.longName)));
            if (option.valueName)
                page += QStringLiteral(" \\fI%1\\fR").arg(troff(QLatin1String(option.valueName)));
            page += QLatin1Char('\n') + para(FindText::tr(option.help));
        }
        // .PP ends the indentation of the last .TP, otherwise the notes would read as part of the
        // last option's description.
        if (const QString notes = groupNotes(group); !notes.isEmpty())
            page += QStringLiteral(".PP\n") + para(notes);
    }
    page += QStringLiteral(".SH ") + FindText::tr("EXIT STATUS") + QLatin1Char('\n');
    for (const QString& status : exitStatuses().split(QLatin1Char('\n'))) {
        // A line without a leading blank opens a new status: from "1  some logs" left(1) gives the
        // tag "1" and mid(3) the text "some logs". The other lines are trimmed, since leading
        // blanks would make troff break the line, and join the body before them.
        if (!status.startsWith(QLatin1Char(' ')))
            page += QStringLiteral(".TP\n.B %1\n").arg(status.left(1)) + troff(status.mid(3)) + QLatin1Char('\n');
        else
            page += troff(status.trimmed()) + QLatin1Char('\n');
    }
    // Filling is off between .nf and .fi, so each command keeps its own line instead of running
    // into the next.
    page += QStringLiteral(".SH ") + FindText::tr("EXAMPLES") + QStringLiteral("\n.nf\n") + troff(examples())
        + QStringLiteral("\n.fi\n");
    page += QStringLiteral(".SH ") + FindText::tr("SEE ALSO") + QLatin1Char('\n')
        + para(FindText::tr("The window program quillmap has its help in its Help menu."));
    return page;
}

} // namespace qm::find
