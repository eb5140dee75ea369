// Placing parameters in the data assemblies: every case of the drop as one
// table (word, bit, bit-populated word, limits, replacement, the messages),
// then the table entries a drop writes.
#include "assemblies/DataAssemblies.h"
#include "assemblies/Placement.h"
#include "assemblies/support/AssemblyFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Prompt::No;
using Prompt::Yes;

// The helper gives a key without a position; the drop appends one. Here Sp starts as
// 1_5-Control-0#T-Setpoint-RW and becomes 1_5-Control-0#T-Setpoint-RW_ChangedWord010 on read word
// 10, which is how the expected keys below are made up.
const QString Sp = WordParameter(1, 5); // a word parameter of slot 1
const QString SpRo = WordParameter(1, 6, "RO", "Actual");
const QString At = BitParameter(1, 7); // a bit parameter of slot 1
const QString AtRo = BitParameter(1, 8, "RO", "Alarm");
// The last argument is the instance, counted from 0 in the key (Control-1) but from 1 in the shown
// text (Control-2).
const QString SpTwo = WordParameter(2, 5, "WO", "Setpoint", "Control", 1);

// Fixture for the drop tests. SetUp installs and calls start(); a test that needs several clean
// states calls start() again, since gtest makes a new fixture only per test. The members are
// public because the table's lambdas reach them through a Placing&, which protected access from
// the derived test class would not allow.
class Placing : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(inst.install.ok());
        start();
    }
    // Two loop modules and the gateway, empty assemblies.
    void start()
    {
        // Clears what earlier drops left. The table relies on it: its cases expect counts such as
        // one used word although the cases before them placed words too.
        ReDeclareVars();
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        for (int s = 1; s <= 8; ++s)
            Slots().SlotModuleType[s] = Slots().SlotModuleName[s] = "NULL";
        Slots().SlotModuleType[9] = Samples::EtherNetIP;
        Slots().SlotModuleName[9] = "Gateway";
        // Each record gives its number, class, instance and parameter address, then the bit and
        // type for a bit parameter. The numbers 5 to 8 are the ones the keys above name after the
        // slot, so 1_7 leads to the third record here.
        FitByHand(1, "TCMSGL100000", "Zone 1", {{5, 2, 0, 1}, {6, 2, 0, 7}, {7, 2, 0, 8}, {8, 4, 0, 20, 3, "BIT"}});
        FitByHand(2, "TCMSGL100000", "Zone 2", {{5, 2, 1, 1}});
        BuildDataAssemblyTrees();
        // Cleared last, so that a later check of the flag sees only what the drops did and not the
        // fitting or the tree build.
        Flags().ConfigurationModified = false;
    }

    // A drop with scripted answers whose questions are all answered.
    DropOutcome drop(Area area, NodeRef target, const QString& key, std::initializer_list<Prompt::Answer> answers = {})
    {
        // Answers are queued before the drop, because the questions come up while DropOnAssembly
        // runs.
        for (Prompt::Answer a : answers)
            inst.prompter.answer(a);
        const DropOutcome out = DropOnAssembly(area, target, key);
        // Fails when the drop asked fewer questions than were scripted, which would otherwise
        // leave an answer over for the next drop. It has to be an EXPECT: a gtest ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(inst.prompter.scriptUsedUp());
        return out;
    }
    // Reads the key from the tree, not from the tables. The two can differ: a bit-populated word
    // is BitWord005 in the tree while its table entry holds the key of a bit.
    QString key(Area area, NodeRef n) { return AssemblyTrees().tree(area).keyOf(n); }

    AssemblyInstallation inst;
};

TEST_F(Placing, EveryCaseOfTheDrop)
{
    const QString main12 = LangText("MAIN12"), main13 = LangText("MAIN13"), main15 = LangText("MAIN15"),
                  main18 = LangText("MAIN18"), main19 = LangText("MAIN19"), main47 = LangText("MAIN47"),
                  da11 = LangText("DA11");
    const QString readOnlyText = "You cannot write to a ReadOnly Parameter";
    const QString writeQuestion = "Do you want to convert this register back into Word?";
    using W = NodeRef;
    // One row of the table. It must stay an aggregate: brace initialization keeps the array behind
    // the answers list alive as long as the row, whereas a constructor taking the list would leave
    // it dangling.
    struct Case {
        const char* why;
        std::function<void(Placing&)> before; // what the assemblies hold first
        Area area;
        NodeRef target;
        QString dragged;
        std::initializer_list<Prompt::Answer> answers;
        QStringList boxes; // shown, in order
        QString targetKey; // the target's key afterwards ("" : unchanged)
        // Words used and bit-populated words count both assemblies together. A length is the
        // highest used word counted from 1, not the number of used words: one parameter on word 10
        // gives a length of 11 with 1 word used.
        int wordsUsed, bitWords, readLength, writeLength;
        bool modified;
    };
    auto none = [](Placing&) {};
    auto readWord10 = [](Placing& p) { p.drop(Area::Read, W::wordSlot(10), Sp); };
    // The Yes answers the MAIN13 question. The dropped parameter lands on bit 00 of the new
    // bit-populated word, so the D and F cases below find bit 0 used and bits 2, 3 and 15 free.
    auto readBits5 = [](Placing& p) { p.drop(Area::Read, W::wordSlot(5), At, {Yes}); };
    auto writeBits5 = [](Placing& p) { p.drop(Area::Write, W::wordSlot(5), At, {Yes}); };
    // Places one real word and then sets the counter by hand, so the limit is reached while word
    // 10 is the only used one. That lets the cases tell a new word, which is refused, from a
    // replacement, which adds none and is allowed.
    auto full = [](Placing& p) {
        p.drop(Area::Read, W::wordSlot(10), Sp);
        Assemblies().DAWordsUsed = 255;
    };
    // Fills read words 0 to 7. The ninth is then tried on the write side, which shows that the
    // limit of eight spans both assemblies, and that it is checked before MAIN13 is asked.
    auto eightBitWords = [](Placing& p) {
        for (int w = 0; w < 8; ++w)
            p.drop(Area::Read, W::wordSlot(w), At, {Yes});
    };
    auto overlapping = [](Placing&) {
        // Lengths as a file may bring them: 200 read words and 100 write words.
        Assemblies().ReadWordKey[200] = Assemblies().ReadWordSource[200] = "1_5-Control-0#T-Setpoint-RW_ChangedWord199";
        Assemblies().WriteWordKey[100] = Assemblies().WriteWordSource[100] =
            "1_5-Control-0#T-Setpoint-RW_ChangedWord099";
        // The entries are written straight into the tables, so the trees, lengths and counts have
        // to be built from them afterwards. Entry 200 is word 199, hence the lengths 200 and 100
        // with just 2 words used.
        BuildDataAssemblyTrees();
    };
    const QString sp10 = "1_5-Control-0#T-Setpoint-RW_ChangedWord010";
    const QString bit00 = "005_1_7-Control-0#F-Autotune-RW_ChangedBit_00500";
    // The letters group the cases by what is dropped where: A a word parameter on a free word, B
    // on a used word, C a bit parameter on a word, D a word parameter on a bit, E on a
    // bit-populated word, F a bit parameter on a bit. The modified column is no sign of a placed
    // parameter: answering No in C sets the flag, answering No in B does not.
    const Case cases[] = {
        {"the root takes nothing", none, Area::Read, W::root(), Sp, {}, {}, "", 0, 0, 0, 0, false},
        {"a slot the other assembly takes (image 4) takes nothing",
         readWord10,
         Area::Write,
         W::wordSlot(250),
         Sp,
         {},
         {},
         "",
         1,
         0,
         11,
         0,
         false},
        {"A: a word parameter on a free read word",
         none,
         Area::Read,
         W::wordSlot(10),
         Sp,
         {},
         {},
         sp10,
         1,
         0,
         11,
         0,
         true},
        {"A: read-only refused on the write side",
         none,
         Area::Write,
         W::wordSlot(3),
         SpRo,
         {},
         {main18},
         "FreshWord003",
         0,
         0,
         0,
         0,
         false},
        {"A: read-only accepted on the read side",
         none,
         Area::Read,
         W::wordSlot(0),
         SpRo,
         {},
         {},
         "1_6-Control-0#T-Actual-RO_ChangedWord000",
         1,
         0,
         1,
         0,
         true},
        {"A: write-only accepted on the write side",
         none,
         Area::Write,
         W::wordSlot(1),
         SpTwo,
         {},
         {},
         "2_5-Control-1#T-Setpoint-WO_ChangedWord001",
         1,
         0,
         0,
         2,
         true},
        {"A: the read assembly may not reach the write words (MAIN12)",
         overlapping,
         Area::Read,
         W::wordSlot(10),
         Sp,
         {},
         {main12},
         "FreshWord010",
         2,
         0,
         200,
         100,
         false},
        {"A: all 255 words used (DA11), marked modified",
         full,
         Area::Read,
         W::wordSlot(20),
         Sp,
         {},
         {da11},
         "FreshWord020",
         255,
         0,
         11,
         0,
         true},
        {"B: replace a word parameter",
         readWord10,
         Area::Read,
         W::wordSlot(10),
         SpRo,
         {Yes},
         {main19},
         "1_6-Control-0#T-Actual-RO_ChangedWord010",
         1,
         0,
         11,
         0,
         true},
        {"B: No keeps the word",
         readWord10,
         Area::Read,
         W::wordSlot(10),
         SpRo,
         {No},
         {main19},
         sp10,
         1,
         0,
         11,
         0,
         false},
        {"B: replacing at the 255-word limit is allowed",
         full,
         Area::Read,
         W::wordSlot(10),
         SpRo,
         {Yes},
         {main19},
         "1_6-Control-0#T-Actual-RO_ChangedWord010",
         255,
         0,
         11,
         0,
         true},
        {"C: a bit parameter turns a free word into a bit-populated word",
         none,
         Area::Read,
         W::wordSlot(5),
         At,
         {Yes},
         {main13},
         "BitWord005",
         1,
         1,
         6,
         0,
         true},
        {"C: No leaves the word free",
         none,
         Area::Read,
         W::wordSlot(5),
         At,
         {No},
         {main13},
         "FreshWord005",
         0,
         0,
         0,
         0,
         true},
        {"C: a used word asks to replace first, and keeps its count",
         full,
         Area::Read,
         W::wordSlot(10),
         At,
         {Yes, Yes},
         {main19, main13},
         "BitWord010",
         255,
         1,
         11,
         0,
         true},
        {"C: read-only refused on the write side",
         none,
         Area::Write,
         W::wordSlot(5),
         AtRo,
         {},
         {main18},
         "FreshWord005",
         0,
         0,
         0,
         0,
         true},
        {"C: a ninth bit-populated word (MAIN47)",
         eightBitWords,
         Area::Write,
         W::wordSlot(0),
         At,
         {},
         {main47},
         "FreshWord000",
         8,
         8,
         8,
         0,
         true},
        {"D: a word parameter on a used bit turns the word back",
         readBits5,
         Area::Read,
         W::bitNode(5, 0),
         Sp,
         {Yes, Yes},
         {main19, main15},
         "",
         1,
         0,
         6,
         0,
         true},
        {"D: No keeps the bit",
         readBits5,
         Area::Read,
         W::bitNode(5, 3),
         Sp,
         {No},
         {main15},
         "FreshBit005 03",
         1,
         1,
         6,
         0,
         true},
        {"E: a word parameter on a read bit-populated word",
         readBits5,
         Area::Read,
         W::wordSlot(5),
         Sp,
         {Yes},
         {main15},
         "1_5-Control-0#T-Setpoint-RW_ChangedWord_005",
         1,
         0,
         6,
         0,
         true},
        {"E: the write side asks its own question",
         writeBits5,
         Area::Write,
         W::wordSlot(5),
         Sp,
         {Yes},
         {writeQuestion},
         "1_5-Control-0#T-Setpoint-RW_ChangedWord_005",
         1,
         0,
         0,
         6,
         true},
        {"E: read-only refused on the write side",
         writeBits5,
         Area::Write,
         W::wordSlot(5),
         SpRo,
         {},
         {readOnlyText},
         "BitWord005",
         1,
         1,
         0,
         6,
         true},
        {"F: a bit parameter on a free bit",
         readBits5,
         Area::Read,
         W::bitNode(5, 15),
         At,
         {},
         {},
         "005_1_7-Control-0#F-Autotune-RW_ChangedBit_00515",
         1,
         1,
         6,
         0,
         true},
        {"F: on a used bit after replacing",
         readBits5,
         Area::Read,
         W::bitNode(5, 0),
         BitParameter(2, 5),
         {Yes},
         {main19},
         "005_2_5-Control-0#F-Autotune-RW_ChangedBit_00500",
         1,
         1,
         6,
         0,
         true},
        {"F: read-only refused on the write side",
         writeBits5,
         Area::Write,
         W::bitNode(5, 2),
         AtRo,
         {},
         {readOnlyText},
         "FreshBit005 02",
         1,
         1,
         0,
         6,
         true},
        {"a bit parameter on a bit-populated word places nothing",
         readBits5,
         Area::Read,
         W::wordSlot(5),
         At,
         {},
         {},
         "BitWord005",
         1,
         1,
         6,
         0,
         true},
        {"the assembly node places nothing", none, Area::Write, W::areaNode(), Sp, {}, {}, "WDA", 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        start();
        c.before(*this);
        // The preparing drops set this flag and may show boxes of their own. Both are cleared
        // here, or they would be counted as results of the drop under test.
        Flags().ConfigurationModified = false;
        inst.prompter.clear();
        for (Prompt::Answer a : c.answers)
            inst.prompter.answer(a);
        DropOnAssembly(c.area, c.target, c.dragged);
        EXPECT_TRUE(inst.prompter.scriptUsedUp());
        // Compares the whole list in order, so an extra box fails the case as well as a missing
        // one.
        EXPECT_EQ(inst.prompter.boxTexts(), c.boxes);
        // An empty key skips this comparison. In the first D case the target bit no longer exists
        // once its word has turned back.
        if (!c.targetKey.isEmpty())
            EXPECT_EQ(key(c.area, c.target), c.targetKey);
        const DataAssemblyTables& a = Assemblies();
        EXPECT_EQ(a.DAWordsUsed, c.wordsUsed);
        EXPECT_EQ(a.DABitWordCount, c.bitWords);
        EXPECT_EQ(a.RDALength, c.readLength);
        EXPECT_EQ(a.WDALength, c.writeLength);
        // The high-water marks must equal the lengths, also in the overlapping case, where the
        // lengths come from entries written by hand.
        EXPECT_EQ(a.RDAHighWater, c.readLength);
        EXPECT_EQ(a.WDAHighWater, c.writeLength);
        EXPECT_EQ(Flags().ConfigurationModified, c.modified);
    }
}

TEST_F(Placing, AWordOnAFreeWordWritesTheTablesAndGreysTheOtherTree)
{
    drop(Area::Read, NodeRef::wordSlot(10), Sp);
    const auto& a = Assemblies();
    // Table entries count from 1 and tree words from 0, so word 10 is entry 11, while the key text
    // keeps 010.
    EXPECT_EQ(a.ReadWordKey[11], "1_5-Control-0#T-Setpoint-RW_ChangedWord010");
    EXPECT_EQ(a.ReadWordSource[11], a.ReadWordKey[11]);
    EXPECT_EQ(a.ReadWordValue[11], "Setpoint<Zone 1,Control-1>");
    EXPECT_EQ(WordDump(Area::Read, 10), "1_5-Control-0#T-Setpoint-RW_ChangedWord010|Setpoint<Zone 1,Control-1>|7");
    const AssemblyTree& write = AssemblyTrees().write;
    // Both assemblies share 255 words. With a read length of 11 the write side keeps 255 - 11 =
    // 244 words, 0 to 243; words 244 to 254 get image 4 and take no drop.
    for (int w = 0; w < 255; ++w)
        EXPECT_EQ(write.word(w).image, w >= 244 ? 4 : 9) << w;
    EXPECT_EQ(LengthCaption(Area::Read), LangText("DA03") + " 11)");
    // Instance 1 of slot 2 shows as "-2".
    drop(Area::Write, NodeRef::wordSlot(0), SpTwo);
    EXPECT_EQ(a.WriteWordValue[1], "Setpoint<Zone 2,Control-2>");
}

TEST_F(Placing, BitPopulatedWordAndItsBits)
{
    // Bit 15 of word 254 is entry 25515.
    drop(Area::Write, NodeRef::wordSlot(254), At, {Yes});
    drop(Area::Write, NodeRef::bitNode(254, 15), At);
    // A bit entry is (word + 1) * 100 + bit, here 255 * 100 + 15 = 25515. The key text uses the
    // word counted from 0 and so ends in 25415.
    EXPECT_EQ(Assemblies().WriteBitKey[25515], "254_1_7-Control-0#F-Autotune-RW_ChangedBit_25415");
    EXPECT_EQ(Assemblies().WriteBitValue[25515], "Autotune<Zone 1,Control-1>");
    EXPECT_EQ(Assemblies().WDALength, 255);
    start();

    drop(Area::Read, NodeRef::wordSlot(5), At, {Yes});
    EXPECT_EQ(WordDump(Area::Read, 5).split('\n').mid(0, 3),
              QStringList({"BitWord005|Bit Populated Word|6",
                           "  005_1_7-Control-0#F-Autotune-RW_ChangedBit_00500|Autotune<Zone 1,Control-1>|5",
                           "  FreshBit005 01|Bit Parameter 01|5"}));
    EXPECT_EQ(AssemblyTrees().read.word(5).bits.size(), 16);
    const auto& a = Assemblies();
    // The word entry holds the key of the bit on bit 00, not the BitWord005 the tree shows.
    EXPECT_EQ(a.ReadWordKey[6], "005_1_7-Control-0#F-Autotune-RW_ChangedBit_00500");
    EXPECT_EQ(a.ReadWordSource[6], a.ReadWordKey[6]);
    EXPECT_TRUE(a.ReadBitKey[600].isEmpty()) << "bit 00 of the conversion lives in the word tables";

    // A bit on bit 00 rewrites the word entries (key and text), not the source.
    drop(Area::Read, NodeRef::bitNode(5, 0), BitParameter(2, 5, "RW", "Lamp"), {Yes});
    EXPECT_EQ(a.ReadWordKey[6], "005_2_5-Control-0#F-Lamp-RW_ChangedBit_00500");
    EXPECT_EQ(a.ReadWordValue[6], "Lamp<Zone 2,Control-1>");
    // After a drop on the bit itself, bit 00 also has its own entry, 6 * 100 + 0 = 600, with the
    // same key as the word entry.
    EXPECT_EQ(a.ReadBitKey[600], a.ReadWordKey[6]);
    EXPECT_EQ(a.ReadWordSource[6], "005_1_7-Control-0#F-Autotune-RW_ChangedBit_00500");

    // A word parameter on a used bit: the word turns back, bits and bit entries go.
    drop(Area::Read, NodeRef::wordSlot(5), Sp, {Yes});
    EXPECT_EQ(WordDump(Area::Read, 5), "1_5-Control-0#T-Setpoint-RW_ChangedWord_005|Setpoint<Zone 1,Control-1>|7");
    EXPECT_TRUE(a.ReadBitKey[600].isEmpty());
    EXPECT_EQ(a.ReadWordSource[6], "1_5-Control-0#T-Setpoint-RW_ChangedWord_005");
    // Turning the word back lowers the count of bit-populated words, but the word stays in use, so
    // the words used remain 1.
    EXPECT_EQ(a.DABitWordCount, 0);
    EXPECT_EQ(a.DAWordsUsed, 1);
}

TEST_F(Placing, ADropMarksTheDeviceDescriptionCommandForChecking)
{
    EXPECT_FALSE(DeviceDescriptionAvailable()) << "the sample gateway has no file type";
    Slots().SlotModuleType[9] = "c5793-ei";
    EXPECT_TRUE(DeviceDescriptionAvailable());
    // A drop on the root ends before the check, although the command is available at this point;
    // the drop on word 0 below gets that far.
    EXPECT_FALSE(DropOnAssembly(Area::Read, NodeRef::root(), Sp).deviceDescriptionChecked);
    const DropOutcome out = DropOnAssembly(Area::Read, NodeRef::wordSlot(0), Sp);
    EXPECT_TRUE(out.deviceDescriptionChecked);
    EXPECT_TRUE(out.placed);
    Slots().SlotModuleType[9] = "NULL";
    EXPECT_FALSE(DeviceDescriptionAvailable());
}

TEST_F(Placing, AKeyThatCannotBeReadPlacesNothing)
{
    // The key has no # part, unlike the keys the helpers make. The drop must report this in one
    // box and leave the count of used words at 0.
    DropOnAssembly(Area::Read, NodeRef::wordSlot(0), "1-Par-5-Control-0-no-hash");
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({"Error In ErrMainParametersWordHandler"}));
    EXPECT_EQ(Assemblies().DAWordsUsed, 0);
}

} // namespace
