// The Configuration Wizards view in a test host: the tree as built, the
// summary after mouse and keyboard choices, the right-button mark, and what
// the launcher opens from each node with which CurrentSlot.
#include "platform/forms/MainHooks.h"
#include "documents/DocumentState.h"
#include "model/ProgramState.h"
#include "support/TestViewHost.h"
#include "system/ModuleCommands.h"
#include "system/forms/SystemTreeImages.h"
#include "wizards/forms/WizardLaunchers.h"
#include "wizards/forms/WizardsView.h"
#include "wizards/support/WizardFixtures.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using SystemTree::ImageOf;
using SystemTree::KeyOf;

class WizardsViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sample.open("full-system.qrv"));
        Documents().ProductVariant = "QRV6827Plus";
        Hooks() = MainHooks {};
        InstallWizardsView();
        // Every opener records what it was asked to open and the slot it got.
        auto record = [this](const QString& what) {
            return [this, what](ViewHost&, const QString& key) {
                opened << QString("%1 %2 slot %3").arg(what, key).arg(State().CurrentSlot);
            };
        };
        for (auto kind : {WizardKind::LoopConfiguration, WizardKind::OutputConfiguration, WizardKind::HeaterCurrent,
                          WizardKind::LoopCalibration, WizardKind::CloneModule})
            Launchers().byKind[kind] = record(QString("kind%1").arg(int(kind)));
        Launchers().busSettings[BusSettingsWizard::EthernetIP] = record("EtherNet/IP settings");
        Hooks().ShowSendRecipe = [this](ViewHost&) { opened << "send"; };
        Hooks().ShowReadRecipe = [this](ViewHost&) { opened << "read"; };
        Hooks().ShowPLCDetails = [this](ViewHost&) { opened << "PLC details"; };
        host = std::make_unique<TestViewHost>();
        host->show();
        view = &WizardsView::of(*host);
        view->LoadViewWizards();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        host.reset();
        Hooks() = MainHooks {};
    }

    QTreeWidget* tree() { return view->tree(); }
    QPoint centre(const QString& key)
    {
        QTreeWidgetItem* node = view->node(key);
        EXPECT_NE(node, nullptr) << key.toStdString();
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree()->scrollToItem(node);
        return tree()->visualItemRect(node).center();
    }
    void click(const QString& key, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(tree()->viewport(), button, {}, centre(key));
        QApplication::processEvents();
    }
    QString summary()
    {
        return view->zoneName()->text() + " | " + view->zoneType()->text() + " | " + view->zoneVersion()->text();
    }

    SampleConfiguration sample;
    std::unique_ptr<TestViewHost> host;
    WizardsView* view = nullptr;
    QStringList opened;
};

TEST_F(WizardsViewFixture, TreeAsBuiltAndTheSummaryAfterABuild)
{
    QStringList rows;
    for (QTreeWidgetItemIterator it(tree()); *it; ++it)
        rows << QString("%1 %2 %3%4")
                    .arg(KeyOf(*it))
                    .arg(ImageOf(*it))
                    .arg((*it)->isExpanded() ? "+" : "")
                    .arg((*it)->text(0));
    EXPECT_EQ(rows.size(), 27);
    EXPECT_EQ(rows.first(), "Top 1 +System"); // only the root is expanded
    EXPECT_EQ(rows[1], "9_Mod_GWENETIP 10 Line Gateway [ GWENETIP ]");
    EXPECT_EQ(rows[13], "TCMPRO100011_WIZ_HEATCONFIG-2 5 Heater Current Configuration");
    EXPECT_EQ(tree()->currentItem(), nullptr); // nothing selected
    // Built while another view is in front: the product variant in the name label.
    EXPECT_EQ(summary(), "QRV6827Plus |  | ");
    // The switch to the view empties the summary.
    host->switchToView(ViewPage::ConfigurationWizards);
    EXPECT_EQ(summary(), " |  | ");
}

// A clone rebuilds the tree: the nodes the user had opened stay open, the
// clone's node (another module in its slot now) starts closed.
TEST_F(WizardsViewFixture, AClonedModuleLeavesTheOpenedNodesOpen)
{
    QTreeWidgetItem* top = tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    auto slotNode = [&](int slot) -> QTreeWidgetItem* {
        QTreeWidgetItem* root = tree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (KeyOf(root->child(i)).startsWith(QString("%1_Mod").arg(slot)))
                return root->child(i);
        return nullptr;
    };
    ASSERT_NE(slotNode(2), nullptr);
    ASSERT_NE(slotNode(4), nullptr);
    slotNode(2)->setExpanded(true);
    slotNode(4)->setExpanded(true);
    const QString slot3Before = slotNode(3) ? slotNode(3)->text(0) : QString();

    CloneModule(1, 3);
    view->LoadViewWizards();
    EXPECT_TRUE(tree()->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(slotNode(2)->isExpanded());
    EXPECT_TRUE(slotNode(4)->isExpanded());
    ASSERT_NE(slotNode(3), nullptr);
    EXPECT_NE(slotNode(3)->text(0), slot3Before);
    EXPECT_FALSE(slotNode(3)->isExpanded());
    EXPECT_FALSE(slotNode(1)->isExpanded());
}

// A narrow tree scrolls sideways rather than cutting the long wizard names
// short ("Read the configuration from the d...").
TEST_F(WizardsViewFixture, LongNodeTextsScrollInsteadOfBeingCutShort)
{
    host->switchToView(ViewPage::ConfigurationWizards);
    host->resize(480, 400);
    tree()->expandAll();
    QApplication::processEvents();
    ASSERT_LT(tree()->viewport()->width(), 300);
    int longest = 0;
    for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
        const QString text = (*it)->text(0);
        const int needed = tree()->fontMetrics().horizontalAdvance(text) + tree()->iconSize().width();
        longest = std::max(longest, needed);
        EXPECT_GE(tree()->visualItemRect(*it).width(), needed) << text.toStdString();
    }
    EXPECT_GT(longest, tree()->viewport()->width()) << "the sample has names wider than the narrow tree";
    EXPECT_GT(tree()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(WizardsViewFixture, ClicksAndKeyboardChoicesSetTheSlotAndTheSummary)
{
    click("TCMTRI300000_WIZ_HEATCONFIG-4");
    EXPECT_EQ(State().CurrentSlot, 4);
    EXPECT_EQ(summary(), "Quench Tank | Loop Module [TCMTRI300000] | 1.2");
    click("9WIZ_SR");
    EXPECT_EQ(State().CurrentSlot, 9);
    EXPECT_EQ(summary(), "Line Gateway | Bus Module [GWENETIP] | 1.2");
    click("3_Mod");
    EXPECT_EQ(State().CurrentSlot, 3);
    EXPECT_EQ(summary(), " |  | ");
    click("Top");
    EXPECT_EQ(State().CurrentSlot, 0);

    // A choice made with the arrow keys counts as a click.
    tree()->setFocus();
    tree()->setCurrentItem(view->node("1_Mod_TCMSGL100000"));
    EXPECT_EQ(State().CurrentSlot, 1);
    QTest::keyClick(tree(), Qt::Key_Down); // 2_Mod_TCMPRO100011 (slot 1's node is collapsed)
    EXPECT_EQ(KeyOf(tree()->currentItem()), "2_Mod_TCMPRO100011");
    EXPECT_EQ(State().CurrentSlot, 2);
    EXPECT_EQ(summary(), "Furnace Zone 2 | Loop Module [TCMPRO100011] | 1.2");
    EXPECT_TRUE(sample.prompter.shown.isEmpty());
}

TEST_F(WizardsViewFixture, AClickAfterARightButtonPressChangesNothing)
{
    click("4_Mod_TCMTRI300000");
    const QString before = summary();
    click("2_Mod_TCMPRO100011", Qt::RightButton);
    EXPECT_FALSE(view->RightButtonDown); // the click that followed the press cleared it
    EXPECT_EQ(State().CurrentSlot, 4);
    EXPECT_EQ(summary(), before);
    click("2_Mod_TCMPRO100011");
    EXPECT_EQ(State().CurrentSlot, 2);
}

TEST_F(WizardsViewFixture, TheLauncherOpensTheNodesWizardWithItsSlot)
{
    // Enter on each node, chosen with the keyboard: the wizard of the node,
    // with CurrentSlot the node's slot.
    const struct {
        const char* key;
        QString opened;
    } rows[] = {
        {"Top", ""},
        {"9_Mod_GWENETIP", ""},
        {"9WIZ_BCM", "EtherNet/IP settings 9WIZ_BCM slot 9"},
        {"9WIZ_SR", "send"},
        {"9WIZ_RR", "read"},
        {"TCMSGL100000_WIZ_LOOPCONFIG-1", "kind4 TCMSGL100000_WIZ_LOOPCONFIG-1 slot 1"},
        {"TCMPRO100011_WIZ_OUTPUTCONFIG-2", "kind6 TCMPRO100011_WIZ_OUTPUTCONFIG-2 slot 2"},
        {"TCMPRO100011_WIZ_HEATCONFIG-2", "kind5 TCMPRO100011_WIZ_HEATCONFIG-2 slot 2"},
        {"TCMTRI300000_WIZ_LOOPCALIB-4", "kind7 TCMTRI300000_WIZ_LOOPCALIB-4 slot 4"},
        {"TCMTRI300000_WIZ_CLONE-4", "kind8 TCMTRI300000_WIZ_CLONE-4 slot 4"},
        {"5_Mod", ""},
    };
    for (const auto& r : rows) {
        opened.clear();
        host->setStatusText(1, "");
        State().CurrentSlot = 7; // left over from elsewhere
        tree()->setCurrentItem(view->node(r.key));
        State().CurrentSlot = 7;
        QTest::keyClick(tree(), Qt::Key_Return);
        EXPECT_EQ(opened.join(", "), r.opened) << r.key;
        EXPECT_EQ(host->statusText(1), LangText("SBAR5")) << r.key;
    }

    // A double click opens the same way.
    opened.clear();
    const QPoint at = centre("TCMTRI300000_WIZ_HEATCONFIG-4");
    tree()->setCurrentItem(view->node("TCMTRI300000_WIZ_HEATCONFIG-4"));
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, QStringList {"kind5 TCMTRI300000_WIZ_HEATCONFIG-4 slot 4"});
}

// A module kept without its driver files has no values: its loop, output,
// heater-current and calibration nodes say so, as the clone wizard does,
// and open nothing; the other modules' nodes open as before.
TEST_F(WizardsViewFixture, AModuleKeptWithoutItsDriverFilesOpensNoWizardAndSaysWhy)
{
    ASSERT_TRUE(QFile::remove(sample.install.path("data/Drivers/TCMPRO100011/En/TCMPRO100011_drv_En.xml")));
    ASSERT_TRUE(sample.open("full-system.qrv"));
    ASSERT_TRUE(SlotModuleKept(2));
    view->LoadViewWizards();
    QApplication::processEvents();
    const struct {
        const char* key;
        const char* said;
    } rows[] = {
        {"TCMPRO100011_WIZ_LOOPCONFIG-2", "configure"},
        {"TCMPRO100011_WIZ_OUTPUTCONFIG-2", "configure"},
        {"TCMPRO100011_WIZ_HEATCONFIG-2", "configure"},
        {"TCMPRO100011_WIZ_LOOPCALIB-2", "calibrate"},
    };
    for (const auto& r : rows) {
        opened.clear();
        sample.prompter.clear();
        tree()->setCurrentItem(view->node(r.key));
        QTest::keyClick(tree(), Qt::Key_Return);
        EXPECT_TRUE(opened.isEmpty()) << r.key;
        EXPECT_EQ(sample.prompter.boxTexts(),
                  QStringList {QString("The driver files of this module did not load: it has no values to %1.")
                                   .arg(QLatin1String(r.said))})
            << r.key;
    }
    opened.clear();
    tree()->setCurrentItem(view->node("TCMTRI300000_WIZ_LOOPCONFIG-4"));
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList {"kind4 TCMTRI300000_WIZ_LOOPCONFIG-4 slot 4"});
}

// The gateway has no device description file, so no PLC node; a bus module
// with one has it, and it opens the PLC product wizard.
TEST_F(WizardsViewFixture, ThePlcNodeOpensThePlcWizardWhereAFileCanBeMade)
{
    EXPECT_EQ(view->node("9WIZ_PLC"), nullptr);
    ASSERT_TRUE(sample.open("full-system-co.qrv"));
    view->LoadViewWizards();
    QApplication::processEvents();
    ASSERT_NE(view->node("9WIZ_PLC"), nullptr);
    opened.clear();
    tree()->setCurrentItem(view->node("9WIZ_PLC"));
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList {"PLC details"});
}

TEST_F(WizardsViewFixture, ABusModuleWithoutAnInstalledSettingsWizardOpensNothing)
{
    Launchers().busSettings.clear();
    tree()->setCurrentItem(view->node("9WIZ_BCM"));
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(sample.prompter.shown.isEmpty());
}

TEST_F(WizardsViewFixture, TheLauncherWithoutASelectedNodeReportsAndOpensNothing)
{
    tree()->setCurrentItem(nullptr);
    view->trvWizards_DblClick();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {"Error In ErrMaintrvWizardsdblClickHandler"});
}

TEST_F(WizardsViewFixture, ABadModuleIdReportsAndKeepsTheNodesBuiltBefore)
{
    Slots().SlotModuleType[4] = "TCMBADX00000";
    view->LoadViewWizards();
    EXPECT_EQ(sample.prompter.boxTexts(), QStringList {"Error In ErrMainLoadViewWizardsHandler"});
    EXPECT_NE(view->node("3_Mod"), nullptr);
    EXPECT_EQ(view->node("5_Mod"), nullptr);
    EXPECT_TRUE(tree()->topLevelItem(0)->isExpanded());
}

} // namespace
