#pragma once
// Every option of quillmap-find in one table, from which the parser, --help, the manual pages
// and the shell completions are made. An option added here appears in all of them.
#include <QString>
#include <span>

namespace qm::find {

// Where an option is listed in --help and the manual page, in this order.
enum class OptionGroup { Range, Tests, Output, Other };

// What a shell offers for the option's value.
enum class ValueCompletion {
    None,        // nothing to offer (a text or number the user types)
    File,        // file names
    FileOrStdin, // file names, or "-" for standard input
    Forum,       // GO words of the running Tidewire's forums
    Library,     // GO:NUMBER of the running Tidewire's libraries
    Shell,       // bash, zsh, fish
};

struct OptionSpec {
    const char* shortName; // one letter, or null
    const char* longName;
    const char* valueName; // null for a flag
    const char* help;      // English (the translation's source); '\n' ends a line of --help
    OptionGroup group;
    ValueCompletion completion = ValueCompletion::None;
    bool repeatable = false; // each value counts; otherwise the option may be given once
    bool hidden = false;     // made for the build (manual pages), not shown to users
};

// The options, in the order --help lists them.
std::span<const OptionSpec> findOptionTable();

// The option of that long name; a name that is not in the table is a programming error.
const OptionSpec& findOption(const char* longName);

// "-n, --name TEXT" or "    --log PATH:GO:NUMBER", as --help shows it.
QString optionSynopsis(const OptionSpec& option);

// The translated heading of a group, and the notes --help shows after its options (may be
// empty).
QString groupHeading(OptionGroup group);
QString groupNotes(OptionGroup group);
// The translated name of the group's section in the manual page ("RANGE").
QString groupSectionName(OptionGroup group);

} // namespace qm::find
