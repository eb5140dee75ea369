// The three readings of text as numbers, the operand arithmetic, and the
// decimal places a list record carries.
#include "drivers/NumberText.h"
#include "drivers/ScaledNumber.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(NumberText, Readings)
{
    struct Case {
        const char* text;
        const char* sep;
        bool isNumber;
        double read;
    };
    const Case cases[] = {
        {"12", ".", true, 12},      {" -12.5 ", ".", true, -12.5}, {"+3", ".", true, 3},     {"1e3", ".", false, 1},
        {"12,5", ".", false, 12},   {"12,5", ",", true, 12.5},     {"12.5", ",", false, 12}, {"", ".", false, 0},
        {"abc", ".", false, 0},     {"/2", ".", false, 0},         {"*2", ".", false, 0},    {"12abc", ".", false, 12},
        {"1.2.3", ".", false, 1.2}, {".5", ".", true, 0.5},        {"-", ".", false, 0},     {"0x10", ".", false, 0},
        {"1 000", ".", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + c.sep);
        EXPECT_EQ(IsNumber(QString(c.text), QString(c.sep)), c.isNumber);
        EXPECT_DOUBLE_EQ(ReadAsNumber(QString(c.text), QString(c.sep)), c.read);
        // The one-pass reading agrees with the two.
        double value = -99;
        EXPECT_EQ(ReadNumber(QString(c.text), QString(c.sep), value), c.isNumber);
        EXPECT_DOUBLE_EQ(value, c.isNumber ? c.read : -99);
    }
    const QString beyondDouble = "1" + QString(400, '0');
    double huge = -99;
    EXPECT_TRUE(ReadNumber(beyondDouble, u".", huge));
    EXPECT_EQ(huge, 0) << "beyond a double reads as 0, as ReadAsNumber reads it";
    // Read with "." (positions): a comma ends the number.
    EXPECT_DOUBLE_EQ(ReadAsNumber(u"12,5"), 12);
}

// A decimal text reads as the very double the full conversion gives, at
// every count of digits and places, with either decimal separator.
TEST(NumberText, ReadingsAreTheCorrectlyRoundedDouble)
{
    quint64 seed = 12345;
    const auto next = [&seed] { return (seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33; };
    for (int k = 0; k < 20000; ++k) {
        const int digits = 1 + int(next() % 17);
        const int places = int(next() % (digits + 1));
        QString text = next() % 2 ? QStringLiteral("-") : QString();
        for (int d = 0; d < digits; ++d) {
            if (d == digits - places)
                text += QLatin1Char('.');
            text += QLatin1Char(char('0' + next() % 10));
        }
        if (places == digits)
            text.insert(text.startsWith(QLatin1Char('-')) ? 1 : 0, QLatin1Char('0'));
        const double expected = text.toDouble();
        for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")}) {
            QString written = text;
            written.replace(QLatin1Char('.'), sep);
            double read = 0;
            ASSERT_TRUE(ReadNumber(written, sep, read)) << written.toStdString();
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
                << written.toStdString() << " read as " << read << ", not " << expected;
            EXPECT_EQ(ReadAsNumber(written, sep), expected) << written.toStdString();
        }
    }
}

TEST(NumberText, Writing)
{
    EXPECT_EQ(WriteNumber(2.5, "."), "2.5");
    EXPECT_EQ(WriteNumber(2.5, ","), "2,5");
    EXPECT_EQ(WriteNumber(3, "."), "3");
    EXPECT_EQ(WriteNumber(0.1 + 0.2, "."), "0.3"); // 15 significant digits
    EXPECT_EQ(WriteNumber(-0.0, "."), "0");
    EXPECT_EQ(WriteNumber(123456789012345678.0, "."), "1.23456789012346E+17");
    EXPECT_EQ(WriteNumber(1234567, ","), "1234567"); // no grouping
}

TEST(NumberText, ToInt16)
{
    SetDecimalSeparator(".");
    EXPECT_EQ(ToInt16("2"), 2);
    EXPECT_EQ(ToInt16(" 2.5"), 2); // halves to even
    EXPECT_EQ(ToInt16("3.5"), 4);
    EXPECT_EQ(ToInt16("-32768"), -32768);
    EXPECT_THROW(ToInt16("32768"), Failure);
    // Past the range of a double: an overflow, never the 0 ReadAsNumber gives.
    const QString beyondDouble = "1" + QString(400, '0');
    for (const QString& huge : {beyondDouble, "-" + beyondDouble, QStringLiteral("99999999999999999999")}) {
        try {
            ToInt16(huge);
            ADD_FAILURE() << huge.toStdString();
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), Failure::Overflow) << huge.toStdString();
        }
    }
    EXPECT_EQ(ReadAsNumber(beyondDouble), 0);
    EXPECT_EQ(ToInt16("0." + QString(400, '0') + "1"), 0);
    // The device's numbers are plain decimals: an exponent is no number.
    EXPECT_THROW(ToInt16("1e2"), Failure);
    EXPECT_THROW(ToInt16(""), Failure);
    EXPECT_THROW(ToInt16("#IF(3.Default_Value=1)2#"), Failure);
    SetDecimalSeparator(",");
    EXPECT_EQ(ToInt16("1,6"), 2);
    EXPECT_THROW(ToInt16("1.6"), Failure);
}

TEST(NumberText, CalcDefValue)
{
    struct Case {
        const char* sep;
        const char* expr;
        const char* operand;
        const char* result;
        const char* operandAfter;
    };
    const Case cases[] = {
        {".", "40", "-2.5", "37.5", "2.5"},   {".", "40", "+2.5", "42.5", "2.5"}, {".", "40", "", "40", ""},
        {".", "40", "x", "40", "x"},          {".", "40", "/2", "40", "/2"}, // "/" and "*" change nothing
        {".", "40", "*2", "40", "*2"},        {".", "40", "5", "", "0"},     // a bare number: the empty text
        {".", "abc", "+1", "1", "1"},                                        // a value that is no number reads 0
        {".", "12,5", "+1", "13", "1"},                                      // "En": a comma ends the number
        {",", "12,5", "+1", "13,5", "1"},                                    // "Eu": the comma is the decimal mark
        {",", "200", "+0,5", "200,5", "0,5"},                                // the fraction counts
        {",", "200", "+0.5", "200", "+0.5"},                                 // "+0.5" is no number with the comma
    };
    for (const Case& c : cases) {
        SetDecimalSeparator(c.sep);
        QString operand = c.operand;
        SCOPED_TRACE(std::string(c.expr) + " " + c.operand + " (" + c.sep + ")");
        EXPECT_EQ(calc_defValue(c.expr, operand), c.result);
        EXPECT_EQ(operand, c.operandAfter);
    }
    SetDecimalSeparator(".");
    QString op = "/4";
    EXPECT_EQ(calc_defValueWithProducts("40", op), "10");
    op = "*2";
    EXPECT_EQ(calc_defValueWithProducts("40", op), "80");
    op = "/0";
    EXPECT_THROW(calc_defValueWithProducts("40", op), Failure);
}

// The decimal places a value carries to and from the device: a list record
// ("COMBO" in any letter case) carries none, whatever its driver gives it.
TEST(NumberText, ListRecordsCarryNoDecimalPlaces)
{
    struct Case {
        const char* control;
        int decimals;
        bool list;
        int places;
    } const cases[] = {
        {"COMBO", 0, true, 0}, {"COMBO", 1, true, 0},  {"COMBO", 2, true, 0},
        {"Combo", 2, true, 0}, {"combo", 1, true, 0},  {"TEXT", 2, false, 2},
        {"Text", 1, false, 1}, {"TEXT", -1, false, 0}, {"", 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " dp " + std::to_string(c.decimals));
        EXPECT_EQ(IsListControl(QString::fromLatin1(c.control)), c.list);
        EXPECT_EQ(ValueDecimalPlaces(QString::fromLatin1(c.control), c.decimals), c.places);
    }
}

} // namespace
