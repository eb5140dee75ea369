// Rename, delete (with the data-assembly entries and monitor entries of the
// deleted module freed) and clone, on the program-wide tables.
#include "support/SystemFixture.h"

#include "documents/RecipeApplier.h"
#include "documents/StoredEntries.h"
#include "platform/Failure.h"
#include "system/ModuleCommands.h"
#include "system/ModuleDrop.h"
#include "support/Descriptors.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <functional>
#include <memory>

namespace {

QString text(const char* key) { return LangText(QString::fromLatin1(key)); }

class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Fit(Samples::EtherNetIP, 9));
        ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
        ASSERT_TRUE(Fit(Samples::SingleLoop, 3));
        Flags().ConfigurationModified = false;
        Flags().SystemChanged = false;
    }
    SystemInstallation inst;
};

TEST_F(Commands, RenameStoresTheTextAsItIs)
{
    RenameModule(3, "  Quench  ");
    EXPECT_EQ(Slots().SlotModuleName[3], "  Quench  ");
    EXPECT_TRUE(Flags().ConfigurationModified);
    RenameModule(9, "");
    EXPECT_EQ(Slots().SlotModuleName[9], "");
    Flags().ConfigurationModified = false;
    EXPECT_THROW(RenameModule(0, "x"), Failure);
    EXPECT_TRUE(Flags().ConfigurationModified);
}

// A name no file can hold (a pasted control character, a lone surrogate,
// U+FFFE) is refused with a box that names the character, and nothing
// changes; tabs and line ends, which a file holds as references, are taken.
TEST_F(Commands, RenameRefusesCharactersNoFileCanHold)
{
    RenameModule(3, "Quench");
    Flags().ConfigurationModified = false;
    const struct {
        QString name;
        const char* character;
    } refused[] = {
        {QStringLiteral("Zone\u0001B"), "a control character (U+0001)"},
        {QStringLiteral("\u001FZone"), "a control character (U+001F)"},
        {QStringLiteral("Zone") + QChar(0xD800), "a surrogate (U+D800)"},
        {QStringLiteral("Zone\uFFFE"), "a noncharacter (U+FFFE)"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.character);
        inst.prompter.clear();
        RenameModule(3, r.name);
        EXPECT_EQ(Slots().SlotModuleName[3], "Quench");
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_EQ(inst.prompter.boxTexts(),
                  QStringList {QStringLiteral("The name holds %1, which a configuration file cannot hold; the module "
                                              "keeps its name \"Quench\".")
                                   .arg(r.character)});
    }
    inst.prompter.clear();
    const QString taken = QStringLiteral("Zone\t1\r\n\U0001F525");
    RenameModule(3, taken);
    EXPECT_EQ(Slots().SlotModuleName[3], taken);
    EXPECT_TRUE(inst.prompter.boxTexts().isEmpty());
}

// Read area: words 1 to 5, write area: words 1 and 2, monitor entries 0, 1, 5.
void fillAssemblies()
{
    DataAssemblyTables& a = Assemblies();
    auto word = [](auto& keys, auto& values, auto& sources, int n, const QString& key) {
        keys[n] = sources[n] = key;
        values[n] = "text of " + key.left(12);
    };
    word(a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, 1, "3_6-Input-0#T-Range High-RW_ChangedWord000");
    word(a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, 2, "1_17-Control-0#T-Setpoint-RW_ChangedWord001");
    // Bit 00 of slot 3, bit 01 of slot 1.
    word(a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, 3, "002_3_22-Control-0#F-Autotune-RW_ChangedBit_00200");
    a.ReadBitKey[301] = "002_1_22-Control-0#F-Autotune-RW_ChangedBit_00201";
    a.ReadBitValue[301] = "Zone 1 Autotune";
    // Bit 00 of slot 1, bit 05 of slot 3.
    word(a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, 4, "003_1_23-Control-0#F-Hold-RW_ChangedBit_00300");
    a.ReadBitKey[405] = "003_3_23-Control-0#F-Hold-RW_ChangedBit_00305";
    a.ReadBitValue[405] = "Zone 3 Hold";
    // Bits 00 and 02 of slot 3 only (bit 00 also in the bit table).
    word(a.ReadWordKey, a.ReadWordValue, a.ReadWordSource, 5, "004_3_24-Control-0#F-Run-RW_ChangedBit_00400");
    a.ReadBitKey[500] = a.ReadWordKey[5];
    a.ReadBitValue[500] = "Zone 3 Run";
    a.ReadBitKey[502] = "004_3_25-Control-0#F-Stop-RW_ChangedBit_00402";
    a.ReadBitValue[502] = "Zone 3 Stop";
    word(a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, 1, "3_15-Control-0#T-Setpoint-RW_ChangedWord000");
    word(a.WriteWordKey, a.WriteWordValue, a.WriteWordSource, 2, "1_44-Control-1#T-Setpoint-RW_ChangedWord001");
    a.RDALength = 5;
    a.WDALength = 2;
    a.DAWordsUsed = 7;
    a.DABitWordCount = 3;

    EnsureMonitorList();
    MonitorList& m = *State().trvReadParams;
    m.set(2, {"0_ReadParam-3-Par-6-Input-0#T-Range High-RW", "Zone 3 -> Range High"});
    m.set(3, {"1_ReadParam-1-Par-17-Control-0#T-Setpoint-RW", "Zone 1 -> Setpoint"});
    m.set(7, {"5_ReadParam-3-Par-44-Control-1#T-Setpoint-RW", "Zone 3 -> Setpoint 2"});
}

// Whatever gives slot 3 a name gives its entries that name (the words, the
// bits beside another slot's in one word, the monitor entries, a value read
// online dropped); slot 1's entries keep their texts, its value included.
TEST_F(Commands, ANewNameRelabelsTheSlotsEntries)
{
    const QString mop3 = text("MOP3");
    const struct {
        const char* what;
        std::function<void()> change;
        QString name;
    } cases[] = {
        {"rename", [] { RenameModule(3, "Kiln <Entry>, 2"); }, "Kiln <Entry>, 2"},
        {"clone over the same type", [] { CloneModule(1, 3); }, text("MAIN44") + " 3"},
        {"drop of the same type", [] { ASSERT_TRUE(Fit(Samples::SingleLoop, 3)); }, text("MAIN44") + " 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Slots().SlotModuleName[1] = "Zone 1";
        Slots().SlotModuleName[3] = "Zone 3";
        fillAssemblies();
        MonitorList& m = *State().trvReadParams;
        m.set(2, {m.nodes()[2].key, "Zone 3 -> Input-1 -> Range High [ 12 ] "});
        m.set(3, {m.nodes()[3].key, "Zone 1 -> Control-1 -> Setpoint [ 7 ] "});
        m.set(7, {m.nodes()[7].key, "Zone 3 -> Control-2 -> Setpoint " + mop3});
        const auto before = std::make_unique<DataAssemblyTables>(Assemblies());
        c.change();
        ASSERT_EQ(Slots().SlotModuleName[3], c.name);
        const QString n = c.name;
        const DataAssemblyTables& a = Assemblies();
        EXPECT_EQ(a.ReadWordValue[1], "Range High<" + n + ",Input-1>");
        EXPECT_EQ(a.ReadWordValue[3], "Autotune<" + n + ",Control-1>");
        EXPECT_EQ(a.ReadBitValue[405], "Hold<" + n + ",Control-1>");
        EXPECT_EQ(a.ReadWordValue[5], "Run<" + n + ",Control-1>");
        EXPECT_EQ(a.ReadBitValue[500], "Run<" + n + ",Control-1>");
        EXPECT_EQ(a.ReadBitValue[502], "Stop<" + n + ",Control-1>");
        EXPECT_EQ(a.WriteWordValue[1], "Setpoint<" + n + ",Control-1>");
        EXPECT_EQ(m.nodes()[2].text, n + " -> Input-1 -> Range High " + mop3);
        EXPECT_EQ(m.nodes()[7].text, n + " -> Control-2 -> Setpoint " + mop3);
        // Slot 1's, and every key, as they were.
        EXPECT_EQ(a.ReadWordValue[2], before->ReadWordValue[2]);
        EXPECT_EQ(a.ReadWordValue[4], before->ReadWordValue[4]);
        EXPECT_EQ(a.ReadBitValue[301], before->ReadBitValue[301]);
        EXPECT_EQ(a.WriteWordValue[2], before->WriteWordValue[2]);
        EXPECT_EQ(m.nodes()[3].text, "Zone 1 -> Control-1 -> Setpoint [ 7 ] ");
        EXPECT_TRUE(a.ReadWordKey == before->ReadWordKey && a.ReadBitKey == before->ReadBitKey
                    && a.WriteWordKey == before->WriteWordKey && a.ReadWordSource == before->ReadWordSource);
    }
}

// The lists of a bus module kept as the file stores it keep the file's texts;
// once another bus module takes slot 9, or the kept one is deleted, every
// loop module's entries name their slot's module as the views and the save
// of now do (a stale name, a value no poll read, are gone).
TEST_F(Commands, TheListsOfAKeptBusModuleTakeTheNamesOnceItGoes)
{
    const QString mop3 = text("MOP3");
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"another bus module dropped", [] { ASSERT_TRUE(Fit(Samples::EtherNetIP, 9)); }},
        {"the kept bus module deleted",
         [this] {
             inst.prompter.answer(Prompt::Yes);
             ASSERT_TRUE(DeleteModule(9));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Slots().SlotModuleName[1] = "Zone 1";
        Slots().SlotModuleName[3] = "Zone 3";
        fillAssemblies();
        // Slot 9 as an open keeps a bus module that is not installed.
        Slots().SlotModuleType[9] = "GWZZZZ";
        Slots().SlotKeptModule[9] = std::make_shared<const pugi::xml_document>();
        Slots().SlotKeptReason[9] = KeptModuleReason::NotInstalled;
        Slots().SlotFirstDescriptor[9] = static_cast<qint16>(Slots().SlotLastDescriptor[9] + 1);
        ASSERT_TRUE(SlotModuleKept(9));
        MonitorList& m = *State().trvReadParams;
        m.set(3, {m.nodes()[3].key, "Old Kiln -> Control-1 -> Setpoint [ 7 ] "});
        c.change();
        EXPECT_FALSE(SlotModuleKept(9));
        const DataAssemblyTables& a = Assemblies();
        EXPECT_EQ(a.ReadWordValue[1], "Range High<Zone 3,Input-1>");
        EXPECT_EQ(a.ReadWordValue[2], "Setpoint<Zone 1,Control-1>");
        EXPECT_EQ(a.ReadBitValue[301], "Autotune<Zone 1,Control-1>");
        EXPECT_EQ(a.WriteWordValue[2], "Setpoint<Zone 1,Control-2>");
        EXPECT_EQ(m.nodes()[3].text, "Zone 1 -> Control-1 -> Setpoint " + mop3);
        EXPECT_EQ(m.nodes()[2].text, "Zone 3 -> Input-1 -> Range High " + mop3);
    }
}

// The monitor list's top names the bus module slot 9 holds, after a drop of
// another over it and after a delete, as an open of the saved file shows it.
TEST_F(Commands, TheMonitorListsTopFollowsTheBusModule)
{
    fillAssemblies();
    const MonitorList& m = *State().trvReadParams;
    ASSERT_EQ(m.nodes()[0].text, "GWENETIP Modbus Bus Module");
    ASSERT_TRUE(Fit(Samples::Profibus, 9));
    EXPECT_EQ(m.nodes()[0].text, "GWPROFIB Modbus Bus Module");
    EXPECT_EQ(m.nodes()[0].text, MonitorListTopText());
    inst.prompter.answer(Prompt::Yes);
    ASSERT_TRUE(DeleteModule(9));
    EXPECT_EQ(m.nodes()[0].text, "NULL Modbus Bus Module");
    ASSERT_TRUE(Fit(Samples::EtherNetIP, 9));
    EXPECT_EQ(m.nodes()[0].text, "GWENETIP Modbus Bus Module");
}

TEST_F(Commands, DeleteFreesWhatBelongsToTheSlot)
{
    fillAssemblies();
    const qint32 count = LiveDescriptors().Count();
    const qint16 first = Slots().SlotFirstDescriptor[3], last = Slots().SlotLastDescriptor[3];
    inst.prompter.answer(Prompt::Yes);
    ASSERT_TRUE(DeleteModule(3));
    ASSERT_EQ(inst.prompter.shown.size(), 1);
    EXPECT_EQ(inst.prompter.shown[0].text, text("MAIN53"));
    EXPECT_EQ(inst.prompter.shown[0].style, Prompt::YesNo | Prompt::DefaultButton2); // Enter keeps the module

    EXPECT_EQ(Slots().SlotModuleType[3], "NULL");
    EXPECT_EQ(Slots().SlotModuleName[3], "NULL");
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(Flags().SystemChanged);
    // The descriptors and the range stay.
    EXPECT_EQ(LiveDescriptors().Count(), count);
    EXPECT_EQ(Slots().SlotFirstDescriptor[3], first);
    EXPECT_EQ(Slots().SlotLastDescriptor[3], last);

    const DataAssemblyTables& a = Assemblies();
    // Word parameters of slot 3 freed in both areas; slot 1's stay.
    EXPECT_TRUE((a.ReadWordKey[1] + a.ReadWordValue[1] + a.ReadWordSource[1]).isEmpty());
    EXPECT_TRUE((a.WriteWordKey[1] + a.WriteWordValue[1] + a.WriteWordSource[1]).isEmpty());
    EXPECT_EQ(a.ReadWordKey[2], "1_17-Control-0#T-Setpoint-RW_ChangedWord001");
    EXPECT_EQ(a.WriteWordKey[2], "1_44-Control-1#T-Setpoint-RW_ChangedWord001");
    // Word 3: bit 00 freed, the word stays for slot 1's bit 01.
    EXPECT_EQ(a.ReadWordKey[3], FreeBitZeroKey(3));
    EXPECT_EQ(a.ReadWordSource[3], FreeBitZeroKey(3));
    EXPECT_EQ(a.ReadWordKey[3], "002_0_FreshBit_ChangedBit_00200");
    EXPECT_EQ(a.ReadBitKey[301], "002_1_22-Control-0#F-Autotune-RW_ChangedBit_00201");
    // Word 4: slot 3's bit 05 freed, the word (slot 1's bit 00) stays.
    EXPECT_EQ(a.ReadWordKey[4], "003_1_23-Control-0#F-Hold-RW_ChangedBit_00300");
    EXPECT_TRUE((a.ReadBitKey[405] + a.ReadBitValue[405]).isEmpty());
    // Word 5: every bit was slot 3's, so the word goes.
    EXPECT_TRUE((a.ReadWordKey[5] + a.ReadWordValue[5] + a.ReadWordSource[5]).isEmpty());
    for (int e : {500, 502})
        EXPECT_TRUE((a.ReadBitKey[e] + a.ReadBitValue[e]).isEmpty()) << e;
    EXPECT_EQ(a.DAWordsUsed, 4);
    EXPECT_EQ(a.DABitWordCount, 2);
    EXPECT_EQ(a.RDALength, 5);
    EXPECT_EQ(a.WDALength, 2);

    const auto& nodes = State().trvReadParams->nodes();
    EXPECT_EQ(nodes[2].key, "0_MonPar");
    EXPECT_EQ(nodes[2].text, text("DIAG54") + " 000");
    EXPECT_EQ(nodes[3].key, "1_ReadParam-1-Par-17-Control-0#T-Setpoint-RW");
    EXPECT_EQ(nodes[7].key, "5_MonPar");
    EXPECT_EQ(nodes[7].text, text("DIAG54") + " 005");

    // The word whose bit 00 was freed goes when its last bit goes.
    inst.prompter.answer(Prompt::Yes);
    ASSERT_TRUE(DeleteModule(1));
    EXPECT_TRUE((a.ReadWordKey[3] + a.ReadBitKey[301]).isEmpty());
    EXPECT_TRUE((a.ReadWordKey[4] + a.ReadWordKey[2] + a.WriteWordKey[2]).isEmpty());
    EXPECT_EQ(a.DAWordsUsed, 0);
    EXPECT_EQ(a.DABitWordCount, 0);
}

TEST_F(Commands, DeleteAnsweredNoOrWithoutItsTextsChangesNothing)
{
    fillAssemblies();
    const QString before = Assemblies().ReadWordKey[1] + State().trvReadParams->nodes()[2].key;
    inst.prompter.answer(Prompt::No);
    EXPECT_FALSE(DeleteModule(3));
    EXPECT_EQ(Slots().SlotModuleType[3], Samples::SingleLoop);
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_FALSE(Flags().SystemChanged);

    for (const char* key : {"MAIN26", "DIAG54"}) {
        SCOPED_TRACE(key);
        const QString saved = State().LanguageTexts.take(key);
        inst.prompter.answer(Prompt::Yes);
        EXPECT_THROW(DeleteModule(3), Failure);
        State().LanguageTexts.insert(key, saved);
        EXPECT_EQ(Slots().SlotModuleType[3], Samples::SingleLoop);
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_EQ(Assemblies().ReadWordKey[1] + State().trvReadParams->nodes()[2].key, before);
    }
}

TEST_F(Commands, CloneTargets)
{
    Slots().SlotModuleType[4] = "";
    Slots().SlotModuleType[5] = Samples::ThreeLoop;
    Slots().SlotModuleType[6] = Samples::SingleLoop;
    EXPECT_EQ(CloneTargets(3), (QVector<int> {1, 2, 4, 6, 7, 8}));
    EXPECT_EQ(CloneTargets(5), (QVector<int> {2, 4, 7, 8}));
    for (int s = 1; s <= 8; ++s)
        Slots().SlotModuleType[s] = Samples::ThreeLoop;
    Slots().SlotModuleType[2] = Samples::SingleLoop;
    EXPECT_TRUE(CloneTargets(2).isEmpty());
}

TEST_F(Commands, CloneCopiesTheCurrentValues)
{
    SlotRecord(3, 4)->default_value = "Type K"; // an edit since the drop
    const qint32 count = LiveDescriptors().Count();
    const int size = Slots().SlotLastDescriptor[3] - Slots().SlotFirstDescriptor[3] + 1;
    CloneModule(3, 5);
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(Flags().SystemChanged);
    EXPECT_EQ(LiveDescriptors().Count(), count + size);
    EXPECT_EQ(Slots().SlotFirstDescriptor[5], count + 1);
    EXPECT_EQ(Slots().SlotLastDescriptor[5], count + size);
    EXPECT_EQ(Slots().SlotModuleType[5], Samples::SingleLoop);
    EXPECT_EQ(Slots().SlotModuleName[5], text("MAIN44") + " 5");
    int hex = 0;
    for (int i = 0; i < size; ++i) {
        const clsDescriptor& from = *LiveDescriptors().Item(Slots().SlotFirstDescriptor[3] + i);
        const clsDescriptor& to = *LiveDescriptors().Item(Slots().SlotFirstDescriptor[5] + i);
        clsDescriptor expected = from;
        expected.Module = 5;
        if (from.control_type == "HEX") {
            expected.default_value = expected.raw_Value = " ";
            ++hex;
        }
        EXPECT_EQ(DescriptorLine(to), DescriptorLine(expected));
    }
    EXPECT_GT(hex, 0);
    EXPECT_EQ(SlotRecord(5, 4)->default_value, "Type K");
    // Over a module of the same type: a new range, the old copies stay.
    Slots().SlotModuleName[1] = "Renamed";
    const qint32 before = LiveDescriptors().Count();
    CloneModule(3, 1);
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], before + 1);
    EXPECT_EQ(Slots().SlotModuleName[1], text("MAIN44") + " 1");
}

TEST_F(Commands, CloneFailureLeavesTheTargetAsItWas)
{
    coll_Descriptor& live = LiveDescriptors();
    const qint16 first = Slots().SlotFirstDescriptor[5], last = Slots().SlotLastDescriptor[5];
    // A source range that reaches past the set.
    const qint16 sourceLast = Slots().SlotLastDescriptor[3];
    Slots().SlotLastDescriptor[3] = static_cast<qint16>(live.Count() + 5);
    const qint32 count = live.Count();
    EXPECT_THROW(CloneModule(3, 5), Failure);
    EXPECT_EQ(live.Count(), count);
    Slots().SlotLastDescriptor[3] = sourceLast;
    // Copies that would take the set past the 16-bit positions.
    while (live.Count() < MaxDescriptorPosition - 10)
        AddDescriptor(live, {.Module = 8, .Record_number = 1});
    EXPECT_THROW(CloneModule(3, 5), Failure);
    EXPECT_EQ(live.Count(), MaxDescriptorPosition - 10);
    EXPECT_EQ(Slots().SlotFirstDescriptor[5], first);
    EXPECT_EQ(Slots().SlotLastDescriptor[5], last);
    EXPECT_EQ(Slots().SlotModuleType[5], "NULL");
}

} // namespace
