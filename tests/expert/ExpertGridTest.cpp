// The grid fill without a window: which descriptors a node shows, in which
// order and how, and the Celsius/Fahrenheit rule of the range records.
#include "expert/ExpertGrid.h"

#include "drivers/ParameterListDocument.h"
#include "model/ProgramState.h"
#include "editing/support/ExpertFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QString Module = QStringLiteral("GRID100001");
constexpr qint16 Slot = 2;

FixtureRecord rec(int n, int cls, int inst, const char* def, const char* access = "RW")
{
    FixtureRecord r;
    r.number = n;
    r.cls = cls;
    r.instance = inst;
    r.def = def;
    r.access = access;
    return r;
}

// Input type, units, range high, range low of instance 0; then instance 1,
// then class 1 rows with several access texts and a units text "NULL".
QVector<FixtureRecord> records()
{
    QVector<FixtureRecord> r = {
        rec(1, 0, 0, "Type K"), rec(2, 0, 0, "Degrees Celsius"), rec(3, 0, 0, "1200"),  rec(4, 0, 0, "-200"),
        rec(5, 0, 1, "5"),      rec(6, 1, 0, "6", "w"),          rec(7, 1, 0, "7", ""), rec(8, 1, 0, "8", "R"),
        rec(9, 1, 1, "9")};
    r[0].control = "COMBO";
    r[1].control = "COMBO";
    r[2].dp = "1";
    r[2].max = "1370";
    r[2].min = "-200";
    r[2].units = "degC";
    r[3].max = "1200";
    r[3].min = "-200";
    return r;
}

class GridFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.writeModule(Module, records());
        ExpertInstallation::place(1, Module, records());
        ExpertInstallation::place(Slot, Module, records());
        SlotRecord(Slot, 1)->raw_Value = "3";
    }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.cell(r, c);
        return out;
    }
    ExpertInstallation fixture;
    ExpertGridModel model;
    ExpertEditorState state;
};

TEST_F(GridFill, ANodeShowsItsDescriptorsInTheListFileOrder)
{
    struct Case {
        const char* key;
        QStringList values;
        const char* why;
    } cases[] = {
        {"2_Ins0-0", {"Type K", "Degrees Celsius", "1200", "-200"}, "one instance of a loop class"},
        {"2_Ins0-1", {"5"}, "the other instance"},
        {"2_Cls0", {"Type K", "Degrees Celsius", "1200", "-200", "5"}, "every instance of the class"},
        {"2_Cls1", {"6", "8", "9"}, "access \"w\" and \"R\" show a row in any case, \"\" hides it"},
        {"2_Mod", {}, "a module node matches no descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FillExpertGrid(model, c.key, state), GridFillOutcome::Filled);
        EXPECT_EQ(column(ColValue), c.values);
        EXPECT_EQ(State().CurrentSlot, Slot);
    }
    FillExpertGrid(model, "2_Ins0-0", state);
    EXPECT_EQ(column(ColAddress).first(), "2.0.0.1");
    EXPECT_EQ(column(ColName).at(2), "Parameter 3");
    EXPECT_EQ(column(ColUnits), QStringList({"", "", "degC", ""})) << "\"NULL\" shows nothing";
    EXPECT_EQ(column(ColRecord), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(column(ColMaximum).at(2), "1370");
    EXPECT_TRUE(state.GridJustFilled);
    EXPECT_TRUE(Flags().SystemChanged);
}

TEST_F(GridFill, AModuleNameInOtherLettersIsTheModulesInEverySlot)
{
    QVector<FixtureRecord> bus = records();
    bus[0].moduleName = Module.toLower();
    ExpertInstallation::place(9, Module, bus);
    FillExpertGrid(model, "9_Ins0", state);
    EXPECT_EQ(column(ColValue), QStringList({"Type K", "Degrees Celsius", "1200", "-200", "5"}))
        << "the bus module's instance node shows every instance; a name in other letters is its";
    EXPECT_TRUE(column(ColAddress).first().startsWith("14."));

    QVector<FixtureRecord> loop = records();
    loop[0].moduleName = Module.toLower();
    ExpertInstallation::place(3, Module, loop);
    FillExpertGrid(model, "3_Ins0-0", state);
    EXPECT_EQ(column(ColValue).first(), "Type K") << "a loop module's name may differ in letter case";
}

TEST_F(GridFill, ListRecordsOutsideTheSlotAreSkippedQuietly)
{
    const QString list =
        QStringLiteral(
            "<dataroot><%1_pl_en><CM_Record_Number>1</CM_Record_Number><Param_Screen_Text>A</Param_Screen_Text>"
            "<Parameter_Units>NULL</Parameter_Units></%1_pl_en>"
            "<%1_pl_en><CM_Record_Number>40</CM_Record_Number><Param_Screen_Text>B</Param_Screen_Text>"
            "<Parameter_Units>NULL</Parameter_Units></%1_pl_en>"
            "<%1_pl_en><CM_Record_Number>2</CM_Record_Number><Param_Screen_Text>C</Param_Screen_Text>"
            "<Parameter_Units>NULL</Parameter_Units></%1_pl_en></dataroot>")
            .arg(Module);
    fixture.install.write(QStringLiteral("data/Drivers/%1/En/%1_pl_En.xml").arg(Module), list.toUtf8());
    EXPECT_EQ(FillExpertGrid(model, "1_Ins0-0", state), GridFillOutcome::Filled);
    EXPECT_EQ(column(ColName), QStringList({"A", "C"})) << "record 40 would lie in the next slot";
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
}

TEST_F(GridFill, FailuresAreReported)
{
    Flags().ShowErrorMessages = 1;
    fixture.removeFile(Module, "_pl_");
    EXPECT_EQ(FillExpertGrid(model, "2_Ins0-0", state), GridFillOutcome::ListFailed);
    // The file was named where the module was put into its slot: the fill
    // says nothing.
    EXPECT_TRUE(fixture.prompter.boxTexts().isEmpty()) << fixture.prompter.boxTexts().join('|').toStdString();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(State().CurrentSlot, Slot);

    fixture.prompter.clear();
    fixture.install.write(
        QStringLiteral("data/Drivers/%1/En/%1_pl_En.xml").arg(Module),
        QStringLiteral("<r><%1_pl_en><CM_Record_Number>x</CM_Record_Number></%1_pl_en></r>").arg(Module).toUtf8());
    EXPECT_EQ(FillExpertGrid(model, "2_Cls0", state), GridFillOutcome::Failed);
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList {"Error In ErrMaintrvExpertClassClickHandler"});
}

// Every field of every descriptor a fill could write, for a before/after look.
QStringList LiveValues()
{
    QStringList out;
    const coll_Descriptor& live = LiveDescriptors();
    for (qint32 p = 1; p <= live.Count(); ++p) {
        const DescriptorPtr d = live.Item(p);
        out << QStringLiteral("%1/%2: %3|%4|%5|%6")
                   .arg(d->Module)
                   .arg(d->Record_number)
                   .arg(d->default_value, d->raw_Value, d->maximum_value, d->minimum_value);
    }
    return out;
}

// The range follows a unit switch in the relation walk of the list edit
// (the open, the read-back and the wizards give it the same): the refill
// after it only notes the switch and converts nothing, neither then nor in
// a second fill.
TEST_F(GridFill, AFillAfterAUnitSwitchConvertsNothing)
{
    // The list editor has set the units record to Fahrenheit.
    SlotRecord(Slot, 2)->default_value = "Degrees Fahrenheit";
    NoteUnitSwitch(state, Slot, 2);
    EXPECT_EQ(state.PendingUnitAddress, "0.0.2");
    const QStringList before = LiveValues();
    FillExpertGrid(model, "2_Ins0-0", state);
    EXPECT_EQ(LiveValues(), before);
    EXPECT_TRUE(state.FahrenheitLatch);
    EXPECT_TRUE(state.PendingUnitAddress.isEmpty());
    FillExpertGrid(model, "2_Ins0-0", state);
    EXPECT_EQ(LiveValues(), before);
}

TEST_F(GridFill, NoConversionForAnInputTypeCode32OrAbove)
{
    SlotRecord(Slot, 1)->raw_Value = "40";
    SlotRecord(Slot, 2)->default_value = "Degrees Fahrenheit";
    NoteUnitSwitch(state, Slot, 2);
    FillExpertGrid(model, "2_Ins0-0", state);
    EXPECT_EQ(SlotRecord(Slot, 3)->default_value, "1200");
    EXPECT_EQ(state.PendingUnitAddress, "0.0.2");
}

TEST_F(GridFill, TheUnitRuleKeepsToTheSlot)
{
    // A units record last in its slot, the next slot's first records after it.
    QVector<FixtureRecord> shortModule = {rec(1, 0, 0, "Type K"), rec(2, 0, 0, "Degrees Fahrenheit")};
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ExpertInstallation::place(1, Module, shortModule);
    ExpertInstallation::place(Slot, Module, records());
    SlotRecord(1, 1)->raw_Value = "3";
    state.PendingUnitAddress = "0.0.2";
    EXPECT_EQ(FillExpertGrid(model, "1_Ins0-0", state), GridFillOutcome::Filled);
    EXPECT_EQ(SlotRecord(Slot, 1)->default_value, "Type K");
    EXPECT_EQ(SlotRecord(Slot, 2)->default_value, "Degrees Celsius") << "the next module is not converted";
}

TEST_F(GridFill, LookingAtAnyNodeChangesNoValue)
{
    // A range record whose raw value is not its text: nothing a look does
    // may bring them together.
    SlotRecord(Slot, 3)->raw_Value = "12000";
    SlotRecord(Slot, 4)->raw_Value = "-2000";
    const QStringList before = LiveValues();
    for (const char* key : {"2_Cls0", "2_Ins0-0", "2_Ins0-1", "2_Cls1", "2_Ins1-0", "2_Ins1-1", "2_Mod", "2_Cls0"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(FillExpertGrid(model, key, state), GridFillOutcome::Filled);
        EXPECT_EQ(LiveValues(), before);
    }
}

// The units record of a module that lays its records out otherwise: the two
// after it are another class's list records (bits of an option word). Their
// codes are never overwritten with their texts nor converted, by a look or
// by the refills of a list edit.
TEST_F(GridFill, TheUnitRuleTouchesOnlyItsOwnLoopsRangeRecords)
{
    QVector<FixtureRecord> r = {rec(1, 0, 0, "Type K"), rec(2, 0, 0, "Degrees Celsius"), rec(3, 2, 0, "Output 1"),
                                rec(4, 2, 0, "PID"), rec(5, 0, 0, "1200")};
    for (int k : {0, 1, 2, 3})
        r[k].control = "COMBO";
    r[2].dataType = r[3].dataType = "BIT";
    fixture.writeModule(Module, r);
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ExpertInstallation::place(Slot, Module, r);
    SlotRecord(Slot, 1)->raw_Value = "3";
    SlotRecord(Slot, 3)->raw_Value = "0";
    SlotRecord(Slot, 4)->raw_Value = "1";
    const QStringList before = LiveValues();

    EXPECT_EQ(FillExpertGrid(model, "2_Cls0", state), GridFillOutcome::Filled);
    state.ComboEditArmed = true; // the refill of a list edit
    state.FahrenheitLatch = true;
    EXPECT_EQ(FillExpertGrid(model, "2_Ins0-0", state), GridFillOutcome::Filled);
    EXPECT_EQ(LiveValues(), before) << "back to Celsius copies nothing into another class's codes";

    SlotRecord(Slot, 2)->default_value = "Degrees Fahrenheit";
    NoteUnitSwitch(state, Slot, 2);
    EXPECT_EQ(FillExpertGrid(model, "2_Ins0-0", state), GridFillOutcome::Filled);
    EXPECT_EQ(SlotRecord(Slot, 3)->default_value, "Output 1") << "no list text is converted";
    EXPECT_EQ(SlotRecord(Slot, 4)->default_value, "PID");
    EXPECT_EQ(SlotRecord(Slot, 3)->raw_Value, "0");
    EXPECT_EQ(SlotRecord(Slot, 5)->default_value, "1200");
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
}

} // namespace
