// Decimal places and limits worked out again once stored values are in
// place, as opening a configuration does: load, put stored values, reload.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace {

using I = DriverInstallation;
const QString Module = QStringLiteral("RELOAD00");

// Record 5 has no decimal places and the driver default 0; the stored
// configuration gives it 1. Record 3's maximum is 300.
QString records(const QString& dp9, const QString& max9, const QString& min9 = "0", const QString& max2 = "50")
{
    return I::record(Module, 1, "0", "1") + I::record(Module, 2, "0", "1", max2) + I::record(Module, 3, "0", "1", "300")
        + I::record(Module, 4, "0", "1") + I::record(Module, 5, "0", "0") + I::record(Module, 6, "0", "1")
        + I::record(Module, 7, "0", "1") + I::record(Module, 8, "0", "1") + I::record(Module, 9, dp9, "1", max9, min9);
}

struct Loaded {
    DescriptorPtr r(int n) const { return SlotView{1}.record(n); }
};

Loaded loadAndStore(const I& env, const QString& recs, const QString& stored5)
{
    env.writeModule(Module, recs);
    EXPECT_TRUE(LoadDriverValues(Module, 1));
    SlotView{1}.record(5)->default_value = stored5;
    SlotView{1}.record(5)->raw_Value = stored5;
    return {};
}

TEST(ReloadDriverLimits, LimitsFollowTheStoredValues)
{
    struct Case { const char* why; const char* dp9; const char* max9; const char* stored5; const char* afterLoad; const char* afterReload; int dpAfter; };
    const Case cases[] = {
        {"'=' follows the stored value", "0", "#IF(5.Default_Value=1)500#IF(5.Default_Value=0)100#", "1", "100", "500", 0},
        {"'<>' still reads the driver text", "0", "#IF(5.Default_Value<>0)500#", "1", "", "", 0},
        {"two clauses hold: the later wins", "0", "#IF(5.Default_Value=1)500#IF(4.Default_Value=1)7#", "1", "7", "7", 0},
        {"decimal places by '='", "#IF(5.Default_Value=1)1#IF(5.Default_Value=0)0#", "100", "1", "100", "100", 1},
        {"decimal places unmatched keep their value", "#IF(5.Default_Value=1)1#IF(5.Default_Value=0)0#", "100", "2", "100", "100", 0},
        {"a reference to a later record is fine here", "0", "#3.Maximum_Value-10", "1", "290", "290", 0},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        I env;
        SCOPED_TRACE(c.why);
        const Loaded l = loadAndStore(env, records(c.dp9, c.max9), c.stored5);
        EXPECT_EQ(l.r(9)->maximum_value, c.afterLoad);
        ASSERT_TRUE(ReloadDriverLimits(Module, 1));
        EXPECT_EQ(l.r(9)->maximum_value, c.afterReload);
        EXPECT_EQ(l.r(9)->decimal_points, c.dpAfter);
        EXPECT_EQ(l.r(5)->default_value, c.stored5); // stored values stay
        EXPECT_EQ(l.r(5)->raw_Value, c.stored5);
        EXPECT_TRUE(env.prompter.shown.isEmpty());
    }
}

TEST(ReloadDriverLimits, EarlierRecordsAreReadReEvaluatedLaterOnesAsLoaded)
{
    I env;
    // Record 3's maximum follows record 5; record 2 and record 9 refer to it.
    QString recs = records("0", "#3.Maximum_Value-10", "0", "#1.Maximum_Value");
    recs.replace("<Maximum_Value>300</Maximum_Value>",
                 "<Maximum_Value>#IF(5.Default_Value=1)400#IF(5.Default_Value=0)300#</Maximum_Value>");
    // Record 2 reads record 3 only after the reload (a later record).
    recs.replace("<Maximum_Value>#1.Maximum_Value</Maximum_Value>", "<Maximum_Value>77</Maximum_Value>");
    const Loaded l = loadAndStore(env, recs, "1");
    EXPECT_EQ(l.r(3)->maximum_value, "300");
    EXPECT_EQ(l.r(9)->maximum_value, "290");
    ASSERT_TRUE(ReloadDriverLimits(Module, 1));
    EXPECT_EQ(l.r(3)->maximum_value, "400");
    EXPECT_EQ(l.r(9)->maximum_value, "390"); // record 3 re-evaluated before record 9
}

TEST(ReloadDriverLimits, FilesThatDoNotLoadChangeNothing)
{
    I env;
    const Loaded l = loadAndStore(env, records("0", "#IF(5.Default_Value=1)500#"), "1");
    env.prompter.clear();
    EXPECT_TRUE(ReloadDriverLimits(Module, 0));
    EXPECT_FALSE(ReloadDriverLimits("NOSUCH00", 1));
    EXPECT_EQ(env.prompter.boxTexts(), QStringList{"Failed to load xml data from file."});
    EXPECT_EQ(l.r(9)->maximum_value, "");
}

TEST(ReloadDriverLimits, MalformedDataFailsWithTheRecordNamed)
{
    I env;
    const Loaded l = loadAndStore(env, records("0", "100"), "1");
    // The driver file changes under the configuration: record 9 breaks.
    env.writeModule(Module, records("0", "#IF(5.Default_Value=1"));
    try {
        ReloadDriverLimits(Module, 1);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains("record 9")) << f.description().toStdString();
    }
    EXPECT_EQ(l.r(9)->maximum_value, "100");
}

} // namespace
