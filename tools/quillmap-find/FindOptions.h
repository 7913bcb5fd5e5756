#pragma once
// The command line of quillmap-find turned into a search: where to look, what to look for, how
// to read and how to print. Every value is checked here; one that cannot be used as given is
// refused, never cut or ignored.
#include "search/SearchCriteria.h"
#include "search/SearchRange.h"
#include "search/TSearchExec.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace qm::find {

// How the hits are printed (see HitFormats.h).
enum class HitFormat { Terminal, Raw, Json };

// What the command line asks for; with anything but Search the rest is unset.
enum class FindAction { Search, Help, Completion, ManualPage };

// A --forum (number < 0) or --library entry of Tidewire's tree, as given.
struct TreeEntryArg {
    QByteArray goWord; // CP932
    qint32 libraryNo = -1;
};

struct FindOptions {
    FindAction action = FindAction::Search;
    QString completionShell; // --completion: "bash", "zsh" or "fish"
    SearchRange range;       // --log and --range-file, in order
    // No --log, --range-file or --within: the range comes from the running Tidewire's tree,
    // the whole of it or the entries of treeEntries in the order given.
    bool rangeFromTidewire = false;
    std::vector<TreeEntryArg> treeEntries;
    bool listRange = false; // print the range instead of searching
    QString within;         // --within FILE ("-": standard input); empty: none
    SearchCriteria criteria;
    SearchTuning tuning;
    HitFormat format = HitFormat::Terminal;
    bool countOnly = false; // print the number of hits instead of the hits
};

// Options that cannot be used; the text names the option or range entry at fault.
class UsageError final : public std::runtime_error {
public:
    explicit UsageError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Reads the arguments (the program's name first). Throws UsageError.
FindOptions parseFindOptions(const QStringList& arguments);

// Refuses a range in which one library (GO word and number) has two different logs: a hit is
// known by its number, GO word and library alone, so they would merge. Throws UsageError.
void checkOneLogPerLibrary(const SearchRange& range);

} // namespace qm::find
