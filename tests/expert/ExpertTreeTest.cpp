// The expert tree as data: modules, classes and instances from the slot
// tables, the class lookup and each module's driver file.
#include "expert/ExpertTree.h"

#include "drivers/DriverDocument.h"
#include "model/ProgramState.h"
#include "editing/support/ExpertFixture.h"

#include <QDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// A module with one record of each class given.
QVector<FixtureRecord> withClasses(std::initializer_list<int> classes)
{
    QVector<FixtureRecord> out;
    int n = 0;
    for (int c : classes) {
        FixtureRecord r;
        r.number = ++n;
        r.cls = c;
        out << r;
    }
    return out;
}

class ExpertTreeBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        State().LanguageTexts.insert("MAIN40", "System");
        State().LanguageTexts.insert("MAIN26", "No Module");
        fixture.writeClassLookup({{"BCM", "0", "Network"},
                                  {"BCM", "14", "Bus Extras"},
                                  {"LCM", "0", "Input"},
                                  {"LCM", "1", "Outputs"},
                                  {"LCM", "2", "Control"},
                                  {"LCM", "3", "Tuning"},
                                  {"LCM", "4", "Alarms"},
                                  {"LCM", "5", "Ramp"},
                                  {"LCM", "6", "Heater Break"},
                                  {"LCM", "14", "Hidden"},
                                  {"LCM", "01", "Padded"},
                                  {"LCM", "15", "Identity"}});
    }
    // key -> "text|image|selected|parent"
    QMap<QString, QString> nodes(const ExpertTree& t)
    {
        QMap<QString, QString> m;
        for (const ExpertTreeNode& n : t.nodes)
            m[n.key] = QStringLiteral("%1|%2|%3|%4").arg(n.text).arg(n.image).arg(n.selectedImage).arg(n.parentKey);
        return m;
    }
    QStringList keys(const ExpertTree& t)
    {
        QStringList k;
        for (const ExpertTreeNode& n : t.nodes)
            k << n.key;
        return k;
    }
    ExpertInstallation fixture;
};

TEST_F(ExpertTreeBuild, AnEmptySystemShowsEightEmptySlots)
{
    const ExpertTree t = LoadExpertTree();
    EXPECT_EQ(keys(t), QStringList({"Top", "1_Mod", "2_Mod", "3_Mod", "4_Mod", "5_Mod", "6_Mod", "7_Mod", "8_Mod"}));
    EXPECT_EQ(nodes(t)["Top"], "System|1|1|");
    EXPECT_EQ(nodes(t)["5_Mod"], "No Module|4|4|Top");
    EXPECT_TRUE(t.expandRoot);
    EXPECT_FALSE(t.expandModules);
}

TEST_F(ExpertTreeBuild, ClassesAndInstancesFollowTheModuleId)
{
    const QVector<FixtureRecord> all = withClasses({0, 1, 2, 3, 4, 5, 6, 14, 15});
    fixture.writeModule("BUSMOD", withClasses({0, 14, 15}));
    fixture.writeModule("AB100101", all); // one loop, two outputs, heater-break alarms
    fixture.writeModule("AB400000", all); // four loops, six outputs, no heater-break alarms
    Slots().SlotModuleType[9] = "BUSMOD";
    Slots().SlotModuleName[9] = "Gateway";
    Slots().SlotModuleType[1] = "AB100101";
    Slots().SlotModuleName[1] = "Oven AB100101";
    Slots().SlotModuleType[2] = "AB400000";
    Slots().SlotModuleName[2] = "Line";
    Slots().SlotModuleType[3] = "NULL";
    Slots().SlotModuleName[3] = "Renamed";

    const ExpertTree t = LoadExpertTree(true);
    const auto n = nodes(t);
    EXPECT_EQ(n["9_Mod"], "Gateway [ BUSMOD ]|10|10|Top") << "a name without the id shows the id";
    EXPECT_EQ(n["1_Mod"], "Oven AB100101|2|3|Top") << "a name that holds the id shows alone";
    EXPECT_EQ(n["2_Mod"], "Line [ AB400000 ]|11|11|Top");
    EXPECT_EQ(n["3_Mod"], "No Module|4|4|Top") << "the id decides an empty slot, not the name";
    EXPECT_EQ(n["9_Cls14"], "Bus Extras|2|3|9_Mod") << "the bus module shows class 14";
    EXPECT_EQ(n["9_Ins14"], "1|2|3|9_Cls14");
    EXPECT_FALSE(n.contains("1_Cls14")) << "a loop module never does";
    EXPECT_EQ(n["1_Ins0-0"], "1|2|3|1_Cls0") << "instance texts count from 1";

    auto instances = [&](int slot, const char* cls) {
        int count = 0;
        while (n.contains(QStringLiteral("%1_Ins%2-%3").arg(slot).arg(cls).arg(count)))
            ++count;
        return n.contains(QStringLiteral("%1_Cls%2").arg(slot).arg(cls)) ? count : -1;
    };
    struct Expect {
        const char* cls;
        int one, four;
    } expected[] = {{"0", 1, 4}, {"1", 2, 6},  {"2", 1, 4},  {"3", 1, 4}, {"4", 2, 8},
                    {"5", 1, 4}, {"6", 1, -1}, {"01", 1, 1}, {"15", 1, 1}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.cls);
        EXPECT_EQ(instances(1, e.cls), e.one);
        EXPECT_EQ(instances(2, e.cls), e.four);
    }
    EXPECT_TRUE(n.contains("1_Ins01-0")) << "\"01\" is not class \"1\": its key keeps the text";
    EXPECT_TRUE(t.expandRoot);
    EXPECT_TRUE(t.expandModules);
}

// A module that is not installed, or whose driver files did not load where
// it was put into its slot (its range of descriptors is empty), was reported
// there: it shows its node alone, silently, and the build goes on. A module
// whose driver file does not load now shows its node alone too; the box
// names the file, and the build goes on.
TEST_F(ExpertTreeBuild, AModuleLeftOutOrWhoseDriverDoesNotLoadShowsItsNodeAlone)
{
    fixture.writeModule("AB100101", withClasses({0}));
    for (int s : {1, 2, 3, 4}) {
        Slots().SlotModuleType[s] = s == 3 ? "GONE100001" : "AB100101";
        Slots().SlotModuleName[s] = Slots().SlotModuleType[s];
    }
    Slots().SlotModuleType[9] = Slots().SlotModuleName[9] = "../Drivers/AB100101";
    ExpertTree t = LoadExpertTree();
    EXPECT_EQ(keys(t), QStringList({"Top", "9_Mod", "1_Mod", "1_Cls0", "1_Ins0-0", "2_Mod", "2_Cls0", "2_Ins0-0",
                                    "3_Mod", "4_Mod", "4_Cls0", "4_Ins0-0", "5_Mod", "6_Mod", "7_Mod", "8_Mod"}));
    EXPECT_TRUE(t.expandRoot);
    EXPECT_TRUE(fixture.prompter.shown.isEmpty()) << fixture.prompter.boxTexts().join("\n").toStdString();

    // Installed, with a driver file that does not load: slot 3 holds
    // descriptors (loaded before the file broke), slot 9 none (the open left
    // it out and said so).
    fixture.writeModule("GONE100001", withClasses({0}));
    fixture.removeFile("GONE100001", "_drv_");
    fixture.writeModule("BUS", withClasses({0}));
    fixture.removeFile("BUS", "_drv_");
    Slots().SlotFirstDescriptor[3] = Slots().SlotLastDescriptor[3] = 1;
    Slots().SlotModuleType[9] = Slots().SlotModuleName[9] = "BUS";
    Slots().SlotFirstDescriptor[9] = 5;
    Slots().SlotLastDescriptor[9] = 4;
    t = LoadExpertTree();
    EXPECT_EQ(keys(t), QStringList({"Top", "9_Mod", "1_Mod", "1_Cls0", "1_Ins0-0", "2_Mod", "2_Cls0", "2_Ins0-0",
                                    "3_Mod", "4_Mod", "4_Cls0", "4_Ins0-0", "5_Mod", "6_Mod", "7_Mod", "8_Mod"}));
    EXPECT_TRUE(t.expandRoot);
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList {"Failed to load xml data from file.\r\n"
                                                        + QDir::toNativeSeparators(DriverFile("GONE100001"))});
}

// A bus module that is not installed, kept as the file stored it, shows as
// the system tree shows it (not installed, the empty-slot image), alone:
// nothing claims it is a fitted module. Its driver files are not looked for.
TEST_F(ExpertTreeBuild, ABusModuleThatIsNotInstalledShowsAsNotInstalled)
{
    fixture.writeModule("AB100101", withClasses({0}));
    Slots().SlotModuleType[1] = Slots().SlotModuleName[1] = "AB100101";
    Slots().SlotModuleType[9] = "GWZZZZ";
    Slots().SlotModuleName[9] = "Line Gateway";
    Slots().SlotFirstDescriptor[9] = 1;
    Slots().SlotLastDescriptor[9] = 0;
    Slots().SlotKeptModule[9] = std::make_shared<pugi::xml_document>();
    Slots().SlotKeptReason[9] = KeptModuleReason::NotInstalled;
    const ExpertTree t = LoadExpertTree(true);
    const auto n = nodes(t);
    EXPECT_EQ(n["9_Mod"], "Bus Module Not Installed [ GWZZZZ ]|4|4|Top");
    EXPECT_EQ(keys(t), QStringList({"Top", "9_Mod", "1_Mod", "1_Cls0", "1_Ins0-0", "2_Mod", "3_Mod", "4_Mod", "5_Mod",
                                    "6_Mod", "7_Mod", "8_Mod"}));
    EXPECT_TRUE(fixture.prompter.shown.isEmpty()) << fixture.prompter.boxTexts().join("\n").toStdString();
}

TEST_F(ExpertTreeBuild, MalformedInputIsReportedAndEndsTheBuild)
{
    Flags().ShowErrorMessages = 1;
    fixture.writeModule("ABX00101", withClasses({0}));
    Slots().SlotModuleType[2] = "ABX00101"; // the sixth character from the right is no digit
    Slots().SlotModuleName[2] = "ABX00101";
    ExpertTree t = LoadExpertTree();
    EXPECT_EQ(keys(t).last(), "2_Mod");
    EXPECT_FALSE(t.expandRoot);
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList {"Error In RecipeLoadExpertTreeHandler"});

    fixture.prompter.clear();
    fixture.writeClassLookup({{"LCM", "0", "Input"}, {"LCM", "0", "Input again"}});
    fixture.writeModule("AB100101", withClasses({0}));
    Slots().SlotModuleType[2] = "AB100101";
    t = LoadExpertTree();
    EXPECT_EQ(keys(t).last(), "2_Ins0-0") << "a class listed twice repeats a key";
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList {"Error In RecipeLoadExpertTreeHandler"});
}

TEST(ExpertNodeKeys, PartsOfAKey)
{
    struct Case {
        const char* key;
        ExpertNodeKey::Kind kind;
        int slot;
        const char* cls;
        int instance;
    } cases[] = {{"Top", ExpertNodeKey::Root, 0, "", 0},           {"3_Mod", ExpertNodeKey::Module, 3, "", 0},
                 {"3_Cls12", ExpertNodeKey::Class, 3, "12", 0},    {"3_Ins4-7", ExpertNodeKey::Instance, 3, "4", 7},
                 {"9_Ins14", ExpertNodeKey::Instance, 9, "14", 0}, {"x", ExpertNodeKey::Other, 0, "", 0}};
    for (const Case& c : cases) {
        const ExpertNodeKey k = ExpertNodeKey::parse(c.key);
        EXPECT_EQ(k.kind, c.kind) << c.key;
        EXPECT_EQ(k.slot, c.slot) << c.key;
        EXPECT_EQ(k.classNumber, c.cls) << c.key;
        EXPECT_EQ(k.instance, c.instance) << c.key;
    }
}

} // namespace
