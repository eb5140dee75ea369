// The editors' decisions without their windows.
#include "expert/ExpertEditing.h"

#include "model/ProgramState.h"
#include "editing/support/ExpertFixture.h"

#include <gtest/gtest.h>

namespace {

// Control types match in any letter case, but the value counts too: COMBO opens the list with "On"
// and nothing with an empty value. HEX and VER rows get no editor at all.
TEST(ExpertEditors, TheControlTypeChoosesTheEditor)
{
    struct Case {
        const char* type;
        const char* value;
        ExpertEditor editor;
    } cases[] = {{"TEXT", "1", ExpertEditor::Text},       {"text", "1", ExpertEditor::Text},
                 {"COMBO", "On", ExpertEditor::List},     {"COMBO", "", ExpertEditor::None},
                 {"Check", "5", ExpertEditor::AlarmMask}, {"ip", "1.2", ExpertEditor::IpAddress},
                 {"HEX", "0A", ExpertEditor::None},       {"VER", "1.0", ExpertEditor::None}};
    for (const Case& c : cases)
        EXPECT_EQ(EditorFor(c.type, c.value), c.editor) << c.type << " " << c.value;
    EXPECT_TRUE(RowEditable("RW"));
    EXPECT_FALSE(RowEditable("R"));
    EXPECT_TRUE(RowEditable("rw")) << "an access word in any letter case";
}

TEST(ExpertEditors, TheTextEditorTakesNumbersOfItsLocale)
{
    const QString point = ".", comma = ",";
    // Digits and signs must pass under both decimal marks, so each character is tried with each;
    // only the mark itself depends on the locale.
    for (QChar c : QStringLiteral("0123456789+-"))
        EXPECT_TRUE(TextEditorKeyPasses(c, point, false) && TextEditorKeyPasses(c, comma, false)) << c.toLatin1();
    EXPECT_TRUE(TextEditorKeyPasses('.', point, false));
    EXPECT_FALSE(TextEditorKeyPasses(',', point, false));
    EXPECT_TRUE(TextEditorKeyPasses(',', comma, false));
    EXPECT_FALSE(TextEditorKeyPasses('.', comma, false));
    // The letter e is refused along with space and slash, so an exponent such as 1e3 can't be
    // typed into a numeric field.
    for (QChar c : QStringLiteral("a /e"))
        EXPECT_FALSE(TextEditorKeyPasses(c, point, false)) << c.toLatin1();
    EXPECT_TRUE(TextEditorKeyPasses('a', point, true)) << "engineering units take every key";
}

TEST(ExpertEditors, AlarmBoxesAndWord)
{
    // Boxes run from the lowest bit up: 5 is 1 + 4, which ticks the first and the third.
    EXPECT_EQ(AlarmBoxesOf(5), (AlarmBoxes {true, false, true, false, false, false}));
    EXPECT_EQ(AlarmWordOf(AlarmBoxesOf(5), true), 5);
    // 45 is 32 + 8 + 4 + 1; dropping 32 and 8 leaves 5.
    EXPECT_EQ(AlarmWordOf(AlarmBoxesOf(45), false), 5) << "without heater-break alarms their bits are cleared";
    EXPECT_EQ(AlarmWordOf(AlarmBoxesOf(63), true), 63);
    EXPECT_EQ(AlarmWordOf(AlarmBoxesOf(64 + 8), true), 8) << "bits above the sixth are dropped";
    EXPECT_EQ(AlarmBoxesOf(-1), AlarmBoxes {}) << "a negative word shows every box clear";
    EXPECT_EQ(AlarmWordOf({false, false, false, true, false, false}, true), 8);
    EXPECT_EQ(AlarmWordOf({false, false, false, false, true, false}, true), 16);
    EXPECT_TRUE(HasHeaterBreakAlarms("TCMPRO100011"));
    EXPECT_FALSE(HasHeaterBreakAlarms("TCMSGL100000"));
    EXPECT_TRUE(HasHeaterBreakAlarms("TCMTRI300000"));
    EXPECT_FALSE(HasHeaterBreakAlarms("AB400000"));
}

// Pairs are counted from the start of a run of IP rows, so rows 7 to 10 split into 7-8 and 9-10.
// Row 9 therefore starts its own pair although the row above it holds IP too.
TEST(ExpertEditors, IpRowPairs)
{
    // Rows 4 and 5 hold IP (rows from 0), then a run of four from row 7.
    const QVector<bool> ip = {false, false, false, false, true, true, false, true, true, true, true};
    // The lookup does no range check of its own, so the search may ask only for rows from 0 to the
    // count less one.
    auto isIp = [&](int k) { return ip[k]; };
    struct Case {
        int row;
        int first; // -1: none
    } cases[] = {{4, 4}, {5, 4}, {3, -1}, {7, 7}, {8, 7}, {9, 9}, {10, 9}};
    for (const Case& c : cases) {
        int first = -1;
        const bool found = FindIpPair(c.row, int(ip.size()), isIp, first);
        EXPECT_EQ(found ? first : -1, c.first) << c.row;
    }
    // With three rows and row 2 selected there is no row 3 to ask about; the pair has to come from
    // the run that starts at row 1.
    const QVector<bool> lastRow = {false, true, true};
    int first = -1;
    EXPECT_TRUE(FindIpPair(
        2, 3, [&](int k) { return lastRow[k]; }, first));
    EXPECT_EQ(first, 1) << "the selected row is the last and the row above holds IP";
}

TEST(ExpertEditors, Octets)
{
    // A leading sign and leading zeros are fine as long as the number lies in 0 to 255, so "-0"
    // passes as 0 while "-1" fails.
    for (const char* ok : {"0", "255", "+7", "-0", "007"})
        EXPECT_TRUE(OctetAccepted(ok)) << ok;
    for (const char* bad : {"256", "-1", "", "+", "-", "1-2", "1000", "a"})
        EXPECT_FALSE(OctetAccepted(bad)) << bad;
}

TEST(ExpertEditors, TheListOffersCodesWithinTheLimits)
{
    ExpertInstallation fixture;
    FixtureRecord r;
    r.number = 1;
    r.control = "COMBO";
    r.max = "2";
    r.min = "1";
    // Two list records share number 1 and their entries are joined in file order. Limits 1 to 2
    // drop codes 0 and 3, while "Extra" stays beside "High" although both have code 2.
    fixture.writeModule("LISTMD", {r}, {{1, "Off;Low;High;Both;#", "0;1;2;3;#"}, {1, "Extra;#", "2;#"}});
    ExpertInstallation::place(4, "LISTMD", {r});
    QStringList shown;
    for (const ValueListEntry& e : ListEditorEntries(4, "1"))
        shown << e.description;
    EXPECT_EQ(shown, QStringList({"Low", "High", "Extra"})) << "limits included; every record of the number";
    EXPECT_TRUE(ListEditorEntries(4, "01").isEmpty()) << "the record number text matches exactly";

    Flags().ShowErrorMessages = 1;
    // The limit is changed in the live descriptor, not in the driver file, and the next call sees
    // it. A limit that is no number gives an empty list and one error box, not an unfiltered list.
    SlotRecord(4, 1)->maximum_value = "lots";
    EXPECT_TRUE(ListEditorEntries(4, "1").isEmpty());
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList {"Error In ErrMainLoadComboHandler"});
}

} // namespace
