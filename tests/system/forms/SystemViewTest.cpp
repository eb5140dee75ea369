// The System Configuration view driven offscreen: the trees as built, a
// system built by double-clicks and by a drag, the slot rules' messages, the
// popup, rename (F2), delete (Del) and the clone wizard, with the saved file
// after each command.
#include "system/support/SystemFixture.h"
#include "model/AppState.h"

#include "platform/forms/MainHooks.h"
#include "documents/DocumentCommands.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeWriter.h"
#include "system/ModuleDrop.h"
#include "system/SystemSlots.h"
#include "system/forms/SystemConfigurationView.h"
#include "system/forms/SystemTreeImages.h"
#include "system/forms/wizCloneModule.h"
#include "support/Descriptors.h"
#include "support/TestViewHost.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <utility>

namespace {

using SystemTree::ImageOf;
using SystemTree::KeyOf;
using SystemTree::SelectedImageOf;

QString text(const char* key) { return LangText(QString::fromLatin1(key)); }

class SystemView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Hooks() = MainHooks {};
        InstallSystemConfigurationView();
        window = std::make_unique<TestViewHost>();
        window->show();
        window->switchToView(ViewPage::SystemConfiguration);
        view = &SystemConfigurationView::of(*window);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        Hooks() = MainHooks {};
    }

    QTreeWidget* trvMain() { return view->trvMain(); }
    QTreeWidget* ksdTree() { return view->ksdTree(); }
    QPoint centre(QTreeWidget* tree, QTreeWidgetItem* node)
    {
        tree->scrollToItem(node);
        return tree->visualItemRect(node).center();
    }
    // A real double-click on a driver node.
    void doubleClick(const QString& key)
    {
        QTreeWidgetItem* node = view->driverNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        // The first click of a double-click selects the node (test clicks
        // in quick succession would all read as double-clicks).
        trvMain()->setCurrentItem(node);
        QTest::mouseDClick(trvMain()->viewport(), Qt::LeftButton, {}, centre(trvMain(), node));
        QTest::qWait(20);
    }
    QString saved()
    {
        const QString path = inst.install.path("saved.qrv");
        EXPECT_TRUE(SaveRecipe(path));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void buildSystem()
    {
        doubleClick("BCM1");
        doubleClick("Mod2");
        doubleClick("Mod1");
        doubleClick("Mod3");
    }

    SystemInstallation inst;
    std::unique_ptr<TestViewHost> window;
    SystemConfigurationView* view = nullptr;
};

TEST_F(SystemView, TreesAsBuilt)
{
    struct Node {
        QString key, text;
        int image, selected;
    };
    QVector<Node> expected = {{"Top", text("SYSCO1"), 1, 1},
                              {"TopBCM", text("SYSCO4"), 3, 0},
                              {"BCM1", Samples::EtherNetIP, 10, 10},
                              {"BCM2", Samples::Profibus, 10, 10}};
    int bus = 3;
    for (const QString& id : Samples::Interfaces5793)
        expected.push_back({"BCM" + QString::number(bus++), id, 10, 10});
    expected += QVector<Node> {{"TopLCM", text("SYSCO5"), 3, 0},           {"Mod1", Samples::ThirdOutput, 11, 11},
                               {"Mod2", Samples::SingleLoop, 11, 11},      {"Mod3", Samples::ThreeLoop, 11, 11},
                               {"Mod4", Samples::SelectableUnits, 11, 11}, {"Mod5", Samples::FourLoop, 11, 11}};
    QVector<Node> got;
    for (QTreeWidgetItemIterator it(trvMain()); *it; ++it) {
        got.push_back({KeyOf(*it), (*it)->text(0), ImageOf(*it), SelectedImageOf(*it)});
        EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded());
    }
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, expected[i].key);
        EXPECT_EQ(got[i].text, expected[i].text);
        EXPECT_EQ(got[i].image, expected[i].image) << i;
        EXPECT_EQ(got[i].selected, expected[i].selected) << i;
    }
    QStringList keys, texts;
    for (int k = 1; k <= 10; ++k) {
        keys << KeyOf(view->slotTreeNode(k));
        texts << view->slotTreeNode(k)->text(0);
    }
    EXPECT_EQ(keys,
              QStringList({"Top", "9_Mod", "1_Mod", "2_Mod", "3_Mod", "4_Mod", "5_Mod", "6_Mod", "7_Mod", "8_Mod"}));
    EXPECT_EQ(texts[0], text("MAIN40"));
    EXPECT_EQ(texts[1], "No Bus Module");
    EXPECT_EQ(texts[2], "No Module");
    EXPECT_EQ(ImageOf(view->slotTreeNode(2)), 4);
    EXPECT_EQ(SelectedImageOf(view->slotTreeNode(3)), 4);

    // A gap in the inventory leaves a gap in the keys; a fitted slot shows
    // its name and id, an empty name included.
    App().BusDriverList[2] = "";
    App().BusDriverList[3] = Samples::Profibus;
    App().BusDriverCount = 3;
    Slots().SlotModuleType[9] = Samples::EtherNetIP;
    Slots().SlotModuleName[9] = "";
    view->LoadViewSystemConfiguration();
    EXPECT_NE(view->driverNode("BCM3"), nullptr);
    EXPECT_EQ(view->driverNode("BCM2"), nullptr);
    EXPECT_EQ(view->slotTreeNode(2)->text(0), " [ GWENETIP ]");
    EXPECT_EQ(ImageOf(view->slotTreeNode(2)), 10);
}

TEST_F(SystemView, TheTwoTreesShareTheWidthAsDesigned)
{
    // The driver tree and the slot tree take their design widths' share
    // (3180 : 8580), at the first show and after the window is resized.
    auto* split = window->findChild<QSplitter*>("splitSysConfig");
    ASSERT_NE(split, nullptr);
    for (const QSize size : {window->size(), QSize(1000, 700), QSize(1600, 900)}) {
        window->resize(size);
        QApplication::processEvents();
        const QList<int> sizes = split->sizes();
        ASSERT_EQ(sizes.size(), 2);
        const double share = double(sizes[0]) / (sizes[0] + sizes[1]);
        EXPECT_NEAR(share, 3180.0 / (3180 + 8580), 0.02) << sizes[0] << " : " << sizes[1];
    }
    // Each tree has its heading.
    auto* left = window->findChild<QLabel*>("lblSysConfig1");
    auto* right = window->findChild<QLabel*>("lblSysConfig2");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->text(), LangText("ML2"));
    EXPECT_EQ(right->text(), LangText("SYSCO6"));
    EXPECT_FALSE(right->text().isEmpty());
}

TEST_F(SystemView, DoubleClicksBuildASystem)
{
    // No bus module yet: a loop driver is refused.
    doubleClick("Mod2");
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList {text("SYS17")});
    EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
    inst.prompter.clear();

    doubleClick("BCM1");
    EXPECT_EQ(Slots().SlotModuleType[9], Samples::EtherNetIP);
    EXPECT_EQ(view->slotTreeNode(2)->text(0), text("WZ12") + " [ GWENETIP ]");
    EXPECT_EQ(ImageOf(view->slotTreeNode(2)), 10);
    // The configuration exists: view items, Save and the view buttons on.
    EXPECT_TRUE(window->itemsEnabled);
    EXPECT_TRUE(window->buttonsEnabled);
    EXPECT_EQ(KeyOf(trvMain()->currentItem()), "Top");

    doubleClick("Mod2");
    doubleClick("Mod3");
    EXPECT_EQ(Slots().SlotModuleType[1], Samples::SingleLoop);
    EXPECT_EQ(Slots().SlotModuleType[2], Samples::ThreeLoop);
    EXPECT_EQ(view->slotTreeNode(4)->text(0), text("MAIN44") + " 2 [ " + Samples::ThreeLoop + " ]");
    EXPECT_EQ(ImageOf(view->slotTreeNode(4)), 11);
    EXPECT_TRUE(Flags().ConfigurationModified);

    // The first empty loop slot takes the next one; a full system takes none.
    for (int s = 3; s <= 8; ++s)
        doubleClick("Mod1");
    EXPECT_EQ(Slots().SlotModuleType[3], Samples::ThirdOutput);
    EXPECT_EQ(Slots().SlotModuleType[8], Samples::ThirdOutput);
    const qint32 count = LiveDescriptors().Count();
    doubleClick("Mod1");
    EXPECT_EQ(LiveDescriptors().Count(), count);
    EXPECT_TRUE(inst.prompter.shown.isEmpty());
    // A double-click on a group fits nothing.
    doubleClick("TopLCM");
    EXPECT_EQ(LiveDescriptors().Count(), count);

    const QString file = saved();
    EXPECT_TRUE(file.contains("<BCM-Module Name=\"GWENETIP\" ModName=\"" + text("WZ12") + "\">"));
    EXPECT_TRUE(file.contains("<Module Name=\"TCMSGL100000\" ModName=\"" + text("MAIN44") + " 1\">"));
}

TEST_F(SystemView, BusReplaceAndKindRulesOnDrop)
{
    buildSystem();
    inst.prompter.clear();
    // A bus driver on a loop slot, a loop driver on the bus slot.
    view->DraggedModuleId = Samples::Profibus;
    view->DraggedNodeType = 1;
    view->DriverDragArmed = true;
    view->DropOnNode(view->slotTreeNode(4));
    EXPECT_FALSE(view->DriverDragArmed);
    view->DraggedModuleId = Samples::SingleLoop;
    view->DraggedNodeType = 0;
    view->DropOnNode(view->slotTreeNode(2));
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({text("SYSCO9"), text("SYS10")}));
    // Replace the bus module: No, then Yes.
    inst.prompter.clear();
    view->DraggedModuleId = Samples::Profibus;
    view->DraggedNodeType = 1;
    trvMain()->setCurrentItem(view->driverNode("BCM2"));
    inst.prompter.answer(Prompt::No);
    view->DropOnNode(view->slotTreeNode(2));
    EXPECT_EQ(Slots().SlotModuleType[9], Samples::EtherNetIP);
    EXPECT_EQ(KeyOf(trvMain()->currentItem()), "Top");
    inst.prompter.answer(Prompt::Yes);
    view->DropOnNode(view->slotTreeNode(2));
    EXPECT_EQ(Slots().SlotModuleType[9], Samples::Profibus);
    EXPECT_EQ(inst.prompter.shown.size(), 2);
    // A loop slot: Yes, then No to the confirmation keeps the module and the arm.
    inst.prompter.clear();
    view->DraggedModuleId = Samples::ThreeLoop;
    view->DraggedNodeType = 0;
    view->DriverDragArmed = true;
    inst.prompter.answer(Prompt::Yes);
    inst.prompter.answer(Prompt::No);
    view->DropOnNode(view->slotTreeNode(3));
    EXPECT_EQ(Slots().SlotModuleType[1], Samples::SingleLoop);
    EXPECT_TRUE(view->DriverDragArmed);
    EXPECT_FALSE(window->isBusy());
    // Root and nowhere: nothing.
    view->DropOnNode(view->slotTreeNode(1));
    view->DropOnNode(nullptr);
    EXPECT_EQ(inst.prompter.shown.size(), 2);
}

TEST_F(SystemView, DragArmsOnDriversAndDropsWhereAimed)
{
    doubleClick("BCM1");
    int drags = 0;
    view->runDrag = [&] { ++drags; };
    QTreeWidgetItem* mod = view->driverNode("Mod2");
    view->trvMain_MouseDown(Qt::RightButton, centre(trvMain(), mod));
    EXPECT_TRUE(view->DriverDragArmed);
    EXPECT_EQ(view->DraggedModuleId, Samples::SingleLoop);
    view->trvMain_MouseMove(Qt::RightButton);
    EXPECT_EQ(drags, 0);
    // Empty space changes nothing; a group disarms.
    view->trvMain_MouseDown(Qt::LeftButton, QPoint(5, trvMain()->viewport()->height() - 2));
    EXPECT_TRUE(view->DriverDragArmed);
    view->trvMain_MouseDown(Qt::LeftButton, centre(trvMain(), view->driverNode("TopLCM")));
    EXPECT_FALSE(view->DriverDragArmed);
    EXPECT_EQ(view->DraggedModuleId, Samples::SingleLoop);

    view->trvMain_MouseDown(Qt::LeftButton, centre(trvMain(), mod));
    view->trvMain_MouseMove(Qt::LeftButton);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(view->DraggedNodeType, 0);
    EXPECT_EQ(trvMain()->currentItem(), mod);
    QTreeWidgetItem* slot5 = view->slotTreeNode(7);
    view->ksdTree_DragOver(centre(ksdTree(), slot5));
    EXPECT_EQ(view->dropHighlight(), slot5);
    view->ksdTree_DragDrop(centre(ksdTree(), slot5));
    EXPECT_EQ(Slots().SlotModuleType[5], Samples::SingleLoop);
    EXPECT_FALSE(view->DriverDragArmed);
}

TEST_F(SystemView, PopupItemsBySlot)
{
    buildSystem();
    QVector<QPair<bool, bool>> states;
    QMenu* shown = nullptr;
    view->showPopup = [&](QMenu* menu) {
        shown = menu;
        states.push_back({window->action("mnuRename")->isEnabled(), window->action("mnuDelete")->isEnabled()});
    };
    Flags().SystemChanged = false;
    for (int k : {3, 6, 2}) // fitted loop, empty loop, fitted bus
        view->ksdTree_MouseDown(Qt::RightButton, centre(ksdTree(), view->slotTreeNode(k)));
    view->ksdTree_MouseDown(Qt::RightButton, centre(ksdTree(), view->slotTreeNode(1))); // the root: nothing
    view->ksdTree_MouseDown(Qt::LeftButton, centre(ksdTree(), view->slotTreeNode(4)));  // left: nothing
    EXPECT_EQ(states, (QVector<QPair<bool, bool>> {{true, true}, {false, false}, {true, false}}));
    EXPECT_EQ(shown, window->menu("mnuSystemModules"));
    EXPECT_TRUE(Flags().SystemChanged);
    EXPECT_EQ(view->SystemTreeSlot, 9);
    // An empty bus slot.
    states.clear();
    Slots().SlotModuleType[9] = "NULL";
    view->LoadViewSystemConfiguration();
    view->ksdTree_MouseDown(Qt::RightButton, centre(ksdTree(), view->slotTreeNode(2)));
    EXPECT_EQ(states, (QVector<QPair<bool, bool>> {{false, false}}));
}

TEST_F(SystemView, RenameWithF2)
{
    buildSystem();
    Flags().ConfigurationModified = false;
    QTreeWidgetItem* node = view->slotTreeNode(4); // slot 2
    ksdTree()->setFocus();
    ksdTree()->setCurrentItem(node);
    QTest::keyClick(ksdTree(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), text("MAIN44") + " 2");
    editor->selectAll();
    QTest::keyClicks(editor, "Quench Tank");
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename runs once the editor has gone (a queued call): wait for it,
    // not for a fixed time, so that a slow machine passes too.
    EXPECT_TRUE(QTest::qWaitFor([] { return Slots().SlotModuleName[2] == "Quench Tank"; }, 5000));
    EXPECT_EQ(Slots().SlotModuleName[2], "Quench Tank");
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(view->slotTreeNode(4)->text(0), "Quench Tank [ " + Samples::ThirdOutput + " ]");
    EXPECT_EQ(window->switches.value(1), ViewPage::SystemConfiguration); // after the one of SetUp
    EXPECT_TRUE(saved().contains("<Module Name=\"TCMPRO100011\" ModName=\"Quench Tank\">"));

    // An edit ended unchanged keeps the name; an empty one is stored.
    ksdTree()->setCurrentItem(view->slotTreeNode(4));
    QTest::keyClick(ksdTree(), Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(Slots().SlotModuleName[2], "Quench Tank");
    ksdTree()->setCurrentItem(view->slotTreeNode(4));
    view->SystemTreeSlot = 2;
    view->ksdTree_AfterLabelEdit("");
    EXPECT_EQ(view->slotTreeNode(4)->text(0), " [ " + Samples::ThirdOutput + " ]");
}

// Renamed by F2, the module's data-assembly and monitor entries take the new
// name, and the save writes them so; the other modules' keep theirs.
TEST_F(SystemView, RenameRelabelsTheModulesEntries)
{
    ASSERT_TRUE(DocumentCommands::OpenConfiguration(
                    DocumentCommands::OpenSource::file(inst.install.path("data/full-system.qrv")))
                    .opened());
    view->LoadViewSystemConfiguration();
    Flags().ConfigurationModified = false;
    ksdTree()->setFocus();
    ksdTree()->setCurrentItem(view->slotTreeNode(3)); // slot 1
    QTest::keyClick(ksdTree(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), "Furnace Zone 1");
    editor->selectAll();
    QTest::keyClicks(editor, "Kiln Entry");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return Slots().SlotModuleName[1] == "Kiln Entry"; }, 5000));
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(Assemblies().ReadWordValue[1], "Range High<Kiln Entry,Input-1>");
    EXPECT_EQ(State().trvReadParams->nodes()[2].text, "Kiln Entry -> Input-1 -> Range High " + text("MOP3"));
    const QString file = saved();
    for (const char* entry : {"<Value>Range High&lt;Kiln Entry,Input-1&gt;</Value>",
                              "<Value>Autotune Request&lt;Kiln Entry,Control-1&gt;</Value>",
                              "<Value>Setpoint&lt;Kiln Entry,Control-1&gt;</Value>",
                              "<Value>Kiln Entry -&gt; Input-1 -&gt; Range High [ No Value ]</Value>",
                              "<Value>Setpoint&lt;Furnace Zone 2,Control-1&gt;</Value>",
                              "<Value>Autotune Request&lt;Quench Tank,Control-1&gt;</Value>",
                              "<Value>Furnace Zone 2 -&gt; Control-1 -&gt; Setpoint [ No Value ]</Value>"})
        EXPECT_TRUE(file.contains(QLatin1String(entry))) << entry;
    EXPECT_FALSE(file.contains("Furnace Zone 1"));
}

TEST_F(SystemView, DeleteWithDel)
{
    buildSystem();
    EnsureMonitorList();
    State().trvReadParams->set(2, {"0_ReadParam-2-Par-6-Input-0#T-Range High-RW", "Zone 2 -> Range High"});
    Assemblies().ReadWordKey[1] = Assemblies().ReadWordSource[1] = "2_6-Input-0#T-Range High-RW_ChangedWord000";
    Assemblies().ReadWordValue[1] = "Zone 2 Range High";
    Assemblies().RDALength = 1;
    Flags().ConfigurationModified = false;
    ksdTree()->setFocus();
    // Del on the bus slot does nothing; No keeps the module.
    ksdTree()->setCurrentItem(view->slotTreeNode(2));
    QTest::keyClick(ksdTree(), Qt::Key_Delete);
    EXPECT_TRUE(inst.prompter.shown.isEmpty());
    ksdTree()->setCurrentItem(view->slotTreeNode(4));
    inst.prompter.answer(Prompt::No);
    QTest::keyClick(ksdTree(), Qt::Key_Delete);
    EXPECT_EQ(Slots().SlotModuleType[2], Samples::ThirdOutput);
    EXPECT_FALSE(Flags().ConfigurationModified);

    inst.prompter.answer(Prompt::Yes);
    QTest::keyClick(ksdTree(), Qt::Key_Delete);
    EXPECT_EQ(Slots().SlotModuleType[2], "NULL");
    EXPECT_EQ(view->slotTreeNode(4)->text(0), "No Module");
    EXPECT_EQ(ImageOf(view->slotTreeNode(4)), 4);
    EXPECT_TRUE(Flags().ConfigurationModified);
    const QString file = saved();
    EXPECT_FALSE(file.contains("TCMPRO100011"));
    EXPECT_FALSE(file.contains("ReadWord"));
    EXPECT_FALSE(file.contains("ReadParam-2"));
    // Keys on an empty loop slot do nothing; the slot takes a module again.
    Flags().SystemChanged = false;
    QTest::keyClick(ksdTree(), Qt::Key_Delete);
    EXPECT_FALSE(Flags().SystemChanged);
    doubleClick("Mod3");
    EXPECT_EQ(Slots().SlotModuleType[2], Samples::ThreeLoop);
}

TEST_F(SystemView, CloneWizard)
{
    buildSystem();
    Flags().ConfigurationModified = false;
    State().CurrentSlot = 1;
    {
        wizCloneModule wizard(*window);
        EXPECT_EQ(wizard.windowTitle(), text("CWZ1"));
        EXPECT_EQ(wizard.curModule->text(), Samples::SingleLoop + "   ->  1");
        EXPECT_FALSE(wizard.curModule->isEnabled());
        QStringList offered;
        for (int i = 0; i < wizard.FreePosition->count(); ++i)
            offered << wizard.FreePosition->itemText(i);
        EXPECT_EQ(offered, QStringList({"4", "5", "6", "7", "8"}));
        EXPECT_FALSE(wizard.cmdCalibNext->isEnabled());
        EXPECT_FALSE(wizard.cmdCalibPrev->isEnabled());
        wizard.show();
        QTest::keyClick(&wizard, Qt::Key_Return); // Enter does nothing
        EXPECT_TRUE(wizard.isVisible());
        wizard.FreePosition->setCurrentIndex(2);
        QTest::mouseClick(wizard.cmdCalibFinish, Qt::LeftButton);
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Slots().SlotModuleType[6], Samples::SingleLoop);
    EXPECT_EQ(Slots().SlotModuleName[6], text("MAIN44") + " 6");
    EXPECT_EQ(SlotDescriptors(6).size(), SlotDescriptors(1).size());
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(window->currentView(), ViewPage::ConfigurationWizards);
    EXPECT_FALSE(window->isBusy());
    const QString file = saved();
    EXPECT_EQ(file.count("<Module Name=\"TCMSGL100000\""), 2);
    EXPECT_TRUE(file.contains("ModName=\"" + text("MAIN44") + " 6\""));

    // Nothing to clone into: Finish is disabled, Cancel closes.
    for (int s = 1; s <= 8; ++s)
        Slots().SlotModuleType[s] = Samples::ThreeLoop;
    Slots().SlotModuleType[1] = Samples::SingleLoop;
    wizCloneModule none(*window);
    EXPECT_EQ(none.FreePosition->count(), 0);
    EXPECT_FALSE(none.cmdCalibFinish->isEnabled());
    none.show();
    QTest::mouseClick(none.cmdCalibCancel, Qt::LeftButton);
    EXPECT_EQ(none.result(), QDialog::Rejected);
}

// A clone that would take the parameter list past its last position is
// refused with a box that says why and how to go on; nothing changes.
TEST_F(SystemView, CloneRefusedForAFullListSaysWhy)
{
    buildSystem();
    Flags().ConfigurationModified = false;
    State().CurrentSlot = 1;
    while (LiveDescriptors().Count() < MaxDescriptorPosition - 1)
        AddDescriptor(LiveDescriptors(), {.Module = 8, .Record_number = 1});
    const qint32 count = LiveDescriptors().Count();
    const QString empty = Slots().SlotModuleType[6];
    wizCloneModule wizard(*window);
    wizard.FreePosition->setCurrentIndex(2); // slot 6
    wizard.show();
    QTest::mouseClick(wizard.cmdCalibFinish, Qt::LeftButton);
    EXPECT_EQ(inst.prompter.boxTexts(),
              QStringList {"The module of slot 1 was not cloned to slot 6: the configuration's parameter list would "
                           "run past position 32767, the last the slot tables can name (every module fitted, "
                           "replaced or cloned since the configuration was opened adds its parameters to it); save "
                           "the configuration and open it again, which starts the list afresh, then try "
                           "again.\r\n\r\nSlot 6 keeps what it held."});
    EXPECT_EQ(LiveDescriptors().Count(), count);
    EXPECT_EQ(Slots().SlotModuleType[6], empty);
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_FALSE(window->isBusy());
}

// Return presses the clone wizard's button that has the keys: Cancel clones
// nothing, Finish clones; from the list Return does nothing.
TEST_F(SystemView, CloneWizardReturnPressesTheFocusedButton)
{
    buildSystem();
    State().CurrentSlot = 1;
    const QString empty = Slots().SlotModuleType[6];
    const struct {
        const char* focused;
        int result; // -1: the wizard stays open
        bool clones;
    } cases[] = {
        // Finish last: the slots stay as built until then.
        {"FreePosition", -1, false},
        {"cmdCalibCancel", QDialog::Rejected, false},
        {"cmdCalibFinish", QDialog::Accepted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        Flags().ConfigurationModified = false;
        wizCloneModule wizard(*window);
        wizard.FreePosition->setCurrentIndex(2); // slot 6
        wizard.show();
        QApplication::setActiveWindow(&wizard);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        auto* target = wizard.findChild<QWidget*>(QString::fromLatin1(c.focused));
        target->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(wizard.isVisible() ? -1 : wizard.result(), c.result);
        EXPECT_EQ(Slots().SlotModuleType[6], c.clones ? Samples::SingleLoop : empty);
        EXPECT_EQ(Flags().ConfigurationModified, c.clones);
    }
}

TEST_F(SystemView, TrappedFailuresAreReported)
{
    doubleClick("BCM1");
    // A driver whose third record cannot be read: the drop reports, the slot
    // and its node stay as they were, the pointer comes back.
    inst.writeModule("TSTMOD00", SystemInstallation::record("TSTMOD00", 1, "0", "5")
                                     + SystemInstallation::record("TSTMOD00", 2, "0", "5", "100", "0", "TEXT", "x"));
    qint32 count = LiveDescriptors().Count();
    view->DraggedModuleId = "TSTMOD00";
    view->DraggedNodeType = 0;
    view->DropOnNode(view->slotTreeNode(3));
    // The box says which module, which slot, why, and what the slot holds.
    const auto refused = [&](const QString& why) {
        const QStringList boxes = inst.prompter.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(
            boxes[0].startsWith("The module \"" + view->DraggedModuleId + "\" was not fitted in slot 1: " + why))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(".\r\n\r\nThe slot keeps what it held.")) << boxes[0].toStdString();
        EXPECT_EQ(LiveDescriptors().Count(), count);
        EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
        EXPECT_EQ(view->slotTreeNode(3)->text(0), "No Module");
        EXPECT_FALSE(window->isBusy());
    };
    refused("record 2 of the driver file of TSTMOD00 cannot be read (");

    // A session that fitted modules until the parameter list is full: the
    // box says so, and how to go on.
    inst.prompter.clear();
    inst.writeModule("TSTMOD01", SystemInstallation::record("TSTMOD01", 1, "0", "5")
                                     + SystemInstallation::record("TSTMOD01", 2, "0", "5"));
    while (LiveDescriptors().Count() < MaxDescriptorPosition - 1)
        AddDescriptor(LiveDescriptors(), {.Module = 8, .Record_number = 1});
    const qint32 full = LiveDescriptors().Count();
    view->DraggedModuleId = "TSTMOD01";
    view->DropOnNode(view->slotTreeNode(3));
    const qint32 held = std::exchange(count, full);
    refused("the configuration's parameter list would run past position 32767, the last the slot tables can name");
    EXPECT_TRUE(inst.prompter.boxTexts().value(0).contains(
        "; save the configuration and open it again, which starts the list afresh, then try again."));
    LiveDescriptors().RemoveFrom(held + 1);

    // A language text missing while the trees are built ends the build there.
    inst.prompter.clear();
    State().LanguageTexts.remove("SYSCO5");
    view->LoadViewSystemConfiguration();
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList {"Error In ErrMainLoadViewConfigurationHandler"});
    EXPECT_NE(view->driverNode("BCM2"), nullptr);
    EXPECT_EQ(view->driverNode("TopLCM"), nullptr);
    // The slot tree was not reached: it shows what it showed.
    EXPECT_EQ(view->slotTreeNode(2)->text(0), text("WZ12") + " [ GWENETIP ]");
}

TEST_F(SystemView, GroupImagesFollowTheExpandedState)
{
    QTreeWidgetItem* bus = view->driverNode("TopBCM");
    QTreeWidgetItem* root = view->driverNode("Top");
    bus->setExpanded(false);
    view->trvMain_Click();
    EXPECT_EQ(ImageOf(bus), 2);
    EXPECT_EQ(ImageOf(view->driverNode("TopLCM")), 3);
    EXPECT_EQ(ImageOf(root), 1); // a click leaves the root alone
    EXPECT_EQ(ImageOf(view->driverNode("BCM1")), 10);
    trvMain()->setCurrentItem(root);
    view->trvMain_DblClick(); // a double-click takes the root too
    EXPECT_EQ(ImageOf(root), root->isExpanded() ? 3 : 2);
    EXPECT_EQ(LiveDescriptors().Count(), 0);
}

} // namespace
