// Decimal places and limits worked out again once stored values are in
// place, as opening a configuration does: load, put stored values, reload.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"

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
           + I::record(Module, 7, "0", "1") + I::record(Module, 8, "0", "1")
           + I::record(Module, 9, dp9, "1", max9, min9);
}

struct Loaded {
    DescriptorPtr r(int n) const { return SlotView {1}.record(n); }
};

Loaded loadAndStore(const I& env, const QString& recs, const QString& stored5)
{
    env.writeModule(Module, recs);
    EXPECT_TRUE(LoadDriverValues(Module, 1));
    SlotView {1}.record(5)->default_value = stored5;
    SlotView {1}.record(5)->raw_Value = stored5;
    return {};
}

TEST(ReloadDriverLimits, LimitsFollowTheStoredValues)
{
    struct Case {
        const char* why;
        const char* dp9;
        const char* max9;
        const char* stored5;
        const char* afterLoad;
        const char* afterReload;
        int dpAfter;
    };
    const Case cases[] = {
        {"'=' follows the stored value", "0", "#IF(5.Default_Value=1)500#IF(5.Default_Value=0)100#", "1", "100", "500",
         0},
        {"'<>' still reads the driver text", "0", "#IF(5.Default_Value<>0)500#", "1", "", "", 0},
        {"two clauses hold: the later wins", "0", "#IF(5.Default_Value=1)500#IF(4.Default_Value=1)7#", "1", "7", "7",
         0},
        {"decimal places by '='", "#IF(5.Default_Value=1)1#IF(5.Default_Value=0)0#", "100", "1", "100", "100", 1},
        {"decimal places unmatched keep their value", "#IF(5.Default_Value=1)1#IF(5.Default_Value=0)0#", "100", "2",
         "100", "100", 0},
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

// The limits of every record of slot 1 after a load, the stored value of
// record 5 and the re-evaluation; with the load's inputs handed over (as an
// open does: records whose inputs hold what they held are not worked out
// again) or without (every record worked out again).
QStringList limitsAfterReload(const I& env, const QString& recs, const QString& stored5, bool handedOver,
                              SlotLimitInputs* inputs)
{
    ResetProgramState();
    env.writeModule(Module, recs);
    const FileScope operation; // one parse of the driver for the load and the re-evaluation
    EXPECT_TRUE(LoadDriverValues(Module, 1, handedOver ? inputs : nullptr));
    SlotView {1}.record(5)->default_value = stored5;
    SlotView {1}.record(5)->raw_Value = stored5;
    EXPECT_TRUE(ReloadDriverLimits(Module, 1, handedOver ? inputs : nullptr));
    QStringList out;
    for (int n = 1; n <= 9; ++n) {
        const DescriptorPtr d = SlotView {1}.record(n);
        out << QStringLiteral("%1: dp %2 max %3 min %4")
                   .arg(n)
                   .arg(d->decimal_points)
                   .arg(d->maximum_value, d->minimum_value);
    }
    return out;
}

TEST(ReloadDriverLimits, AnEqualTestKeptFromTheLoadGivesWhatWorkingItOutAgainGives)
{
    // The load tests "=" against the driver's text, the re-evaluation against
    // the stored value: a record is left as loaded only while the tested
    // value is still that text.
    const QString chain = QStringLiteral("#IF(5.Default_Value=1)500#IF(5.Default_Value=0)100#");
    QString forward = records("0", chain);
    forward.replace("<Maximum_Value>300</Maximum_Value>", "<Maximum_Value>" + chain + "</Maximum_Value>");
    QString twice = records("0", chain);
    twice.replace("<Record_Number>6</Record_Number>", "<Record_Number>5</Record_Number>");
    // Record 5 with a decimal place: its value is "0.0", the driver's text "0".
    QString decimals = records("0", chain);
    decimals.replace(I::record(Module, 5, "0", "0"), I::record(Module, 5, "1", "0"));
    struct Case {
        const char* why;
        QString records;
        const char* stored5;
        bool keptAsRead; // record 9's test kept as a read of record 5's value
    };
    const Case cases[] = {
        {"the stored value is the driver's text", records("0", chain), "0", true},
        {"the stored value is another", records("0", chain), "1", true},
        {"a test in the minimum", records("0", "100", "#IF(5.Default_Value=1)-5#IF(5.Default_Value=0)-9#"), "1", true},
        {"a test of a later record (record 3)", forward, "1", true},
        {"two records numbered 5", twice, "1", false},
        {"the tested value has a decimal place the driver's text lacks", decimals, "0.0", true},
        {"a test of another field of the record", records("0", "#IF(5.Maximum_Value=100)7#IF(5.Default_Value=0)8#"),
         "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        I env;
        SlotLimitInputs inputs;
        const QStringList selective = limitsAfterReload(env, c.records, c.stored5, true, &inputs);
        ASSERT_GE(inputs.records.size(), size_t(9));
        EXPECT_EQ(!inputs.records[8].always, c.keptAsRead);
        const QStringList full = limitsAfterReload(env, c.records, c.stored5, false, nullptr);
        EXPECT_EQ(selective.join('\n').toStdString(), full.join('\n').toStdString());
        EXPECT_TRUE(env.prompter.shown.isEmpty());
    }
}

TEST(ReloadDriverLimits, FilesThatDoNotLoadChangeNothing)
{
    I env;
    const Loaded l = loadAndStore(env, records("0", "#IF(5.Default_Value=1)500#"), "1");
    env.prompter.clear();
    EXPECT_TRUE(ReloadDriverLimits(Module, 0));
    EXPECT_FALSE(ReloadDriverLimits("NOSUCH00", 1));
    EXPECT_EQ(env.prompter.boxTexts(), QStringList {"Failed to load xml data from file."});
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
