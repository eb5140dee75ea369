// The data-assembly trees rebuilt from the tables (lengths, unavailable
// slots, bits of removed modules, the counters counted again) and freeing
// words and bits.
#include "assemblies/DataAssemblies.h"
#include "assemblies/Freeing.h"
#include "assemblies/Placement.h"
#include "assemblies/support/AssemblyFixture.h"
#include "system/ModuleCommands.h"

#include <gtest/gtest.h>

namespace {

// The number at the end of a key is the zero-based word slot, while the tables count from 1. So
// this key, ending in 009, is stored at table index 10, and the one below, ending in 004, at index
// 5.
const QString Word10 = "1_5-Control-0#T-Setpoint-RW_ChangedWord009";
const QString Word5 = "1_5-Control-0#T-Setpoint-RW_ChangedWord004";

// Slot 9 holds the bus module type, and slots 1 and 2 hold the same module type under two names.
// Their records 5 and 7 differ only in the instance, 0 for Zone 1 and 1 for Zone 2.
class Tables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.install.ok());
        Slots().SlotModuleType[9] = Samples::EtherNetIP;
        FitByHand(1, "TCMSGL100000", "Zone 1", {{5, 2, 0, 1}, {7, 2, 0, 8}});
        FitByHand(2, "TCMSGL100000", "Zone 2", {{5, 2, 1, 1}, {7, 2, 1, 8}});
    }
    static QVector<int> unavailable(const AssemblyTree& t)
    {
        // Image 4 marks a word slot that is taken by the length of the other tree. The slots are
        // listed in rising order, so the result can be compared directly with range().
        QVector<int> out;
        for (int w = 0; w < 255; ++w)
            if (t.word(w).image == 4)
                out << w;
        return out;
    }
    static QVector<int> range(int from, int to)
    {
        // Both ends count: range(245, 254) gives ten slots.
        QVector<int> out;
        for (int w = from; w <= to; ++w)
            out << w;
        return out;
    }
    AssemblyInstallation inst;
};

TEST_F(Tables, ANewConfiguration)
{
    BuildDataAssemblyTrees();
    const AssemblyTree& read = AssemblyTrees().read;
    EXPECT_EQ(read.rootText(), "GWENETIP " + LangText("MAIN22"));
    EXPECT_EQ(read.areaKey(), "RDA");
    EXPECT_EQ(AssemblyTrees().write.areaText(), LangText("DIAG52"));
    EXPECT_EQ(WordDump(Area::Read, 0), "FreshWord000|Word Parameter 000|9");
    EXPECT_EQ(WordDump(Area::Write, 254), "FreshWord254|Word Parameter 254|9");
    EXPECT_TRUE(unavailable(read).isEmpty());
    EXPECT_EQ(LengthCaption(Area::Read), LangText("DA03") + " 0)");
    EXPECT_EQ(LengthCaption(Area::Write), LangText("DA04") + " 0)");
    const auto& a = Assemblies();
    EXPECT_EQ(a.DAWordSlots, 255);
    // The build alone puts no node keys into these lists: they hold 65535 although the tree
    // already has 255 words. A delete fills them, as the Freeing tests check.
    EXPECT_EQ(a.ReadTreeBits[255], "65535");
    EXPECT_EQ(a.WriteTreeWords[1], "65535");
}

TEST_F(Tables, LengthsAndUnavailableSlotsFromTheTables)
{
    auto& a = Assemblies();
    a.ReadWordSource[10] = a.ReadWordKey[10] = Word10;
    a.ReadWordValue[10] = "Setpoint<Zone 1,Control-1>";
    a.WriteWordSource[5] = a.WriteWordKey[5] = Word5;
    BuildDataAssemblyTrees();
    // The length is the highest used table index, not the number of used words: one word at index
    // 10 gives 10.
    EXPECT_EQ(a.RDALength, 10);
    EXPECT_EQ(a.WDALength, 5);
    EXPECT_EQ(a.RDAHighWater, 10);
    // The two trees share 255 words. A read length of 10 takes the write slots from 255 - 10 = 245
    // up, and a write length of 5 takes the read slots from 250 up.
    EXPECT_EQ(unavailable(AssemblyTrees().write), range(245, 254));
    EXPECT_EQ(unavailable(AssemblyTrees().read), range(250, 254));
    EXPECT_EQ(WordDump(Area::Read, 9), Word10 + "|Setpoint<Zone 1,Control-1>|7");

    // A used read word 255 takes every write slot.
    a.ReadWordSource[255] = a.ReadWordKey[255] = "1_5-Control-0#T-Setpoint-RW_ChangedWord254";
    BuildDataAssemblyTrees();
    EXPECT_EQ(a.RDALength, 255);
    // A read length of 255 reaches down to write slot 0. The expected list is slots 0 to 3 and 5
    // to 254, because slot 4 is used and keeps image 7.
    EXPECT_EQ(unavailable(AssemblyTrees().write), range(0, 254).mid(0, 4) + range(5, 254))
        << "the used write word shows its own image";
    EXPECT_EQ(AssemblyTrees().write.word(4).image, 7);
}

// A bit that names an empty slot stays in the tree and the tables, as a word
// does: the send's map build refuses it and names it (tests/transfer).
TEST_F(Tables, ABitOfAnEmptySlotStaysAndTheCountersAreCountedAgain)
{
    auto& a = Assemblies();
    // The key of bit 00 is stored in the word tables, the other bits in the bit tables at word
    // index * 100 + bit. Index 3 is word slot 002, so entry 301 is its bit 01 and entry 307 its
    // bit 07.
    a.ReadWordSource[3] = a.ReadWordKey[3] = "002_1_7-Control-0#F-Autotune-RW_ChangedBit_00200";
    a.ReadWordValue[3] = "Autotune<Zone 1,Control-1>";
    a.ReadBitKey[301] = "002_2_7-Control-1#F-Autotune-RW_ChangedBit_00201";
    a.ReadBitValue[301] = "Autotune<Zone 2,Control-2>";
    a.ReadBitKey[307] = "002_3_7-Control-0#F-Autotune-RW_ChangedBit_00207"; // slot 3 is empty
    a.ReadBitValue[307] = "gone";
    a.WriteWordSource[1] = a.WriteWordKey[1] = "1_5-Control-0#T-Setpoint-RW_ChangedWord000";
    // Counters a file or an earlier session left wrong.
    a.DAWordsUsed = 255;
    a.DABitWordCount = 8;
    BuildDataAssemblyTrees();
    const QStringList bits = WordDump(Area::Read, 2).split('\n');
    // One line for the word and one for each of its 16 bits, so bit n is at bits[n + 1].
    ASSERT_EQ(bits.size(), 17);
    EXPECT_EQ(bits[0], "BitWord 002|Bit Populated Word|6");
    EXPECT_EQ(bits[1], "  002_1_7-Control-0#F-Autotune-RW_ChangedBit_00200|Autotune<Zone 1,Control-1>|5");
    EXPECT_EQ(bits[2], "  002_2_7-Control-1#F-Autotune-RW_ChangedBit_00201|Autotune<Zone 2,Control-2>|5");
    EXPECT_EQ(bits[8], "  002_3_7-Control-0#F-Autotune-RW_ChangedBit_00207|gone|5");
    EXPECT_EQ(bits[9], "  FreshBit002 08|BitParameter 08|5");
    EXPECT_EQ(a.ReadBitKey[307], "002_3_7-Control-0#F-Autotune-RW_ChangedBit_00207");
    EXPECT_EQ(a.ReadBitValue[307], "gone");
    // One read word and one write word are used, however many bits they hold. The wrong 255 and 8
    // set above are replaced, not added to.
    EXPECT_EQ(a.DAWordsUsed, 2);
    EXPECT_EQ(a.DABitWordCount, 1);
    EXPECT_EQ(a.RDALength, 3);
    EXPECT_EQ(a.WDALength, 1);
}

TEST_F(Tables, AFreedBitZeroKeepsTheWordBitPopulated)
{
    // Deleting slot 1 frees bit 00 while the bit of slot 2 stays: the word
    // keeps the key of a bit-populated word with bit 00 free.
    BuildDataAssemblyTrees();
    // Dropping a bit parameter on a free word asks first, so the answer is queued before the drop.
    // The second drop goes to a word that already holds bits and needs no answer.
    inst.prompter.answer(Prompt::Yes);
    DropOnAssembly(Area::Read, NodeRef::wordSlot(2), BitParameter(1, 7));
    DropOnAssembly(Area::Read, NodeRef::bitNode(2, 4), BitParameter(2, 7, "RW", "Autotune", "Control", 1));
    FreeDataAssemblyEntries(1);
    Slots().SlotModuleType[1] = Slots().SlotModuleName[1] = "NULL";
    // An empty key would make the word count as free although its bit 04 is still used. The key
    // from FreeBitZeroKey is classified as a bit-populated word instead.
    EXPECT_EQ(Assemblies().ReadWordKey[3], FreeBitZeroKey(3));
    BuildDataAssemblyTrees();
    const QStringList bits = WordDump(Area::Read, 2).split('\n');
    EXPECT_EQ(bits[0], "BitWord 002|Bit Populated Word|6");
    EXPECT_EQ(bits[1], "  FreshBit002 00|BitParameter 00|5");
    EXPECT_EQ(bits[5], "  002_2_7-Control-1#F-Autotune-RW_ChangedBit_00204|Autotune<Zone 2,Control-2>|5");
    // Bit 00 is free now, so there is nothing in it to free, yet the word still counts for the
    // counters and the length.
    EXPECT_FALSE(IsFreeable(Area::Read, NodeRef::bitNode(2, 0)));
    EXPECT_EQ(Assemblies().DABitWordCount, 1);
    EXPECT_EQ(Assemblies().RDALength, 3);
}

TEST_F(Tables, KeysAreToldByTheirFormNotByTextsInside)
{
    // The parameter text is part of the key and can itself contain ChangedBit, BitWord or
    // ChangedWord001. What decides is the form: a word key begins with module slot and record, a
    // bit key has the word slot in front of them, and each has its own ending. An empty key is a
    // free word, and a text of no known form is Unknown.
    struct Case {
        QString key;
        WordEntry entry;
    };
    const Case cases[] = {
        {"", WordEntry::Free},
        {"FreshWord004", WordEntry::Free},
        {"1_5-Control-0#T-Setpoint-RW_ChangedWord004", WordEntry::Word},
        {"1_5-Control-0#T-Setpoint-RW_ChangedWord_004", WordEntry::Word},
        {"004_1_7-Control-0#F-Autotune-RW_ChangedBit_00400", WordEntry::BitWord},
        {FreeBitZeroKey(5), WordEntry::BitWord},
        {"1_5-Control-0#T-ChangedBit_00400 Status-RW_ChangedWord004", WordEntry::Word},
        {"004_1_7-Control-0#F-BitWord ChangedWord001-RW_ChangedBit_00400", WordEntry::BitWord},
        {"garbage", WordEntry::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyWordKey(c.key), c.entry) << c.key.toStdString();
}

TEST_F(Tables, OpeningAFileStartsTheCountersFromZero)
{
    auto& a = Assemblies();
    // Left-over values are set first, so the zeros below can only come from opening the file.
    a.CurrentDAGReadWord = a.CurrentDAGWriteBit = 7;
    a.DAWordSlots = 255;
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    EXPECT_EQ(a.CurrentDAGReadWord, 0);
    EXPECT_EQ(a.CurrentDAGWriteBit, 0);
    // Counted from the file's tables: 4 read words and 2 write words, one of
    // them bit-populated.
    EXPECT_EQ(a.DAWordsUsed, 6);
    EXPECT_EQ(a.DABitWordCount, 1);
    EXPECT_EQ(a.RDALength, 4);
    EXPECT_EQ(a.WDALength, 2);
}

// After SetUp the read tree uses slots 2 (bits 00 and 07), 3 and 9, and the write tree slot 4
// (bits 00 and 09). That makes 4 used words, 2 of them bit-populated, a read length of 10 and a
// write length of 5: the numbers from which the tests count down.
class Freeing : public Tables {
protected:
    void SetUp() override
    {
        Tables::SetUp();
        BuildDataAssemblyTrees();
        place(Area::Read, NodeRef::wordSlot(3), WordParameter(1, 5));
        place(Area::Read, NodeRef::wordSlot(9), WordParameter(1, 5));
        place(Area::Read, NodeRef::wordSlot(2), BitParameter(1, 7), {Prompt::Yes});
        place(Area::Read, NodeRef::bitNode(2, 7), BitParameter(2, 7));
        place(Area::Write, NodeRef::wordSlot(4), BitParameter(1, 7), {Prompt::Yes});
        place(Area::Write, NodeRef::bitNode(4, 9), BitParameter(2, 7));
        // A drop marks the configuration as modified, so the flag is reset here and the tests see
        // only what freeing does to it.
        Flags().ConfigurationModified = false;
        inst.prompter.clear();
    }
    void place(Area area, NodeRef n, const QString& key, std::initializer_list<Prompt::Answer> answers = {})
    {
        // The answers are queued first because the drop asks while it runs. A failed ASSERT leaves
        // only this helper: the later drops of SetUp still run, and GoogleTest then skips the test
        // body.
        for (auto a : answers)
            inst.prompter.answer(a);
        ASSERT_TRUE(DropOnAssembly(area, n, key).placed);
    }
};

TEST_F(Freeing, NodesThatHoldNothingAreNotFreed)
{
    const QString before = WordDump(Area::Read, 2) + WordDump(Area::Read, 5);
    // The root, the area, a free word and a free bit of a used word. The delete is called although
    // IsFreeable says no, which shows that DeleteKeyOnAssembly ignores such nodes by itself.
    for (NodeRef n : {NodeRef::root(), NodeRef::areaNode(), NodeRef::wordSlot(5), NodeRef::bitNode(2, 3)}) {
        EXPECT_FALSE(IsFreeable(Area::Read, n));
        DeleteKeyOnAssembly(Area::Read, n);
    }
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(WordDump(Area::Read, 2) + WordDump(Area::Read, 5), before);

    // Bit 00 is freed only with its word: nothing changes, but the
    // configuration counts as modified.
    EXPECT_TRUE(IsFreeable(Area::Read, NodeRef::bitNode(2, 0)));
    DeleteKeyOnAssembly(Area::Read, NodeRef::bitNode(2, 0));
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(WordDump(Area::Read, 2) + WordDump(Area::Read, 5), before);
    EXPECT_EQ(Assemblies().RDALength, 10);
}

TEST_F(Freeing, TheHighestWordGivesBackTheOtherTreesSlots)
{
    auto& a = Assemblies();
    ASSERT_EQ(a.RDALength, 10);
    EXPECT_EQ(unavailable(AssemblyTrees().write), range(245, 254));
    DeleteKeyOnAssembly(Area::Read, NodeRef::wordSlot(9));
    EXPECT_EQ(WordDump(Area::Read, 9), "FreshWord009|Word Parameter 009|9");
    EXPECT_TRUE(a.ReadWordKey[10].isEmpty() && a.ReadWordValue[10].isEmpty() && a.ReadWordSource[10].isEmpty());
    // With slot 9 free the highest used read slot is 3, so the length falls from 10 to 4 and the
    // first unavailable write slot moves from 245 to 255 - 4 = 251.
    EXPECT_EQ(a.RDALength, 4);
    EXPECT_EQ(a.RDAHighWater, 4);
    EXPECT_EQ(LengthCaption(Area::Read), LangText("DA03") + " 4)");
    EXPECT_EQ(unavailable(AssemblyTrees().write), range(251, 254));
    EXPECT_EQ(a.DAWordsUsed, 3);
    EXPECT_TRUE(Flags().ConfigurationModified);
    // The walk lists the word slots in tree order, bits after their word.
    EXPECT_EQ(a.CurrentDAGReadWord, 255);
    // Only one read word is bit-populated, hence 16 bits. The lists count from 1, so entry 3 is
    // word slot 2 and entry 8 is its bit 07.
    EXPECT_EQ(a.CurrentDAGReadBit, 16);
    EXPECT_EQ(a.ReadTreeWords[3], "BitWord002");
    EXPECT_EQ(a.ReadTreeBits[8], "002_2_7-Control-0#F-Autotune-RW_ChangedBit_00207");
}

TEST_F(Freeing, ABitPopulatedWordAndASingleBit)
{
    auto& a = Assemblies();
    const QString readBefore = WordDump(Area::Read, 2);
    DeleteKeyOnAssembly(Area::Write, NodeRef::wordSlot(4));
    EXPECT_EQ(WordDump(Area::Write, 4), "FreshWord004|Word Parameter 004|9");
    // Word slot 4 has table index 5, so its bits have the entries 500 to 515.
    for (int e = 500; e <= 515; ++e)
        EXPECT_TRUE(a.WriteBitKey[e].isEmpty() && a.WriteBitValue[e].isEmpty()) << e;
    EXPECT_TRUE(a.WriteWordKey[5].isEmpty() && a.WriteWordSource[5].isEmpty());
    EXPECT_EQ(a.DABitWordCount, 1);
    EXPECT_EQ(a.DAWordsUsed, 3);
    EXPECT_EQ(a.WDALength, 0);
    // The read tree holds the same two bit parameters. Freeing them in the write tree leaves these
    // alone.
    EXPECT_EQ(WordDump(Area::Read, 2), readBefore);

    DeleteKeyOnAssembly(Area::Read, NodeRef::bitNode(2, 7));
    EXPECT_EQ(WordDump(Area::Read, 2).split('\n')[8], "  FreshBit002 07|BitParameter 07|5");
    EXPECT_TRUE(a.ReadBitKey[307].isEmpty() && a.ReadBitValue[307].isEmpty());
    // Bit 00 is still used, so freeing bit 07 changes one line and the word stays bit-populated.
    EXPECT_EQ(AssemblyTrees().read.word(2).kind, WordKind::BitWord);
    EXPECT_EQ(a.DABitWordCount, 1);
}

} // namespace
