// The recomputation of related records: one listed record's driver texts per
// row, the live set it reads, and what the walk leaves in that record.
#include "editing/RelationWalk.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "support/ExpertFixture.h"

#include <gtest/gtest.h>

namespace {

const QString Module = QStringLiteral("RELMOD");
constexpr qint16 Slot = 2;

// Record 1 changes and lists record 2, whose texts each row gives. Record 3
// has driver texts that differ from its live values (driver default 7, live
// 10); record 4 is a list (Off, Heat, Cool with codes 0, 1, 2); record 5's
// live value is an unresolved reference to record 3.
struct Row {
    // Printed with SCOPED_TRACE, so a failed check names its row.
    const char* why;
    // The next four are driver texts: a plain value, a reference such as "#1{S}Decimal_Points+1",
    // or a chain of #IF clauses.
    const char* dp;
    const char* def;
    const char* max;
    const char* min;
    const char* control;
    // Expected in record 2 afterwards ("old" values: dp 0, "old", "M", "m").
    int expDp;
    // Expected texts may hold {D}, which is filled with the decimal mark of the locale under test.
    const char* expDef;
    // "M" here and "m" in the minimum mean that the walk did not rewrite that limit, which is what
    // a plain driver limit leads to.
    const char* expMax;
    const char* expMin;
    // For a COMBO record this is the code from the value list, empty when the value is no entry;
    // for the others it equals the value.
    const char* expRaw;
};

// The reference row in numbers: record 1 has 2 places, value 2 and maximum 150, so the places are
// 2 + 1 = 3, the value is 2 + 2 = 4 although the text names the maximum, and the maximum is 150 -
// 145 = 5. The minimum is record 4's raw value 1, not its text "Heat". Chains differ by field: in
// a value the first clause that holds decides (7, not 8), in a limit the last one does (200, not
// 100).
const Row rows[] = {
    {"plain texts: decimal places and the literal value; limits keep theirs", "1", "Off", "100", "0", "TEXT", 1, "Off",
     "M", "m", "Off"},
    {"a literal 5 on a record with decimal places: no \".0\" outside a chain", "1", "5", "100", "0", "TEXT", 1, "5",
     "M", "m", "5"},
    {"references: decimal places of 1 plus 1; value of 1 (whatever field is named) plus 2; a limit reads the limit "
     "it names, a value its raw value",
     "#1{S}Decimal_Points+1", "#1{S}Maximum_Value+2", "#1{S}Maximum_Value-145", "#4{S}Default_Value", "TEXT", 3, "4",
     "5", "1", "4"},
    {"'=' on the live value ends a value chain; the \".0\" rule follows", "2",
     "#IF(1{S}Default_Value=2)7#IF(1{S}Default_Value=2)8#", "100", "0", "TEXT", 2, "7{D}0", "M", "m", "7{D}0"},
    {"a value chain in which no clause holds keeps the value (no chain text reaches it)", "2",
     "#IF(1{S}Default_Value=9)7#", "100", "0", "TEXT", 2, "old", "M", "m", "old"},
    {"'>' compares driver texts as texts: \"7\" > \"10\"; a limit chain in which no clause holds leaves the limit "
     "empty, as the open gives it",
     "0", "1", "#IF(3{S}Default_Value>10)50#", "#IF(3{S}Default_Value<7)-5#", "TEXT", 0, "1", "50", "", "1"},
    {"limit chains: the last clause that holds decides; '<>' reads the driver text", "0", "1",
     "#IF(1{S}Default_Value=2)100#IF(3{S}Default_Value<>0)200#", "#IF(1{S}Default_Value=9)1#", "TEXT", 0, "1", "200",
     "", "1"},
    {"a result that names another record's live maximum", "0", "#IF(1{S}Default_Value=2)3{S}Maximum_Value#", "100", "0",
     "TEXT", 0, "100", "M", "m", "100"},
    {"a result naming a live value that is itself an expression goes to the resolver", "0",
     "#IF(1{S}Default_Value=2)5{S}Default_Value#", "100", "0", "TEXT", 0, "7", "M", "m", "7"},
    {"a reference to the record itself reads the text just written", "0", "#2{S}Default_Value+3", "100", "0", "TEXT", 0,
     "3", "M", "m", "3"},
    {"a list record's raw value is the code of its value", "0", "On", "100", "0", "COMBO", 0, "On", "M", "m", "5"},
    {"a list record whose value is no entry gets no code", "0", "Nope", "100", "0", "COMBO", 0, "Nope", "M", "m", ""},
    {"the \".0\" rule never touches a list record: it shows an entry of its list, with that entry's code", "1",
     "#IF(1{S}Default_Value=2)Off#", "100", "0", "COMBO", 1, "Off", "M", "m", "0"},
    {"decimal places from a chain that matches nothing keep theirs; the \".0\" rule reads the record's own",
     "#IF(1{S}Default_Value=9)3#", "#IF(1{S}Default_Value=2)12#", "100", "0", "TEXT", 0, "12", "M", "m", "12"},
    {"a lower-case #if( is a chain", "0", "#if(1{S}Default_Value=2)9#", "#if(1{S}Default_Value=2)90#", "0", "TEXT", 0,
     "9", "90", "m", "9"},
};

// Each test runs once per decimal separator, which is the test parameter. The live set is global
// state, so a test that loops over several cases has to build it anew for each one.
class RelationWalk : public ::testing::TestWithParam<const char*> {
protected:
    // Writes the driver files, places the same records in slots 1 and 2, then overwrites the live
    // values of slot 2 alone. Driver texts and live values differ from then on, so a result shows
    // which of the two the walk read. Call it on an empty live set. The default relation list
    // "2;#" makes record 1 name record 2 once.
    void fitModule(const Row& row, const QString& relationsOfOne = QStringLiteral("2;#"))
    {
        FixtureRecord r1;
        r1.number = 1;
        r1.def = "2";
        r1.relations = relationsOfOne;
        FixtureRecord r2;
        r2.number = 2;
        r2.dp = row.dp;
        r2.def = row.def;
        r2.max = row.max;
        r2.min = row.min;
        r2.control = row.control;
        FixtureRecord r3;
        r3.number = 3;
        r3.def = "7";
        r3.max = "90";
        FixtureRecord r4;
        r4.number = 4;
        r4.def = "Heat";
        r4.control = "COMBO";
        FixtureRecord r5;
        r5.number = 5;
        // Record 2's codes are 0 and 5 rather than 0 and 1, so the code of "On" cannot be confused
        // with its place in the list.
        fixture.writeModule(Module, {r1, r2, r3, r4, r5},
                            {{2, "Off;On;#", "0;5;#"}, {4, "Off;Heat;Cool;#", "0;1;2;#"}});
        // Slot 1 before slot 2, so positions are relative to the slot.
        ExpertInstallation::place(1, Module, {r1, r2, r3, r4, r5});
        ExpertInstallation::place(Slot, Module, {r1, r2, r3, r4, r5});
        // Changes the live descriptor directly and leaves the driver files as they are. Only the
        // value has its {D} filled in, so limits and raw values must be given without a decimal
        // mark. Record 1 gets value 2 but raw value 20 and maximum 150, which makes it visible
        // which field a reference took.
        auto set = [](int r, int dp, const char* def, const char* max, const char* min, const char* raw) {
            const DescriptorPtr d = SlotRecord(Slot, r);
            d->decimal_points = static_cast<qint16>(dp);
            d->default_value = ExpertInstallation::filled(def);
            d->maximum_value = max;
            d->minimum_value = min;
            d->raw_Value = raw;
        };
        set(1, 2, "2", "150", "-40", "20");
        set(2, 0, "old", "M", "m", "r");
        set(3, 1, "10", "100", "0", "10");
        set(4, 0, "Heat", "2", "0", "1");
        set(5, 0, "#3{S}Default_Value", "100", "0", "x");
    }

    ExpertInstallation fixture {QString::fromUtf8(GetParam())};
};

TEST_P(RelationWalk, RecomputesTheListedRecordFromItsDriverTexts)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The order matters: the reset comes first, then the separator and an empty live set are
        // put in place, and only then are the records placed. Without the new set, the records of
        // the row before would still be there.
        ResetProgramState();
        SetDecimalSeparator(GetParam());
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        fitModule(row);
        // The second argument is the number of the changed record, as text. The walk starts from
        // that record's relation list and returns true once it has run.
        ASSERT_TRUE(reloadExpGrid(Slot, "1"));
        const DescriptorPtr d = SlotRecord(Slot, 2);
        EXPECT_EQ(d->decimal_points, row.expDp);
        EXPECT_EQ(d->default_value, ExpertInstallation::filled(row.expDef));
        EXPECT_EQ(d->maximum_value, ExpertInstallation::filled(row.expMax));
        EXPECT_EQ(d->minimum_value, ExpertInstallation::filled(row.expMin));
        EXPECT_EQ(d->raw_Value, ExpertInstallation::filled(row.expRaw));
        EXPECT_EQ(SlotRecord(Slot, 1)->default_value, "2") << "the changed record is not evaluated again";
        EXPECT_EQ(SlotRecord(Slot, 3)->default_value, "10") << "an unlisted record is left alone";
        // The fixture outlives the rows, so a message box from one row also fails the check in
        // each row after it.
        EXPECT_TRUE(fixture.prompter.shown.isEmpty());
    }
}

// The maximum adds 1 to itself, so the value it ends with counts the passes: "M" is no number and
// counts as 0, the first pass gives 1 and the second 2.
TEST_P(RelationWalk, TheListDecidesWhatIsEvaluatedAndHowOften)
{
    // Only the driver texts of this row are used; what is expected comes from the cases below.
    const Row twice = {"", "0", "5", "#2{S}Maximum_Value+1", "0", "TEXT", 0, "5", "", "m", "5"};
    struct Case {
        const char* relations;
        const char* max;
        const char* why;
    } cases[] = {
        {"#", "M", "an empty list recomputes nothing"},
        {"2;#", "1", "once: the maximum reads the old maximum (no number: 0) plus 1"},
        {"2;2;#", "2", "twice: the second pass reads the maximum the first one set"},
        {"9;#", "M", "a listed number without a driver record recomputes nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetProgramState();
        SetDecimalSeparator(GetParam());
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        fitModule(twice, c.relations);
        // True in all four cases: an empty list and a number without a driver record are valid
        // input with nothing to do, not failures.
        ASSERT_TRUE(reloadExpGrid(Slot, "1"));
        EXPECT_EQ(SlotRecord(Slot, 2)->maximum_value, c.max);
    }
}

// Each entry of a relation list must end with ";" and the list with "#". That makes "#" a valid
// empty list, while a text without any characters is malformed and throws.
TEST_P(RelationWalk, MalformedDriverDataStopsTheWalkWithAFailure)
{
    // The expected fields stay empty because the walk throws before there is a result to compare.
    const Row plain = {"", "0", "5", "100", "0", "TEXT", 0, "", "", "", ""};
    struct Case {
        const char* relations;
        const char* why;
    } cases[] = {
        {"2#", "the last entry without \";\""},
        {"2;;#", "an empty entry"},
        {"", "an empty list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetProgramState();
        SetDecimalSeparator(GetParam());
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        fitModule(plain, c.relations);
        EXPECT_THROW(reloadExpGrid(Slot, "1"), Failure);
    }
}

TEST_P(RelationWalk, ARecordTheSlotDoesNotHoldNeverLandsInTheNextModule)
{
    // The driver lists record 6, but the slot's descriptors stop at 5: the
    // position rule alone would name the next slot's first descriptor.
    fitModule({"", "0", "5", "100", "0", "TEXT", 0, "", "", "", ""});
    // The driver file is written again after the slots were filled, so it knows six records while
    // both slots still hold five.
    FixtureRecord r1;
    r1.number = 1;
    r1.relations = "6;#";
    FixtureRecord r6;
    r6.number = 6;
    // Differs from the 2 that slot 2's first record holds, so a value written there by mistake
    // would show.
    r6.def = "99";
    fixture.writeModule(Module, {r1, FixtureRecord {2}, FixtureRecord {3}, FixtureRecord {4}, FixtureRecord {5}, r6});
    // Slot 1 takes positions 1 to 5 and slot 2 starts at 6. For record 6 of slot 1 the position
    // rule gives 1 + 6 - 1 = 6, which is record 1 of slot 2, so that is the record to watch.
    const QString before = SlotRecord(Slot, 1)->default_value;
    // The walk runs on slot 1 here, because only that slot has another module's descriptors right
    // behind it.
    EXPECT_THROW(reloadExpGrid(1, "1"), Failure);
    EXPECT_EQ(SlotRecord(Slot, 1)->default_value, before);
}

TEST_P(RelationWalk, MissingFilesChangeNothing)
{
    // The value-list file and the driver file are taken away in turn; either one missing is enough
    // to stop the walk before it changes anything.
    for (const char* infix : {"_prmv_", "_drv_"}) {
        SCOPED_TRACE(infix);
        ResetProgramState();
        SetDecimalSeparator(GetParam());
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        fitModule({"", "0", "5", "100", "0", "TEXT", 0, "", "", "", ""});
        // The prompter is shared by both rounds. Without this, the second round would also find
        // the box of the first.
        fixture.prompter.clear();
        // Has to follow fitModule, which writes both files.
        fixture.removeFile(Module, infix);
        // A file that cannot be loaded gives false and one message box, unlike malformed relation
        // data, which throws.
        EXPECT_FALSE(reloadExpGrid(Slot, "1"));
        EXPECT_EQ(fixture.prompter.boxTexts(), QStringList {"Failed to load xml data from file."});
        EXPECT_EQ(SlotRecord(Slot, 2)->default_value, "old");
    }
}

// Record 1 (a sensor) lists record 2 (the range). Record 3 (a setpoint)
// names the range's limits and places, record 4 (a ramp) names the
// setpoint's maximum, record 5 names the sensor itself, record 6 names
// nothing that changed and record 7 names itself. After the walk, records 3
// to 5 have their places and limits worked out again, as an open works them
// out, and keep their values; 6 and 7 are left alone.
TEST_P(RelationWalk, RecordsThatNameAChangedRecordFollowItsLimitsAndKeepTheirValues)
{
    ResetProgramState();
    SetDecimalSeparator(GetParam());
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    // Builds the driver side of a record; the set helper further down gives the live side.
    auto record = [](int n, const char* dp, const char* def, const char* max, const char* min) {
        FixtureRecord r;
        r.number = n;
        r.dp = ExpertInstallation::filled(dp);
        r.def = ExpertInstallation::filled(def);
        r.max = ExpertInstallation::filled(max);
        r.min = ExpertInstallation::filled(min);
        return r;
    };
    // The driver's value for the sensor is "K" and the live one "T". The chains test for T, so
    // they hold only when the live value is read.
    FixtureRecord sensor = record(1, "0", "K", "9", "0");
    sensor.relations = "2;#";
    // The changes pass from record to record. Record 2 becomes 400 with one place; record 3 takes
    // its place and limits from 2, record 4 its maximum 400 from 3, and record 6 its maximum 0
    // from the minimum of 4. Record 5 depends directly on the sensor and gets 50. Record 7 names
    // only itself, so its maximum stays 5 and does not grow to 6.
    const QVector<FixtureRecord> records = {
        sensor,
        record(2, "#IF(1{S}Default_Value=T)1#", "#IF(1{S}Default_Value=T)400#", "#IF(1{S}Default_Value=T)400#", "-200"),
        record(3, "#2{S}Decimal_Points", "100", "#2{S}Maximum_Value", "#2{S}Minimum_Value"),
        record(4, "1", "0", "#3{S}Maximum_Value", "0"),
        record(5, "0", "1", "#IF(1{S}Default_Value=T)50#", "0"),
        record(6, "0", "1", "#4{S}Minimum_Value", "0"),
        record(7, "0", "1", "#7{S}Maximum_Value+1", "0"),
    };
    fixture.writeModule(Module, records);
    ExpertInstallation::place(1, Module, records);
    ExpertInstallation::place(Slot, Module, records);
    auto set = [](int r, const char* value, const char* max, const char* min) {
        const DescriptorPtr d = SlotRecord(Slot, r);
        d->default_value = ExpertInstallation::filled(value);
        d->raw_Value = d->default_value;
        d->maximum_value = max;
        d->minimum_value = min;
        // All records start without decimal places, so a "dp1" in the results below can only come
        // from the walk.
        d->decimal_points = 0;
    };
    set(1, "T", "9", "0");
    set(2, "1370", "1370", "-200");
    set(3, "950", "1370", "-200");
    set(4, "7", "1370", "0");
    set(5, "80", "100", "0");
    set(6, "1", "M", "m");
    set(7, "1", "5", "0");
    ASSERT_TRUE(reloadExpGrid(Slot, "1"));
    // Puts a record into one text, such as "950 dp1 -200..400": value, decimal places, then
    // minimum and maximum.
    auto state = [](int r) {
        const DescriptorPtr d = SlotRecord(Slot, r);
        return QStringLiteral("%1 dp%2 %3..%4")
            .arg(d->default_value)
            .arg(d->decimal_points)
            .arg(d->minimum_value, d->maximum_value);
    };
    // The value came from a chain and is a whole number on a record with one place, so it gets a
    // zero after the mark: 400 becomes 400.0, or 400,0 with a comma.
    EXPECT_EQ(state(2), ExpertInstallation::filled("400{D}0 dp1 -200..400")) << "listed: worked out whole";
    // 950 lies above the new maximum of 400. A record that merely follows is not pulled back into
    // its limits.
    EXPECT_EQ(state(3), "950 dp1 -200..400") << "names the range: its value stays, outside";
    EXPECT_EQ(state(4), "7 dp1 0..400") << "names the setpoint: followed through it";
    EXPECT_EQ(state(5), "80 dp0 0..50") << "names the sensor";
    EXPECT_EQ(state(6), "1 dp0 m..0") << "names a follower: worked out again too (a plain limit is not rewritten)";
    EXPECT_EQ(state(7), "1 dp0 0..5") << "a record naming itself follows nothing";
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
}

// A test name may hold only letters, digits and underscores, so the separators themselves cannot
// serve as names.
INSTANTIATE_TEST_SUITE_P(Locales, RelationWalk, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

} // namespace
