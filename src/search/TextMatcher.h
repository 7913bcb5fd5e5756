#pragma once
// The test of one text of the criteria against a field or a line, as the name test does it:
// plain (ASCII letters upper-cased on both sides unless case-sensitive) or a regular
// expression (fuzzy or not). A plain text is found only where it starts a character, so "\"
// never finds the trail byte of 表. One per thread: it keeps a buffer for the folded text.
#include "SearchCriteria.h"

#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

namespace qm {

class RegexPattern;

class TextMatcher final {
public:
    // `text` is looked for with the options of `criteria`; `pattern` is `text` compiled, used
    // when UseRegex is set (null then fails every test).
    TextMatcher(QByteArrayView text, const SearchCriteria& criteria, RegexPattern* pattern);

    // True when `subject` holds the text.
    bool matches(QByteArrayView subject);
    // Where `subject` holds the text, as [begin, end) byte ranges in order, not overlapping:
    // each plain occurrence or each match of the pattern (for a fuzzy one, the characters
    // whose folded form matched); the whole subject for a pattern that matches only emptily.
    std::vector<std::pair<qsizetype, qsizetype>> occurrences(QByteArrayView subject);

    // Bytes that every subject holding the text contains, for finding candidates with a byte
    // search before testing them; empty when there are none to look for.
    QByteArrayView needle() const { return needle_; }
    // True when candidates must be looked for as if every byte a–z of the subject were
    // upper-cased (the needle is folded alike).
    bool needleNeedsUpperText() const { return needleUpper_; }

private:
    QByteArray text_;
    QByteArray upperText_;
    bool useRegex_;
    bool caseSensitive_;
    RegexPattern* pattern_;
    QByteArray needle_;
    bool needleUpper_ = false;
    std::vector<char> folded_;
};

} // namespace qm
