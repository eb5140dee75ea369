// The wizards tree built from the slot tables, what each node opens, the slot
// a node stands for, and the module summary.
#include "wizards/WizardsTree.h"

#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/XmlFile.h"
#include "support/SampleOpenings.h"
#include "wizards/support/WizardFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

const char* kindName(WizardKind k)
{
    switch (k) {
    case WizardKind::None: return "-";
    case WizardKind::BusSettings: return "bus settings";
    case WizardKind::SendRecipe: return "send";
    case WizardKind::ReadRecipe: return "read";
    case WizardKind::LoopConfiguration: return "loop configuration";
    case WizardKind::HeaterCurrent: return "heater current";
    case WizardKind::OutputConfiguration: return "output configuration";
    case WizardKind::LoopCalibration: return "loop calibration";
    case WizardKind::CloneModule: return "clone";
    case WizardKind::PLCDetails: return "PLC details";
    }
    return "?";
}

// One row per node: depth, key, text, picture, what a double click opens,
// the slot a click records.
QStringList table(const QVector<WizardNode>& nodes)
{
    QStringList rows;
    for (const WizardNode& n : nodes) {
        int depth = 0;
        for (int p = n.parent; p >= 0; p = nodes[p].parent)
            ++depth;
        const QString parentKey = n.parent >= 0 ? nodes[n.parent].key : QString();
        rows << QString("%1%2 | %3 | %4 | %5 | slot %6")
                    .arg(QString(depth * 2, ' '), n.key, n.text)
                    .arg(n.picture)
                    .arg(kindName(WizardKindOfKey(n.key)))
                    .arg(SlotOfNode(n.key, parentKey));
    }
    return rows;
}

class WizardsTree : public ::testing::Test {
protected:
    SampleConfiguration sample;
};

TEST_F(WizardsTree, FullSampleTreeAndWhatEachNodeOpens)
{
    ASSERT_TRUE(sample.open("full-system.qrv"));
    QVector<WizardNode> nodes;
    BuildWizardNodes(nodes);
    const QStringList expected = {
        "Top | System | 1 | - | slot 0",
        "  9_Mod_GWENETIP | Line Gateway [ GWENETIP ] | 10 | - | slot 9",
        "    9WIZ_BCM | EtherNet/IP Settings | 5 | bus settings | slot 9",
        "    9WIZ_SR | Send the configuration to the device | 5 | send | slot 9",
        "    9WIZ_RR | Read the configuration from the device | 5 | read | slot 9",
        // the gateway has no device description file: no PLC details node
        // one loop, last character 0: no heater-current node
        "  1_Mod_TCMSGL100000 | Furnace Zone 1 [ TCMSGL100000 ] | 11 | - | slot 1",
        "    TCMSGL100000_WIZ_LOOPCONFIG-1 | Loop Configuration | 5 | loop configuration | slot 1",
        "    TCMSGL100000_WIZ_OUTPUTCONFIG-1 | Output Configuration | 5 | output configuration | slot 1",
        "    TCMSGL100000_WIZ_LOOPCALIB-1 | Loop Calibration | 5 | loop calibration | slot 1",
        "    TCMSGL100000_WIZ_CLONE-1 | Clone Module | 5 | clone | slot 1",
        // one loop, last character 1: heater current
        "  2_Mod_TCMPRO100011 | Furnace Zone 2 [ TCMPRO100011 ] | 11 | - | slot 2",
        "    TCMPRO100011_WIZ_LOOPCONFIG-2 | Loop Configuration | 5 | loop configuration | slot 2",
        "    TCMPRO100011_WIZ_OUTPUTCONFIG-2 | Output Configuration | 5 | output configuration | slot 2",
        "    TCMPRO100011_WIZ_HEATCONFIG-2 | Heater Current Configuration | 5 | heater current | slot 2",
        "    TCMPRO100011_WIZ_LOOPCALIB-2 | Loop Calibration | 5 | loop calibration | slot 2",
        "    TCMPRO100011_WIZ_CLONE-2 | Clone Module | 5 | clone | slot 2",
        "  3_Mod | No Module | 4 | - | slot 3",
        // three loops: always heater current
        "  4_Mod_TCMTRI300000 | Quench Tank [ TCMTRI300000 ] | 11 | - | slot 4",
        "    TCMTRI300000_WIZ_LOOPCONFIG-4 | Loop Configuration | 5 | loop configuration | slot 4",
        "    TCMTRI300000_WIZ_OUTPUTCONFIG-4 | Output Configuration | 5 | output configuration | slot 4",
        "    TCMTRI300000_WIZ_HEATCONFIG-4 | Heater Current Configuration | 5 | heater current | slot 4",
        "    TCMTRI300000_WIZ_LOOPCALIB-4 | Loop Calibration | 5 | loop calibration | slot 4",
        "    TCMTRI300000_WIZ_CLONE-4 | Clone Module | 5 | clone | slot 4",
        "  5_Mod | No Module | 4 | - | slot 5",
        "  6_Mod | No Module | 4 | - | slot 6",
        "  7_Mod | No Module | 4 | - | slot 7",
        "  8_Mod | No Module | 4 | - | slot 8",
    };
    EXPECT_EQ(table(nodes).join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_TRUE(sample.prompter.shown.isEmpty());
}

// The PLC details node stands under the bus modules whose device
// description file the program can make.
TEST_F(WizardsTree, PlcNodeOnlyUnderABusModuleWithADeviceFile)
{
    const struct {
        const char* file;
        bool plc;
    } rows[] = {{"full-system.qrv", false},    {"full-system-dn.qrv", true}, {"full-system-ei.qrv", true},
                {"full-system-pb.qrv", true},  {"full-system-co.qrv", true}, {"full-system-mb.qrv", false},
                {"full-system-mt.qrv", false}, {"every-module.qrv", false}};
    for (const auto& r : rows) {
        ASSERT_TRUE(sample.open(r.file)) << r.file;
        QVector<WizardNode> nodes;
        BuildWizardNodes(nodes);
        const bool plc =
            std::any_of(nodes.begin(), nodes.end(), [](const WizardNode& n) { return n.key == "9WIZ_PLC"; });
        EXPECT_EQ(plc, r.plc) << r.file;
    }
    EXPECT_TRUE(sample.prompter.shown.isEmpty());
}

// A bus module that is not installed, kept as the file stores it, shows as
// the system tree shows it, with the send and the read alone: it has no
// settings to configure and no device description.
TEST_F(WizardsTree, ABusModuleThatIsNotInstalledShowsAsNotInstalled)
{
    sample.install.write("data/unknown-bus.qrv", UnknownBusModuleSample());
    ASSERT_TRUE(sample.open("unknown-bus.qrv"));
    QVector<WizardNode> nodes;
    BuildWizardNodes(nodes);
    const QStringList rows = table(nodes);
    ASSERT_GE(rows.size(), 5);
    EXPECT_EQ(rows.mid(1, 3),
              QStringList({"  9_Mod_GWZZZZ | Bus Module Not Installed [ GWZZZZ ] | 4 | - | slot 9",
                           "    9WIZ_SR | Send the configuration to the device | 5 | send | slot 9",
                           "    9WIZ_RR | Read the configuration from the device | 5 | read | slot 9"}));
    EXPECT_TRUE(rows[4].startsWith("  1_Mod_TCMSGL100000 | Dryer [ TCMSGL100000 ]")) << rows[4].toStdString();
}

TEST_F(WizardsTree, SystemWithoutModules)
{
    QVector<WizardNode> nodes;
    BuildWizardNodes(nodes);
    ASSERT_EQ(nodes.size(), 1 + 4 + 8);
    EXPECT_EQ(nodes[1].key, "9_Mod_NULL");
    EXPECT_EQ(nodes[1].text, "NULL [ NULL ]");
    EXPECT_EQ(nodes[2].key, "9WIZ_BCM");
    EXPECT_EQ(nodes[2].text, "");       // no lookup record: an empty title
    EXPECT_EQ(nodes[4].key, "9WIZ_RR"); // and no PLC details node
    for (int s = 1; s <= 8; ++s)
        EXPECT_EQ(nodes[4 + s].key, QString("%1_Mod").arg(s));
}

TEST_F(WizardsTree, HeaterCurrentNodeByModuleKind)
{
    const struct {
        const char* id;
        int flag;
    } rows[] = {
        {"TCMSGL100000", 0}, {"TCMSGL100001", 1}, {"TCMSGL100009", 9}, // one loop: the last digit
        {"TCMTRI300000", 1}, {"TCMTRI300007", 1},                      // three loops: always
        {"TCMQUA400011", 0},                                           // four loops: never
        {"TCMDUO200011", 0},                                           // other kinds: none
        {"100012", 2},       {"3X", 1},                                // six or fewer: the first
    };
    for (const auto& r : rows)
        EXPECT_EQ(HeaterCurrentFlag(r.id), r.flag) << r.id;
    EXPECT_THROW(HeaterCurrentFlag("TCMSGLX00000"), Failure);
    EXPECT_THROW(HeaterCurrentFlag("TCMSGL10000X"), Failure); // the flag digit itself
}

TEST_F(WizardsTree, ABadModuleIdEndsTheBuildKeepingTheNodesBefore)
{
    Slots().SlotModuleType[1] = "TCMSGL100000";
    Slots().SlotModuleName[1] = "A";
    Slots().SlotModuleType[2] = "TCMBADX00000";
    Slots().SlotModuleName[2] = "B";
    QVector<WizardNode> nodes;
    EXPECT_THROW(BuildWizardNodes(nodes), Failure);
    ASSERT_FALSE(nodes.isEmpty());
    EXPECT_EQ(nodes.last().key, "TCMSGL100000_WIZ_CLONE-1");
}

TEST_F(WizardsTree, KindTokenFollowsWizAndIsComparedWhole)
{
    const struct {
        const char* key;
        WizardKind kind;
    } rows[] = {
        {"9WIZ_BCM", WizardKind::BusSettings},
        {"9WIZ_SR", WizardKind::SendRecipe},
        {"9WIZ_RR", WizardKind::ReadRecipe},
        {"9WIZ_PLC", WizardKind::PLCDetails},
        {"TCMSGL100000_WIZ_HEATCONFIG-3", WizardKind::HeaterCurrent},
        // A module id holding "SR", "RR" or "BCM" no longer decides what its
        // nodes open.
        {"SRRBCM100011_WIZ_LOOPCALIB-2", WizardKind::LoopCalibration},
        {"SRRBCM100011_WIZ_CLONE-2", WizardKind::CloneModule},
        {"XPLCXX300000_WIZ_OUTPUTCONFIG-1", WizardKind::OutputConfiguration},
        {"TCMSGL100000_WIZ_LOOPCONFIG-8", WizardKind::LoopConfiguration},
        {"Top", WizardKind::None},
        {"9_Mod_GWENETIP", WizardKind::None},
        {"4_Mod", WizardKind::None},
        {"9WIZ_UNKNOWN", WizardKind::None},
        {"9WIZ_bcm", WizardKind::None}, // case counts
    };
    for (const auto& r : rows)
        EXPECT_EQ(WizardKindOfKey(r.key), r.kind) << r.key;
}

TEST_F(WizardsTree, BusSettingsWizardByExactFileName)
{
    EXPECT_EQ(BusSettingsWizardOf("wizModbus"), BusSettingsWizard::Modbus);
    EXPECT_EQ(BusSettingsWizardOf("wizCanopen"), BusSettingsWizard::Canopen);
    EXPECT_EQ(BusSettingsWizardOf("wizDevicenet"), BusSettingsWizard::DeviceNet);
    EXPECT_EQ(BusSettingsWizardOf("wizProfibus"), BusSettingsWizard::Profibus);
    EXPECT_EQ(BusSettingsWizardOf("wizEthernetIP"), BusSettingsWizard::EthernetIP);
    EXPECT_EQ(BusSettingsWizardOf("wizModbusTCP"), BusSettingsWizard::ModbusTCP);
    EXPECT_EQ(BusSettingsWizardOf("wizmodbus"), BusSettingsWizard::None);
    EXPECT_EQ(BusSettingsWizardOf(""), BusSettingsWizard::None);
}

TEST_F(WizardsTree, SummaryOfEachKindOfNode)
{
    ASSERT_TRUE(sample.open("full-system.qrv"));
    EXPECT_EQ(SummaryOfSlot(9, "Line Gateway [ GWENETIP ]"),
              (ModuleSummary {"Line Gateway", "Bus Module [GWENETIP]", "1.2"}));
    EXPECT_EQ(SummaryOfSlot(4, "Loop Calibration"),
              (ModuleSummary {"Quench Tank", "Loop Module [TCMTRI300000]", "1.2"}));
    EXPECT_EQ(SummaryOfSlot(0, "System"), ModuleSummary {});
    EXPECT_EQ(SummaryOfSlot(3, "No Module"), ModuleSummary {}); // the lookup is not read at all
    EXPECT_TRUE(sample.prompter.shown.isEmpty());

    // The first record of an id counts; the version joins with the locale's separator.
    sample.install.write(
        "data/core/En/driver_lookup.xml",
        "<dataroot><driver_lookup><Module_Name>TCMTRI300000</Module_Name><Module_Type>First</Module_Type>"
        "<Version_Major>1</Version_Major><Version_minor>6</Version_minor></driver_lookup>"
        "<driver_lookup><Module_Name>TCMTRI300000</Module_Name><Module_Type>Second</Module_Type>"
        "<Version_Major>2</Version_Major><Version_minor>0</Version_minor></driver_lookup></dataroot>");
    State().locale.DecimalSeparator = ","; // the folder stays "En"
    EXPECT_EQ(SummaryOfSlot(4, "x"), (ModuleSummary {"Quench Tank", "First [TCMTRI300000]", "1,6"}));
    EXPECT_EQ(SummaryOfSlot(1, "x"), ModuleSummary {}); // no record: empty, no message
    EXPECT_TRUE(sample.prompter.shown.isEmpty());

    // A lookup file that does not load: the message, an empty summary.
    sample.install.write("data/core/En/driver_lookup.xml", "<dataroot>");
    EXPECT_EQ(SummaryOfSlot(4, "x"), ModuleSummary {});
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {Xml::loadFailureTextNaming(DriverLookupFile())});
}

TEST_F(WizardsTree, SlotOfANode)
{
    EXPECT_EQ(SlotOfNode("Top", ""), 0);
    EXPECT_EQ(SlotOfNode("9_Mod_GWENETIP", "Top"), 9);
    EXPECT_EQ(SlotOfNode("9WIZ_BCM", "9_Mod_GWENETIP"), 9);
    EXPECT_EQ(SlotOfNode("TCMSGL100000_WIZ_CLONE-5", "5_Mod_TCMSGL100000"), 5);
    EXPECT_EQ(SlotOfNode("3_Mod", "Top"), 3);
    EXPECT_EQ(SlotOfNode("", ""), 0);
    EXPECT_EQ(ModuleIdOfKey("TCMSGL100000_WIZ_CLONE-5"), "TCMSGL100000");
}

} // namespace
