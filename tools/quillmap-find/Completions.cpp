/*
 * Builds the completion script of one shell as text, straight from the option table.
 * completionScript picks the builder by shell name; each builder walks the table, skips hidden
 * options and turns an option's completion kind into that shell's own way of offering values.
 * Forums and libraries are not written into the script: it holds a command that asks the program
 * when the user presses the completion key. No state is kept between calls. A new ValueCompletion
 * kind needs a case in all three switches.
 */
#include "Completions.h"

#include "OptionTable.h"

#include <QStringList>

namespace qm::find {

namespace {

// The first line of an option's help up to its first aside: a short description.
QString shortDescription(const OptionSpec& option)
{
    QString text = QString::fromUtf8(option.help).section(QLatin1Char('\n'), 0, 0);
    // Each mark is looked for in what the one before left, so the text ends at the earliest of
    // them: "Search names (CP932); slow" becomes "Search names". A mark at position 0 is passed
    // over, as cutting there would leave nothing.
    for (const char* end : {" (", ";", ": "}) {
        const qsizetype at = text.indexOf(QLatin1String(end));
        if (at > 0)
            text.truncate(at);
    }
    if (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A POSIX shell has no escape inside single quotes, so a quote closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
QString singleQuoted(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The short name comes first when there is one. zshScript takes a list of one as an option with a
// long name only.
QStringList names(const OptionSpec& option)
{
    QStringList list;
    if (option.shortName)
        list << QStringLiteral("-") + QLatin1String(option.shortName);
    list << QStringLiteral("--") + QLatin1String(option.longName);
    return list;
}

// The range lines of the running Tidewire (GO, number, path): the shells read them for
// --forum and --library. `program` is the shell's expression for the command as typed.
QString listRange(const QString& program) { return QStringLiteral("\"%1\" --list-range 2>/dev/null").arg(program); }

QString bashScript()
{
    QStringList all;
    QStringList silent; // options whose value the user types
    QString cases;
    for (const OptionSpec& option : findOptionTable()) {
        if (option.hidden)
            continue;
        all << names(option);
        if (!option.valueName)
            continue;
        // Alternatives of a bash case pattern, such as -x|--example, so both spellings share a
        // branch.
        const QString pattern = names(option).join(QLatin1Char('|'));
        switch (option.completion) {
        case ValueCompletion::None: silent << names(option); break;
        case ValueCompletion::File:
            cases +=
                QStringLiteral("        %1) compopt -o filenames 2>/dev/null; offers=($(compgen -f -- \"$cur\")) ;;\n")
                    .arg(pattern);
            break;
        case ValueCompletion::FileOrStdin:
            // The dash for standard input is offered only while the word is empty or is the dash
            // itself; otherwise it would stand among file names it does not match.
            cases += QStringLiteral("        %1) compopt -o filenames 2>/dev/null; offers=($(compgen -f -- \"$cur\"))\n"
                                    "            [[ $cur == \"\" || $cur == - ]] && offers+=(-) ;;\n")
                         .arg(pattern);
            break;
        case ValueCompletion::Forum:
            // A forum with several libraries has several range lines, so sort -u leaves one offer
            // for each GO word.
            cases += QStringLiteral("        %1) offers=($(compgen -W \"$(%2 | cut -f1 | sort -u)\" -- \"$cur\")) ;;\n")
                         .arg(pattern, listRange(QStringLiteral("${COMP_WORDS[0]}")));
            break;
        case ValueCompletion::Library:
            // The first two fields are joined to the form --library takes: GO, tab, 3, tab, path
            // gives GO:3.
            cases +=
                QStringLiteral("        %1) offers=($(compgen -W \"$(%2 | cut -f1,2 | tr '\\t' :)\" -- \"$cur\")) ;;\n")
                    .arg(pattern, listRange(QStringLiteral("${COMP_WORDS[0]}")));
            break;
        case ValueCompletion::Shell:
            cases +=
                QStringLiteral("        %1) offers=($(compgen -W $'bash\\nzsh\\nfish' -- \"$cur\")) ;;\n").arg(pattern);
            break;
        }
    }
    // These options share one branch that returns before the offers are filled in. Without the
    // check an empty list would write a branch with no pattern, which bash refuses as a syntax
    // error.
    if (!silent.isEmpty())
        cases += QStringLiteral("        %1) return 0 ;;\n").arg(silent.join(QLatin1Char('|')));
    // The names are joined by line ends because the script sets IFS to a line end alone. With GO:1
    // typed, head is "GO:" and the offer GO:12 is cut to 12, since bash replaces only the part
    // after the colon; uncut, the line would read GO:GO:12.
    return QStringLiteral("# bash completion for quillmap-find (made from its option table)\n"
                          "_quillmap_find()\n"
                          "{\n"
                          "    # The words as typed, ':' included: bash would split GO:NUMBER at the colon.\n"
                          "    local line=${COMP_LINE:0:COMP_POINT}\n"
                          "    local cur=${line##*[[:space:]]}\n"
                          "    local before=${line%\"$cur\"}\n"
                          "    before=${before%\"${before##*[![:space:]]}\"}\n"
                          "    local prev=${before##*[[:space:]]}\n"
                          "    # One offer a line: file names may hold blanks.\n"
                          "    local IFS=$'\\n'\n"
                          "    local -a offers=()\n"
                          "    case $prev in\n"
                          "%1"
                          "        *) offers=($(compgen -W \"%2\" -- \"$cur\")) ;;\n"
                          "    esac\n"
                          "    # Replace only what follows the last word break of the current word.\n"
                          "    if [[ $cur == *:* && $COMP_WORDBREAKS == *:* ]]; then\n"
                          "        local head=${cur%\"${cur##*:}\"}\n"
                          "        offers=(\"${offers[@]#\"$head\"}\")\n"
                          "    fi\n"
                          "    COMPREPLY=(\"${offers[@]}\")\n"
                          "}\n"
                          "complete -F _quillmap_find quillmap-find\n")
        .arg(cases, all.join(QLatin1Char('\n')));
}

// Text inside an _arguments description: brackets and colons would end it.
QString zshDescription(QString text)
{
    text.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return text;
}

QString zshScript()
{
    QString specs;
    for (const OptionSpec& option : findOptionTable()) {
        if (option.hidden)
            continue;
        const QStringList optionNames = names(option);
        QString value;
        if (option.valueName) {
            QString action;
            switch (option.completion) {
            // A single blank as the action makes zsh show the value's description and offer no
            // matches.
            case ValueCompletion::None: action = QStringLiteral(" "); break;
            case ValueCompletion::File: action = QStringLiteral("_files"); break;
            case ValueCompletion::FileOrStdin: action = QStringLiteral("{compadd -- -; _files}"); break;
            case ValueCompletion::Forum: action = QStringLiteral("_quillmap-find_forums"); break;
            case ValueCompletion::Library: action = QStringLiteral("_quillmap-find_libraries"); break;
            case ValueCompletion::Shell: action = QStringLiteral("(bash zsh fish)"); break;
            }
            value = QStringLiteral(":%1:%2").arg(zshDescription(QLatin1String(option.valueName)), action);
        }
        const QString description = QStringLiteral("[%1]").arg(zshDescription(shortDescription(option)));
        // The star tells _arguments that the option may come again, so it stays on offer after its
        // first use.
        const QString repeat = option.repeatable ? QStringLiteral("*") : QString();
        // With one name the whole spec is a single quoted word. With two, the braces must stay
        // outside the quotes so that zsh expands them into one spec per name, as in '(-x
        // --example)'{-x,--example}'[text]'.
        if (optionNames.size() == 1) {
            specs += QStringLiteral("    %1\\\n")
                         .arg(singleQuoted(repeat + optionNames[0] + description + value) + QLatin1Char(' '));
        } else {
            // The list in parentheses takes both spellings off the offers once one is given; a
            // repeatable option must go without it, or its star would have no effect.
            const QString exclusion =
                option.repeatable ? QString() : QStringLiteral("(%1)").arg(optionNames.join(QLatin1Char(' ')));
            specs += QStringLiteral("    %1%2%3 \\\n")
                         .arg(singleQuoted(exclusion + repeat),
                              QStringLiteral("{%1}").arg(optionNames.join(QLatin1Char(','))),
                              singleQuoted(description + value));
        }
    }
    // Both places are filled by one arg() call, so a percent sign in a help text is not taken for
    // a place to fill. The last lines serve two ways of loading: autoloaded, the file is the body
    // of the first call and has to run the function itself; sourced, it registers the function
    // with compdef.
    return QStringLiteral("#compdef quillmap-find\n"
                          "# zsh completion for quillmap-find (made from its option table)\n"
                          "\n"
                          "_quillmap-find_forums() {\n"
                          "    local -a forums\n"
                          "    forums=(${(f)\"$(%1 | cut -f1 | sort -u)\"})\n"
                          "    compadd -a forums\n"
                          "}\n"
                          "\n"
                          "_quillmap-find_libraries() {\n"
                          "    local -a libraries\n"
                          "    libraries=(${(f)\"$(%1 | cut -f1,2 | tr '\\t' :)\"})\n"
                          "    compadd -a libraries\n"
                          "}\n"
                          "\n"
                          "_quillmap-find() {\n"
                          "    _arguments -s -S \\\n"
                          "%2"
                          "    && return 0\n"
                          "}\n"
                          "\n"
                          "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n"
                          "    _quillmap-find \"$@\"\n"
                          "else\n"
                          "    compdef _quillmap-find quillmap-find\n"
                          "fi\n")
        .arg(listRange(QStringLiteral("${words[1]}")), specs);
}

QString fishScript()
{
    // The bare -f turns file names off for the whole command; the options that take files turn
    // them on again with -F.
    QString lines = QStringLiteral("# fish completion for quillmap-find (made from its option table)\n"
                                   "function __quillmap_find_range\n"
                                   "    set -l program (commandline -opc)[1]\n"
                                   "    %1\n"
                                   "end\n"
                                   "complete -c quillmap-find -f\n")
                        .arg(listRange(QStringLiteral("$program")));
    for (const OptionSpec& option : findOptionTable()) {
        if (option.hidden)
            continue;
        QString line = QStringLiteral("complete -c quillmap-find");
        if (option.shortName)
            line += QStringLiteral(" -s ") + QLatin1String(option.shortName);
        // fish wants the names without their dashes, so names() is of no use here.
        line += QStringLiteral(" -l ") + QLatin1String(option.longName);
        if (option.valueName) {
            switch (option.completion) {
            // -x means that a value is required and that no file names are offered for it.
            case ValueCompletion::None: line += QStringLiteral(" -x"); break;
            case ValueCompletion::File: line += QStringLiteral(" -r -F"); break;
            case ValueCompletion::FileOrStdin: line += QStringLiteral(" -r -F -a -"); break;
            case ValueCompletion::Forum:
                line += QStringLiteral(" -x -a '(__quillmap_find_range | string split -f1 \\t | sort -u)'");
                break;
            case ValueCompletion::Library:
                // The whole -a value stands in single quotes, so the quotes around $1:$2 are
                // escaped for fish. The pattern keeps the first two fields: GO, tab, 3, tab, path
                // gives GO:3.
                line += QStringLiteral(
                    " -x -a '(__quillmap_find_range | string replace -r \"^([^\\t]*)\\t([^\\t]*)\\t.*\" \\'$1:$2\\')'");
                break;
            case ValueCompletion::Shell: line += QStringLiteral(" -x -a 'bash zsh fish'"); break;
            }
        }
        // fish does take a backslash escape inside single quotes, so the form made by singleQuoted
        // is rewritten: 'it'\''s' becomes 'it\'s'.
        line += QStringLiteral(" -d ")
            + singleQuoted(shortDescription(option)).replace(QLatin1String("'\\''"), QLatin1String("\\'"));
        lines += line + QLatin1Char('\n');
    }
    return lines;
}

} // namespace

// parseFindOptions accepts the same three names, so a further shell has to be added in both
// places.
QString completionScript(const QString& shell)
{
    if (shell == QLatin1String("bash"))
        return bashScript();
    if (shell == QLatin1String("zsh"))
        return zshScript();
    if (shell == QLatin1String("fish"))
        return fishScript();
    return {};
}

} // namespace qm::find
