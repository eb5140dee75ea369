// The wizards' working sets as copies of a slot's live descriptors: one copy
// routine for the loop and the output wizard, each into its own set and with
// its own location text; copies share nothing with the live set or with an
// earlier copy; failures leave what was copied and are reported once.
#include "support/WorkingSetFixture.h"

#include "model/ProgramState.h"
#include "wizards/WizardState.h"
#include "wizards/WorkingSet.h"
#include "support/Descriptors.h"

#include <gtest/gtest.h>

namespace {

// One row per wizard, so the same checks run through both copy functions. The location is the text
// an error report is looked up by, which ties a failure to the function that raised it.
struct CopyEntry {
    WizardSet set;
    bool (*copy)(const QString&);
    const char* location;
};
const CopyEntry Entries[] = {
    {WizardSet::Loop, LCLoadCurrentValues, "ErrWizLCLoadCurrentValuesHandler"},
    {WizardSet::Output, OCLoadCurrentValues, "ErrWizOCLoadCurrentValuesHandler"},
};

// Compares by value, member by member. A member added to clsDescriptor has to be added here too,
// or a copy that drops it would still pass.
bool sameMembers(const clsDescriptor& a, const clsDescriptor& b)
{
    return a.Key == b.Key && a.Module == b.Module && a.Record_number == b.Record_number && a.Class == b.Class
           && a.Instance == b.Instance && a.parameter_address == b.parameter_address && a.module_name == b.module_name
           && a.version_major == b.version_major && a.version_minor == b.version_minor && a.module_type == b.module_type
           && a.data_type == b.data_type && a.bit_offset == b.bit_offset && a.number_of_bits == b.number_of_bits
           && a.attrib == b.attrib && a.storage_location == b.storage_location
           && a.expert_view_access == b.expert_view_access
           && a.configuration_wizard_access == b.configuration_wizard_access
           && a.data_assembly_access == b.data_assembly_access && a.maximum_value == b.maximum_value
           && a.minimum_value == b.minimum_value && a.default_value == b.default_value
           && a.decimal_points == b.decimal_points && a.control_type == b.control_type
           && a.balloon_text == b.balloon_text && a.help_index == b.help_index && a.raw_Value == b.raw_Value;
}

// GoogleTest builds a new fixture object for each test. Slot 2 then covers live positions 4 to 10,
// records 101 to 107, and the tests' position arithmetic rests on that.
class WorkingSetCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.setLive();
        // Texts that are empty, a blank or set by hand travel unchanged.
        const DescriptorPtr first = LiveDescriptors().Item(4);
        // An empty text and a single blank are different values here, so a copy that trimmed or
        // filled in texts would fail the member comparison.
        first->Key = "k";
        first->balloon_text = "";
        first->help_index = " ";
    }
    WorkingSetFixture fixture;
};

TEST_F(WorkingSetCopy, EachWizardCopiesTheSlotIntoItsOwnSetMemberForMember)
{
    for (const CopyEntry& e : Entries) {
        SCOPED_TRACE(e.location);
        ASSERT_TRUE(e.copy("2"));
        const coll_Descriptor& set = *WorkingSetOf(e.set);
        ASSERT_EQ(set.Count(), 7);
        // Positions count from 1 and slot 2 starts at live position 4, so set position k pairs
        // with live position 3 + k: 1 with 4, 7 with 10.
        for (qint32 k = 1; k <= set.Count(); ++k) {
            EXPECT_TRUE(sameMembers(*set.Item(k), *LiveDescriptors().Item(3 + k))) << "position " << k;
            EXPECT_NE(set.Item(k), LiveDescriptors().Item(3 + k)) << "a copy, not the live descriptor";
        }
        // The position rule: record 105 at 105 + 1 - 101.
        EXPECT_EQ(WorkingSetItem(set, 105)->Record_number, 105);
        // Compares pointers, so the lookup by record number must hand out the set's own item; an
        // edit through it then reaches the set.
        EXPECT_EQ(WorkingSetItem(set, 105), set.Item(5));
    }
    // Each wizard its own set.
    EXPECT_NE(WorkingSetOf(WizardSet::Loop), WorkingSetOf(WizardSet::Output));
    EXPECT_EQ(fixture.prompter.shown.size(), 0);
}

TEST_F(WorkingSetCopy, CopiesAreIndependentOfTheLiveSetAndOfEachOther)
{
    for (const CopyEntry& e : Entries) {
        SCOPED_TRACE(e.location);
        ASSERT_TRUE(e.copy("2"));
        // Holding the pointer keeps the first set alive after the second opening replaces it. Its
        // descriptors' addresses cannot be reused, so the pointer comparisons below are
        // meaningful.
        const DescriptorCollectionPtr first = WorkingSetOf(e.set);
        first->Item(3)->default_value = "edited";
        // Set position 3 is live position 6, record 103. The edit must not reach the live set, and
        // the live change that follows must not reach the copy.
        EXPECT_EQ(LiveDescriptors().Item(6)->default_value, WorkingSetFixture::v("30.5"));
        LiveDescriptors().Item(6)->maximum_value = "live change";
        EXPECT_EQ(first->Item(3)->maximum_value, "1000");

        // A second opening: a new set holding the live values again, sharing
        // no descriptor with the first.
        ASSERT_TRUE(e.copy("2"));
        const DescriptorCollectionPtr second = WorkingSetOf(e.set);
        EXPECT_NE(first, second);
        EXPECT_EQ(second->Item(3)->default_value, WorkingSetFixture::v("30.5"));
        EXPECT_EQ(second->Item(3)->maximum_value, "live change");
        for (const DescriptorPtr& a : *first)
            for (const DescriptorPtr& b : *second)
                EXPECT_NE(a, b);
        // Puts the maximum back for the next wizard's pass, which expects its first copy to hold
        // 1000.
        LiveDescriptors().Item(6)->maximum_value = "1000";
    }
}

TEST_F(WorkingSetCopy, RecordNumbersFromAHundredSitByThePositionRuleWhereverTheSlotStarts)
{
    coll_Descriptor& live = LiveDescriptors();
    // Taken before the loop appends anything, so it is the position of record 100. The last
    // position is read after the loop, when all 61 records are in.
    const qint16 first = static_cast<qint16>(live.Count() + 1);
    for (int r = 100; r <= 160; ++r)
        AddDescriptor(live, {.Module = 3,
                             .Record_number = qint16(r),
                             .number_of_bits = 16,
                             .default_value = QString::number(r),
                             .control_type = "TEXT"});
    Slots().SlotFirstDescriptor[3] = first;
    Slots().SlotLastDescriptor[3] = static_cast<qint16>(live.Count());
    ASSERT_TRUE(LCLoadCurrentValues("3"));
    const coll_Descriptor& set = *WorkingSetOf(WizardSet::Loop);
    EXPECT_EQ(set.Item(1)->Record_number, 100);
    // 130 + 1 - 100 gives position 31. By the same sum 161 gives 62, one past the 61 items, and 99
    // gives 0, one before the first; both must throw.
    EXPECT_EQ(WorkingSetItem(set, 130), set.Item(31));
    EXPECT_THROW(WorkingSetItem(set, 161), Failure);
    EXPECT_THROW(WorkingSetItem(set, 99), Failure);
}

TEST_F(WorkingSetCopy, FailuresLeaveWhatWasCopiedAndReportOnce)
{
    struct Case {
        const char* slot;
        int count; // items the set holds afterwards
        bool reported;
        const char* why;
    };
    // Slot 5 has to stay the last row, because the checks after the inner loop look at the set
    // that row leaves behind.
    const Case cases[] = {
        {"0", 0, true, "no slot 0"},
        {"10", 0, true, "no slot 10"},
        {"two", 0, true, "not a number"},
        {"4", 0, false, "an empty range (first above last) is an empty set"},
        {"5", 3, true, "a range past the end of the live set: two copies and the blank item"},
    };
    Slots().SlotFirstDescriptor[4] = 11;
    Slots().SlotLastDescriptor[4] = 10;
    Slots().SlotFirstDescriptor[5] = 9; // live positions 9 and 10 exist, 11 does not
    Slots().SlotLastDescriptor[5] = 12;
    Wizards().setBusyPointer = [](bool) {};
    for (const CopyEntry& e : Entries) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.location) + " slot " + c.slot + ": " + c.why);
            // Starts from a filled set, so a count of 0 afterwards shows that the old items are
            // gone and not that there were none.
            WorkingSetOf(e.set) = std::make_shared<coll_Descriptor>(LiveDescriptors()); // a previous set
            const DescriptorCollectionPtr previous = WorkingSetOf(e.set);
            fixture.prompter.clear();
            // The return value and the report go together: a copy returns false exactly when it
            // reports. The empty range of slot 4 therefore counts as success.
            EXPECT_EQ(e.copy(c.slot), !c.reported);
            const DescriptorCollectionPtr set = WorkingSetOf(e.set);
            ASSERT_TRUE(set);
            EXPECT_NE(set, previous) << "the set is replaced before anything can fail";
            EXPECT_EQ(set->Count(), c.count);
            EXPECT_EQ(fixture.errorReports(e.location), c.reported ? 1 : 0);
            EXPECT_EQ(fixture.prompter.shown.size(), c.reported ? 1 : 0);
            // Checked after failures as well: a depth left above 0 would mean that a busy section
            // was entered and not left.
            EXPECT_EQ(Wizards().busyDepth, 0);
        }
        // The blank item for the missing position: blanks and zeros.
        const DescriptorPtr blank = WorkingSetOf(e.set)->Item(3);
        EXPECT_EQ(blank->default_value, " ");
        EXPECT_EQ(blank->module_name, " ");
        EXPECT_EQ(blank->Record_number, 0);
        // The range 9 to 12 yields records 106 and 107, then stops at missing position 11.
        // Position 12 is not tried, or the count would exceed 3.
        EXPECT_EQ(WorkingSetOf(e.set)->Item(2)->Record_number, 107);
    }
}

TEST_F(WorkingSetCopy, TheBusyPointerIsOnWhileTheCopyRunsAndBackOnEveryPath)
{
    QVector<bool> pointer;
    Wizards().setBusyPointer = [&](bool on) {
        pointer << on;
        // The report of a failure comes after the pointer is back.
        if (!on)
            EXPECT_EQ(fixture.prompter.shown.size(), 0);
    };
    ASSERT_TRUE(LCLoadCurrentValues("2"));
    EXPECT_EQ(pointer, (QVector<bool> {true, false}));
    pointer.clear();
    EXPECT_FALSE(OCLoadCurrentValues("0"));
    EXPECT_EQ(pointer, (QVector<bool> {true, false}));
    // Shows that the failure was reported after all, so the empty prompter seen when the pointer
    // went back proves the order and not a missing message.
    EXPECT_EQ(fixture.errorReports("ErrWizOCLoadCurrentValuesHandler"), 1);
}

} // namespace
