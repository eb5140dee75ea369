// The Data Assemblies and Monitor Parameters views in a test host: the
// trees shown through their models (checked by Qt's model tester while they
// change), drops through the models' mime path, Delete and the popups, and
// the monitor poll driven through the host's timer and Work Online item.
#include "platform/forms/MainHooks.h"
#include "assemblies/DataAssemblies.h"
#include "assemblies/MonitorParameters.h"
#include "assemblies/MonitorPoll.h"
#include "assemblies/forms/AssemblyModels.h"
#include "assemblies/forms/AssemblyViews.h"
#include "assemblies/support/AssemblyFixture.h"
#include "link/SerialPort.h"
#include "system/ModuleCommands.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/ScriptedDevice.h"
#include "support/TestViewHost.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// inst is declared before host, so the host is destroyed first, while the installation still
// exists. SetUp clears the prompts and the modified flag only after the sample is open, so a test
// sees just what it causes itself.
class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.install.ok());
        InstallDataAssemblyViews();
        ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
        inst.prompter.clear();
        Flags().ConfigurationModified = false;
    }
    // The mime data of a parameter leaf as the parameter tree drags it.
    static std::unique_ptr<QMimeData> dragged(ParameterTreeModel* model, const QString& key)
    {
        // The data comes from the model's own mimeData, so a drop test covers both the writing and
        // the reading of the format. The checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value. The caller owns the result.
        const QModelIndex leaf = model->indexOfKey(key);
        EXPECT_TRUE(leaf.isValid()) << key.toStdString();
        EXPECT_TRUE(model->flags(leaf) & Qt::ItemIsDragEnabled);
        return std::unique_ptr<QMimeData>(model->mimeData({leaf}));
    }

    AssemblyInstallation inst;
    TestViewHost host;
};

TEST_F(Views, DataAssembliesShowTheTablesThroughTheirModels)
{
    host.switchToView(ViewPage::DataAssemblies);
    DataAssembliesView& view = DataAssembliesView::of(host);
    // From here on the testers recheck the models whenever they signal a change. In Warning mode a
    // breach is logged and does not end the run.
    QAbstractItemModelTester readTester(view.readModel, QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester writeTester(view.writeModel, QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester dataTester(view.parameterModel, QAbstractItemModelTester::FailureReportingMode::Warning);

    AssemblyTreeModel* read = view.readModel;
    // Below the root is one area node, and below that are the 255 word rows. Rows and slots both
    // count from 0, so row 2 is word slot 002, the third word.
    const QModelIndex area = read->indexOf(NodeRef::areaNode());
    EXPECT_EQ(read->data(read->index(0, 0), Qt::DisplayRole).toString(), "GWENETIP " + LangText("MAIN22"));
    EXPECT_EQ(read->rowCount(area), 255);
    const QModelIndex word3 = read->index(2, 0, area);
    EXPECT_EQ(read->data(word3, AssemblyModelRoles::KeyRole).toString(), "BitWord 002");
    EXPECT_EQ(read->rowCount(word3), 16);
    EXPECT_EQ(read->data(read->index(1, 0, word3), Qt::DisplayRole).toString(),
              "Autotune Request<Quench Tank,Control-1>");
    EXPECT_EQ(read->data(read->index(0, 0, area), AssemblyModelRoles::ImageRole).toInt(), 7);
    // The read length of 4 takes the write slots from 255 - 4 = 251 up, so slot 254 shows the
    // unavailable image.
    EXPECT_EQ(view.writeModel->data(view.writeModel->indexOf(NodeRef::wordSlot(254)), AssemblyModelRoles::ImageRole),
              4);
    EXPECT_TRUE(view.trvRead->isExpanded(word3));
    EXPECT_EQ(view.lblDAssembly2->text(), LangText("DA03") + " 4)");
    EXPECT_EQ(view.lblDAssembly3->text(), LangText("DA04") + " 2)");
    // The parameter tree: slots, classes, instances, leaves.
    const QModelIndex root = view.parameterModel->index(0, 0);
    EXPECT_EQ(view.parameterModel->rowCount(root), 8);
    EXPECT_TRUE(view.trvData->isExpanded(root));
    EXPECT_FALSE(view.parameterModel->flags(root) & Qt::ItemIsDragEnabled);

    // A bit parameter dropped on free read word 6: a question, then 16 bits.
    inst.prompter.answer(Prompt::Yes);
    auto mime = dragged(view.parameterModel, "4-Par-51-Control-1#F-Autotune Request-RW");
    // Disabled first, so that the check after the drop proves that the drop enabled it.
    host.action("Toolbar1_15")->setEnabled(false);
    Slots().SlotModuleType[9] = "c5793-ei"; // a bus module with a device description file
    // Row -1 together with a parent index is how Qt reports a drop on the item itself rather than
    // between two rows.
    read->dropMimeData(mime.get(), Qt::CopyAction, -1, 0, read->indexOf(NodeRef::wordSlot(5)));
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({LangText("MAIN13")}));
    EXPECT_EQ(read->rowCount(read->indexOf(NodeRef::wordSlot(5))), 16);
    EXPECT_TRUE(view.trvRead->isExpanded(read->indexOf(NodeRef::wordSlot(5))));
    // Slot 5 is now the highest used read slot, which gives 5 + 1 = 6 although slot 4 is still
    // free.
    EXPECT_EQ(view.lblDAssembly2->text(), LangText("DA03") + " 6)");
    EXPECT_TRUE(host.action("Toolbar1_15")->isEnabled());
    EXPECT_TRUE(Flags().ConfigurationModified);

    // Delete on the current node frees the bit-populated word.
    view.trvRead->setCurrentIndex(read->indexOf(NodeRef::wordSlot(5)));
    // The key press goes to the tree view, so this covers the view's own handling of Delete on its
    // current node. Slot 5 becomes a free word without child rows, and the length falls back to 4.
    QTest::keyClick(view.trvRead, Qt::Key_Delete);
    EXPECT_EQ(read->rowCount(read->indexOf(NodeRef::wordSlot(5))), 0);
    EXPECT_EQ(read->data(read->indexOf(NodeRef::wordSlot(5)), Qt::DisplayRole).toString(), "Word Parameter 005");
    EXPECT_EQ(view.lblDAssembly2->text(), LangText("DA03") + " 4)");

    // The popup on a used write word: Delete Parameter frees it.
    view.showPopup = [&](QMenu* menu) {
        // The replacement triggers the menu's action at once, so no menu waits for a click. It
        // also checks which menu the view wanted to show.
        EXPECT_EQ(menu, host.menu("mnuDADelete"));
        host.action("mnuDeletePar")->trigger();
    };
    Flags().ConfigurationModified = false;
    view.mouseDown(Area::Write, Qt::RightButton, NodeRef::wordSlot(1));
    // The used write words are slots 0 and 1, so freeing slot 1 lowers the length from 2 to 1.
    EXPECT_EQ(Assemblies().WDALength, 1);
    EXPECT_EQ(view.lblDAssembly3->text(), LangText("DA04") + " 1)");
    EXPECT_TRUE(Flags().ConfigurationModified);
    // A free word opens no popup.
    view.showPopup = [](QMenu*) { ADD_FAILURE() << "no popup on a free word"; };
    view.mouseDown(Area::Write, Qt::RightButton, NodeRef::wordSlot(1));

    // The folder pictures follow the expanded state.
    const QModelIndex cls = view.parameterModel->indexOfKey("1_Cls0");
    // The slot node is expanded before the class node inside it. The expanded state belongs to the
    // view and the picture to the model, so the view has to pass each change on: image 3 is the
    // open folder, image 2 the closed one.
    view.trvData->expand(view.parameterModel->index(0, 0, root));
    view.trvData->expand(cls);
    EXPECT_EQ(view.parameterModel->data(cls, AssemblyModelRoles::ImageRole).toInt(), 3);
    view.trvData->collapse(cls);
    EXPECT_EQ(view.parameterModel->data(cls, AssemblyModelRoles::ImageRole).toInt(), 2);
}

TEST_F(Views, MonitorParametersDropAndFree)
{
    // Only a checkable action can be checked, and the refusal tested below depends on this item
    // being checked.
    host.action("mnuWorkOnline")->setCheckable(true);
    host.switchToView(ViewPage::MonitorParameters);
    MonitorParametersView& view = MonitorParametersView::of(host);
    QAbstractItemModelTester tester(view.listModel, QAbstractItemModelTester::FailureReportingMode::Warning);
    MonitorListModel* list = view.listModel;
    const QModelIndex folder = list->index(0, 0, list->index(0, 0));
    EXPECT_EQ(list->rowCount(folder), 128);
    EXPECT_EQ(list->data(list->index(0, 0, folder), Qt::DisplayRole).toString(),
              "Furnace Zone 1 -> Input-1 -> Range High " + LangText("MOP3"));
    // Positions count the nodes from 1: the root is 1, the folder 2 and the first monitor slot 3.
    // Row 5 of the folder is therefore position 8.
    EXPECT_EQ(list->positionOf(list->index(5, 0, folder)), 8);

    auto mime = dragged(view.parameterModel, "4-Par-44-Control-1#T-Setpoint-RW");
    host.action("mnuSave")->setEnabled(false);
    list->dropMimeData(mime.get(), Qt::CopyAction, -1, 0, list->indexAt(MonitorSlotPosition(20)));
    // The instance in the key counts from 0 and the shown one from 1, so Control-1 in the key
    // reads Control-2 here.
    EXPECT_EQ(list->data(list->indexAt(MonitorSlotPosition(20)), Qt::DisplayRole).toString(),
              "Quench Tank -> Control-2 -> Setpoint " + LangText("MOP3"));
    EXPECT_TRUE(host.action("mnuSave")->isEnabled());
    EXPECT_TRUE(Flags().ConfigurationModified);

    // The popup frees a slot; while online it is refused.
    view.showPopup = [&](QMenu* menu) {
        EXPECT_EQ(menu, host.menu("mnuMPDelete"));
        host.action("mnuDeleteMPar")->trigger();
    };
    // The same click is made twice. Online it gives only the message; offline it frees the slot,
    // whose key goes back to 20_MonPar.
    host.action("mnuWorkOnline")->setChecked(true);
    view.mouseDown(Qt::RightButton, MonitorSlotPosition(20));
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({LangText("WOLABLE5")}));
    host.action("mnuWorkOnline")->setChecked(false);
    view.mouseDown(Qt::RightButton, MonitorSlotPosition(20));
    EXPECT_EQ(list->data(list->indexAt(MonitorSlotPosition(20)), AssemblyModelRoles::KeyRole).toString(), "20_MonPar");
    // No popup on the root or the folder.
    view.showPopup = [](QMenu*) { ADD_FAILURE() << "no popup here"; };
    view.mouseDown(Qt::RightButton, 2);

    // A new configuration empties the list; the next load builds it again.
    ReDeclareVars();
    // The list is empty now, so the folder index taken above is stale. The check after the load
    // fetches the folder again instead of reusing it.
    EXPECT_EQ(list->rowCount({}), 0);
    view.LoadViewMonitorParams();
    EXPECT_EQ(list->rowCount(list->index(0, 0, list->index(0, 0))), 128);
}

// After a rename both views name the module one way: the entries it had and
// those dropped since.
TEST_F(Views, ARenamedModuleIsNamedOneWayInBothViews)
{
    // The rename comes before either view is shown. The first entries come from the file, while
    // read slot 5 and monitor slot 20 are filled by drops after the rename. Both kinds must show
    // the new name, each in the form of its own view.
    RenameModule(1, "Kiln Entry");
    host.switchToView(ViewPage::DataAssemblies);
    DataAssembliesView& assemblies = DataAssembliesView::of(host);
    AssemblyTreeModel* read = assemblies.readModel;
    auto mime = dragged(assemblies.parameterModel, "1-Par-15-Control-0#T-Setpoint-RW");
    read->dropMimeData(mime.get(), Qt::CopyAction, -1, 0, read->indexOf(NodeRef::wordSlot(5)));
    EXPECT_EQ(read->data(read->indexOf(NodeRef::wordSlot(0)), Qt::DisplayRole).toString(),
              "Range High<Kiln Entry,Input-1>");
    EXPECT_EQ(read->data(read->indexOf(NodeRef::wordSlot(5)), Qt::DisplayRole).toString(),
              "Setpoint<Kiln Entry,Control-1>");

    host.switchToView(ViewPage::MonitorParameters);
    MonitorListModel* list = MonitorParametersView::of(host).listModel;
    mime = dragged(MonitorParametersView::of(host).parameterModel, "1-Par-15-Control-0#T-Setpoint-RW");
    list->dropMimeData(mime.get(), Qt::CopyAction, -1, 0, list->indexAt(MonitorSlotPosition(20)));
    EXPECT_EQ(list->data(list->indexAt(MonitorSlotPosition(0)), Qt::DisplayRole).toString(),
              "Kiln Entry -> Input-1 -> Range High " + LangText("MOP3"));
    EXPECT_EQ(list->data(list->indexAt(MonitorSlotPosition(20)), Qt::DisplayRole).toString(),
              "Kiln Entry -> Control-1 -> Setpoint " + LangText("MOP3"));
}

TEST_F(Views, MonitorPollThroughTheHostsTimer)
{
    // The device has to exist before the connect, which uses its port path.
    ScriptedDevice device;
    ASSERT_TRUE(device.ok());
    ASSERT_TRUE(LinkTestSetup::connect(device.portPath()));
    auto* timer = new QTimer(&host);
    // MonitorTimer finds the timer by its object name, so the name is set before the look-up. The
    // host is the parent and deletes the timer.
    timer->setObjectName("tmrMonParameters");
    ASSERT_EQ(MonitorTimer(host), timer);
    QAction* online = host.action("mnuWorkOnline");
    online->setCheckable(true);
    online->setChecked(true);
    // Monitor slot 0 holds Range High of slot 1 (class 0, address 2): 0x1002 at 0x61.
    device.setReg(0x61, 0x1002, 760);
    // The page is shown before the polls because the interval depends on whether the monitor list
    // is visible.
    host.switchToView(ViewPage::MonitorParameters);
    Hooks().MonitorPoll(host);
    Hooks().MonitorPoll(host);
    // The node list counts from 0: the root, the folder, then monitor slot 0 at index 2. The raw
    // 760 with one decimal place is shown as 76.0.
    EXPECT_EQ(State().trvReadParams->nodes()[2].text, "Furnace Zone 1 -> Input-1 -> Range High [ 76.0 ] ")
        << "one decimal place after the stored Tenths resolution";
    EXPECT_EQ(host.statusText(2), LangText("SBAR3"));
    EXPECT_EQ(timer->interval(), MonitorIntervalShownMs);
    EXPECT_TRUE(timer->isActive());

    // Work Online stays checked while another page is shown, so the polling goes on, only at the
    // interval for a hidden list.
    host.showPage(ViewPage::DataAssemblies);
    Hooks().MonitorPoll(host);
    EXPECT_EQ(timer->interval(), MonitorIntervalHiddenMs);

    // Work Online switched: the values come off.
    Hooks().RelabelMonitorList(host);
    EXPECT_EQ(State().trvReadParams->nodes()[2].text, "Furnace Zone 1 -> Input-1 -> Range High " + LangText("MOP3"));
    online->setChecked(false);
    // The poll itself notices that the item is off: it stops the timer and changes the status
    // text.
    Hooks().MonitorPoll(host);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(host.statusText(2), LangText("SBAR17"));
    // The port is closed while the scripted device still exists, as device is destroyed only at
    // the end of the test. The port mappings are then removed so they do not reach later tests.
    ClosePort();
    LinkTestSetup::unmapAllPorts();
}

} // namespace
