// The bit set of record numbers an open keeps of the values a file gave.
#include "drivers/RecordNumberSet.h"

#include <gtest/gtest.h>
#include <set>

namespace {

TEST(RecordNumberSet, HoldsEveryInsertedNumberAndNoOther)
{
    // Word edges, the ends of 16 bits, negative numbers (which share their
    // bits' places with no positive one), numbers outside 16 bits.
    const std::vector<qint32> inserted {1, 63, 64, 65, 32767, -1, -32768, 0, 40000, -40000, 65535};
    RecordNumberSet set;
    std::set<qint32> held;
    for (const qint32 r : inserted) {
        const bool recordNumber = r >= -32768 && r <= 32767;
        EXPECT_EQ(set.insert(r), recordNumber && !held.count(r)) << r;
        if (recordNumber)
            held.insert(r);
    }
    EXPECT_FALSE(set.insert(64)) << "a second insert adds nothing";
    for (qint32 r = -70000; r <= 70000; ++r)
        ASSERT_EQ(set.contains(r), held.count(r) == 1) << r;
}

TEST(RecordNumberSet, EmptyHoldsNothing)
{
    const RecordNumberSet set;
    for (const qint32 r : {0, 1, -1, 32767, -32768})
        EXPECT_FALSE(set.contains(r)) << r;
}

} // namespace
