// What the open, the read-back and the send name of a number record's stored
// value and of a list record's code against their limits: both limits bound
// it, an empty limit bounds nothing but the register's end, and a value at a
// limit is within.
#include "drivers/StoredValues.h"
#include "model/ProgramState.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredValueProblem, AnEmptyLimitIsNoLimit)
{
    SetDecimalSeparator(".");
    struct Case {
        const char* minimum;
        const char* maximum;
        const char* value;
        const char* named; // empty: not named
    } cases[] = {
        {"-200", "400", "400", ""},
        {"-200", "400", "-200", ""},
        {"-200", "400", "401", "the value \"401\" lies outside the limits -200 to 400"},
        {"400", "-200", "-201", "the value \"-201\" lies outside the limits -200 to 400"},
        {"", "", "20.0", ""},
        {"0", "", "20.0", ""},
        {"0", "", "-0.5", "the value \"-0.5\" lies outside the limits 0 to 3276.7"},
        {"", "120", "-5", ""},
        {"", "120", "120.5", "the value \"120.5\" lies outside the limits -3276.8 to 120"},
        {"", "", "3276.8", "the value \"3276.8\" lies outside the limits -3276.8 to 3276.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + " to " + c.maximum + ": " + c.value);
        clsDescriptor d;
        d.control_type = QStringLiteral("TEXT");
        d.data_type = QStringLiteral("WORD");
        d.decimal_points = 1;
        d.minimum_value = QString::fromLatin1(c.minimum);
        d.maximum_value = QString::fromLatin1(c.maximum);
        d.raw_Value = d.default_value = QString::fromLatin1(c.value);
        EXPECT_EQ(StoredValueProblem(d).toStdString(), c.named);
    }
}

// The one reading the report and the editors take: what it says of the
// value, in both locales, and that the report names a value outside its
// limits exactly where the reading finds it outside.
TEST(ReadStoredValue, OneReadingOfValueAndLimits)
{
    using R = StoredValueReading;
    struct Case {
        const char* separator;
        const char* control;
        const char* minimum;
        const char* maximum;
        const char* value;
        R::Outcome outcome;
    } cases[] = {
        {".", "TEXT", "-200", "400", " 401 ", R::Outside}, {".", "TEXT", "-200", "400", "400", R::Inside},
        {",", "TEXT", "0", "99,5", "99,6", R::Outside},    {",", "TEXT", "0", "99,5", "99.6", R::NotANumber},
        {".", "TEXT", "low", "400", "900", R::Inside}, // a limit that is no number checks nothing
        {".", "TEXT", "0", "400", "  ", R::NoValue},       {".", "COMBO", "0", "4", "9", R::Outside},
        {",", "COMBO", "0", "4", "4", R::Inside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.minimum + " to " + c.maximum + ": \"" + c.value + "\"");
        SetDecimalSeparator(QString::fromLatin1(c.separator));
        clsDescriptor d;
        d.control_type = QString::fromLatin1(c.control);
        d.data_type = QStringLiteral("WORD");
        d.decimal_points = 1;
        d.minimum_value = QString::fromLatin1(c.minimum);
        d.maximum_value = QString::fromLatin1(c.maximum);
        d.raw_Value = d.default_value = QString::fromLatin1(c.value);
        const R r = ReadStoredValue(d);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome != R::NoValue)
            EXPECT_EQ(r.text.toString(), QString::fromLatin1(c.value).trimmed());
        EXPECT_EQ(StoredValueProblem(d).contains(QLatin1String("lies outside the limits")), c.outcome == R::Outside);
    }
    SetDecimalSeparator(".");
}

// A list entry is held to its record's limits by its device code (the raw
// value), not by the text the user sees, and named with both; a list that
// sets a coil is not.
TEST(StoredValueProblem, AListEntryIsHeldToItsLimitsByItsCode)
{
    struct Case {
        const char* separator;
        const char* dataType;
        const char* minimum;
        const char* maximum;
        const char* entry;
        const char* code;
        const char* named; // empty: not named
    } cases[] = {
        {".", "WORD", "1", "10", "20 s", "200", "the entry \"20 s\" (code 200) lies outside the limits 1 to 10"},
        {",", "WORD", "1", "10", "20 s", "200", "the entry \"20 s\" (code 200) lies outside the limits 1 to 10"},
        {".", "WORD", "50", "600", "1 s", "10", "the entry \"1 s\" (code 10) lies outside the limits 50 to 600"},
        {".", "WORD", "1", "10", "1 s", "10", ""},
        {".", "WORD", "1", "10", "0.1 s", "1", ""},
        {".", "WORD", "", "", "60 s", "600", ""}, // no limits
        {".", "WORD", "", "10", "20 s", "200", "the entry \"20 s\" (code 200) lies outside the limits 0 to 10"},
        {".", "WORD", "low", "10", "20 s", "200", ""}, // cannot be checked
        {".", "BIT", "0", "0", "On", "1", ""},         // a coil
        {".", "WORD", "1", "10", "20 s", "", ""},      // no code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataType) + " " + c.minimum + " to " + c.maximum + ": " + c.entry + "/" + c.code);
        SetDecimalSeparator(QString::fromLatin1(c.separator));
        clsDescriptor d;
        d.control_type = QStringLiteral("combo");
        d.data_type = QString::fromLatin1(c.dataType);
        d.minimum_value = QString::fromLatin1(c.minimum);
        d.maximum_value = QString::fromLatin1(c.maximum);
        d.default_value = QString::fromLatin1(c.entry);
        d.raw_Value = QString::fromLatin1(c.code);
        EXPECT_EQ(StoredValueProblem(d).toStdString(), c.named);
        EXPECT_EQ(ReadStoredValue(d).outcome == StoredValueReading::Outside, *c.named != 0);
    }
    SetDecimalSeparator(".");
}

} // namespace
