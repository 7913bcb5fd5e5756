#pragma once
// The tests of one set of criteria against a data record, with the state one thread needs for
// them (the compiled pattern, upper-cased texts). Each scanning thread has its own matcher.
#include "SearchCriteria.h"
#include "TextMatcher.h"
#include "core/DataRecord.h"
#include "core/FixedText.h"
#include "core/ListingLine.h"
#include "platform/Cp932.h"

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
    // A first look at a listing line of which only the head is read (parseListingHead): false
    // only when matchLine is false for every line with that head. It tests the uploader ID and,
    // when no test of the rest of the line comes before it, the date.
    bool mayMatchHead(const ListingLine& head) const
    {
        if (testUploader_ && asStored(head.uploaderID) != QByteArrayView(criteria_.UploaderId))
            return false;
        return !dateFirst_ || dateTest(asStored(head.date));
    }

    // Bytes that every listing line of a passing record contains, for finding candidate lines
    // before parsing them; empty when there are none to look for.
    QByteArrayView candidateNeedle() const { return needle_; }
    // True when candidate lines must be looked for as if every byte a–z of the text were
    // upper-cased (trail bytes included: the needle is folded alike, so no hit is missed).
    bool needleNeedsUpperText() const { return needleUpper_; }

private:
    // An uploader ID or date as its 8-byte record field holds it (the parse gives at most 8
    // bytes, which the field keeps as they are).
    static QByteArrayView asStored(QByteArrayView field)
    {
        return field.size() <= FixedText<8>::capacity() ? field
                                                        : cp932::prefixOnBoundary(field, FixedText<8>::capacity());
    }
    bool matchFields(QByteArrayView name, QByteArrayView uploaderID, QByteArrayView date, qint32 size, qint32 refCount);
    bool nameTest(QByteArrayView wholeName); // tests the name's NameKey
    bool dateTest(QByteArrayView date) const;

    const SearchCriteria& criteria_;
    TextMatcher name_;
    bool testName_;
    bool testUploader_;
    bool testDate_;
    bool dateFirst_; // the date is the first test of the fields (no size or reference count test)
    QByteArray needle_;
    bool needleUpper_ = false;
};

// The longest run of literal characters that every match of a regular expression (Ruby syntax,
// CP932) contains, or empty when the pattern guarantees none that can be told simply.
QByteArray requiredRegexLiteral(QByteArrayView pattern);

// Fills a hit's fields from a listing line of `entry`'s log (State 1, no explanation).
void fillHitRecord(const ListingLine& line, const RangeEntry& entry, DataRecord& record);

} // namespace qm
