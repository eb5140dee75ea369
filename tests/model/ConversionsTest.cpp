/*
 * Checks the arithmetic and text routines that turn class, instance, parameter and module numbers
 * into register words and back into fields, hex and binary. Most tests run a table of inputs and
 * expected results through one function. Bad input ends in one of two ways: the address, shift and
 * hex-word functions throw Failure, while ConvertToBinary and BitORWord show an error box, which a
 * ScriptedPrompter collects, and still return a value.
 */
#include "model/Conversions.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

TEST(Conversions, RegisterFormula)
{
    struct Case {
        qint32 cls, instance, parameter, module, expected;
    };
    // The fields add up as module * 4096 + class * 256 + instance * 32 + parameter: 8, 2, 3, 31
    // gives 0x8000 + 0x200 + 0x60 + 0x1F = 0x827F. Fields are added without masking, which is why
    // a large one carries.
    const Case cases[] = {
        {15, 0, 9, 1, 0x1F09},                     // identity register of loop slot 1
        {15, 0, 9, 9, 0xEF09},                     // the bus slot is written as 14
        {15, 0, 9, 0, 0x0F09},                     // the bus module addressed directly
        {4, 0, 0, 9, 0xE400},  {0, 8, 0, 1, 4352}, // instance 8 carries into the class field
        {1, 0, 0, 1, 4352},    {2, 3, 31, 8, 0x827F}, {0, 0, 40, 1, 4096 + 40}, // a wide parameter carries too
    };
    for (const auto& c : cases)
        EXPECT_EQ(Calc_Address(c.cls, c.instance, c.parameter, c.module), c.expected)
            << c.cls << "." << c.instance << "." << c.parameter << " module " << c.module;
    // The class adds nothing here: 1 * 32 + 9 = 41.
    EXPECT_EQ(Calc_Address11(15, 1, 9), 41);
    // Adding the module's 4096 to the largest 32-bit parameter overflows, which must fail and not
    // wrap.
    EXPECT_THROW(Calc_Address(0, 0, 0x7FFFFFFF, 1), Failure);
}

TEST(Conversions, BitShift)
{
    struct Case {
        qint32 value, dir;
        qint16 count;
        qint32 expected;
    };
    // A right shift keeps the sign, so -3 by 1 gives -2. A left shift must fit in 32 signed bits:
    // -32768 by 16 just does.
    const Case cases[] = {
        {7945, 1, 12, 1},
        {-3, 1, 1, -2},
        {-32767, 1, 15, -1}, // bit 15 of 0x8001 held negative
        {3, 0, 8, 768},
        {3, 2, 8, 768}, // any dir but 1 shifts left
        {-32768, 0, 16, INT32_MIN},
        {12345, 0, 0, 12345},
        {12345, 1, 0, 12345},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BitShift(c.value, c.dir, c.count), c.expected) << c.value << " dir " << c.dir << " by " << c.count;
    EXPECT_EQ(BitShift(-32767, 1, 15) & 1, 1);
    EXPECT_EQ(BitShift(-3, 1, 1) & 1, 0); // bit 1 of 0xFFFD
    // 32768 * 65536 is 2^31, one more than a qint32 holds.
    EXPECT_THROW(BitShift(32768, 0, 16), Failure);
    EXPECT_THROW(BitShift(1, 0, 31), Failure);
}

TEST(Conversions, HexWordsAndFieldStrings)
{
    struct Case {
        const char* hex;
        qint32 value;
        const char* fields;
    };
    // The field string splits the word into 4, 4, 3 and 5 bits, so FFFF reads 15-15-7-31. Only the
    // first four characters count, and they must be digits or capital A to F.
    const Case cases[] = {
        {"1F09", 7945, "1-15-0-9"},    {"EF09", 61193, "14-15-0-9"}, {"E400", 58368, "14-4-0-0"},
        {"FFFF", 65535, "15-15-7-31"}, {"0000", 0, "0-0-0-0"},       {"1F09xyz", 7945, "1-15-0-9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexWordToInt(c.hex), c.value) << c.hex;
        EXPECT_EQ(WordToFieldString(c.hex), c.fields) << c.hex;
    }
    for (const char* bad : {"ef09", "1F0", "", "12G4", " 1F0"})
        EXPECT_THROW(HexWordToInt(bad), Failure) << bad;
}

TEST(Conversions, ConvertToBinary)
{
    struct Case {
        const char* hex;
        const char* binary;
    };
    // Each hex digit gives four binary digits and other characters give none, so "1G" yields 12:
    // eight zeros of padding and 0001.
    const Case cases[] = {
        {"1F09", "0001111100001001"},
        {"1f", "0000000000011111"},
        {"F", "1111"},
        {"&H1F", "00011111"},   // four characters: no prefix
        {"1G", "000000000001"}, // two characters: prefix added to one pattern
        {"", ""},
        {"09", "0000000000001001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToBinary(c.hex), c.binary) << c.hex;

    ScriptedPrompter prompts;
    Flags().ShowErrorMessages = 1;
    // This over-long text must end in an empty result and a message, not in an exception.
    EXPECT_EQ(ConvertToBinary(QString(32767, QLatin1Char('1'))), "");
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrConvertToBinaryHandler"});
}

TEST(Conversions, BitORWord)
{
    ScriptedPrompter prompts;
    Flags().ShowErrorMessages = 1;
    EXPECT_TRUE(BitORWord("1#T-2-3"));
    EXPECT_FALSE(BitORWord("1#F-2-3"));
    EXPECT_FALSE(BitORWord("1#t-2-3"));
    EXPECT_FALSE(BitORWord("abc#"));
    // Must come before the next call: a missing T, even with nothing after the hash, is a plain
    // false, and only a text without a hash is an error.
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_FALSE(BitORWord("no hash"));
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrBitORWordHandler"});
}

} // namespace

TEST(Conversions, PlainDigitsReadTheSameFromStoredAndShownText)
{
    // Past 18 digits (and past the 64-bit range) is no plain number; the
    // last text is a digit of another script.
    const char* const texts[] = {
        "",   "0",  "007", "42",      "123456789012345678", "1234567890123456789", "99999999999999999999", "12a",
        "-1", " 1", "1 ",  "\xd9\xa3"};
    for (const char* t : texts) {
        qint64 fromStored = -1, fromShown = -1;
        const bool stored = ReadPlainDigits(t, fromStored);
        EXPECT_EQ(stored, ReadPlainDigits(QString::fromUtf8(t), fromShown)) << t;
        // The numbers are compared only after a successful read, as a refused text promises no
        // value.
        if (stored)
            EXPECT_EQ(fromStored, fromShown) << t;
    }
    qint64 v = 0;
    EXPECT_TRUE(ReadPlainDigits("123456789012345678", v));
    EXPECT_EQ(v, 123456789012345678LL);
    // This number would fit in 64 bits; the limit is 18 digits.
    EXPECT_FALSE(ReadPlainDigits("1234567890123456789", v));
}
