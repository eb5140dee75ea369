// What the open, the read-back and the send name of a number record's stored
// value against its limits: both limits bound it, an empty limit bounds
// nothing but the register's end, and a value at a limit is within.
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
        {".", "TEXT", "0", "400", "  ", R::NoValue},       {".", "COMBO", "0", "4", "9", R::NoValue},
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

} // namespace
