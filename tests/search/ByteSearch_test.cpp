#include "search/ByteSearch.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

struct FindCase {
    const char* label;
    QByteArray text;
    QByteArray needle;
    bool fold;
    qsizetype expected;
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class ByteSearchCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(ByteSearchCases, FindsTheFirstOccurrence)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(qm::findNeedle(c.text.constData(), c.text.size(), c.needle, c.fold), c.expected);
}

const QByteArray Long = QByteArray(100, 'x') + "NIF1" + QByteArray(5, 'y') + "nif1";

INSTANTIATE_TEST_SUITE_P(
    Table, ByteSearchCases,
    ::testing::Values(
        FindCase{"one byte", "abcabc", "c", false, 2},
        FindCase{"one byte folded", "xyzC", "Z", true, 2},
        FindCase{"past the vector part", Long, "NIF1", false, 100},
        FindCase{"folded finds lower case", Long.mid(105), "NIF1", true, 4},
        FindCase{"unfolded misses lower case", Long.mid(105), "NIF1", false, -1},
        FindCase{"at the very end", QByteArray(40, 'a') + "XYZ", "XYZ", false, 40},
        FindCase{"partial at the end", QByteArray(40, 'a') + "XY", "XYZ", false, -1},
        FindCase{"needle longer than the text", "ab", "abc", false, -1},
        FindCase{"first and last agree, middle differs", QByteArray(20, 'A') + "AXA" + "ABA", "ABA", false, 23},
        FindCase{"high bytes are never folded", QByteArray("\x83\x41\x83\x61", 4), QByteArray("\x83\x41", 2), true, 0},
        FindCase{"trail byte folded alike", QByteArray(30, ' ') + QByteArray("\x83\x74", 2), QByteArray("\x83\x54", 2), true, 30},
        FindCase{"long needle", QByteArray(50, 'q') + QByteArray(40, 'r'), QByteArray(40, 'r'), false, 50}));

} // namespace
