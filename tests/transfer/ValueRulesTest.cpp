// What a parameter goes out with, as tables: the word value rules by control
// type and decimal places in both locale variants, the bit values, what is
// left out; the instance counts taken from a module id; the module header
// tables gathered from the descriptors.
#include "assemblies/support/AssemblyFixture.h"
#include "transfer/ParameterValue.h"
#include "transfer/RecipeHeader.h"
#include "transfer/SendRecipe.h"

#include <gtest/gtest.h>

namespace {

clsDescriptor descriptor(const QString& control, int decimals, const QString& raw)
{
    clsDescriptor d;
    d.control_type = control;
    d.decimal_points = qint16(decimals);
    d.raw_Value = raw;
    d.data_type = "WORD";
    return d;
}

TEST(WordValue, ByControlTypeAndDecimalPlaces)
{
    struct Case {
        const char* control;
        int decimals;
        const char* raw;   // "." stands for the locale's separator in the TEXT rows
        qint64 sent;       // -99999: cannot be sent
        const char* why;
    };
    const Case cases[] = {
        {"TEXT", 1, "12.34", 123, "one decimal place: 123.4 to the nearest"},
        {"TEXT", 2, "12.34", 1234, "two decimal places"},
        {"TEXT", 0, "12.34", 1234, "no decimal places: scaled by the two characters after the separator"},
        {"TEXT", 0, "12.5", 125, "one character after the separator"},
        {"TEXT", 0, "7", 7, "a whole number as it is"},
        {"TEXT", 2, "7", 700, "scaled by its decimal places"},
        {"TEXT", 1, "-5", -50, "negative (0xFFCE on the wire)"},
        {"TEXT", 1, "0.25", 2, "2.5: a half goes to the even neighbour"},
        {"TEXT", 1, "0.35", 4, "3.5: a half goes to the even neighbour"},
        {"TEXT", 1, "1.15", 12, "11.5 exactly, on the decimal digits (binary 1.15 is below it)"},
        {"TEXT", 1, "-0.25", -2, "a negative half to the even neighbour"},
        {"TEXT", 0, "70000", 70000, "beyond 16 bits: its low 16 bits go out"},
        {"TEXT", 3, "5000000", -99999, "beyond the 32-bit range"},
        {"TEXT", 0, "abc", -99999, "not a number"},
        {"TEXT", 0, "", -99999, "empty"},
        {"COMBO", 0, "3", 3, "a list code"},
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
            const bool text = QString(c.control) == "TEXT";
            if (text)
                raw.replace('.', separator);
            SCOPED_TRACE(QString("%1 %2 \"%3\" (%4)").arg(c.control).arg(c.decimals).arg(raw, c.why).toStdString());
            const SendValue v = WordValue(descriptor(c.control, c.decimals, raw), separator);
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

TEST(CoilValue, OnlyZeroOrOne)
{
    const struct {
        const char* raw;
        qint64 sent;   // -1: cannot be sent
    } cases[] = {{"1", 0xFF00}, {"0", 0x0000}, {" 1 ", 0xFF00}, {"1.0", 0xFF00}, {"2", -1},
                 {"-1", -1},    {"0.5", -1},   {"Yes", -1},     {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        clsDescriptor d = descriptor("TEXT", 0, c.raw);
        d.data_type = "BIT";
        const SendValue v = CoilValue(d, ".");
        EXPECT_EQ(v.ok, c.sent >= 0);
        if (v.ok)
            EXPECT_EQ(v.value, c.sent);
    }
}

TEST(SentParameters, WizardAccessAndStorageDecide)
{
    const struct {
        const char* access;
        const char* storage;
        const char* dataType;
        bool sent;
        bool bit;
    } cases[] = {
        {"RW", "EEPROM", "WORD", true, false}, {"RO", "EEPROM", "WORD", false, false},
        {"NA", "EEPROM", "WORD", false, false}, {"RW", "EEPROM VOLATILE", "WORD", false, false},
        {"ro", "EEPROM", "WORD", true, false},  {"RW", "EEPROM", "BIT", true, true},
        {"RW", "EEPROM", "bit", true, false},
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

TEST(LoopClassInstances, FromTheModuleId)
{
    const struct {
        const char* id;
        const char* cls;
        int instances;
    } cases[] = {
        {"TCMSGL100000", "0", 1}, {"TCMSGL100000", "1", 2}, {"TCMSGL100000", "4", 2}, {"TCMSGL100000", "6", 1},
        {"TCMPRO100011", "1", 3}, {"TCMTRI300000", "1", 6}, {"TCMTRI300000", "2", 3}, {"TCMTRI300000", "4", 6},
        {"TCMQUA400000", "0", 4}, {"TCMQUA400000", "1", 6}, {"TCMQUA400000", "4", 8}, {"TCMQUA400000", "5", 4},
        {"TCMDUO200000", "1", 4}, {"TCMSGL100000", "15", 1}, {"TCMSGL100000", "7", 1}, {"TCMSGL100000", "01", 1},
        {"TCMXXXA00000", "0", -1}, {"00000", "0", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoopClassInstances(c.id, c.cls), c.instances) << c.id << " class " << c.cls;
}

TEST(HeaderTables, GatheredFromTheDescriptors)
{
    AssemblyInstallation inst;
    // Slot 2: class 15 parameters 9 and 10, parameter 31 of classes 0 and 4,
    // and one of instance 1 (not a header parameter).
    FitByHand(2, "TCMSGL100000", "Two", {{1, 15, 0, 9}, {2, 15, 0, 10}, {3, 0, 0, 31}, {4, 4, 0, 31}, {5, 4, 1, 31}});
    // Slot 9: parameter 31 of classes 0, 4 and 12.
    FitByHand(9, "GWENETIP", "Bus", {{1, 15, 0, 9}, {2, 0, 0, 31}, {3, 4, 0, 31}, {4, 12, 0, 31}});
    const QString values[] = {"17", "2.5", "3.5", "-4", "99", "33", "1", "0", "12"};
    for (int p = 1; p <= LiveDescriptors().Count(); ++p)
        LiveDescriptors().Item(p)->default_value = values[p - 1];

    RecipeHeaderTables t;
    t.HeaderParam9Table[5] = {1, 2};   // stale: emptied first
    ASSERT_TRUE(CalculateRecipeHeader(t).ok);
    using Row = RecipeHeaderTables::Row;
    EXPECT_EQ(t.HeaderParam9Table[2], (Row{0x2F09, 17}));
    EXPECT_EQ(t.HeaderParam10Table[2], (Row{0x2F0A, 2})) << "2.5 to the even neighbour, never scaled";
    EXPECT_EQ(t.HeaderParam31Table[20], (Row{0x201F, 4})) << "slot 2 class 0: entry 20; 3.5 to 4";
    EXPECT_EQ(t.HeaderParam31Table[24], (Row{0x241F, -4}));
    EXPECT_EQ(t.HeaderParam9Table[9], (Row{0xEF09, 33}));
    EXPECT_EQ(t.HeaderParam31Table[160], (Row{0xE01F, 1}));
    EXPECT_EQ(t.HeaderParam31Table[172], (Row{0xEC1F, 12})) << "slot 9 class 12";
    EXPECT_EQ(t.HeaderParam9Table[5][0], NoHeaderRegister);
    EXPECT_EQ(t.HeaderParam10Table[9][0], NoHeaderRegister);
    EXPECT_EQ(t.HeaderParam31Table[0][0], NoHeaderRegister);

    // A value that is not a number stops the gathering with a report.
    LiveDescriptors().Item(2)->default_value = "Off";
    const HeaderGathering bad = CalculateRecipeHeader(t);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.failure.contains("slot 2, record 2")) << bad.failure.toStdString();
    EXPECT_EQ(inst.prompter.boxCount("Error In SendRecipeCalculateRecipeHeaderHandler"), 1);
    // A class beyond the register's field would name another module.
    LiveDescriptors().Item(2)->default_value = "2";
    LiveDescriptors().Item(3)->Class = 16;
    EXPECT_FALSE(CalculateRecipeHeader(t).ok);
}

} // namespace
