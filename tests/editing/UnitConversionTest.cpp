// Celsius to Fahrenheit and back: the decimals follow the input text.
#include "editing/UnitConversion.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* separator;
    bool toFahrenheit;
    const char* in;
    const char* out;
    const char* why;
};

const Row rows[] = {
    {".", true, "100", "212", "boiling point"},
    {".", true, "-40", "-40", "the scales meet"},
    {".", true, "0", "32", "freezing point"},
    {".", true, "1200", "2192", "a range limit"},
    {".", true, "37", "99", "98.6 shown as a whole number"},
    {".", true, "37.0", "98.6", "one decimal because the input has one"},
    {".", true, "21.25", "70.3", "the half 70.25 goes up"},
    {".", true, "-18.5", "-1.3", "-1.3 exactly: a negative result keeps its sign"},
    {".", false, "212", "100", "back"},
    {".", false, "0", "-18", "-17.78 rounds away from zero"},
    {".", false, "98.6", "37.0", "one decimal"},
    {".", false, "32.02", "0.0", "a result that rounds to zero has no sign"},
    {",", true, "37,0", "98,6", "the comma locale"},
    {",", true, "37", "99", "a whole number in the comma locale"},
    {",", false, "98,6", "37,0", "back in the comma locale"},
};

TEST(UnitConversion, DecimalsFollowTheInputText)
{
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.in) + ": " + r.why);
        SetDecimalSeparator(r.separator);
        const QString out = r.toFahrenheit ? ConvertUnitC2F(r.in) : ConvertUnitF2C(r.in);
        EXPECT_EQ(out, QString::fromUtf8(r.out));
    }
}

TEST(UnitConversion, TextThatIsNoNumberFails)
{
    SetDecimalSeparator(".");
    EXPECT_THROW(ConvertUnitC2F(""), Failure);
    EXPECT_THROW(ConvertUnitC2F("Off"), Failure);
    SetDecimalSeparator(",");
    EXPECT_THROW(ConvertUnitC2F("37.5"), Failure) << "a point is no decimal mark in the comma locale";
}

} // namespace
