// The parameter tree: the sample modules, the class and instance rules by
// module id, the leaf keys, and the files that do not load.
#include "assemblies/ParameterTree.h"
#include "assemblies/support/AssemblyFixture.h"
#include "drivers/DriverDocument.h"
#include "drivers/ParameterListDocument.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

namespace {

// "key|text|image" of every node below `node`, depth first, indented by level.
QStringList dump(const TreeNode& node, int level = 0)
{
    // The node's own line comes first, and each level below adds two spaces. A leaf dumped from
    // its instance node therefore starts with two spaces, and one dumped from its module node with
    // six. Expected lists must carry this indent.
    QStringList out {QString(level * 2, ' ') + QString("%1|%2|%3").arg(node.key, node.text).arg(node.image)};
    for (const auto& c : node.children)
        out += dump(*c, level + 1);
    return out;
}

// Takes the direct children alone, in tree order, so a comparison checks the order as well as the
// content. The node is used without a null check: a key passed through find() must exist in the
// tree.
QStringList childTexts(const TreeNode* node)
{
    QStringList out;
    for (const auto& c : node->children)
        out << c->text;
    return out;
}

// gtest makes a new fixture for every test, so files a test removes or overwrites belong to its
// own installation. The ASSERT in SetUp keeps the test body from running on an installation that
// failed.
class ParameterTreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inst.install.ok()); }
    AssemblyInstallation inst;
};

// Empty slots still get a node, so the root has eight children whatever is fitted. Later tests
// count on this when they check that a failing module does not cut the list short.
TEST_F(ParameterTreeTest, NoModuleFittedGivesEightEmptySlots)
{
    const auto root = LoadParameterTree();
    EXPECT_EQ(dump(*root), QStringList({"Top|System|1", "  1_Mod|No Module|4", "  2_Mod|No Module|4",
                                        "  3_Mod|No Module|4", "  4_Mod|No Module|4", "  5_Mod|No Module|4",
                                        "  6_Mod|No Module|4", "  7_Mod|No Module|4", "  8_Mod|No Module|4"}));
    EXPECT_TRUE(inst.prompter.shown.isEmpty());
}

TEST_F(ParameterTreeTest, SampleModulesByClassAndInstance)
{
    // Slot 2 is left empty between fitted slots, so the check on 2_Mod further down shows that a
    // gap keeps its place and the slots after it keep their numbers.
    ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
    ASSERT_TRUE(Fit(Samples::ThreeLoop, 3));
    ASSERT_TRUE(Fit(Samples::ThirdOutput, 4));
    // The new name does not contain the module id, so the tree has to add it in brackets, giving
    // "Quench [ TCMPRO100011 ]". A name that already holds the id is shown as it stands, as the
    // made-up module below shows.
    Slots().SlotModuleName[4] = "Quench";
    const auto root = LoadParameterTree();

    const TreeNode* one = root->find("1_Mod");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->text, Slots().SlotModuleName[1] + " [ TCMSGL100000 ]");
    EXPECT_EQ(one->image, 11) << "the sample name does not hold its module id";
    // Classes in the order of Class_Lookup.xml; Identity is single-instance.
    EXPECT_EQ(childTexts(one), QStringList({"Input", "Outputs", "Control", "Alarms", "Identity"}));
    // Keys and texts count differently: instance keys start at index 0 while the shown text starts
    // at 1, so 1_Ins1-0 would read "1". The number after Cls is the class number from the lookup,
    // not the position in the list.
    EXPECT_EQ(childTexts(root->find("1_Cls1")), QStringList({"1", "2"}));
    EXPECT_EQ(childTexts(root->find("1_Cls4")), QStringList({"1", "2"}));
    // A single-instance class has an instance key without an index, 1_Ins15 rather than 1_Ins15-0.
    // Two leaves are expected here because a record with access NA gets none.
    EXPECT_EQ(childTexts(root->find("1_Ins15")), QStringList({"Module Type Code", "Serial Number"}))
        << "the firmware version's access is NA";
    // Three loops: six outputs, six alarms, heater break per loop.
    EXPECT_EQ(childTexts(root->find("3_Cls1")).size(), 6);
    EXPECT_EQ(childTexts(root->find("3_Cls4")).size(), 6);
    EXPECT_EQ(childTexts(root->find("3_Cls6")), QStringList({"1", "2", "3"}));
    // One loop, a third output, heater-break alarms.
    EXPECT_EQ(root->find("4_Mod")->text, "Quench [ TCMPRO100011 ]");
    // Ids give these counts: in TCMPRO100011 the seventh character 1 is one loop, the eleventh
    // character 1 adds a third output to the usual two, and the last character 1 brings heater
    // break for that one loop.
    EXPECT_EQ(childTexts(root->find("4_Cls1")), QStringList({"1", "2", "3"}));
    EXPECT_EQ(childTexts(root->find("4_Cls6")), QStringList({"1"}));
    EXPECT_EQ(root->find("2_Mod")->text, "No Module");

    // Leaves: word and bit parameters with their keys; each instance holds its own.
    const TreeNode* loop2 = root->find("3_Ins2-1");
    ASSERT_TRUE(loop2);
    const QStringList leaves = dump(*loop2);
    // A leaf key is made of slot, record number, class name, instance index, T for a word or F for
    // a bit, screen text and access. Here that is slot 3, record 44, Control, index 1, a word that
    // can be read and written. The image follows the data type too: 7 for a word, 6 for a bit.
    EXPECT_TRUE(leaves.contains("  3-Par-44-Control-1#T-Setpoint-RW|Setpoint|7")) << leaves.join('\n').toStdString();
    EXPECT_TRUE(leaves.contains("  3-Par-51-Control-1#F-Autotune Request-RW|Autotune Request|6"));
    EXPECT_TRUE(leaves.contains("  3-Par-50-Control-1#T-Working Output-RO|Working Output|7"));
    for (const auto& c : loop2->children)
        EXPECT_TRUE(c->key.contains("-Control-1#")) << c->key.toStdString();

    // Two builds of one configuration are alike.
    EXPECT_EQ(dump(*LoadParameterTree()), dump(*root));
}

TEST_F(ParameterTreeTest, ClassAndAccessRulesOfAMadeUpModule)
{
    // The id decides what can show: its seventh character 1 gives one loop, and its zeros at the
    // end give two outputs and no heater break. Changing these characters changes which of the
    // records below are expected.
    const QString id = "TCMTST100000";
    QString records;
    // Each record tests one rule. NA hides a record, while RO, R and an empty access do not; a
    // lower-case "bit" still counts as a bit; class 14 stays hidden although the lookup names it;
    // class 15 shows its record whatever instance the driver gives.
    records += DriverRecord(id, {.number = 1, .cls = "0", .access = "NA"});
    records += DriverRecord(id, {.number = 2, .cls = "0", .access = "RO"});
    records += DriverRecord(id, {.number = 3, .cls = "0", .access = ""});
    records += DriverRecord(id, {.number = 4, .cls = "0", .instance = "1", .access = "WO"}); // beyond L = 1
    records += DriverRecord(id, {.number = 5, .cls = "0", .dataType = "bit", .access = "R"});
    records += DriverRecord(id, {.number = 6, .cls = "14"});
    records += DriverRecord(id, {.number = 7, .cls = "15", .instance = "3"});
    records += DriverRecord(id, {.number = 8, .cls = "6"}); // no heater-break alarms: not shown
    // Every record gets a text, including those that must not show. A leaf missing from the result
    // is then due to the class, instance or access rule, and not to a missing text, which would
    // end the build.
    inst.writeModule(id, records,
                     {{"1", "Na"},
                      {"2", "Ro"},
                      {"3", "Empty"},
                      {"4", "Wo"},
                      {"5", "Flag"},
                      {"6", "C14"},
                      {"7", "C15"},
                      {"8", "Hb"}});
    // Class 0 is listed for two module types, and a loop module must take the LCM row, so the node
    // reads Input and not Bus. Class 2 is named as well but has no record in this module, so it
    // must give no class node.
    inst.install.write("data/core/En/Class_Lookup.xml", "<dataroot>"
                                                        "<class_lookup><Module_Type>LCM</Module_Type><Class_Number>0</"
                                                        "Class_Number><Class_Name>Input</Class_Name></class_lookup>"
                                                        "<class_lookup><Module_Type>BCM</Module_Type><Class_Number>0</"
                                                        "Class_Number><Class_Name>Bus</Class_Name></class_lookup>"
                                                        "<class_lookup><Module_Type>LCM</Module_Type><Class_Number>14</"
                                                        "Class_Number><Class_Name>Hidden</Class_Name></class_lookup>"
                                                        "<class_lookup><Module_Type>LCM</Module_Type><Class_Number>15</"
                                                        "Class_Number><Class_Name>Other</Class_Name></class_lookup>"
                                                        "<class_lookup><Module_Type>LCM</Module_Type><Class_Number>6</"
                                                        "Class_Number><Class_Name>Heater</Class_Name></class_lookup>"
                                                        "<class_lookup><Module_Type>LCM</Module_Type><Class_Number>2</"
                                                        "Class_Number><Class_Name>Control</Class_Name></class_lookup>"
                                                        "</dataroot>");
    // The slot is set by hand, without Fit. Its name contains the id, so the node shows the name
    // unchanged and has image 2, where a name without the id gets image 11.
    Slots().SlotModuleType[2] = id;
    Slots().SlotModuleName[2] = "Test TCMTST100000";
    const auto root = LoadParameterTree();
    EXPECT_TRUE(inst.prompter.shown.isEmpty()) << inst.prompter.boxTexts().join('\n').toStdString();
    // Record 7 was written with instance 3, yet its key ends in Other-0: the instance of a
    // single-instance class is not carried into the key. Record 3 has an empty access, so its key
    // ends in a bare hyphen.
    EXPECT_EQ(dump(*root->find("2_Mod")),
              QStringList({"2_Mod|Test TCMTST100000|2", "  2_Cls0|Input|2", "    2_Ins0-0|1|2",
                           "      2-Par-2-Input-0#T-Ro-RO|Ro|7", "      2-Par-3-Input-0#T-Empty-|Empty|7",
                           "      2-Par-5-Input-0#F-Flag-R|Flag|6", "  2_Cls15|Other|2", "    2_Ins15|1|2",
                           "      2-Par-7-Other-0#T-C15-RW|C15|7"}));
}

TEST(LoopCounts, ByModuleId)
{
    struct Case {
        const char* id;
        int loops, outputs, heaterBreak;
        const char* why;
    };
    // The seventh character is the loop count, the eleventh the third-output digit and the twelfth
    // the heater-break digit. TCMSGL100050 reads 1, 5 and 0: one loop, 2 + 1 = 3 outputs, no
    // heater break. With three loops the counts are fixed at 6 and 1 even though the digits are 0,
    // and with four at 6 and 0 even though the digits are 1.
    const Case cases[] = {
        {"TCMSGL100000", 1, 2, 0, "one loop, third-output digit 0"},
        {"TCMSGL100050", 1, 3, 0, "a third-output digit other than 0"},
        {"TCMSGL100011", 1, 3, 1, "heater break from the last digit"},
        {"TCMTRI300000", 3, 6, 1, "three loops"},
        {"TCMQUA400011", 4, 6, 0, "four loops: no heater break whatever the digits"},
        {"TCMZER000011", 0, 0, 0, "no loops"},
        {"TCMDUO200011", 2, 0, 0, "a loop count the id gives no outputs for"},
        {"TCMXXXX00011", 0, 0, 0, "a loop-count character that is no digit"},
    };
    for (const Case& c : cases) {
        const LoopCounts n = LoopCountsOf(c.id);
        EXPECT_EQ(n.loops, c.loops) << c.why;
        EXPECT_EQ(n.outputs, c.outputs) << c.why;
        EXPECT_EQ(n.heaterBreak, c.heaterBreak) << c.why;
    }
}

TEST_F(ParameterTreeTest, NoCarryOverFromTheSlotBefore)
{
    // A two-loop module after a module with a third output and heater-break
    // alarms gets neither outputs nor heater break of its own.
    const QString id = "TCMDUO200000";
    // One record each for outputs and heater break, which must stay hidden, and one for the second
    // loop. Two loops make instance 1 valid, so that last record must show.
    inst.writeModule(id,
                     DriverRecord(id, {.number = 1, .cls = "1"}) + DriverRecord(id, {.number = 2, .cls = "6"})
                         + DriverRecord(id, {.number = 3, .cls = "2", .instance = "1"}),
                     {{"1", "Out"}, {"2", "Hb"}, {"3", "Sp"}});
    // The module in front has three outputs and heater break. If its counts were still in force
    // when slot 2 is built, records 1 and 2 of the two-loop module would appear under classes 1
    // and 6.
    ASSERT_TRUE(Fit(Samples::ThirdOutput, 1));
    Slots().SlotModuleType[2] = id;
    Slots().SlotModuleName[2] = "Two TCMDUO200000";
    const auto root = LoadParameterTree();
    EXPECT_TRUE(root->find("1_Cls6"));
    EXPECT_FALSE(root->find("2_Cls1"));
    EXPECT_FALSE(root->find("2_Cls6"));
    // This leaf proves that slot 2 was really built. Without it, the two absent classes above
    // would also pass if the module had failed to load.
    EXPECT_TRUE(root->find("2-Par-3-Control-1#T-Sp-RW"));
}

// A loop module the open left out (not installed) empties its slot's type
// and keeps its name: the slot is empty, and nothing is loaded for it.
TEST_F(ParameterTreeTest, ASlotLeftOutByTheOpenIsEmpty)
{
    ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
    // The type is the text "NULL", not an empty string, and it alone makes the slot empty: the
    // name left beside it must not appear in the tree. Slot 3 is fitted to show that the build
    // carries on past it.
    Slots().SlotModuleType[2] = "NULL";
    Slots().SlotModuleName[2] = "Zone B";
    ASSERT_TRUE(Fit(Samples::SingleLoop, 3));
    const auto root = LoadParameterTree();
    EXPECT_TRUE(inst.prompter.shown.isEmpty()) << inst.prompter.boxTexts().join("\n").toStdString();
    ASSERT_TRUE(root->find("2_Mod"));
    EXPECT_EQ(root->find("2_Mod")->text, "No Module");
    EXPECT_TRUE(root->find("3_Cls0"));
}

// A loop module whose file does not load shows its slot node alone, and the
// modules after it show: a driver that no longer loads is named; a module
// whose parameter list does not load, or that the open left out (its driver
// files did not load there: an empty range of descriptors), says nothing
// again.
TEST_F(ParameterTreeTest, AModuleWhoseFilesDoNotLoadShowsItsNodeAlone)
{
    // Slots 1 and 3 hold the same module on purpose. Later its one driver file is broken for both,
    // and the box must come from slot 1 alone.
    ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
    ASSERT_TRUE(Fit(Samples::ThreeLoop, 2));
    ASSERT_TRUE(Fit(Samples::SingleLoop, 3));
    // The parameter-list file of slot 2's module is missing: named where
    // the module is put into its slot, not by the tree.
    ASSERT_TRUE(QFile::remove(ParameterListFile(Samples::ThreeLoop)));
    auto root = LoadParameterTree();
    EXPECT_TRUE(inst.prompter.boxTexts().isEmpty()) << inst.prompter.boxTexts().join('|').toStdString();
    EXPECT_EQ(childTexts(root.get()).size(), 8);
    ASSERT_TRUE(root->find("2_Mod"));
    EXPECT_TRUE(root->find("2_Mod")->children.empty());
    EXPECT_TRUE(root->find("1_Cls0"));
    EXPECT_TRUE(root->find("3_Cls0")) << "the modules after it show";

    // Slot 1's driver file no longer loads: named; slot 3 (the same module,
    // left out where it was put into its slot) says nothing.
    inst.prompter.clear();
    // The replacement is well-formed XML with no records in it, and this too has to count as a
    // file that does not load.
    inst.install.write("data/Drivers/" + Samples::SingleLoop + "/En/" + Samples::SingleLoop + "_drv_En.xml",
                       "<!DOCTYPE dataroot>\n<dataroot/>");
    // An empty range is written as a first index one past the last: with 100 descriptors it is 101
    // to 100. This is how the tree can tell a module already left out from one whose driver has
    // failed since.
    Slots().SlotFirstDescriptor[3] = qint16(LiveDescriptors().Count() + 1);
    Slots().SlotLastDescriptor[3] = qint16(LiveDescriptors().Count());
    root = LoadParameterTree();
    // Exactly one box is expected for three bare slots. Slot 2 still lacks its parameter list and
    // slot 3 has its empty range, and both stay silent.
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({"Failed to load xml data from file.\r\n"
                                                     + QDir::toNativeSeparators(DriverFile(Samples::SingleLoop))}));
    EXPECT_EQ(childTexts(root.get()).size(), 8);
    for (const char* key : {"1_Mod", "2_Mod", "3_Mod"}) {
        ASSERT_TRUE(root->find(key)) << key;
        EXPECT_TRUE(root->find(key)->children.empty()) << key;
    }
}

// A class lookup that does not load leaves the root alone; the box names the
// file, unless the open named it in its one report.
TEST_F(ParameterTreeTest, AClassLookupThatDoesNotLoadEndsTheBuild)
{
    ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
    // The lookup is removed after Fit, so the tree is the first to miss it. Without class names no
    // slot can be built, and even the eight slot nodes are left out.
    ASSERT_TRUE(QFile::remove(inst.install.path("data/core/En/Class_Lookup.xml")));
    auto root = LoadParameterTree();
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({Xml::loadFailureTextNaming(ClassLookupFile())}));
    EXPECT_TRUE(root->children.empty());

    inst.prompter.clear();
    // Listing the file here silences the box and nothing else: the build still ends with the bare
    // root. The entry is the same path that ClassLookupFile() gives.
    State().file.LookupsNamedByOpen = {ClassLookupFile()};
    root = LoadParameterTree();
    EXPECT_TRUE(inst.prompter.boxTexts().isEmpty());
    EXPECT_TRUE(root->children.empty());
}

TEST_F(ParameterTreeTest, AShownParameterWithoutItsTextIsReportedAndTheBuildEnds)
{
    const QString id = "TCMTST100000";
    // Record 2 has no text in the parameter list. The build stops there with a message but returns
    // what it has so far, so the leaf of record 1 is still in the tree.
    inst.writeModule(id, DriverRecord(id, {.number = 1}) + DriverRecord(id, {.number = 2}), {{"1", "One"}});
    Slots().SlotModuleType[1] = id;
    Slots().SlotModuleName[1] = id;
    const auto root = LoadParameterTree();
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({"Error In GetValueFromRecipeLoadParameterTreeHandler"}));
    ASSERT_TRUE(root->find("1_Ins0-0"));
    EXPECT_EQ(childTexts(root->find("1_Ins0-0")), QStringList({"One"}));
}

TEST_F(ParameterTreeTest, ParameterListLookupByTextAndByValue)
{
    // byText compares the number as written, byValue as a number, and both take the first match in
    // the file. So "6" finds Six by text but Leading zero by value, because "06" stands earlier.
    // The record " 7" is found by value 7, but not by the text "7".
    inst.writeParameterList("TCMTST100000",
                            {{"06", "Leading zero"}, {"6", "Six"}, {"6", "Second six"}, {" 7", "Seven"}});
    ParameterListDocument doc;
    ASSERT_TRUE(doc.load("TCMTST100000", false));
    EXPECT_EQ(*doc.byText("6")->screenText, "Six");
    EXPECT_EQ(*doc.byValue("6")->screenText, "Leading zero") << "a record query finds 06 first";
    EXPECT_EQ(*doc.byValue("7")->screenText, "Seven");
    EXPECT_EQ(doc.byText("7"), nullptr);
    EXPECT_EQ(doc.byValue("x"), nullptr);
    // An id with a path step in it is refused, although the module it leads to has a list.
    EXPECT_FALSE(doc.load("../TCMTST100000", false));

    // Numbers a driver does not write (large, negative, with decimals)
    // follow the same two rules.
    inst.writeParameterList("TCMTST100000", {{"4096", "Above"},
                                             {"04096", "Above, leading zero"},
                                             {"-3", "Minus three"},
                                             {"8.0", "Eight, decimal"},
                                             {"8", "Eight"},
                                             {"4096", "Above again"}});
    // The same object loads a second file, so whatever it remembered from the first must go. The
    // checks for record 6 at the end would find the old entries otherwise.
    ASSERT_TRUE(doc.load("TCMTST100000", false));
    EXPECT_EQ(*doc.byText("4096")->screenText, "Above");
    EXPECT_EQ(*doc.byText("04096")->screenText, "Above, leading zero");
    EXPECT_EQ(*doc.byValue("04096")->screenText, "Above");
    EXPECT_EQ(*doc.byValue("4096.0")->screenText, "Above");
    EXPECT_EQ(*doc.byText("-3")->screenText, "Minus three");
    EXPECT_EQ(*doc.byValue(" -3")->screenText, "Minus three");
    EXPECT_EQ(*doc.byText("8")->screenText, "Eight");
    EXPECT_EQ(*doc.byValue("8")->screenText, "Eight, decimal");
    EXPECT_EQ(doc.byText("6"), nullptr) << "nothing of the file loaded before stays";
    EXPECT_EQ(doc.byValue("6"), nullptr);
}

// The list is walked only as far as a look-up needs: whatever the order of
// the look-ups, each finds the first record of its number in the file.
TEST_F(ParameterTreeTest, ParameterListLookupsInAnyOrderFindTheFirstInTheFile)
{
    // The locale folder appears as it is in the file name and in lower case in the element name.
    // With En the file ends in _pl_En.xml and its records are TCMTST100000_pl_en elements.
    const QString v = State().locale.NumberFormatFolder;
    const QString r = "TCMTST100000_pl_" + v.toLower();
    // A null number leaves the number element out altogether, which is not the same as an empty
    // one. The inner text goes inside the record, which allows a record nested in another.
    auto record = [&](const QString& number, const QString& text, const QString& inner = {}) {
        const QString n = number.isNull() ? QString() : "<CM_Record_Number>" + number + "</CM_Record_Number>";
        return QString("<%1>%2<Param_Screen_Text>%3</Param_Screen_Text>%4</%1>").arg(r, n, text, inner);
    };
    // The order and nesting are the test. The record without a number must be passed over, the 9
    // inside record 3 must not be found in place of Nine, and records inside groups count at their
    // place in the file, so 05 comes before 5 and the later 3 never wins.
    const QString body = "<?xml version=\"1.0\"?>\n<dataroot>" + record(QString(), "No number")
                         + record("3", "Three", record("9", "Inside a record")) + "<group><more>"
                         + record("05", "Five, leading zero") + "</more></group>" + record("5", "Five")
                         + record("9", "Nine") + "<group>" + record("3", "Three again") + "</group>"
                         + record("12", "Twelve") + record("14", "Sollwert \u00b0C \u2013 Zone \U0001F321")
                         + "</dataroot>\n";
    inst.install.write(QString("data/Drivers/TCMTST100000/%1/TCMTST100000_pl_%1.xml").arg(v), body.toUtf8());

    struct Case {
        bool byValue;
        const char* number;
        const char* found; // nullptr: none
    };
    const std::vector<Case> cases = {
        {true, "12", "Twelve"},   {true, "5", "Five, leading zero"},
        {false, "5", "Five"},     {false, "05", "Five, leading zero"},
        {true, "9", "Nine"},      {false, "9", "Nine"},
        {true, "3", "Three"},     {false, "3", "Three"},
        {true, "4", nullptr},     {false, "4", nullptr},
        {true, "12.0", "Twelve"}, {false, "12.0", nullptr},
    };
    // The lambda returns nothing because ASSERT_NE needs a void function. A failed ASSERT leaves
    // this one check, and the loop goes on with the next case.
    auto check = [&](ParameterListDocument& doc, const Case& c, const char* order) {
        const ParameterListDocument::Entry* e = c.byValue ? doc.byValue(QString(c.number)) : doc.byText(c.number);
        const QString what = QString("%1 %2 (%3)").arg(c.byValue ? "value" : "text", c.number, order);
        if (!c.found) {
            EXPECT_EQ(e, nullptr) << qPrintable(what);
            return;
        }
        ASSERT_NE(e, nullptr) << qPrintable(what);
        EXPECT_EQ(*e->screenText, c.found) << qPrintable(what);
    };
    ParameterListDocument doc;
    ASSERT_TRUE(doc.load("TCMTST100000", false));
    for (const Case& c : cases)
        check(doc, c, "in order");
    ASSERT_TRUE(doc.load("TCMTST100000", false));
    // Backwards, the first look-up is the text "12.0", which matches nothing and so has to walk
    // the whole list. Those after it must then be answered from records already passed.
    for (auto c = cases.rbegin(); c != cases.rend(); ++c)
        check(doc, *c, "reversed");
    // Loading again before each case starts a fresh walk, so no case can lean on what an earlier
    // one found. Asking twice compares the answer found by walking with the one remembered.
    for (const Case& c : cases) {
        ASSERT_TRUE(doc.load("TCMTST100000", false));
        check(doc, c, "alone");
        check(doc, c, "asked again");
    }
    ASSERT_TRUE(doc.load("TCMTST100000", false));
    // The pointer is kept across look-ups that go further into the file and make more entries.
    // Storage that moved its entries while growing would break the last check of this group.
    const ParameterListDocument::Entry* three = doc.byValue(3.0);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(*doc.byValue(9.0)->screenText, "Nine") << "a number finds what its text finds";
    ASSERT_NE(doc.byValue(12.0), nullptr);
    ASSERT_NE(doc.byText("12"), nullptr);
    EXPECT_EQ(*three->screenText, "Three") << "an entry handed out stays valid while the walk goes on";

    // A report's names read the screen text alone, by the same rule.
    ASSERT_TRUE(doc.load("TCMTST100000", false));
    // The text is asked for before and after the full entry is made, since the two may come by
    // different ways and must agree. A number not in the list gives an empty string, not a null
    // pointer.
    EXPECT_STREQ(doc.screenTextByValue(5.0), "Five, leading zero");
    EXPECT_STREQ(doc.screenTextByValue(9.0), "Nine");
    EXPECT_STREQ(doc.screenTextByValue(4.0), "");
    EXPECT_EQ(*doc.byValue(5.0)->screenText, "Five, leading zero");
    EXPECT_STREQ(doc.screenTextByValue(5.0), "Five, leading zero") << "once its entry is made";
    // NaN equals no number, itself included, so it must find nothing.
    EXPECT_EQ(doc.byValue(std::nan("")), nullptr);

    // A report's name is made of the slot's module and the screen text
    // converted from the file's UTF-8.
    Slots().SlotModuleType[3] = "TCMTST100000";
    Slots().SlotModuleName[3] = "Zone \u00e4";
    ParameterNames names;
    clsDescriptor d;
    // One names object serves all four, and record 14 is asked for before 12, which stands earlier
    // in the file. Records 4 and -32768 are not in the list, so their names end at the number,
    // with no space after it. The last character of record 14's text lies outside the 16-bit range
    // and takes two QChars, which a faulty conversion would lose.
    for (const auto& [number, name] : std::vector<std::pair<qint16, QString>> {
             {14, "Zone \u00e4 (slot 3), record 14 Sollwert \u00b0C \u2013 Zone \U0001F321"},
             {4, "Zone \u00e4 (slot 3), record 4"},
             {-32768, "Zone \u00e4 (slot 3), record -32768"},
             {12, "Zone \u00e4 (slot 3), record 12 Twelve"}}) {
        d.Record_number = number;
        EXPECT_EQ(names.of(3, d), name);
    }
}

} // namespace
