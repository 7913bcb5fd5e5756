#pragma once
// Folding for the fuzzy ("あいまい検索") match. Names and the literal characters of a pattern are
// brought to one canonical CP932 form, so that the regular expression compares folded text:
//  - ASCII letters become upper case; full-width letters and digits become their ASCII form;
//  - hiragana become katakana (ゝゞ become ヽヾ);
//  - half-width katakana and their punctuation become full-width, a following ﾞ or ﾟ joined
//    into the voiced form where one exists (ｶﾞ → ガ, ﾊﾟ → パ, ｳﾞ → ヴ).
// Everything else (full-width punctuation such as "．" included) is kept as it is.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace qm::fuzzy {

// Appends the folded form of `text` to `out`; the output is at most twice as long as the input.
void foldInto(QByteArrayView text, QByteArray& out);
QByteArray fold(QByteArrayView text);
// The folded form of `text`, with where each of its bytes came from: `origins[k]` is the offset
// in `text` of the character folded into byte k, and `origins[out.size()]` is `text.size()`.
// A match found in the folded text maps back to the characters of `text` it covers.
QByteArray foldWithOrigins(QByteArrayView text, std::vector<qsizetype>& origins);

// Folds the literal characters of a regular expression (Ruby syntax) and keeps its syntax:
// single-byte syntax characters and escapes stay as written, ASCII letters stay (the pattern is
// compiled case-blind), a full-width letter or digit outside a character class becomes a group
// "(?:X)" so that it can never join an interval "{n}" or an escape; an escaped double-byte
// character is a literal and is folded like any other.
QByteArray foldPattern(QByteArrayView pattern);

} // namespace qm::fuzzy
