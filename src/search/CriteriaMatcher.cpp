#include "CriteriaMatcher.h"

#include "RegexLibrary.h"
#include "SearchRange.h"
#include "core/ListingLine.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

int compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    if (n > 0) {
        if (const int c = std::memcmp(a.data(), b.data(), n))
            return c;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool hasAsciiLetter(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Upper-cases every byte a–z, whatever character it belongs to.
void upperEveryAsciiByte(const char* data, qsizetype size, char* out)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        out[i] = static_cast<char>(c - ((c >= 'a' && c <= 'z') ? 'a' - 'A' : 0));
    }
}

} // namespace

CriteriaMatcher::CriteriaMatcher(const SearchCriteria& criteria, RegexPattern* pattern)
    : criteria_(criteria),
      pattern_(pattern),
      testName_(!criteria.Substring.isEmpty()),
      testUploader_(!criteria.UploaderId.isEmpty()),
      testDate_(criteria.Date != NoDateCriterion)
{
    if (testName_ && !criteria.UseRegex && !criteria.CaseSensitive)
        upperSubstring_ = cp932::upperAscii(criteria.Substring);
    // Every passing line holds the substring (or the uploader ID) somewhere in its bytes.
    if (testName_ && !criteria.UseRegex) {
        needle_ = criteria.Substring;
        if (!criteria.CaseSensitive && hasAsciiLetter(needle_)) {
            upperEveryAsciiByte(needle_.constData(), needle_.size(), needle_.data());
            needleUpper_ = true;
        }
    } else if (testUploader_) {
        needle_ = criteria.UploaderId;
    }
}

bool CriteriaMatcher::nameTest(QByteArrayView name)
{
    if (criteria_.UseRegex)
        return pattern_ && pattern_->matches(name);
    // Found only where it starts a character: "A" must not find the trail byte of "ア".
    if (criteria_.CaseSensitive)
        return cp932::findOnBoundary(name, criteria_.Substring) >= 0;
    char upper[FixedText<40>::capacity()];
    const qsizetype n = std::min<qsizetype>(name.size(), sizeof upper);
    std::memcpy(upper, name.data(), n);
    cp932::upperAsciiInPlace(upper, n);
    return cp932::findOnBoundary(QByteArrayView(upper, n), upperSubstring_) >= 0;
}

bool CriteriaMatcher::dateTest(QByteArrayView date) const
{
    // Two-digit years: 00..50 are 2000..2050, 51..99 are 1951..1999.
    const QByteArrayView year = date.first(std::min<qsizetype>(2, date.size()));
    char full[10];
    std::memcpy(full, compareBytes(year, "50") <= 0 ? "20" : "19", 2);
    const qsizetype rest = std::min<qsizetype>(date.size(), 8);
    std::memcpy(full + 2, date.data(), rest);
    const int c = compareBytes(QByteArrayView(full, 2 + rest), criteria_.Date);
    return criteria_.DateOnOrAfter ? c >= 0 : c <= 0;
}

bool CriteriaMatcher::MatchCriteria(const DataRecord& r)
{
    if (testName_ && !nameTest(r.Name.view()))
        return false;
    if (testUploader_ && r.UploaderID.view() != QByteArrayView(criteria_.UploaderId))
        return false;
    if (testDate_ && !dateTest(r.Date.view()))
        return false;
    if (criteria_.RefCountLimit >= 1) {
        if (criteria_.RefCountAtLeast ? r.RefCount < criteria_.RefCountLimit
                                      : r.RefCount > criteria_.RefCountLimit)
            return false;
    }
    if (criteria_.SizeLimit >= 1) {
        if (criteria_.SizeAtLeast ? r.Size < criteria_.SizeLimit : r.Size > criteria_.SizeLimit)
            return false;
    }
    return true;
}

void fillHitRecord(const ListingLine& line, const RangeEntry& entry, DataRecord& record)
{
    record.Number = line.number;
    record.UploaderID = line.uploaderID;
    record.Date = line.date;
    record.Size = line.size;
    record.RefCount = line.refCount;
    record.Kind = line.kind;
    record.Name = line.name;
    record.ForumName = entry.goWord;
    record.LibraryNo = static_cast<quint16>(entry.libraryNo);
    record.ExplStart = -1;
    record.ExplEnd = -1;
    record.ListItem = -1;
    record.reservation.reset();
    record.State = State::Listed;
}

} // namespace qm
