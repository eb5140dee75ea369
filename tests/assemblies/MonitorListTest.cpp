// The monitor list: its slots, the drop of a parameter, freeing a slot, the
// texts with and without a value, and the relabelling.
#include "assemblies/MonitorParameters.h"
#include "assemblies/support/AssemblyFixture.h"

#include <gtest/gtest.h>

namespace {

class MonitorListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.install.ok());
        Slots().SlotModuleType[9] = Samples::EtherNetIP;
        ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
        Slots().SlotModuleName[1] = "Zone 1";
        ASSERT_TRUE(Fit(Samples::ThreeLoop, 3));
        Slots().SlotModuleName[3] = "Quench";
        EnsureMonitorSlots();
        Flags().ConfigurationModified = false;
    }
    const MonitorEntry& node(int position) { return State().trvReadParams->nodes()[position - 1]; }

    // Range High of slot 1 (record 6) and Setpoint of loop 2 of slot 3 (record 44).
    const QString rangeHigh = "1-Par-6-Input-0#T-Range High-RW";
    const QString setpoint2 = "3-Par-44-Control-1#T-Setpoint-RW";
    AssemblyInstallation inst;
};

TEST_F(MonitorListTest, AFreshListHas130Nodes)
{
    const auto& nodes = State().trvReadParams->nodes();
    ASSERT_EQ(nodes.size(), 130);
    EXPECT_EQ(nodes[0].key + "|" + nodes[0].text, "Top|GWENETIP Modbus Bus Module");
    EXPECT_EQ(nodes[1].key + "|" + nodes[1].text, "MonPar|" + LangText("DIAG53"));
    EXPECT_EQ(nodes[2].key + "|" + nodes[2].text, "0_MonPar|" + LangText("DIAG54") + " 000");
    EXPECT_EQ(nodes[129].key + "|" + nodes[129].text, "127_MonPar|" + LangText("DIAG54") + " 127");
    // Shown again: the list stays.
    State().trvReadParams->set(5, {"x", "y"});
    EnsureMonitorSlots();
    EXPECT_EQ(node(6).key, "x");
}

TEST_F(MonitorListTest, DroppingAParameter)
{
    const MonitorDropOutcome out = DropOnMonitorList(MonitorSlotPosition(5), setpoint2, "Setpoint", false);
    EXPECT_TRUE(out.placed);
    EXPECT_TRUE(out.clearSelectionAndEnableSave);
    EXPECT_EQ(node(8).key, "5_ReadParam-" + setpoint2);
    EXPECT_EQ(node(8).text, "Quench -> Control-2 -> Setpoint " + LangText("MOP3"));
    EXPECT_TRUE(Flags().ConfigurationModified) << "a monitor edit is kept by asking to save";
    EXPECT_TRUE(inst.prompter.shown.isEmpty());

    // The same parameter in another slot; instance index 0 shows as -1.
    DropOnMonitorList(MonitorSlotPosition(6), setpoint2, "Setpoint", false);
    EXPECT_EQ(node(9).key, "6_ReadParam-" + setpoint2);
    DropOnMonitorList(MonitorSlotPosition(0), rangeHigh, "Range High", false);
    EXPECT_EQ(node(3).text, "Zone 1 -> Input-1 -> Range High " + LangText("MOP3"));

    // A filled slot asks first; No keeps it.
    inst.prompter.answer(Prompt::No);
    DropOnMonitorList(MonitorSlotPosition(5), rangeHigh, "Range High", false);
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({LangText("MAIN19")}));
    EXPECT_EQ(inst.prompter.shown[0].title, LangText("MAIN20"));
    EXPECT_EQ(node(8).key, "5_ReadParam-" + setpoint2);

    // Online: placed, but the selection and the Save items stay.
    inst.prompter.answer(Prompt::Yes);
    const MonitorDropOutcome online = DropOnMonitorList(MonitorSlotPosition(5), rangeHigh, "Range High", true);
    EXPECT_TRUE(online.placed);
    EXPECT_FALSE(online.clearSelectionAndEnableSave);
    EXPECT_EQ(node(8).key, "5_ReadParam-" + rangeHigh);
}

TEST_F(MonitorListTest, DropsThatPlaceNothing)
{
    const QStringList before = [] {
        QStringList l;
        for (const auto& n : State().trvReadParams->nodes())
            l << n.key + "|" + n.text;
        return l;
    }();
    auto unchanged = [&] {
        QStringList l;
        for (const auto& n : State().trvReadParams->nodes())
            l << n.key + "|" + n.text;
        return l == before;
    };
    // The root, the folder, no node: nothing, not even a question.
    for (int position : {0, 1, 2, 131})
        EXPECT_FALSE(DropOnMonitorList(position, rangeHigh, "Range High", false).clearSelectionAndEnableSave);
    // A module, class or instance node is not dragged.
    EXPECT_FALSE(DropOnMonitorList(4, "1_Ins0-0", "1", false).clearSelectionAndEnableSave);
    // The right-button flag left by another view: cleared, nothing placed.
    Flags().RightButtonDown = true;
    EXPECT_FALSE(DropOnMonitorList(4, rangeHigh, "Range High", false).placed);
    EXPECT_FALSE(Flags().RightButtonDown);
    // A record the module does not have: nothing placed, but Save is enabled.
    const MonitorDropOutcome out = DropOnMonitorList(4, "1-Par-99-Input-0#T-Ghost-RW", "Ghost", false);
    EXPECT_FALSE(out.placed);
    EXPECT_TRUE(out.clearSelectionAndEnableSave);
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(inst.prompter.shown.isEmpty());
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(MonitorListTest, FreeingASlot)
{
    DropOnMonitorList(MonitorSlotPosition(12), rangeHigh, "Range High", false);
    Flags().ConfigurationModified = false;
    // Refused while online.
    EXPECT_FALSE(FreeMonitorSlot(MonitorSlotPosition(12), true));
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({LangText("WOLABLE5")}));
    EXPECT_EQ(inst.prompter.shown[0].style, Prompt::OKOnly | Prompt::Exclamation);
    EXPECT_EQ(node(15).key, "12_ReadParam-" + rangeHigh);

    EXPECT_TRUE(FreeMonitorSlot(MonitorSlotPosition(12), false));
    EXPECT_EQ(node(15).key + "|" + node(15).text, "12_MonPar|" + LangText("DIAG54") + " 012");
    EXPECT_TRUE(Flags().ConfigurationModified);
    // Freeing a free slot rewrites the same key and text and changes nothing.
    Flags().ConfigurationModified = false;
    EXPECT_TRUE(FreeMonitorSlot(MonitorSlotPosition(12), false));
    EXPECT_EQ(node(15).key, "12_MonPar");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

TEST_F(MonitorListTest, TextsAndRelabelling)
{
    const auto parts = ParseParameterKey(setpoint2);
    ASSERT_TRUE(parts);
    EXPECT_EQ(MonitorSlotText(*parts, "Setpoint", QString("23.5")), "Quench -> Control-2 -> Setpoint [ 23.5 ] ");
    // Made from the key and the slot's name now, never read out of a text.
    EXPECT_EQ(MonitorEntryText("5_ReadParam-" + setpoint2, QString("23.5")),
              "Quench -> Control-2 -> Setpoint [ 23.5 ] ");
    EXPECT_EQ(MonitorEntryText("5_ReadParam-" + setpoint2), "Quench -> Control-2 -> Setpoint " + LangText("MOP3"));
    EXPECT_FALSE(MonitorEntryText("5_MonPar"));
    EXPECT_FALSE(MonitorEntryText("7_ReadParam-broken"));
    // A stored text up to its value, by the end its key gives, whatever
    // module name it begins with; otherwise less its MOP3.
    const QString entryKey = "5_ReadParam-" + setpoint2;
    EXPECT_EQ(MonitorTextBeforeValue(entryKey, "Quench -> Control-2 -> Setpoint [ 23.5 ] "),
              "Quench -> Control-2 -> Setpoint");
    EXPECT_EQ(MonitorTextBeforeValue(entryKey, "Q [1] -> Control-2 -> Setpoint [ 2 ] -> Control-2 -> Setpoint [ 1 ] "),
              "Q [1] -> Control-2 -> Setpoint [ 2 ] -> Control-2 -> Setpoint");
    EXPECT_EQ(MonitorTextBeforeValue(entryKey, "[Old] -> Control-2 -> Setpoint " + LangText("MOP3")),
              "[Old] -> Control-2 -> Setpoint");
    EXPECT_EQ(MonitorTextBeforeValue(entryKey, "Old -> Control-2 -> Set point " + LangText("MOP3")),
              "Old -> Control-2 -> Set point");
    EXPECT_EQ(MonitorTextBeforeValue("k1", "no arrows [ x ]"), "no arrows [ x ]");

    const auto key = ParseMonitorKey("5_ReadParam-" + setpoint2);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->slotNumber, 5);
    EXPECT_EQ(key->parameterKey, setpoint2);
    EXPECT_EQ(key->parameter.recordNumber, "44");
    EXPECT_FALSE(ParseMonitorKey("5_MonPar"));
    EXPECT_FALSE(ParseMonitorKey("5_ReadParam-9-Par-1-X-0#T-Y-RW")) << "slot 9 is no loop slot";

    // Relabelling takes the value off and uses the module name of now.
    DropOnMonitorList(MonitorSlotPosition(5), setpoint2, "Setpoint", false);
    State().trvReadParams->set(7, {node(8).key, "Quench -> Control-2 -> Setpoint [ 23.5 ] "});
    State().trvReadParams->set(9, {"7_ReadParam-broken", "kept as it is"});
    Slots().SlotModuleName[3] = "Tank";
    RelabelMonitorList();
    EXPECT_EQ(node(8).text, "Tank -> Control-2 -> Setpoint " + LangText("MOP3"));
    EXPECT_EQ(node(10).text, "kept as it is");
    EXPECT_EQ(node(4).text, LangText("DIAG54") + " 001");
}

} // namespace
