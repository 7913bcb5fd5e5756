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

namespace qm::find {

// How the hits are printed (see HitFormats.h).
enum class HitFormat { Terminal, Raw, Json };

struct FindOptions {
    bool help = false; // --help: print the help and nothing else; the rest is unset
    SearchRange range;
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

} // namespace qm::find
