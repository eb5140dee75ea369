// A number record's limits never reach beyond what its 16-bit register
// carries at its decimal places (a signed word, -32768 to 32767, unless its
// limits are never negative and reach above 32767: then an unsigned word, 0
// to 65535): the load and the reload after stored values give the same
// clamped limits, in both locale variants; lists, bits and limits that are
// no number keep their texts.
#include "support/DriverFixture.h"

#include "drivers/DriverLoader.h"
#include "drivers/ScaledNumber.h"

#include <gtest/gtest.h>

namespace {

using I = DriverInstallation;
const QString Module = QStringLiteral("WIDTH000");

// One row becomes one record of the driver. The expected texts hold both after the load and after
// the reload, so a row has a single pair of them.
struct Case {
    const char* why;
    // May be an expression instead of a number. Its separator is written {S}, because this text
    // does not go through inVariant.
    const char* dp;
    const char* max; // "." stands for the variant's separator
    const char* min;
    const char* control;
    const char* maxAfter;
    const char* minAfter;
};

// The limit in register counts decides. At one place 3276.74 rounds to 32767 counts, which fits a
// signed word, so the text stays as written and is not shortened to 3276.7. 3276.75 rounds to
// 32768: with a minimum of -1 it is cut to 3276.7, with a minimum of 0 the word is unsigned and
// the text stays. The order of rows matters, since a row's index gives its record number.
const Case cases[] = {
    {"no places: the word's own range", "0", "99999", "-99999", "TEXT", "32767", "-32768"},
    {"no places, within", "0", "32767", "-32768", "TEXT", "32767", "-32768"},
    {"one place", "1", "9999", "-1999", "TEXT", "3276.7", "-1999"},
    {"one place, negative beyond", "1", "100", "-5000", "TEXT", "100", "-3276.8"},
    {"two places", "2", "1370", "-500", "TEXT", "327.67", "-327.68"},
    {"two places, just within", "2", "327.67", "-327.68", "TEXT", "327.67", "-327.68"},
    {"rounded to its places it still fits", "1", "3276.74", "0", "TEXT", "3276.74", "0"},
    {"rounded to its places it does not", "1", "3276.75", "-1", "TEXT", "3276.7", "-1"},
    {"beyond any scaled number", "1", "1000000000000000000000000000000", "-1000000000000000000000000000000", "TEXT",
     "3276.7", "-3276.8"},
    {"places from an expression", "#IF(1{S}Default_Value=1)2#", "500", "-1", "TEXT", "327.67", "-1"},
    {"a list keeps its codes", "0", "99999", "-5", "COMBO", "99999", "-5"},
    {"limits that are no number", "1", "abc", "", "TEXT", "abc", ""},
    // Never negative and above 32767 once scaled: an unsigned word.
    {"an unsigned word: a TCP port", "0", "65535", "1", "TEXT", "65535", "1"},
    {"an unsigned word just above the signed one", "0", "32768", "0", "TEXT", "32768", "0"},
    {"an unsigned word beyond its register", "0", "99999", "0", "TEXT", "65535", "0"},
    {"an unsigned word at one place", "1", "9999", "0", "TEXT", "6553.5", "0"},
    {"unsigned once rounded to its places", "1", "3276.75", "0", "TEXT", "3276.75", "0"},
    {"unsigned beyond any scaled number", "1", "1000000000000000000000000000000", "0", "TEXT", "6553.5", "0"},
    {"unsigned, places from an expression", "#IF(1{S}Default_Value=1)2#", "700", "0", "TEXT", "655.35", "0"},
    {"unsigned, limits the wrong way round", "0", "0", "65535", "TEXT", "0", "65535"},
    {"a negative limit keeps the word signed", "0", "65535", "-1", "TEXT", "32767", "-1"},
    {"so does a low limit just below zero", "2", "65535", "-0.01", "TEXT", "327.67", "-0.01"},
    {"an empty limit keeps the word signed", "0", "65535", "", "TEXT", "32767", ""},
};

// Swaps every point, so whole numbers, "abc" and the empty text pass through unchanged.
QString inVariant(const char* text, const QString& separator)
{
    return QString::fromUtf8(text).replace('.', separator);
}

TEST(RegisterLimits, LoadAndReloadKeepNumberLimitsWithinTheRegister)
{
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        // Must exist before any record text is built, because the records are named for its
        // variant.
        I env(separator);
        // Record 1 holds the value 1, which the expression rows test to arrive at two decimal
        // places.
        QString records = I::record(Module, 1, "0", "1");
        for (int k = 0; k < int(std::size(cases)); ++k) {
            const Case& c = cases[k];
            // Record 1 is taken, so row k becomes record k + 2; the lookup below uses the same
            // sum.
            records += I::record(Module, k + 2, QString::fromUtf8(c.dp).replace("{S}", separator), "0",
                                 inVariant(c.max, separator), inVariant(c.min, separator), c.control);
        }
        // Gives record 12 its value list: row 10, counted from 0, is the COMBO row. A row added or
        // removed above it must change this 10 too.
        env.writeModule(Module, records, I::valueList(Module, 2 + 10, "A;B;#", "0;1;#"));
        Slots().SlotModuleType[1] = Module;
        ASSERT_TRUE(LoadDriverValues(Module, 1));
        // The first pass checks the load alone. The second reloads without inputs kept from the
        // load, so every record is worked out again.
        for (const bool reload : {false, true}) {
            if (reload)
                ASSERT_TRUE(ReloadDriverLimits(Module, 1));
            for (int k = 0; k < int(std::size(cases)); ++k) {
                const Case& c = cases[k];
                SCOPED_TRACE(QStringLiteral("%1 with \"%2\"%3")
                                 .arg(c.why, separator, reload ? " after the reload" : "")
                                 .toStdString());
                const DescriptorPtr d = SlotView {1}.record(k + 2);
                EXPECT_EQ(d->maximum_value, inVariant(c.maxAfter, separator));
                EXPECT_EQ(d->minimum_value, inVariant(c.minAfter, separator));
            }
        }
    }
}

// The limits stay at 0 to 65535 throughout, so the data type and then the control type alone
// change the answer.
TEST(RegisterLimits, ABitIsNeverAnUnsignedWord)
{
    clsDescriptor d;
    d.control_type = "TEXT";
    d.data_type = "BIT";
    d.maximum_value = "65535";
    d.minimum_value = "0";
    EXPECT_FALSE(IsUnsignedWord(d));
    d.data_type = "WORD";
    EXPECT_TRUE(IsUnsignedWord(d));
    d.control_type = "COMBO";
    EXPECT_FALSE(IsUnsignedWord(d)) << "a list code keeps its own rule";
}

// At two places a signed word would be cut to 327.67 and -327.68, so unchanged texts show that the
// bit was left out of the clamping.
TEST(RegisterLimits, ABitKeepsItsLimits)
{
    clsDescriptor d;
    d.control_type = "TEXT";
    d.data_type = "BIT";
    d.decimal_points = 2;
    d.maximum_value = "99999";
    d.minimum_value = "-99999";
    KeepLimitsInRegister(d);
    EXPECT_EQ(d.maximum_value, "99999");
    EXPECT_EQ(d.minimum_value, "-99999");
}

} // namespace
