#pragma once
// The tests of one set of criteria against a data record, with the state one thread needs for
// them (the compiled pattern, upper-cased texts). Each scanning thread has its own matcher.
#include "SearchCriteria.h"
#include "TextMatcher.h"
#include "core/DataRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>

namespace qm {

class RegexPattern;
struct ListingLine;
struct RangeEntry;

class CriteriaMatcher final {
public:
    // `pattern` is the compiled Substring used when UseRegex is set; null fails the name test.
    // The explanation text is not tested here: it needs the listing's explanation file.
    CriteriaMatcher(const SearchCriteria& criteria, RegexPattern* pattern);

    // True when the record passes every test of the criteria.
    bool MatchCriteria(const DataRecord& record);
    // The same for a parsed listing line, before any record is filled from it.
    bool matchLine(const ListingLine& line);

    // Bytes that every listing line of a passing record contains, for finding candidate lines
    // before parsing them; empty when there are none to look for.
    QByteArrayView candidateNeedle() const { return needle_; }
    // True when candidate lines must be looked for as if every byte a–z of the text were
    // upper-cased (trail bytes included: the needle is folded alike, so no hit is missed).
    bool needleNeedsUpperText() const { return needleUpper_; }

private:
    bool matchFields(QByteArrayView name, QByteArrayView uploaderID, QByteArrayView date, qint32 size,
                     qint32 refCount);
    bool nameTest(QByteArrayView wholeName); // tests the name's NameKey
    bool dateTest(QByteArrayView date) const;

    const SearchCriteria& criteria_;
    TextMatcher name_;
    bool testName_;
    bool testUploader_;
    bool testDate_;
    QByteArray needle_;
    bool needleUpper_ = false;
};

// The longest run of literal characters that every match of a regular expression (Ruby syntax,
// CP932) contains, or empty when the pattern guarantees none that can be told simply.
QByteArray requiredRegexLiteral(QByteArrayView pattern);

// The century of a listed date's two-digit year, as the date test reads it: "20" for 00..50,
// "19" for 51..99.
inline QByteArrayView listedDateCentury(QByteArrayView listedDate)
{
    return listedDate.first(std::min<qsizetype>(2, listedDate.size())) <= QByteArrayView("50") ? "20" : "19";
}

// Fills a hit's fields from a listing line of `entry`'s log (State 1, no explanation).
void fillHitRecord(const ListingLine& line, const RangeEntry& entry, DataRecord& record);

} // namespace qm
