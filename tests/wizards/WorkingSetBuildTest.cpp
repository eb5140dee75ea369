// The loop wizard's set built from the driver files, and the relation
// updates of both wizards' sets, on a fixture module that uses every
// expression form, in both locale variants. The expected tables are made by
// hand from the rules:
//  - the build: decimal places read the live decimal places and the set
//    built so far; values and limits read the live values and the driver
//    texts; leftovers go to the resolvers, which fall back on the set;
//  - the updates: everything reads the set (the decimal places of a
//    reference the live set), references read the value, maximum or
//    minimum they name, only "=" reads the set's value in a condition, a
//    plain text writes nothing, a chain that matches nothing keeps the value.
#include "support/WorkingSetFixture.h"

#include "editing/ValueEdit.h"
#include "model/ProgramState.h"
#include "wizards/WizardState.h"
#include "wizards/WorkingSet.h"

#include <gtest/gtest.h>

namespace {

using Table = std::vector<RecordValues>;

class WorkingSetBuild : public ::testing::TestWithParam<const char*> {
protected:
    WorkingSetBuild() : fixture(QString::fromLatin1(GetParam())) {}
    void SetUp() override
    {
        ASSERT_TRUE(fixture.install.ok());
        fixture.writeFiles();
        fixture.setLive();
    }
    // An edit as a wizard's editor makes it: value and raw value into the
    // set, then the set's relation update on the record.
    static void edit(WizardSet which, int record, const QString& value, const QString& raw)
    {
        const DescriptorPtr d = WorkingSetItem(*WorkingSetOf(which), record);
        d->default_value = WorkingSetFixture::v(value);
        d->raw_Value = WorkingSetFixture::v(raw);
        const QString number = QString::number(record);
        if (which == WizardSet::Loop)
            EXPECT_TRUE(ReLCLoadDriverValues(WorkingSetFixture::Slot, number));
        else
            EXPECT_TRUE(ReOCLoadDriverValues(WorkingSetFixture::Slot, number));
    }
    WorkingSetFixture fixture;
};

INSTANTIATE_TEST_SUITE_P(Variants, WorkingSetBuild, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

TEST_P(WorkingSetBuild, TheBuiltSetEqualsTheHandMadeTable)
{
    QVector<bool> pointer;
    Wizards().setBusyPointer = [&](bool on) { pointer << on; };
    ASSERT_TRUE(LCLoadDriverValues(WorkingSetFixture::Module));
    EXPECT_EQ(pointer, (QVector<bool> {true, false}));
    const coll_Descriptor& set = WorkingSetFixture::loopSet();
    ASSERT_EQ(set.Count(), 7);
    const Table expected = {
        //  dp  value    maximum  minimum  raw
        {101, 0, "Type K", "2", "0", "1"}, // a list value's code from the value-list file
        {102, 0, "Celsius", "1", "0", "0"},
        {103, 1, "25.5", "1370", "-200", "25.5"}, // "=" and "<>" compare the driver text of 101
        {104, 1, "35.5", "990", "-100", "35.5"},  // live 103: places 0 + 1, 30.5 + 5, 1000 - 10, -100 / 2 unchanged
        {105, 2, "30.5", "100", "-100", "30.5"},  // places: "=" on the set's 101 ends the chain; "*2" unchanged;
                                                  // "<" on driver texts; a "<>" result reads live 103
        {106, 0, "25.5", "991", "-201", "25.5"},  // leftovers of live 107 resolved: the driver's 103 value;
                                                  // set 104's maximum + 1 and set 103's minimum - 1
        {107, 0, "0", "100", "0", "0"},           // a places chain that matches nothing gives 0
    };
    ExpectRecords(set, expected);
    // The other members come from the driver record as they stand.
    const clsDescriptor& d = *set.Item(4);
    EXPECT_EQ(d.Module, WorkingSetFixture::Slot);
    EXPECT_EQ(d.Class, 3);
    EXPECT_EQ(d.Instance, 0);
    EXPECT_EQ(d.parameter_address, 4);
    EXPECT_EQ(d.module_name, "Fixture");
    EXPECT_EQ(d.version_major, 2);
    EXPECT_EQ(d.version_minor, 1);
    EXPECT_EQ(d.help_index, "H104");
    EXPECT_EQ(d.balloon_text, "");
    EXPECT_EQ(d.control_type, "TEXT");
    EXPECT_TRUE(d.Key.isEmpty());
    // Nothing of the live set changed, and nothing was reported.
    EXPECT_EQ(LiveDescriptors().Item(4 + 6)->default_value, WorkingSetFixture::liveStart()[6].value);
    EXPECT_EQ(fixture.prompter.shown.size(), 0);
}

// Every module opens on its current values, whatever its loop count: a set
// built from the driver would give every loop the driver's input type and
// that sensor's limits.
TEST_P(WorkingSetBuild, EveryModuleOpensOnItsCurrentValues)
{
    ASSERT_TRUE(LoadLoopWizardWorkingSet());
    EXPECT_EQ(WorkingSetItem(WorkingSetFixture::loopSet(), 103)->default_value, WorkingSetFixture::v("30.5"));
}

TEST_P(WorkingSetBuild, TwoBuildsShareNothing)
{
    ASSERT_TRUE(LCLoadDriverValues(WorkingSetFixture::Module));
    const DescriptorCollectionPtr first = WorkingSetOf(WizardSet::Loop);
    first->Item(1)->default_value = "edited";
    ASSERT_TRUE(LCLoadDriverValues(WorkingSetFixture::Module));
    const DescriptorCollectionPtr second = WorkingSetOf(WizardSet::Loop);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->Item(1)->default_value, "Type K");
    for (const DescriptorPtr& a : *first)
        for (const DescriptorPtr& b : *second)
            EXPECT_NE(a, b);
}

TEST_P(WorkingSetBuild, AfterEachEditTheLoopUpdateEqualsTheHandMadeTable)
{
    // A one-loop module opens on its current values.
    ASSERT_TRUE(LCLoadCurrentValues("2"));
    struct Step {
        int record;
        const char* value;
        const char* raw;
        Table expected;
        const char* why;
    };
    const Step steps[] = {
        {101,
         "Type J",
         "0",
         {
             {103, 0, "30.5", "760", "-100", "30.5"}, // plain places and value write nothing; a "<>" match is held
             {104, 1, "35.5", "750", "-100", "35.5"}, // places from live 103; limits read the set's 103 limits
             {105, 2, "30.5", "100", "-100", "30.5"}, // no places clause holds: kept
             {106, 0, "25.5", "", "-101", "25.5"},    // "=" on the set's 101 fails: the value is kept, the
                                                      // maximum, whose chain no clause satisfies, empty (as an
                                                      // open gives it); the held "<>" leftover is resolved and
                                                      // written
         },
         "input type J"},
        {101,
         "Type K",
         "1",
         {
             {103, 0, "30.5", "1370", "-100", "30.5"},
             {105, 2, "30.5", "100", "-100", "30.5"},
             {106, 0, "25.5", "1361", "-101", "25.5"}, // leftovers: the driver's 103 value; set 104's maximum + 1
         },
         "input type K"},
        {103, "40", "40", {{104, 1, "45", "1360", "-100", "45"}}, "a value the next record's references read"},
        {102,
         "Fahrenheit",
         "1",
         {
             {105, 2, "40", "100", "-100", "40"}, // ">" and "<" still compare the driver's "Celsius"
         },
         "units: only \"=\" sees the set"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        edit(WizardSet::Loop, s.record, s.value, s.raw);
        ExpectRecords(WorkingSetFixture::loopSet(), s.expected);
    }
    // Records outside the relation lists are untouched; the live set too.
    EXPECT_EQ(WorkingSetItem(WorkingSetFixture::loopSet(), 107)->maximum_value,
              WorkingSetFixture::v("#104.Maximum_Value+1"));
    EXPECT_EQ(LiveDescriptors().Item(4 + 2)->maximum_value, "1000");
    EXPECT_EQ(fixture.prompter.shown.size(), 0);
}

TEST_P(WorkingSetBuild, OneEditShowsTheLoopAndOutputUpdatesDiffer)
{
    // Both wizards open on the same live values: 101 "Type J", 102
    // "Fahrenheit", and a maximum of 107 that holds a "#" but is no
    // expression, so that it never resolves.
    const DescriptorPtr input = LiveDescriptors().Item(4);
    input->default_value = "Type J";
    input->raw_Value = "0";
    LiveDescriptors().Item(5)->default_value = "Fahrenheit";
    LiveDescriptors().Item(10)->maximum_value = "x#y";
    ASSERT_TRUE(LCLoadCurrentValues("2"));
    ASSERT_TRUE(OCLoadCurrentValues("2"));

    // The loop update resolves 106's maximum after its first clause: the
    // text does not settle, which ends the update (106's minimum and raw
    // value are not reached). Its "<>" matches hold their results only.
    const DescriptorPtr loopInput = WorkingSetItem(WorkingSetFixture::loopSet(), 101);
    loopInput->default_value = "Type K";
    loopInput->raw_Value = "1";
    EXPECT_FALSE(ReLCLoadDriverValues(WorkingSetFixture::Slot, "101"));
    EXPECT_EQ(fixture.errorReports("ErrWizReLCLoadDriverValuesHandler"), 1);
    EXPECT_EQ(fixture.prompter.shown.size(), 1);
    ExpectRecords(WorkingSetFixture::loopSet(), {
                                                    {103, 0, "30.5", "1370", "-100", "30.5"},
                                                    {105, 2, "30.5", "100", "-100", "30.5"},
                                                    {106, 0, "25.5", "x#y", "-5", "25.5"},
                                                });

    // The output update writes its "<>" matches and resolves once, after
    // the chain: the second clause has replaced the text by then. Its
    // leftover falls back on the output set (103's minimum there is -200).
    fixture.prompter.clear();
    edit(WizardSet::Output, 101, "Type K", "1");
    EXPECT_EQ(fixture.prompter.shown.size(), 0);
    ExpectRecords(WorkingSetFixture::outputSet(), {
                                                      {103, 0, "30.5", "1370", "-200", "30.5"},
                                                      {105, 2, "30.5", "100", "-200", "30.5"},
                                                      {106, 0, "25.5", "500", "-201", "25.5"},
                                                  });
}

// 104's limits name 103's ("#103.Maximum_Value-10", "#103.Minimum_Value/2")
// and 104 is on 101's relation list: after a change of 101 in either
// wizard, 104's limits are 103's new limits, as building the set gives
// them, never 103's value (30.5 - 10 would put the maximum below 104's own
// value 35.5 and under its minimum 30.5). The two sets differ only in 103's
// minimum: the output update writes a "<>" match, the loop update holds it.
TEST_P(WorkingSetBuild, BothUpdatesReadTheLimitAReferenceNames)
{
    const struct {
        WizardSet which;
        const char* minimum;
        const char* name;
    } sets[] = {{WizardSet::Loop, "-100", "loop"}, {WizardSet::Output, "-200", "output"}};
    for (const auto& s : sets) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.which == WizardSet::Loop ? LCLoadCurrentValues("2") : OCLoadCurrentValues("2"));
        edit(s.which, 101, "Type J", "0");
        ExpectRecords(*WorkingSetOf(s.which), {
                                                  {103, 0, "30.5", "760", s.minimum, "30.5"},
                                                  {104, 1, "35.5", "750", s.minimum, "35.5"},
                                              });
    }
    EXPECT_EQ(fixture.prompter.shown.size(), 0);
}

TEST_P(WorkingSetBuild, TheValueEditPathRunsTheSetsOwnUpdate)
{
    ASSERT_TRUE(LCLoadCurrentValues("2"));
    ValueEditContext context = WorkingSetEditContext(WizardSet::Loop, WorkingSetFixture::Slot);
    const ValueEditResult result = EditParameterValue(context, 101, "Type J");
    ASSERT_TRUE(result.ok()) << ValueEditMessage(result).toStdString();
    ExpectRecords(WorkingSetFixture::loopSet(), {
                                                    {101, 0, "Type J", "2", "0", "0"},
                                                    {103, 0, "30.5", "760", "-100", "30.5"},
                                                });
    EXPECT_FALSE(Flags().ConfigurationModified) << "a working set is not the configuration";
    EXPECT_EQ(LiveDescriptors().Item(4)->default_value, "Type K");
}

} // namespace
