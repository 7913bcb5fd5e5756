#include "TextMatcher.h"

#include "CriteriaMatcher.h"
#include "RegexLibrary.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

bool hasAsciiLetter(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

} // namespace

TextMatcher::TextMatcher(QByteArrayView text, const SearchCriteria& criteria, RegexPattern* pattern)
    : text_(text.toByteArray()),
      useRegex_(criteria.UseRegex),
      caseSensitive_(criteria.CaseSensitive),
      pattern_(pattern)
{
    if (!useRegex_ && !caseSensitive_)
        upperText_ = cp932::upperAscii(text_);
    if (!useRegex_) {
        // Every subject holding the text holds its bytes; folding every byte a–z of both
        // sides (trail bytes included) can only find more candidates, never miss one.
        needle_ = text_;
        if (!caseSensitive_ && hasAsciiLetter(needle_)) {
            for (char& c : needle_)
                c = static_cast<char>(c - ((c >= 'a' && c <= 'z') ? 'a' - 'A' : 0));
            needleUpper_ = true;
        }
    } else if (!criteria.Fuzzy) {
        needle_ = requiredRegexLiteral(text_);
    }
}

bool TextMatcher::matches(QByteArrayView subject)
{
    if (useRegex_)
        return pattern_ && pattern_->matches(subject);
    if (caseSensitive_)
        return cp932::findOnBoundary(subject, text_) >= 0;
    const qsizetype n = subject.size();
    if (size_t(n) > folded_.size())
        folded_.resize(size_t(n));
    if (n > 0) // an empty subject may have no bytes at all (a null view)
        std::memcpy(folded_.data(), subject.data(), size_t(n));
    cp932::upperAsciiInPlace(folded_.data(), n);
    return cp932::findOnBoundary(QByteArrayView(folded_.data(), n), upperText_) >= 0;
}

std::vector<std::pair<qsizetype, qsizetype>> TextMatcher::occurrences(QByteArrayView subject)
{
    std::vector<std::pair<qsizetype, qsizetype>> found;
    if (useRegex_) {
        if (!pattern_)
            return found;
        found = pattern_->findAll(subject);
        // A library that cannot say where the match lies: the whole subject stands for it.
        if (found.empty() && matches(subject))
            found.emplace_back(0, subject.size());
        return found;
    }
    const QByteArray& text = caseSensitive_ ? text_ : upperText_;
    if (text.isEmpty())
        return found;
    QByteArray folded = subject.toByteArray();
    if (!caseSensitive_)
        cp932::upperAsciiInPlace(folded.data(), folded.size());
    for (qsizetype at = cp932::findOnBoundary(folded, text); at >= 0;
         at = cp932::findOnBoundary(folded, text, at + text.size()))
        found.emplace_back(at, at + text.size());
    return found;
}

} // namespace qm
