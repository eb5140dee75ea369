/*
 * Checks the descriptor collection, the position formulas built on it and the slot ranges the
 * driver loader records. Positions count from 1, and descriptors are handed out as shared
 * pointers, so a holder keeps its object after the collection drops it. The loader appends each
 * slot's descriptors to the live set and notes their first and last positions, which LivePosition
 * then uses to find a record.
 */
#include "drivers/DriverLoader.h"
#include "model/Descriptor.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "support/MadeUpModule.h"
#include "support/TempInstallation.h"
#include "support/Descriptors.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Adds a descriptor that differs from its siblings only in the record number, so tests can tell
// positions apart. Fields not named here keep their defaults; the default value "25" is what later
// checks compare with.
DescriptorPtr addNumbered(coll_Descriptor& c, qint16 record)
{
    return AddDescriptor(c, {.Module = 1,
                             .Record_number = record,
                             .Class = 2,
                             .parameter_address = 3,
                             .module_name = "Loop",
                             .version_major = 1,
                             .module_type = "LCM",
                             .data_type = "INT",
                             .number_of_bits = 16,
                             .maximum_value = "100",
                             .minimum_value = "0",
                             .default_value = "25",
                             .control_type = "TEXT",
                             .raw_Value = "25"});
}

TEST(Descriptor, NewDescriptorHoldsZerosAndEmptyTexts)
{
    // Without initial values in the class the numbers would be indeterminate here, so this guards
    // the defaults that partly filled descriptors rely on.
    const clsDescriptor d;
    EXPECT_TRUE(d.Key.isEmpty());
    EXPECT_EQ(d.Module, 0);
    EXPECT_EQ(d.decimal_points, 0);
    EXPECT_TRUE(d.default_value.isEmpty());
    EXPECT_TRUE(d.raw_Value.isEmpty());
}

TEST(Descriptor, AddStoresEveryArgumentUnchanged)
{
    coll_Descriptor c;
    // Neighbouring arguments differ, so a swapped pair shows up. The limit expression, the single
    // blank and the decimal comma must be stored as they are, neither evaluated, trimmed nor
    // converted.
    const auto d = c.Add(9, 17, 4, 1, 5, "Bus A", 2, 3, "BCM", "BIT", 7, 1, "RO", "VOLATILE", "RW", "R", "NA",
                         "#12.Max+1", " ", "25,0", 2, "COMBO", "tip", "H12", "abc");
    EXPECT_EQ(d->Module, 9);
    EXPECT_EQ(d->Record_number, 17);
    EXPECT_EQ(d->Class, 4);
    EXPECT_EQ(d->Instance, 1);
    EXPECT_EQ(d->parameter_address, 5);
    EXPECT_EQ(d->module_name, "Bus A");
    EXPECT_EQ(d->version_major, 2);
    EXPECT_EQ(d->version_minor, 3);
    EXPECT_EQ(d->module_type, "BCM");
    EXPECT_EQ(d->data_type, "BIT");
    EXPECT_EQ(d->bit_offset, 7);
    EXPECT_EQ(d->number_of_bits, 1);
    EXPECT_EQ(d->attrib, "RO");
    EXPECT_EQ(d->storage_location, "VOLATILE");
    EXPECT_EQ(d->expert_view_access, "RW");
    EXPECT_EQ(d->configuration_wizard_access, "R");
    EXPECT_EQ(d->data_assembly_access, "NA");
    EXPECT_EQ(d->maximum_value, "#12.Max+1");
    EXPECT_EQ(d->minimum_value, " ");
    EXPECT_EQ(d->default_value, "25,0");
    EXPECT_EQ(d->decimal_points, 2);
    EXPECT_EQ(d->control_type, "COMBO");
    EXPECT_EQ(d->balloon_text, "tip");
    EXPECT_EQ(d->help_index, "H12");
    EXPECT_EQ(d->raw_Value, "abc");
    // Add takes no key, so the field stays empty.
    EXPECT_TRUE(d->Key.isEmpty());
}

TEST(Descriptor, IdenticalAddsGiveDistinctSharedDescriptors)
{
    coll_Descriptor c;
    const auto a = addNumbered(c, 1);
    const auto b = addNumbered(c, 1);
    EXPECT_EQ(c.Count(), 2);
    // Equal contents are not merged: each Add makes an object of its own, and the change below
    // must reach only the first.
    EXPECT_NE(a.get(), b.get());
    c.Item(1)->default_value = "30";
    EXPECT_EQ(a->default_value, "30"); // one object, seen by every holder
    EXPECT_EQ(b->default_value, "25");
}

TEST(Descriptor, ItemAcceptsEveryKindOfWholePosition)
{
    coll_Descriptor c;
    for (qint16 r = 1; r <= 4; ++r)
        addNumbered(c, r);
    // Pointers are compared, so both integer widths and a whole double must lead to the very same
    // object, not to an equal copy.
    EXPECT_EQ(c.Item(qint16(3)), c.Item(qint32(3)));
    EXPECT_EQ(c.Item(3.0), c.Item(3));
    EXPECT_EQ(c.Item(3)->Record_number, 3);
}

TEST(Descriptor, PositionsOutsideTheCollectionFail)
{
    coll_Descriptor c;
    EXPECT_EQ(c.Count(), 0);
    EXPECT_THROW(c.Item(1), Failure);
    addNumbered(c, 1);
    addNumbered(c, 2);
    // With two descriptors held, only 1 and 2 are valid. 1.5 must fail and not be rounded to a
    // neighbour.
    for (double p : {0.0, -1.0, 3.0, 1.5})
        EXPECT_THROW(c.Item(p), Failure) << p;
    EXPECT_THROW(c.Remove(0), Failure);
    EXPECT_THROW(c.Remove(3), Failure);
    // A refused removal leaves the collection as it was.
    EXPECT_EQ(c.Count(), 2);
}

TEST(Descriptor, RemoveMovesTheRestUpAndKeepsHeldDescriptors)
{
    coll_Descriptor c;
    for (qint16 r = 1; r <= 3; ++r)
        addNumbered(c, r);
    const auto first = c.Item(1);
    c.Remove(1);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(1)->Record_number, 2);
    EXPECT_EQ(first->Record_number, 1); // still usable by its holder
    EXPECT_EQ(first->default_value, "25");
    // The count is taken before the loop because it falls with each removal. Position 1 is removed
    // each time, as the rest move up into it.
    const qint32 n = c.Count();
    for (qint32 i = 0; i < n; ++i)
        c.Remove(1);
    EXPECT_EQ(c.Count(), 0);
}

TEST(Descriptor, RemoveFromDropsTheTailAtOnce)
{
    coll_Descriptor c;
    for (qint16 r = 1; r <= 5; ++r)
        addNumbered(c, r);
    // Valid arguments run from 1 to Count() + 1. With five descriptors, 6 is the position just
    // past the end and removes nothing, while 7 fails.
    for (qint32 bad : {0, -1, 7})
        EXPECT_THROW(c.RemoveFrom(bad), Failure) << bad;
    c.RemoveFrom(6); // past the last: none
    EXPECT_EQ(c.Count(), 5);
    c.RemoveFrom(4);
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(3)->Record_number, 3);
    addNumbered(c, 9);
    // New descriptors follow directly after those kept: three remain, so the next one is at 4.
    EXPECT_EQ(c.Item(4)->Record_number, 9);
    c.RemoveFrom(1);
    EXPECT_EQ(c.Count(), 0);
    // An empty collection keeps the same rule: 0 is still invalid, and 1, being Count() + 1, is
    // accepted.
    EXPECT_THROW(c.RemoveFrom(0), Failure);
    c.RemoveFrom(1); // empty: none
    EXPECT_EQ(c.Count(), 0);
}

TEST(Descriptor, HeldDescriptorsOutliveTheirCollectionAndStayDistinct)
{
    // Enough descriptors to fill several runs of storage; every holder sees
    // one object, and what is held stays usable after the collection and
    // every other descriptor are gone.
    std::vector<DescriptorPtr> held;
    // Declared outside the block, like the vector above, so that it outlives the collection.
    DescriptorPtr copied;
    {
        coll_Descriptor c;
        for (int r = 1; r <= 700; ++r) {
            const auto d = addNumbered(c, qint16(r));
            d->default_value = QString::number(r);
            // Holds records 97, 194 and so on up to 679, seven in all, spread over the whole
            // collection.
            if (r % 97 == 0)
                held.push_back(d);
        }
        // The source lies in the collection that is growing during this call, so it must stay
        // readable until the copy is made.
        copied = c.AddCopy(*c.Item(500)); // a copy of one of its own
        copied->default_value = "copy";
        EXPECT_EQ(c.Item(500)->default_value, "500");
        clsDescriptor taken = *c.Item(600);
        const DescriptorPtr moved = c.AddCopy(std::move(taken)); // moved in, not shared
        EXPECT_EQ(moved->default_value, "600");
        EXPECT_NE(moved.get(), c.Item(600).get());
        // Compares each object with its neighbours, the two copies at the end included, to show
        // that no two adjacent positions share one.
        for (int i = 1; i <= c.Count(); ++i)
            for (int j : {i - 1, i + 1})
                if (j >= 1 && j <= c.Count())
                    ASSERT_NE(c.Item(i).get(), c.Item(j).get());
        // Record 97 is also the first one held, so this text must be visible through that pointer
        // at the end.
        c.Item(97)->maximum_value = "seen";
        c.RemoveFrom(1);
        // Adding after the clear must not overwrite the descriptors still held from before.
        addNumbered(c, 1); // a new start after everything went
        EXPECT_EQ(c.Count(), 1);
    }
    // Stops the test on a wrong size, since the checks below index into the vector.
    ASSERT_EQ(held.size(), 7u);
    for (size_t k = 0; k < held.size(); ++k) {
        EXPECT_EQ(held[k]->Record_number, qint16(97 * (k + 1)));
        EXPECT_EQ(held[k]->default_value, QString::number(97 * (k + 1)));
    }
    EXPECT_EQ(held[0]->maximum_value, "seen");
    EXPECT_EQ(copied->Record_number, 500);
    EXPECT_EQ(copied->default_value, "copy");
}

TEST(Descriptor, PositionsOfASlotAndOfAWorkingSet)
{
    struct Case {
        const char* what;
        double position;
        double expected;
    };
    // Slot 1 holds records 1..40 at positions 1..40; slot 2 follows with
    // records 1..40 from position 41.
    const Case cases[] = {
        {"record 17 of slot 2", LivePosition(41, 1, 17), 57},
        {"record 1 of slot 2", LivePosition(41, 1, 1), 41},
        {"slot numbered from 5", LivePosition(10, 5, 17), 22},
        {"working set from record 1", WorkingSetPosition(1, 17), 17},
        {"working set from record 5", WorkingSetPosition(5, 17), 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.position, c.expected) << c.what;

    coll_Descriptor live;
    for (qint16 r = 1; r <= 40; ++r)
        addNumbered(live, r)->Module = 1;
    // Must be read before slot 2 is filled: 40 descriptors are in, so slot 2 starts at 41.
    const qint32 first2 = live.Count() + 1;
    for (qint16 r = 1; r <= 40; ++r)
        addNumbered(live, r)->Module = 2;
    // The slot's first record number is read from the set itself, as a caller would do it, and
    // leads to position 57.
    const auto d = live.Item(LivePosition(first2, live.Item(first2)->Record_number, 17));
    EXPECT_EQ(d->Module, 2);
    EXPECT_EQ(d->Record_number, 17);
}

TEST(Descriptor, TheLoaderGivesEachSlotItsRange)
{
    // Slot 1 gets three records; a driver without records gives slot 2 an
    // empty range (the last position one below the first) at the end of the
    // live set; slot 3 then starts where slot 2 would have.
    TempInstallation install(false);
    ASSERT_TRUE(install.ok());
    SetDecimalSeparator(".");
    // A fresh live set makes the positions below start at 1, whatever earlier tests left behind.
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    const auto record = [](const QString& id, int r) {
        return MadeUpModule::record(id, r, "0", "1", "100", "0", "TEXT");
    };
    MadeUpModule::write(install, "TCMTHREE01",
                        record("TCMTHREE01", 1) + record("TCMTHREE01", 2) + record("TCMTHREE01", 3), "");
    MadeUpModule::write(install, "TCMNONE02", "", "");
    MadeUpModule::write(install, "TCMONE03", record("TCMONE03", 7), "");
    // Slot 2 gets no records, so these stale numbers would remain if the loader set a range only
    // when it added something.
    Slots().SlotFirstDescriptor[2] = 99; // an old range does not survive
    Slots().SlotLastDescriptor[2] = 120;

    // The order matters, as each range starts one past what is already in the live set.
    ASSERT_TRUE(LoadDriverValues("TCMTHREE01", 1));
    ASSERT_TRUE(LoadDriverValues("TCMNONE02", 2));
    ASSERT_TRUE(LoadDriverValues("TCMONE03", 3));
    const SlotTables& t = Slots();
    EXPECT_EQ(t.SlotFirstDescriptor[1], 1);
    EXPECT_EQ(t.SlotLastDescriptor[1], 3);
    // First 4 and last 3 give 3 - 4 + 1 = 0 descriptors, so a loop from first to last does not
    // run.
    EXPECT_EQ(t.SlotFirstDescriptor[2], 4);
    EXPECT_EQ(t.SlotLastDescriptor[2], 3);
    EXPECT_EQ(t.SlotFirstDescriptor[3], 4);
    EXPECT_EQ(t.SlotLastDescriptor[3], 4);
    EXPECT_EQ(LiveDescriptors().Count(), 4);
    // The record number is the driver's own 7, not the position 4, which is why a position has to
    // be worked out from the slot's first record.
    EXPECT_EQ(LiveDescriptors().Item(4)->Record_number, 7);
    EXPECT_EQ(LiveDescriptors().Item(4)->Module, 3);
}

} // namespace
