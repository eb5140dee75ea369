// The fixed words of a data-assembly or monitor key ("_ChangedWord",
// "_ChangedBit_", "_ReadParam-", "-Par-", the kind letter) are read in any
// letter case by every path that reads a key: the trees and the maps, the
// monitor poll, and the freeing of a slot's entries.
#include "assemblies/DataAssemblies.h"
#include "assemblies/MonitorParameters.h"
#include "assemblies/support/AssemblyFixture.h"
#include "documents/RecipeApplier.h"
#include "model/MonitorList.h"
#include "system/ModuleCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryKeyReading, AWordOrBitKeyIsToldByItsFixedWordInAnyLetterCase)
{
    // One row is a key with the entry it must classify as, plus the slot and record to be read
    // from it. A row with slot 0 expects the read to fail, so its record is not compared.
    struct Case {
        const char* key;
        WordEntry entry;
        int slot, record; // 0: no parameter
    };
    // A word key starts with slot and record, so 5_45- gives slot 5, record 45. A bit word key has
    // a three-digit group in front, so 002_5_72- gives slot 5, record 72. The FRESHBIT row
    // classifies as a bit word yet yields no parameter. The Unknown rows each break one thing: two
    // digits at the end instead of three, ChangedWords, a bare Word, or no slot in front.
    const Case cases[] = {
        {"5_45-Control-0#T-Setpoint-RW_ChangedWord000", WordEntry::Word, 5, 45},
        {"5_45-CONTROL-0#T-SETPOINT-RW_CHANGEDWORD000", WordEntry::Word, 5, 45},
        {"5_45-control-0#t-setpoint-rw_changedword000", WordEntry::Word, 5, 45},
        {"5_45-Control-0#T-Setpoint-RW_changedWORD_000", WordEntry::Word, 5, 45},
        {"002_5_72-Control-1#F-Autotune Request-RW_CHANGEDBIT_00200", WordEntry::BitWord, 5, 72},
        {"002_5_72-control-1#f-autotune request-rw_changedbit_00200", WordEntry::BitWord, 5, 72},
        {"004_0_FRESHBIT_CHANGEDBIT_00400", WordEntry::BitWord, 0, 0},
        {"5_45-Control-0#T-Setpoint-RW_ChangedWord00", WordEntry::Unknown, 0, 0},
        {"5_45-Control-0#T-Setpoint-RW_ChangedWords000", WordEntry::Unknown, 0, 0},
        {"5_45-Control-0#T-Setpoint-RW_Word000", WordEntry::Unknown, 0, 0},
        {"45-Control-0#T-Setpoint-RW_ChangedWord000", WordEntry::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ClassifyWordKey(c.key), c.entry);
        int s = 0, r = 0;
        EXPECT_EQ(KeySlotAndRecord(c.key, c.entry == WordEntry::BitWord, s, r), c.slot != 0);
        if (c.slot != 0) {
            EXPECT_EQ(s, c.slot);
            EXPECT_EQ(r, c.record);
        }
        // Reads the key again as the opposite kind, which must fail for each row. It comes after
        // the checks of s and r because it is handed the same two variables.
        EXPECT_FALSE(KeySlotAndRecord(c.key, c.entry != WordEntry::BitWord, s, r)) << "a word is no bit";
    }
}

TEST(EntryKeyReading, AMonitorKeyIsReadInAnyLetterCase)
{
    struct Case {
        const char* key;
        int slot; // 0: not read
        bool bit;
    };
    // The letter after # sets the kind in either case: T is no bit, f is a bit, and X is refused.
    // Read without Param, and Para for Par, are refused too.
    const Case cases[] = {
        {"0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW", 5, false},
        {"0_READPARAM-5-PAR-45-CONTROL-0#T-SETPOINT-RW", 5, false},
        {"0_readparam-5-par-45-control-0#t-setpoint-rw", 5, false},
        {"7_ReadParam-3-pAR-60-Control-2#f-Autotune Request-RW", 3, true},
        {"0_MONPAR", 0, false},
        {"0_Read-5-Par-45-Control-0#T-Setpoint-RW", 0, false},
        {"0_ReadParam-5-Para-45-Control-0#T-Setpoint-RW", 0, false},
        {"0_ReadParam-5-Par-45-Control-0#X-Setpoint-RW", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<MonitorKeyParts> parts = ParseMonitorKey(c.key);
        // An assertion, so the first row that disagrees ends the test and later rows do not run.
        ASSERT_EQ(parts.has_value(), c.slot != 0);
        if (parts) {
            EXPECT_EQ(parts->parameter.slot, c.slot);
            EXPECT_EQ(parts->parameter.bit, c.bit);
        }
    }
}

// A module kept as the file stored it keeps its entries as written, in any
// letter case: a delete of the module frees them all the same.
TEST(EntryKeyReading, ADeleteFreesTheSlotsEntriesInAnyLetterCase)
{
    AssemblyInstallation inst;
    ASSERT_TRUE(inst.install.ok());
    FitByHand(2, "TCMSGL100000", "Zone 2", {{5, 2, 1, 1}});
    // Comes before the list pointer is dereferenced below.
    EnsureMonitorList();
    DataAssemblyTables& a = Assemblies();
    // The keys carry slot 2 in both layouts: first in this word key, after the 000_ group in the
    // bit word key.
    a.ReadWordKey[1] = a.ReadWordSource[1] = "2_15-CONTROL-0#T-SETPOINT-RW_CHANGEDWORD000";
    a.ReadWordValue[1] = "Setpoint<Zone 2,Control-1>";
    a.WriteWordKey[1] = a.WriteWordSource[1] = "000_2_22-control-0#f-autotune request-rw_changedbit_00000";
    a.WriteWordValue[1] = a.WriteBitValue[100] = "Autotune Request<Zone 2,Control-1>";
    // The bit entry shares the key of its word, so freeing the slot has to clear both.
    a.WriteBitKey[100] = a.WriteWordKey[1];
    // Counters set by hand to match the entries above: two words, one of them a bit word.
    a.DAWordsUsed = 2;
    a.DABitWordCount = 1;
    MonitorList& list = *State().trvReadParams;
    list.set(2, {"0_READPARAM-2-PAR-15-CONTROL-0#T-SETPOINT-RW", "Zone 2 -> Control-1 -> Setpoint [ No Value ]"});
    FreeSlotEntries(2, "free");
    EXPECT_EQ(a.ReadWordKey[1], "");
    EXPECT_EQ(a.WriteWordKey[1], "");
    EXPECT_EQ(a.WriteBitKey[100], "");
    EXPECT_EQ(a.DAWordsUsed, 0);
    EXPECT_EQ(a.DABitWordCount, 0);
    // The node stays in the list at index 2 and takes the placeholder key, which the test above
    // shows is not read as a parameter.
    EXPECT_EQ(list.nodes()[2].key, "0_MonPar");
}

} // namespace
