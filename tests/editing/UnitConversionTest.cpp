// Celsius to Fahrenheit and back: the decimals follow the input text.
#include "drivers/UnitConversion.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace {

// One conversion: the separator sets the locale in which both texts are written, and the flag
// picks the direction.
struct Row {
    const char* separator;
    bool toFahrenheit;
    const char* in;
    const char* out;
    const char* why;
};

// A whole number in gives a whole number out: 37 is 98.6 and shows as 99. A text with decimals
// gives one decimal even if it has two: 21.25 x 1.8 + 32 = 70.25 shows as 70.3. Halves and more go
// away from zero, and a small result such as 0.011 from 32.02 shows as 0.0.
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
        // The separator is global and the row before may have set the other one, so it is set for
        // each row.
        SetDecimalSeparator(r.separator);
        const QString out = r.toFahrenheit ? ConvertUnitC2F(r.in) : ConvertUnitF2C(r.in);
        EXPECT_EQ(out, QString::fromUtf8(r.out));
    }
}

TEST(UnitConversion, TextThatIsNoNumberFails)
{
    SetDecimalSeparator(".");
    // An empty text is refused like letters are; it does not count as 0.
    EXPECT_THROW(ConvertUnitC2F(""), Failure);
    EXPECT_THROW(ConvertUnitC2F("Off"), Failure);
    SetDecimalSeparator(",");
    EXPECT_THROW(ConvertUnitC2F("37.5"), Failure) << "a point is no decimal mark in the comma locale";
}

// A loop's input block as the loop drivers lay it out (input type, units,
// range high, range low) followed by a setpoint, in a set of its own.
struct Block {
    // The defaults describe a loop whose range is converted. Changing any one of these fields is
    // enough to stop the conversion.
    const char* units = "Degrees Fahrenheit";
    // Becomes the raw value of the input type record, where codes below 32 stand for sensors in
    // degrees.
    const char* inputCode = "1";
    int unitsInstance = 0; // another loop's units record where not 0
    // "BIT" means that the record after the range high cannot be the range low.
    const char* lowType = "WORD";
};

// Builds records 5 to 9 at positions 1 to 5, so Item(3) is record 7, the range high, and Item(4)
// is record 8, the range low.
coll_Descriptor blockOf(const Block& b)
{
    coll_Descriptor set;
    const auto add = [&](qint16 r, qint16 instance, const char* control, const char* type, const char* value,
                         const char* raw, const char* max, const char* min, qint16 places) {
        // The maximum and minimum go in before the value, in another order than the helper takes
        // them.
        set.Add(3, r, 0, instance, r, "TCMUNT100001", 1, 0, "LCM", type, 0, 16, "RW", "EEPROM", "RW", "RW", "RW", max,
                min, value, places, control, "", "", raw);
    };
    add(5, 0, "COMBO", "WORD", "Type K", b.inputCode, "32767", "0", 0);
    // The raw value stays "1" whatever the units are, so a block in Celsius differs from one in
    // Fahrenheit by its text alone.
    add(6, qint16(b.unitsInstance), "COMBO", "WORD", b.units, "1", "32767", "0", 0);
    add(7, 0, "TEXT", "WORD", "1370.0", "1370.0", "1370", "-200", 1);
    add(8, 0, "TEXT", b.lowType, "-200", "-200", "1369", "-200", 0);
    // The setpoint has the range's limits 1370 and -200, yet it must not be taken for a part of
    // the range.
    add(9, 0, "TEXT", "WORD", "100", "100", "1370", "-200", 0);
    return set;
}

// Only the range high and low of a loop in Fahrenheit read by a sensor in
// degrees (code below 32) are converted, only the parts the driver gave,
// and with ".0" where the record has places.
TEST(UnitConversion, OnlyAFahrenheitLoopsRangeIsConverted)
{
    SetDecimalSeparator(".");
    {
        coll_Descriptor set = blockOf({});
        // Positions 1 to 5 bound the module. The high end is 1370 x 1.8 + 32 = 2498 and the low
        // one -200 x 1.8 + 32 = -328. The value gets ".0" because the record has one place, while
        // the limits stay whole.
        EXPECT_TRUE(FinishWorkedOutRecord(set, 1, 5, *set.Item(3), RangeLimits | RangeValue, false));
        EXPECT_EQ(set.Item(3)->default_value + " " + set.Item(3)->raw_Value + " " + set.Item(3)->minimum_value + ".."
                      + set.Item(3)->maximum_value,
                  "2498.0 2498.0 -328..2498");
        // Only the minimum is flagged, so the value -200 and the maximum 1369 stay in Celsius.
        // That record 7 is already converted does not get in the way.
        EXPECT_TRUE(FinishWorkedOutRecord(set, 1, 5, *set.Item(4), RangeMinimum, false));
        EXPECT_EQ(set.Item(4)->default_value + " " + set.Item(4)->minimum_value + ".." + set.Item(4)->maximum_value,
                  "-200 -328..1369")
            << "only what the driver gave from the sensor";
        // The input type, the units and the setpoint, the three records of the block that are not
        // range ends.
        for (const qint32 p : {1, 2, 5})
            EXPECT_FALSE(InFahrenheitRange(set, 1, 5, p)) << p;
        EXPECT_FALSE(InFahrenheitRange(set, 1, 2, 3)) << "the range lies outside the module's positions";
    }
    // Each block breaks one condition: the units text, the sensor code, the loop the units belong
    // to, and the type of the range low. The last one shows that a wrong low end also keeps the
    // high end from being converted.
    for (const Block& b : {Block {"Degrees Celsius"}, Block {"Degrees Fahrenheit", "40"},
                           Block {"Degrees Fahrenheit", "1", 1}, Block {"Degrees Fahrenheit", "1", 0, "BIT"}}) {
        coll_Descriptor set = blockOf(b);
        EXPECT_FALSE(FinishWorkedOutRecord(set, 1, 5, *set.Item(3), RangeLimits | RangeValue, false))
            << b.units << " " << b.inputCode;
        EXPECT_EQ(set.Item(3)->maximum_value, "1370");
    }
}

} // namespace
