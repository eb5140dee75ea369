// What a parameter goes out with, as tables: the word value rules by control
// type and decimal places in both locale variants, the bit values, what is
// left out; what a value read back from the device decodes to, and that it
// goes out again as it came in; the instance counts taken from a module id;
// the module header tables gathered from the descriptors.
#include "assemblies/support/AssemblyFixture.h"
#include "transfer/ParameterValue.h"
#include "transfer/ReadValue.h"
#include "transfer/RecipeHeader.h"
#include "transfer/SendRecipe.h"

#include <gtest/gtest.h>

namespace {

// Builds the smallest record that the value rules can judge. The raw and default values start out
// the same, and the data type is a word, so the bit tests have to change it to BIT themselves. No
// limits are set here, so a TEXT record made this way follows the signed rule; withLimits adds
// limits where the unsigned rule is wanted.
clsDescriptor descriptor(const QString& control, int decimals, const QString& raw)
{
    clsDescriptor d;
    d.control_type = control;
    d.decimal_points = qint16(decimals);
    d.raw_Value = raw;
    d.default_value = raw;
    d.data_type = "WORD";
    return d;
}

// Runs the whole table once per locale separator and hands the separator to WordValue directly, so
// the program's own setting plays no part. A TEXT row is scaled by ten to the power of its decimal
// places and then rounded: "12.34" at one place becomes 123.4 and goes out as 123.
TEST(WordValue, ByControlTypeAndDecimalPlaces)
{
    struct Case {
        const char* control;
        // Scales TEXT rows only. At 0 the number of characters after the separator decides
        // instead, so "12.5" gives 125, yet "350.0" stays 350 because its places are all zeros.
        int decimals;
        const char* raw; // "." stands for the locale's separator in the TEXT rows
        // The marker lies outside -32768 to 65535, the span of everything a row here can send, so
        // it can't be mistaken for a real result.
        qint64 sent;     // -99999: cannot be sent
        const char* why;
    };
    // Limits are tested in pairs, the last value that goes out next to the first one refused. TEXT
    // without limits is held to the signed range, while COMBO codes run from 0 to 65535. A new
    // rule needs a row on both sides of its edge.
    const Case cases[] = {
        {"TEXT", 1, "12.34", 123, "one decimal place: 123.4 to the nearest"},
        {"TEXT", 2, "12.34", 1234, "two decimal places"},
        {"TEXT", 0, "12.34", 1234, "no decimal places: scaled by the two characters after the separator"},
        {"TEXT", 0, "12.5", 125, "one character after the separator"},
        {"TEXT", 0, "350.0", 350, "places that are all zeros leave the number as it is"},
        {"TEXT", 1, "1e3", -99999, "an exponent: the device's numbers are plain decimals"},
        {"TEXT", 0, "7", 7, "a whole number as it is"},
        {"TEXT", 2, "7", 700, "scaled by its decimal places"},
        {"TEXT", 1, "-5", -50, "negative (0xFFCE on the wire)"},
        {"TEXT", 1, "0.25", 2, "2.5: a half goes to the even neighbour"},
        {"TEXT", 1, "0.35", 4, "3.5: a half goes to the even neighbour"},
        {"TEXT", 1, "1.15", 12, "11.5 exactly, on the decimal digits (binary 1.15 is below it)"},
        {"TEXT", 1, "-0.25", -2, "a negative half to the even neighbour"},
        {"TEXT", 0, "70000", -99999, "beyond 16 bits: its low 16 bits would read back as another number"},
        {"TEXT", 0, "32767", 32767, "the largest number the register carries"},
        {"TEXT", 0, "32768", -99999, "one more: read back as -32768"},
        {"TEXT", 0, "-32768", -32768, "the smallest"},
        {"TEXT", 0, "-32769", -99999, "one less: read back as 32767"},
        {"TEXT", 1, "3276.7", 32767, "the largest with one place"},
        {"TEXT", 1, "3276.8", -99999, "beyond it with one place"},
        {"TEXT", 2, "-327.68", -32768, "the smallest with two places"},
        {"TEXT", 2, "-327.69", -99999, "beyond it with two places"},
        {"TEXT", 0, "3276.8", -99999, "no places: scaled by its one decimal, beyond"},
        {"TEXT", 3, "5000000", -99999, "beyond the 32-bit range"},
        {"TEXT", 0, "abc", -99999, "not a number"},
        {"TEXT", 0, "", -99999, "empty"},
        {"COMBO", 0, "3", 3, "a list code"},
        {"COMBO", 0, "65535", 65535, "a list code is read back unsigned"},
        {"COMBO", 0, "65536", -99999, "beyond 16 bits"},
        {"COMBO", 0, "-1", -99999, "a negative code would read back as 65535"},
        {"COMBO", 0, "Type K", -99999, "a description where the code belongs"},
        {"CHECK", 0, "5", 5, "a check-bit word"},
        {"IP", 0, "192.168", 192 * 256 + 168, "two address bytes"},
        {"IP", 2, "1.20", 276, "decimal places play no part"},
        {"IP", 0, "256.1", -99999, "a field beyond a byte would spill into the other"},
        {"IP", 0, "192", -99999, "no second field"},
        {"IP", 0, "1.2.3", -99999, "three fields"},
        {"HEX", 0, "4C21", 0x4C21, "the hexadecimal number it holds"},
        {"HEX", 2, "ff", 0xFF, "either case, no scaling"},
        {"HEX", 0, "12345", -99999, "more than four digits"},
        {"HEX", 0, "G1", -99999, "not hexadecimal"},
    };
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        for (const Case& c : cases) {
            QString raw = QString::fromUtf8(c.raw);
            // Only TEXT rows take on the locale's separator. The IP rows keep their point in the
            // comma pass too, which proves that an address is split at a point in either locale.
            const bool text = QString(c.control) == "TEXT";
            if (text)
                raw.replace('.', separator);
            SCOPED_TRACE(QString("%1 %2 \"%3\" (%4)").arg(c.control).arg(c.decimals).arg(raw, c.why).toStdString());
            const SendValue v = WordValue(descriptor(c.control, c.decimals, raw), separator);
            // A refusal must also carry a reason, because an empty problem text would leave the
            // caller with nothing to report.
            if (c.sent == -99999) {
                EXPECT_FALSE(v.ok);
                EXPECT_FALSE(v.problem.isEmpty());
            } else {
                EXPECT_TRUE(v.ok) << v.problem.toStdString();
                EXPECT_EQ(v.value, c.sent);
            }
        }
    }
    // The other variant's separator is not a number in this one.
    EXPECT_FALSE(WordValue(descriptor("TEXT", 1, "12,5"), ".").ok);
}

// A number record whose limits, scaled by its decimal places, are never
// negative and reach above 32767 is an unsigned word: it goes out up to
// 0xFFFF, and reads back as it went out; every other number record is a
// signed word, read back as before.
struct WordCase {
    // Applies to both limits as well as to the value. With one place, a maximum of 6553.5 scales
    // to 65535 and makes the record unsigned, while 3276.7 scales to 32767, which still fits a
    // signed word.
    int decimals;
    const char* minimum; // "." stands for the locale's separator
    const char* maximum;
    const char* raw;
    qint64 sent; // -99999: cannot be sent
    const char* why;
};
// The unsigned rule needs two readable limits, neither of them negative, with the larger above
// 32767 after scaling. If one condition fails, the record falls back to the signed range, and
// 50000 is refused rather than sent as a word that would read back as -15536.
const WordCase wordCases[] = {
    {0, "1", "65535", "50000", 50000, "a TCP port of 50000 (0xC350)"},
    {0, "1", "65535", "65535", 65535, "the highest port"},
    {0, "1", "65535", "32768", 32768, "just above the signed word"},
    {0, "1", "65535", "65536", -99999, "beyond 16 bits"},
    {0, "1", "65535", "-1", -99999, "a negative number would read back as 65535"},
    {0, "100", "60000", "50000", 50000, "a gateway's port, 100 to 60000"},
    {1, "0", "6553.5", "6553.5", 65535, "the highest at one place"},
    {0, "65535", "1", "50000", 50000, "limits the wrong way round"},
    {1, "0", "3276.7", "3276.8", -99999, "not above 32767 once scaled: signed"},
    {0, "-1", "65535", "50000", -99999, "a negative limit: signed"},
    {0, "", "65535", "50000", -99999, "an empty limit: signed"},
    {0, "0", "abc", "50000", -99999, "a limit that is no number: signed"},
};

// Writes the limits in the given locale but takes the raw text as it is, since the caller has
// already put the separator into it. Replacing the separator in only one of the two would leave a
// limit or a value that is no number in the comma pass.
clsDescriptor withLimits(const WordCase& c, const QString& separator, const QString& raw)
{
    clsDescriptor d = descriptor("TEXT", c.decimals, raw);
    d.minimum_value = QString::fromLatin1(c.minimum).replace('.', separator);
    d.maximum_value = QString::fromLatin1(c.maximum).replace('.', separator);
    return d;
}

// Checks both directions with one descriptor: the value is sent by its limits, then the resulting
// word is decoded under the same signed or unsigned verdict and must give the original text again.
TEST(WordValue, AnUnsignedWordByItsLimits)
{
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        // IsUnsignedWord is given the descriptor and no separator, so the program's separator is
        // set to match the one the limits are written with.
        SetDecimalSeparator(separator);
        for (const WordCase& c : wordCases) {
            const QString raw = QString::fromLatin1(c.raw).replace('.', separator);
            SCOPED_TRACE(QString("%1 (%2) sep %3").arg(raw, c.why, separator).toStdString());
            const clsDescriptor d = withLimits(c, separator, raw);
            const SendValue v = WordValue(d, separator);
            // Refused rows stop after this check, as they have no word to read back.
            EXPECT_EQ(v.ok, c.sent != -99999) << v.problem.toStdString();
            if (!v.ok)
                continue;
            EXPECT_EQ(v.value, c.sent);
            // Read back as the read-back decodes it once the limits are known.
            const ReadValueText t =
                DecodeReadValue("TEXT", false, quint16(v.value), c.decimals, separator, {}, IsUnsignedWord(d));
            // For 6553.5 the word is 0xFFFF; decoded as unsigned it gives 6553.5 again, as signed
            // it would give -0.1. The comparison is on text, so a row that can be sent must be
            // written in the form the decoder uses for raw values, without an added ".0".
            EXPECT_EQ(t.raw, raw);
        }
    }
    // Puts the point back, so that tests run later in the same process don't start with the comma.
    SetDecimalSeparator(".");
}

// Gives the decoder its signed or unsigned verdict directly, without a descriptor. The same word
// then yields two numbers: 0xC350 is 50000 unsigned and 50000 - 65536 = -15536 signed. 0x7FFF has
// its top bit clear and would read the same either way.
TEST(ReadValue, AnUnsignedWordAndASignedOne)
{
    const struct {
        quint16 word;
        int decimals;
        bool unsignedWord;
        const char* value; // "." stands for the locale's separator
    } cases[] = {
        {0xC350, 0, true, "50000"},  {0xFFFF, 0, true, "65535"},   {0x8000, 0, true, "32768"},
        {0xFFFF, 1, true, "6553.5"}, {0xC350, 0, false, "-15536"}, {0xFFFF, 0, false, "-1"},
        {0xFFFF, 1, false, "-0.1"},  {0x7FFF, 0, true, "32767"},
    };
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")})
        for (const auto& c : cases)
            EXPECT_EQ(DecodeReadValue("TEXT", false, c.word, c.decimals, separator, {}, c.unsignedWord).value,
                      QString(c.value).replace('.', separator))
                << c.word << " " << c.unsignedWord << " [" << separator.toStdString() << "]";
}

// Modbus writes a single coil as 0xFF00 for on and 0x0000 for off. The text is judged by its
// number, so " 1 " and "1.0" both count as on, but 2 and 0.5 are refused rather than taken as on.
TEST(CoilValue, OnlyZeroOrOne)
{
    const struct {
        const char* raw;
        qint64 sent; // -1: cannot be sent
    } cases[] = {{"1", 0xFF00}, {"0", 0x0000}, {" 1 ", 0xFF00}, {"1.0", 0xFF00}, {"2", -1},
                 {"-1", -1},    {"0.5", -1},   {"Yes", -1},     {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        clsDescriptor d = descriptor("TEXT", 0, c.raw);
        d.data_type = "BIT";
        const SendValue v = CoilValue(d, ".");
        // Zero has to count as sendable here, since 0x0000 is the valid word for off; only the -1
        // marker means refusal.
        EXPECT_EQ(v.ok, c.sent >= 0);
        if (v.ok)
            EXPECT_EQ(v.value, c.sent);
    }
}

// Decodes each word into a shown text and a raw text, then, where the row allows it, sends the raw
// text through WordValue or CoilValue and expects the word it started from. This ties the read
// rules to the send rules: changing one side alone breaks the round trip.
TEST(ReadValue, ByControlType)
{
    // Lies below 0, so it can't clash with a register value from 0 to 0xFFFF.
    constexpr int StandIn = -1; // a volatile parameter's module not the one identified
    struct Case {
        const char* control;
        bool bit;
        int word; // the register, a bit parameter's coil, or StandIn
        int decimals;
        // The text to show, which may differ from the raw text: 200 at one place is shown as
        // "20.0" but kept raw as "20", and list code 3 is shown as its description but kept raw as
        // "3".
        const char* value; // "." stands for the locale's separator in TEXT rows
        const char* raw;
        bool sendsBack; // the raw value goes out as the word read
        const char* why;
    };
    const Case cases[] = {
        {"TEXT", false, 200, 1, "20.0", "20", true, "one decimal place; the raw value without the added 0"},
        {"TEXT", false, 1234, 2, "12.34", "12.34", true, "two decimal places"},
        {"TEXT", false, 1230, 2, "12.3", "12.3", true, "the shortest text"},
        {"TEXT", false, 0, 2, "0.0", "0", true, "zero with decimal places"},
        {"TEXT", false, 200, 0, "200", "200", true, "no decimal places"},
        {"TEXT", false, 0xFFFF, 1, "-0.1", "-0.1", true, "signed: 0xFFFF is -1"},
        {"TEXT", false, 0x8000, 0, "-32768", "-32768", true, "the lowest signed word"},
        {"TEXT", false, 0x7FFF, 0, "32767", "32767", true, "the highest signed word"},
        {"TEXT", true, 1, 0, "1", "1", true, "a bit parameter: its coil"},
        {"TEXT", true, 0, 0, "0", "0", true, "a bit parameter, off"},
        {"COMBO", false, 3, 0, "Type K", "3", true, "the code's description; the code raw"},
        {"COMBO", false, 9, 0, "", "9", true, "a code the list lacks: no description, the code kept"},
        {"COMBO", false, 0xFFFF, 0, "", "65535", true, "codes are unsigned"},
        {"COMBO", true, 1, 0, "On", "1", true, "a bit parameter's coil as the code"},
        {"CHECK", false, 0x8001, 0, "32769", "32769", true, "a check-bit word, unsigned"},
        {"HEX", false, 0x4C21, 0, "4C21", "4C21", true, "the digits as received, upper case"},
        {"HEX", false, 0x00C8, 0, "00C8", "00C8", true, "four digits, leading zeros kept"},
        {"IP", false, 0xC0A8, 0, "192.168", "192.168", true, "the two bytes; a point whatever the locale"},
        {"IP", false, 0x0001, 0, "0.1", "0.1", true, "a zero high byte"},
        {"VER", false, 0x0103, 0, "1.0.3", "1.0.3", false, "a leading 0 digit left out"},
        {"VER", false, 0x1234, 0, "1.2.3.4", "1.2.3.4", false, "four components"},
        {"VER", false, 0x0000, 0, "0.0.0", "0.0.0", false, "all zero: the first left out"},
        {"VER", false, 0x0103, 1, "1.0.3", "1.0.3", false,
         "a version keeps its dots in every locale, whatever the places"},
        {"IP", false, 0x0A01, 1, "10.1", "10.1", true, "... as an address half does"},
        {"SPIN", false, 0x8001, 0, "32769", "32769", true, "a control of no known kind: the number as read"},
        {"TEXT", false, StandIn, 0, "0", "0", false, "stand-in bytes \"0\" \"0\""},
        {"TEXT", false, StandIn, 1, "0.0", "0", false, "stand-in, with a decimal place"},
        {"CHECK", false, StandIn, 0, "0", "0", false, "stand-in"},
        {"HEX", false, StandIn, 0, "00", "00", false, "stand-in: the two digits received"},
        {"VER", false, StandIn, 0, "0", "0", false, "stand-in: two digits, the first left out"},
        {"COMBO", false, StandIn, 0, "Off", "0", false, "stand-in: code 0"},
    };
    // Plays the list of a COMBO record. A code it doesn't know gives an empty text, which is why
    // the rows for 9 and 0xFFFF expect an empty value beside a raw code that is kept.
    const auto listText = [](const QString& code) {
        return code == "3" ? QString("Type K") : code == "1" ? QString("On") : code == "0" ? QString("Off") : QString();
    };
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        for (const Case& c : cases) {
            QString value = QString::fromUtf8(c.value), raw = QString::fromUtf8(c.raw);
            // Both texts change together and for TEXT only; IP and VER rows must come out with
            // points in the comma pass as well.
            if (QString(c.control) == "TEXT")
                value.replace('.', separator), raw.replace('.', separator);
            SCOPED_TRACE(QString("%1 %2 %3 (%4) sep %5")
                             .arg(c.control)
                             .arg(c.word, 0, 16)
                             .arg(c.decimals)
                             .arg(c.why, separator)
                             .toStdString());
            // The marker has to be tested before the cast, because -1 cast to quint16 is 0xFFFF, a
            // genuine register value that other rows use.
            const std::optional<quint16> word =
                c.word == StandIn ? std::nullopt : std::optional<quint16>(static_cast<quint16>(c.word));
            // The unsigned argument is left at its default, which is signed: the TEXT row with
            // 0xFFFF at one place expects -0.1.
            const ReadValueText t = DecodeReadValue(c.control, c.bit, word, c.decimals, separator, listText);
            EXPECT_EQ(t.value, value);
            EXPECT_EQ(t.raw, raw);
            if (!c.sendsBack)
                continue;
            // Sends the raw text, not the shown one. A COMBO record's "Type K" would be refused,
            // whereas its code 3 goes out.
            clsDescriptor d = descriptor(c.control, c.decimals, t.raw);
            if (c.bit) {
                d.data_type = "BIT";
                const SendValue v = CoilValue(d, separator);
                ASSERT_TRUE(v.ok) << v.problem.toStdString();
                EXPECT_EQ(v.value, c.word ? 0xFF00 : 0);
            } else {
                const SendValue v = WordValue(d, separator);
                ASSERT_TRUE(v.ok) << v.problem.toStdString();
                // A signed value is negative here while the table holds the register's bits, so
                // the mask brings both to one form: "-0.1" at one place sends -1, and -1 & 0xFFFF
                // is 0xFFFF.
                EXPECT_EQ(v.value & 0xFFFF, c.word);
            }
        }
    }
}

// Access must be exactly "RW", in upper case, and a storage location that also names VOLATILE
// keeps the parameter out. The data type is matched in any letter case. The two answers are
// independent: a record can be a word and still not be sent.
TEST(SentParameters, WizardAccessAndStorageDecide)
{
    const struct {
        const char* access;
        const char* storage;
        const char* dataType;
        bool sent;
        bool bit;
    } cases[] = {
        {"RW", "EEPROM", "WORD", true, false},  {"RO", "EEPROM", "WORD", false, false},
        {"NA", "EEPROM", "WORD", false, false}, {"RW", "EEPROM VOLATILE", "WORD", false, false},
        {"ro", "EEPROM", "WORD", false, false}, {"RW", "EEPROM", "BIT", true, true},
        {"RW", "EEPROM", "bit", true, true},    {"RW", "EEPROM", "Bit", true, true},
    };
    for (const auto& c : cases) {
        clsDescriptor d;
        d.configuration_wizard_access = c.access;
        d.storage_location = c.storage;
        d.data_type = c.dataType;
        EXPECT_EQ(IsSentParameter(d), c.sent) << c.access << " " << c.storage;
        EXPECT_EQ(IsBitParameter(d), c.bit) << c.dataType;
    }
}

// The class is text and is matched as written: for TCMSGL100000, "1" gives 2 instances but "01"
// gives 1, the same as the classes 7 and 15. An id that yields no instance count gives -1, so
// callers must not use the result as a count unchecked.
TEST(LoopClassInstances, FromTheModuleId)
{
    const struct {
        const char* id;
        const char* cls;
        int instances;
    } cases[] = {
        {"TCMSGL100000", "0", 1},  {"TCMSGL100000", "1", 2},  {"TCMSGL100000", "4", 2}, {"TCMSGL100000", "6", 1},
        {"TCMPRO100011", "1", 3},  {"TCMTRI300000", "1", 6},  {"TCMTRI300000", "2", 3}, {"TCMTRI300000", "4", 6},
        {"TCMQUA400000", "0", 4},  {"TCMQUA400000", "1", 6},  {"TCMQUA400000", "4", 8}, {"TCMQUA400000", "5", 4},
        {"TCMDUO200000", "1", 4},  {"TCMSGL100000", "15", 1}, {"TCMSGL100000", "7", 1}, {"TCMSGL100000", "01", 1},
        {"TCMXXXA00000", "0", -1}, {"00000", "0", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoopClassInstances(c.id, c.cls), c.instances) << c.id << " class " << c.cls;
}

// Fits two modules by hand, gathers their header parameters into the three tables, then breaks one
// descriptor at a time to see the gathering fail.
TEST(HeaderTables, GatheredFromTheDescriptors)
{
    AssemblyInstallation inst;
    // Slot 2: class 15 parameters 9 and 10, parameter 31 of classes 0 and 4,
    // and one of instance 1 (not a header parameter).
    FitByHand(2, "TCMSGL100000", "Two", {{1, 15, 0, 9}, {2, 15, 0, 10}, {3, 0, 0, 31}, {4, 4, 0, 31}, {5, 4, 1, 31}});
    // Slot 9: parameter 31 of classes 0, 4 and 12.
    FitByHand(9, "GWENETIP", "Bus", {{1, 15, 0, 9}, {2, 0, 0, 31}, {3, 4, 0, 31}, {4, 12, 0, 31}});
    // One value per descriptor in live order: the first five belong to slot 2, the last four to
    // slot 9. The 99 lands on the instance 1 record and must not reach a table. Adding a record
    // above needs a value here too, or the loop reads past the array.
    const QString values[] = {"17", "2.5", "3.5", "-4", "99", "33", "1", "0", "12"};
    for (int p = 1; p <= LiveDescriptors().Count(); ++p)
        LiveDescriptors().Item(p)->default_value = values[p - 1];

    RecipeHeaderTables t;
    // Slot 5 has no module, so nothing overwrites this row; only clearing the tables first can
    // remove it.
    t.HeaderParam9Table[5] = {1, 2}; // stale: emptied first
    ASSERT_TRUE(CalculateRecipeHeader(t).ok);
    using Row = RecipeHeaderTables::Row;
    // A row is the register and its value. The register's hexadecimal digits are the slot, the
    // class and two for the parameter: 0x2F09 is slot 2, class 15, parameter 9. Slot 9 uses the
    // digit E, hence 0xEF09 further down.
    EXPECT_EQ(t.HeaderParam9Table[2], (Row {0x2F09, 17}));
    EXPECT_EQ(t.HeaderParam10Table[2], (Row {0x2F0A, 2})) << "2.5 to the even neighbour, never scaled";
    // This table has twenty entries per slot, one for each class, at (slot - 1) * 20 + class. Slot
    // 2 class 4 is therefore entry 24, and slot 9 class 12 is 160 + 12 = 172.
    EXPECT_EQ(t.HeaderParam31Table[20], (Row {0x201F, 4})) << "slot 2 class 0: entry 20; 3.5 to 4";
    EXPECT_EQ(t.HeaderParam31Table[24], (Row {0x241F, -4}));
    EXPECT_EQ(t.HeaderParam9Table[9], (Row {0xEF09, 33}));
    EXPECT_EQ(t.HeaderParam31Table[160], (Row {0xE01F, 1}));
    EXPECT_EQ(t.HeaderParam31Table[172], (Row {0xEC1F, 12})) << "slot 9 class 12";
    EXPECT_EQ(t.HeaderParam9Table[5][0], NoHeaderRegister);
    // Slot 9 was fitted without a parameter 10, so a fitted module still leaves the marker where
    // it lacks the parameter.
    EXPECT_EQ(t.HeaderParam10Table[9][0], NoHeaderRegister);
    EXPECT_EQ(t.HeaderParam31Table[0][0], NoHeaderRegister);

    // A value that is not a number stops the gathering with a report.
    LiveDescriptors().Item(2)->default_value = "Off";
    // The second live descriptor is record 2 of slot 2, and the failure text has to name it so
    // that the user can find the value.
    const HeaderGathering bad = CalculateRecipeHeader(t);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.failure.contains("slot 2, record 2")) << bad.failure.toStdString();
    EXPECT_EQ(inst.prompter.boxCount("Error In SendRecipeCalculateRecipeHeaderHandler"), 1);
    // A class beyond the register's field would name another module.
    LiveDescriptors().Item(2)->default_value = "2";
    // The class has a single hexadecimal digit in the register. With 16 it would carry into the
    // slot: 0x2000 + 0x1000 + 0x1F is 0x301F, which is class 0 of slot 3. Record 2 holds a number
    // again by now, so only the class can cause this failure.
    LiveDescriptors().Item(3)->Class = 16;
    EXPECT_FALSE(CalculateRecipeHeader(t).ok);
}

} // namespace
