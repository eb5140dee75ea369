// The register maps: the worked example, the full sample configuration
// against a table made by hand, and the edges (empty, gaps, free bits, the
// header entry kept between builds, stale trees, texts inside keys).
#include "assemblies/DataAssemblies.h"
#include "assemblies/Placement.h"
#include "assemblies/RegisterMaps.h"
#include "assemblies/support/AssemblyFixture.h"
#include "system/ModuleCommands.h"

#include <gtest/gtest.h>

namespace {

// Entries 1 to 255 of a map, 0xFFFF for every entry not listed.
QVector<qint32> expected(QVector<qint32> out)
{
    while (out.size() < 255)
        out << 0xFFFF;
    return out;
}
template <typename Map>
QVector<qint32> entries(const Map& m)
{
    QVector<qint32> out;
    for (int e = 1; e <= 255; ++e)
        out << m[e];
    return out;
}

class Maps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.install.ok());
        Slots().SlotModuleType[9] = Samples::EtherNetIP;
    }
    void place(Area area, NodeRef n, const QString& key, std::initializer_list<Prompt::Answer> answers = {})
    {
        for (auto a : answers)
            inst.prompter.answer(a);
        ASSERT_TRUE(DropOnAssembly(area, n, key).placed);
    }
    AssemblyInstallation inst;
};

TEST_F(Maps, WorkedExample)
{
    FitByHand(1, "TCMSGL100000", "One", {{1, 2, 0, 7}});
    FitByHand(2, "TCMSGL100000", "Two", {{1, 3, 1, 5}, {2, 4, 0, 20, 3, "BIT"}});
    BuildDataAssemblyTrees();
    place(Area::Read, NodeRef::wordSlot(0), WordParameter(2, 1));
    place(Area::Read, NodeRef::wordSlot(2), BitParameter(2, 2), {Prompt::Yes});
    place(Area::Write, NodeRef::wordSlot(0), BitParameter(2, 2), {Prompt::Yes});
    place(Area::Write, NodeRef::bitNode(0, 0), BitParameter(1, 9), {Prompt::Yes}); // freed again below
    place(Area::Write, NodeRef::wordSlot(1), WordParameter(1, 1));
    // Write word 1 with all its bits free.
    Assemblies().WriteWordKey[1] = FreeBitZeroKey(1);
    Assemblies().DAWordMap[256] = 0x0305;

    const RegisterMapResult r = SaveDataAssemblies();
    ASSERT_TRUE(r.ok) << r.failure.toStdString();
    const auto& a = Assemblies();
    EXPECT_EQ(entries(a.DAWordMap), expected({0x2325, 0xFFFF, 0xAA00, 0xAA01, 0x1207}));
    EXPECT_EQ(entries(a.DABitMap), expected({0x2413}));
    EXPECT_EQ(a.DAWordMap[256], 0x0305) << "the build never writes the header entry";
    EXPECT_EQ(a.DABitMap[256], 0);
    EXPECT_EQ(a.DAMapReadWords, 3);
    EXPECT_EQ(a.DAMapWriteWords, 2);
    EXPECT_EQ(AssemblyHeaderWordValue(), 0x0305);
    EXPECT_EQ(a.CurrentDAGReadWord, 0);
    EXPECT_EQ(a.CurrentDAGWriteBit, 0);
    // A second build from the same tables gives the same entries.
    const auto words = entries(a.DAWordMap), bits = entries(a.DABitMap);
    ASSERT_TRUE(SaveDataAssemblies().ok);
    EXPECT_EQ(entries(a.DAWordMap), words);
    EXPECT_EQ(entries(a.DABitMap), bits);
    EXPECT_EQ(a.DAWordMap[256], 0x0305);
}

TEST_F(Maps, FullSampleConfigurationEqualsTheTableMadeByHand)
{
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    ASSERT_TRUE(SaveDataAssemblies().ok);
    // Read: Range High of slot 1 (class 0, instance 0, address 2); Setpoint
    // of slot 2 (2, 0, 1); a bit-populated word; Setpoint of slot 4 (2, 0, 1).
    // Write: Setpoint of slot 1 (2, 0, 1); Setpoint of loop 2 of slot 4 (2, 1, 1).
    EXPECT_EQ(entries(Assemblies().DAWordMap), expected({0x1002, 0x2201, 0xAA00, 0x4201, 0x1201, 0x4221}));
    // Bit 00: Autotune Request of slot 1 (class 2, instance 0, bit 0); bit 01:
    // that of slot 4.
    EXPECT_EQ(entries(Assemblies().DABitMap), expected({0x1200, 0x4200}));
    EXPECT_EQ(AssemblyHeaderWordValue(), 0x0406);
}

TEST_F(Maps, Edges)
{
    FitByHand(1, "TCMSGL100000", "One", {{1, 2, 0, 1}, {2, 2, 0, 18, 5, "BIT"}, {3, 2, 7, 31, 15, "BIT"}});
    BuildDataAssemblyTrees();
    auto& a = Assemblies();

    // Both assemblies empty: all free, the lists untouched.
    a.ReadTreeWords[1] = "untouched";
    ASSERT_TRUE(SaveDataAssemblies().ok);
    EXPECT_EQ(entries(a.DAWordMap), expected({}));
    EXPECT_EQ(entries(a.DABitMap), expected({}));
    EXPECT_EQ(a.ReadTreeWords[1], "untouched");
    EXPECT_EQ(AssemblyHeaderWordValue(), 0);

    // Only the write assembly: its word 1 is entry 1. A gap reads 0xFFFF.
    // A bit at parameter address 16 or more counts 16 bits further.
    place(Area::Write, NodeRef::wordSlot(0), WordParameter(1, 1));
    place(Area::Write, NodeRef::wordSlot(2), BitParameter(1, 2), {Prompt::Yes});
    place(Area::Write, NodeRef::bitNode(2, 15), BitParameter(1, 3));
    ASSERT_TRUE(SaveDataAssemblies().ok);
    EXPECT_EQ(entries(a.DAWordMap), expected({0x1201, 0xFFFF, 0xAA00}));
    QVector<qint32> bits {0x1215};
    for (int b = 1; b < 15; ++b)
        bits << 0xFFFF;
    bits << 0x12FF; // slot 1, class 2, instance 7, bit 15 + 16: 0x1000 + 0x200 + 0xE0 + 0x1F
    EXPECT_EQ(entries(a.DABitMap), expected(bits));
    EXPECT_EQ(a.DAMapReadWords, 0);
    EXPECT_EQ(a.DAMapWriteWords, 3);
}

TEST_F(Maps, TextsInsideKeysChangeNothing)
{
    // Screen texts holding the markers of other node kinds.
    FitByHand(1, "TCMSGL100000", "One", {{1, 2, 0, 1}, {2, 2, 0, 3, 4, "BIT"}});
    BuildDataAssemblyTrees();
    place(Area::Read, NodeRef::wordSlot(0), WordParameter(1, 1, "RW", "BitWord FreshBit ChangedBit_00000"));
    place(Area::Read, NodeRef::wordSlot(1), BitParameter(1, 2, "RW", "Fresh Word ChangedWord001"), {Prompt::Yes});
    ASSERT_TRUE(SaveDataAssemblies().ok);
    EXPECT_EQ(entries(Assemblies().DAWordMap), expected({0x1201, 0xAA00}));
    EXPECT_EQ(entries(Assemblies().DABitMap), expected({0x1204}));
    EXPECT_EQ(Assemblies().DAWordsUsed, 2);
    EXPECT_EQ(Assemblies().DABitWordCount, 1);
}

TEST_F(Maps, ComeFromTheTablesEvenWhenTheViewWasNotShownAgain)
{
    FitByHand(1, "TCMSGL100000", "One", {{1, 2, 0, 1}});
    FitByHand(2, "TCMSGL100000", "Two", {{1, 2, 0, 1}});
    BuildDataAssemblyTrees();
    place(Area::Read, NodeRef::wordSlot(0), WordParameter(1, 1));
    place(Area::Read, NodeRef::wordSlot(1), WordParameter(2, 1));
    // Deleting slot 1 frees its words in the tables; the view's trees still
    // show them until the view is loaded again.
    FreeDataAssemblyEntries(1);
    ASSERT_EQ(AssemblyTrees().read.word(0).kind, WordKind::Word);
    ASSERT_TRUE(SaveDataAssemblies().ok);
    EXPECT_EQ(entries(Assemblies().DAWordMap), expected({0xFFFF, 0x2201}));
}

TEST_F(Maps, ARecordThatLeadsNowhereIsReported)
{
    FitByHand(1, "TCMSGL100000", "One", {{1, 2, 0, 1}, {2, 2, 0, 2}});
    BuildDataAssemblyTrees();
    place(Area::Read, NodeRef::wordSlot(0), WordParameter(1, 2));
    place(Area::Read, NodeRef::wordSlot(1), WordParameter(1, 9));
    const RegisterMapResult r = SaveDataAssemblies();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.failure.contains("no record 9")) << r.failure.toStdString();
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({"Error In ErrMainSaveAssembliesHandler"}));
    EXPECT_EQ(Assemblies().DAWordMap[1], 0x1202) << "entries before the failure stay";
}

} // namespace
