/*
 * Checks the program-wide state: its start values, the reset done by ReDeclareVars, and the error
 * and language helpers around it. The tests fill the shared tables, call the reset and then
 * compare what was emptied with what had to stay. The tables underneath remember the span of
 * indexes written since their last reset, so a reset has to cover that span whichever way the
 * values got in. Error tests read the recorded boxes where a failure is trapped and catch Failure
 * where it is passed on.
 */
#include "model/ErrorReporting.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "support/ScriptedPrompter.h"
#include "support/Descriptors.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

// Writes to fields the reset clears and also to ones it must keep (DAWordSlots, DAWordMap,
// DABitMap, DAMapReadWords), many at the highest index, so a reset that stops short or goes too
// far shows up.
void fillTables()
{
    auto& a = Assemblies();
    a.RDALength = 5;
    a.WDALength = 6;
    a.RDAHighWater = 7;
    a.WDAHighWater = 8;
    a.DAWordsUsed = 9;
    a.DABitWordCount = 2;
    a.DAWordSlots = 3;
    a.WriteWordValue[600] = "w600";
    a.ReadWordKey[1] = "k1";
    a.ReadTreeBits[259] = "b259";
    a.WriteTreeBits[1] = "b1";
    a.WriteBitKey[25616] = "x";
    // The index packs word and bit as word * 100 + bit: 255 * 100 + 15 = 25515.
    a.ReadBitValue[25515] = "word 255 bit 15";
    a.DAWordMap[1] = 0x1F09;
    a.DABitMap[518] = 42;
    a.DAMapReadWords = 4;
    State().PLCType = "PLC";
    State().PLCProductName = "Product";
    State().trvReadParams->add({"k", "Setpoint [1]"});
}

// Holds only on a state that no earlier test has changed.
TEST(ProgramState, StartValues)
{
    EXPECT_EQ(Flags().ShowErrorMessages, 0);
    EXPECT_FALSE(Flags().SystemChanged);
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_TRUE(Slots().SlotModuleType[9].isEmpty());
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], 0);
    EXPECT_FALSE(State().descriptors.LiveDescriptors);
    EXPECT_THROW(LiveDescriptors(), Failure);
    // Slots are numbered 1 to 9, so 0 and 10 lie just outside and must throw instead of reaching a
    // neighbouring element.
    EXPECT_THROW(Slots().SlotModuleType[0], Failure);
    EXPECT_THROW(Slots().SlotModuleType[10], Failure);
    EXPECT_THROW(Assemblies().ReadBitKey[25617], Failure);
}

TEST(ProgramState, ReDeclareVarsResetsTheAssemblyTablesOnly)
{
    fillTables();
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = "NULL";
        Slots().SlotModuleName[s] = QString("Name %1").arg(s);
        Slots().SlotFirstDescriptor[s] = static_cast<qint16>(s * 10);
        Slots().SlotLastDescriptor[s] = static_cast<qint16>(s * 10 + 5);
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    // Kept so that the check after the reset can compare identity: the same record must still be
    // in the list, not an equal copy.
    const auto d = AddDescriptor(
        LiveDescriptors(),
        {.Module = 1, .Record_number = 1, .Class = 2, .default_value = "5", .control_type = "TEXT", .raw_Value = "5"});
    Flags().ConfigurationModified = true;
    SetCommunicationDefaults();

    for (int round = 0; round < 2; ++round) { // twice leaves the same state as once
        ReDeclareVars();
        const auto& a = Assemblies();
        EXPECT_EQ(a.RDALength, 0);
        EXPECT_EQ(a.WDALength, 0);
        EXPECT_EQ(a.RDAHighWater, 0);
        EXPECT_EQ(a.WDAHighWater, 0);
        EXPECT_EQ(a.DAWordsUsed, 0);
        EXPECT_EQ(a.DABitWordCount, 0);
        EXPECT_TRUE(a.WriteWordValue[600].isEmpty());
        EXPECT_TRUE(a.ReadWordKey[1].isEmpty());
        EXPECT_TRUE(a.ReadTreeBits[259].isEmpty());
        EXPECT_TRUE(a.WriteTreeBits[1].isEmpty());
        EXPECT_TRUE(a.WriteBitKey[25616].isEmpty());
        EXPECT_TRUE(a.ReadBitValue[25515].isEmpty());
        EXPECT_TRUE(State().PLCType.isEmpty());
        EXPECT_TRUE(State().PLCProductName.isEmpty());
        EXPECT_EQ(State().trvReadParams->count(), 0);
        // The reset raises this flag instead of clearing it, while ConfigurationModified stays as
        // it was.
        EXPECT_TRUE(Flags().SystemChanged);
        // Untouched:
        EXPECT_EQ(a.DAWordSlots, 3);
        EXPECT_EQ(a.DAWordMap[1], 0x1F09);
        EXPECT_EQ(a.DABitMap[518], 42);
        EXPECT_EQ(a.DAMapReadWords, 4);
        EXPECT_EQ(Slots().SlotModuleName[3], "Name 3");
        EXPECT_EQ(Slots().SlotFirstDescriptor[9], 90);
        EXPECT_EQ(Slots().SlotLastDescriptor[9], 95);
        EXPECT_EQ(LiveDescriptors().Count(), 1);
        EXPECT_EQ(LiveDescriptors().Item(1), d);
        EXPECT_TRUE(Flags().ConfigurationModified);
        EXPECT_EQ(State().comm.BaudRate, 57600);
    }
}

TEST(ProgramState, ResetEmptiesEveryElementWrittenSinceTheLastReset)
{
    // Writes before and after a reset, at both ends and in between, through
    // fill and through a copy of another table.
    using Table = IndexedArray<QString, 1, 25616>;
    auto table = std::make_unique<Table>();
    auto& t = *table;
    t[12000] = "a";
    t.reset();
    EXPECT_TRUE(t[12000].isEmpty());
    t[1] = "first";
    t[25616] = "last";
    t.reset();
    // Written from the higher index to the lower, so the span has to grow downwards too: 300
    // first, then 200, gives 200 to 300.
    t[300] = "b";
    t[200] = "c";
    // The span that can hold anything is what was written (what a save walks).
    EXPECT_EQ(t.firstReached(), 200);
    EXPECT_EQ(t.lastReached(), 300);
    t.reset();
    // An empty span has its first index above its last, so a loop from first to last runs zero
    // times.
    EXPECT_GT(t.firstReached(), t.lastReached());
    for (int i : {1, 200, 300, 12000, 25616})
        EXPECT_TRUE(t[i].isNull()) << i;

    t.fill("all");
    EXPECT_EQ(t.firstReached(), 1);
    EXPECT_EQ(t.lastReached(), 25616);
    t.reset();
    EXPECT_TRUE(t[7].isNull());
    EXPECT_TRUE(t[25000].isNull());

    auto other = std::make_unique<Table>();
    (*other)[9000] = "copied";
    // The assignment must bring over the written span along with the values; otherwise the next
    // reset would miss index 9000.
    t = *other;
    // Read through a const view, so that the check itself cannot count as a write and widen the
    // span.
    EXPECT_EQ(std::as_const(t)[9000], "copied");
    t.reset();
    EXPECT_TRUE(t[9000].isNull());

    // Only the assembly tables' written entries are emptied, the rest of the
    // program's state stays: after a reset, writes are emptied by the next.
    fillTables();
    ReDeclareVars();
    Assemblies().ReadBitKey[25000] = "again";
    Assemblies().WriteWordSource[3] = "again";
    ReDeclareVars();
    EXPECT_TRUE(std::as_const(Assemblies()).ReadBitKey[25000].isNull());
    EXPECT_TRUE(std::as_const(Assemblies()).WriteWordSource[3].isNull());
    EXPECT_EQ(Assemblies().DABitMap[518], 42);
}

TEST(ProgramState, ReDeclareVarsWithoutTheMonitorListStopsAndReports)
{
    ScriptedPrompter prompts;
    Flags().ShowErrorMessages = 1;
    fillTables();
    // Without this list the reset fails part way. The checks below fix the order: lengths and
    // high-water marks are cleared before the failure, while the word counts, PLC texts, tables
    // and SystemChanged flag have not been touched yet.
    State().trvReadParams.reset();
    ReDeclareVars();
    const auto& a = Assemblies();
    EXPECT_EQ(a.RDALength, 0);
    EXPECT_EQ(a.WDAHighWater, 0);
    EXPECT_EQ(a.DAWordsUsed, 9);
    EXPECT_EQ(a.DABitWordCount, 2);
    EXPECT_EQ(State().PLCType, "PLC");
    EXPECT_EQ(a.WriteWordValue[600], "w600");
    EXPECT_FALSE(Flags().SystemChanged);
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrReDeclareVars"});
}

TEST(ProgramState, ReportErrorShowsOnlyWhileTheSwitchIsOne)
{
    ScriptedPrompter prompts;
    ReportError(0, "ErrMainmnuNewClickHandler");
    // The switch must be exactly 1; 2 is as silent as 0.
    ReportError(2, "ErrMainmnuNewClickHandler");
    EXPECT_TRUE(prompts.shown.isEmpty());
    ReportError(1, "ErrMainmnuNewClickHandler");
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "Error In ErrMainmnuNewClickHandler");
    EXPECT_EQ(prompts.shown[0].style, Prompt::OKOnly);
    EXPECT_EQ(prompts.shown[0].title, Prompt::appTitle());

    // Takes the whole text and reads the switch from Flags, whereas ReportError gets the switch as
    // an argument and adds "Error In " itself.
    ShowTrappedError("Error In FileOpSaveFileAsHandler");
    EXPECT_EQ(prompts.shown.size(), 1); // the switch is 0
    Flags().ShowErrorMessages = 1;
    ShowTrappedError("Error In FileOpSaveFileAsHandler");
    EXPECT_EQ(prompts.boxTexts().last(), "Error In FileOpSaveFileAsHandler");
}

TEST(ProgramState, NumberedErrors)
{
    for (qint32 n : {9999, 0, -1})
        EXPECT_EQ(GetErrorText(n), "An unknown error has occurred!");
    try {
        RaiseError(9999, "clsRecipe:ModuleNo Property Get");
        FAIL() << "RaiseError returned";
    } catch (const Failure& f) {
        // The raised number is the given one plus the object error base: 9999 + (-2147221504) =
        // -2147211505.
        EXPECT_EQ(f.number(), -2147211505);
        EXPECT_EQ(f.source(), "clsRecipe:ModuleNo Property Get");
        EXPECT_EQ(f.description(), "An unknown error has occurred!");
    }
    try {
        // The sum would be -2147221504 - 262145 = -2147483649, one below the smallest 32-bit
        // integer, so an overflow is raised instead of a wrapped number.
        RaiseError(-262145, "x");
        FAIL() << "RaiseError returned";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), Failure::Overflow);
    }
}

TEST(ProgramState, LocaleVariantAndLanguageTexts)
{
    SetDecimalSeparator(".");
    EXPECT_EQ(State().locale.NumberFormatFolder, "En");
    SetDecimalSeparator(",");
    EXPECT_EQ(State().locale.NumberFormatFolder, "Eu");
    State().LanguageTexts.insert("MAIN12", "System Configuration");
    EXPECT_EQ(LangText("MAIN12"), "System Configuration");
    // Language keys are compared without regard to case.
    EXPECT_EQ(LangText("main12"), "System Configuration");
    // An unknown key throws; it does not come back as an empty text.
    EXPECT_THROW(LangText("MAIN13"), Failure);
}

} // namespace
