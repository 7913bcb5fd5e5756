#include "SeenTable.h"

namespace qm {

namespace {
constexpr int BucketCount = 10000;
}

SeenTable::SeenTable() : buckets_(BucketCount) {}

bool SeenTable::markIn(std::vector<Entry>& bucket, const DataRecord& record)
{
    for (const Entry& e : bucket) {
        if (e.libraryNo == record.LibraryNo && e.forumName == record.ForumName)
            return false;
    }
    bucket.push_back({record.ForumName, record.LibraryNo});
    return true;
}

bool SeenTable::MarkSeen(const DataRecord& record)
{
    if (record.Number >= 0 && record.Number < BucketCount)
        return markIn(buckets_[record.Number], record);
    return markIn(others_[record.Number], record);
}

} // namespace qm
