// The map of record numbers behind the value-list and parameter-list
// indexes: a table for a driver's own numbering, a hash for any other key.
#include "model/RecordNumberMap.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(RecordNumberMap, EveryKeyFindsWhatWasMadeForItAndNoOther)
{
    // The table's ends, the hash's side of them, fractions, -0 (one key with
    // 0), a NaN (never found).
    RecordNumberMap<double, int> map;
    const std::vector<double> keys {1, 0, 4095, 4096, 200, -1, 0.5, 4095.5, 1e12, 63, 64, 65};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(map.find(keys[i]), nullptr) << keys[i];
        map[keys[i]] = int(i) + 1;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_NE(map.find(keys[i]), nullptr) << keys[i];
        EXPECT_EQ(*map.find(keys[i]), int(i) + 1) << keys[i];
    }
    EXPECT_EQ(*map.find(-0.0), 2) << "-0 is the key 0";
    for (const double none : {2.0, 66.0, 4094.0, 4097.0, -2.0, 0.25, std::nan("")})
        EXPECT_EQ(map.find(none), nullptr) << none;
    map[std::nan("")] = 99;
    EXPECT_EQ(map.find(std::nan("")), nullptr);
}

TEST(RecordNumberMap, AValueMadeStaysWhereItIsAsTheTableGrows)
{
    RecordNumberMap<qint64, QString> map;
    map[3] = "three";
    for (qint64 k = 4095; k >= 100; k -= 7)
        map[k] = QString::number(k);
    EXPECT_EQ(*map.find(3), "three");
    ASSERT_NE(map.find(4088), nullptr);
    EXPECT_EQ(*map.find(4088), "4088");
    EXPECT_EQ(map.find(4090), nullptr);
    EXPECT_EQ(map.find(4), nullptr);
    EXPECT_EQ(map[4], QString()) << "made empty at the first use";
    EXPECT_NE(map.find(4), nullptr);
}

} // namespace
