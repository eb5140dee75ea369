// The keys in the main window's tree views, on the real window with every
// view installed, as a keyboard user meets them: where the keys are when a
// view is opened (the first time after New too), the pane key between the
// Expert View's grid and tree, and the node the Expert View comes back to.
#include "app/Settings.h"
#include "model/AppState.h"
#include "app/Startup.h"
#include "app/forms/frmMain.h"
#include "assemblies/forms/AssemblyViews.h"
#include "devicefiles/forms/WizPLCDetails.h"
#include "documents/DocumentState.h"
#include "documents/forms/frmProjectWizard.h"
#include "expert/forms/ExpertView.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/forms/MainHooks.h"
#include "reports/forms/InstallReports.h"
#include "support/FakeClock.h"
#include "support/ModalSteps.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "system/ModuleDrop.h"
#include "system/forms/SystemConfigurationView.h"
#include "system/forms/SystemTreeImages.h"
#include "system/forms/wizCloneModule.h"
#include "wizards/forms/WizardsView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class ViewKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        installClock(&clock);
        Hooks() = MainHooks {};
        InstallSystemConfigurationView();
        InstallWizardsView();
        InstallExpertView();
        InstallDataAssemblyViews();
        InstallDeviceFiles();
        InstallReports();
        SetDecimalSeparator(QStringLiteral("."));
        Flags().ShowErrorMessages = 1;
        LoadSecondaryConfiguratorDriver();
        for (int s = 1; s <= 9; ++s) {
            Slots().SlotModuleType[s] = QStringLiteral("NULL");
            Slots().SlotModuleName[s] = QStringLiteral("NULL");
        }
        LoadDataFromAccess();
        SetCommunicationDefaults();
        window = std::make_unique<frmMain>();
        window->endProgram = [] {};
        window->resize(1000, 700);
    }
    void TearDown() override
    {
        window.reset();
        Hooks() = MainHooks {};
        installClock(nullptr);
    }
    void showInFront()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        QApplication::processEvents();
    }
    // The full sample open (every view built behind the one in front).
    void openFull()
    {
        App().HasCommandLineFile = true;
        State().file.CommandLineFile = inst.path("data/full-system.qrv");
        window->openCommandLineFile();
        ASSERT_TRUE(Documents().OpenSucceeded);
        showInFront();
    }
    // A key to the widget that has the keys, as the user types it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr) << "no widget has the keys";
        QTest::keyClick(keys, key, modifiers);
        QApplication::processEvents();
    }
    // A menu item by its keys (Alt+menu letter, then the item's letter).
    void menuKeys(Qt::Key menu, Qt::Key item)
    {
        press(menu, Qt::AltModifier);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr) << "the menu did not open";
        QTest::keyClick(open, item);
        QApplication::processEvents();
        // Offscreen, the closed menu stays the active window; a window
        // system gives the activation back to the main window.
        if (QWidget* active = QApplication::activeWindow(); active && !active->isVisible())
            QApplication::setActiveWindow(window.get());
    }
    // The expert tree's current node walked to by the arrow keys alone.
    void walkTo(QTreeWidget* tree, const QString& key)
    {
        for (int step = 0; step < 200 && SystemTree::KeyOf(tree->currentItem()) != key; ++step) {
            QTreeWidgetItem* at = tree->currentItem();
            press(at && at->childCount() > 0 && !at->isExpanded() ? Qt::Key_Right : Qt::Key_Down);
        }
        ASSERT_EQ(SystemTree::KeyOf(tree->currentItem()), key);
    }
    static QString currentKey(QTreeWidget* tree) { return SystemTree::KeyOf(tree->currentItem()); }
    // The grid shows the rows of the expert tree's current node: its header
    // names the node.
    bool gridShows(ExpertView& view, const QString& key) const
    {
        QTreeWidgetItem* n = view.node(key);
        const auto* header = window->findChild<QLabel*>("lblExpertTwo");
        return n && header && view.grid()->isVisible() && view.model()->rowCount() > 0
               && view.tree()->currentItem() == n && header->text().endsWith(n->text(0));
    }

    TempInstallation inst;
    FakeClock clock;
    ScriptedPrompter prompts;
    std::unique_ptr<frmMain> window;
};

// After New the Expert View and the wizards view are built the first time
// they are opened, while their page is already in front: the keys are in the
// tree all the same, on a current node, and the next arrow key moves on.
TEST_F(ViewKeys, EachViewsFirstOpeningAfterNewGivesTheKeysToItsTree)
{
    showInFront();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<frmProjectWizard*>(QApplication::activeModalWidget()))
            d->cmdGo_Click(); // a new system
    });
    window->mnuNew_Click();
    QApplication::setActiveWindow(window.get());
    // Modules placed, as their drops fit them.
    ASSERT_TRUE(FitModule("GWENETIP", 9, DriverBus));
    ASSERT_TRUE(FitModule("TCMSGL100000", 1, DriverLoop));
    window->setConfigurationItemsEnabled(true);
    window->enableViewButtons(true);

    menuKeys(Qt::Key_V, Qt::Key_E);
    ASSERT_EQ(window->currentView(), ViewPage::Expert);
    ExpertView& expert = ExpertView::of(*window);
    EXPECT_EQ(QApplication::focusWidget(), expert.tree()) << "the Expert View's tree has the keys";
    EXPECT_EQ(currentKey(expert.tree()), "Top");
    press(Qt::Key_Down);
    EXPECT_NE(currentKey(expert.tree()), "Top") << "Down moves the tree's current node";
    EXPECT_NE(expert.tree()->currentItem(), nullptr);

    menuKeys(Qt::Key_V, Qt::Key_W);
    ASSERT_EQ(window->currentView(), ViewPage::ConfigurationWizards);
    WizardsView& wizards = WizardsView::of(*window);
    QTreeWidget* tree = wizards.tree();
    EXPECT_EQ(QApplication::focusWidget(), tree) << "the wizards tree has the keys";
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    EXPECT_TRUE(tree->selectedItems().isEmpty()) << "current, not chosen: the summary stays empty";
    EXPECT_TRUE(wizards.zoneName()->text().isEmpty());
    press(Qt::Key_Down);
    ASSERT_NE(tree->currentItem(), tree->topLevelItem(0)) << "Down moves the tree's current node";
    EXPECT_TRUE(tree->currentItem()->isSelected());
    EXPECT_FALSE(wizards.zoneName()->text().isEmpty()) << "the node moved to is chosen";
}

// F6 takes the keys from the grid (or its open editor, whose value is stored
// first) back to the tree, on the node the grid shows; the next arrow key
// moves on from that node; F6 in the tree goes back to the grid.
TEST_F(ViewKeys, ThePaneKeyTakesTheKeysBetweenTheExpertGridAndItsTree)
{
    openFull();
    menuKeys(Qt::Key_V, Qt::Key_E);
    ExpertView& view = ExpertView::of(*window);
    QTreeWidget* tree = view.tree();
    QTableView* grid = view.grid();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    walkTo(tree, "1_Ins2-0");
    const QString node = currentKey(tree);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid) << "Tab stays among the cells";
    const int row = grid->currentIndex().row();

    press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), tree) << "F6 from the grid";
    EXPECT_EQ(currentKey(tree), node);
    EXPECT_TRUE(gridShows(view, node));
    press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), grid) << "F6 from the tree";
    EXPECT_EQ(grid->currentIndex().row(), row) << "on the cell it left";
    press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tree) << "Shift+F6 from the grid";
    press(Qt::Key_Down);
    EXPECT_NE(currentKey(tree), node) << "Down moves on from the node the grid showed";
    EXPECT_TRUE(gridShows(view, currentKey(tree)));
    press(Qt::Key_Up);
    ASSERT_EQ(currentKey(tree), node);

    // From an open editor: its value is stored, then the keys are the tree's.
    press(Qt::Key_F6);
    int band = -1;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        if (view.model()->cell(r, ColName) == "Proportional Band")
            band = r;
    ASSERT_GE(band, 0);
    grid->setCurrentIndex(view.model()->index(band, ColValue));
    press(Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), view.textEditor());
    QTest::keyClicks(view.textEditor(), "25");
    press(Qt::Key_F6);
    EXPECT_FALSE(view.textEditor()->isVisible());
    EXPECT_EQ(view.model()->cell(band, ColValue), "25.0") << "the typed value is stored";
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(currentKey(tree), node);
    // A refused value stays in its editor with its box, and the keys there.
    press(Qt::Key_F6);
    grid->setCurrentIndex(view.model()->index(band, ColValue));
    press(Qt::Key_F2);
    QTest::keyClicks(view.textEditor(), "1000");
    press(Qt::Key_F6);
    EXPECT_EQ(prompts.boxTexts().size(), 1);
    EXPECT_TRUE(view.textEditor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), view.textEditor());
    EXPECT_EQ(view.model()->cell(band, ColValue), "25.0");
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

// Alt+V E comes back to the node the user left, with its grid and the keys
// in the tree, also when the configuration changed meanwhile and the tree is
// rebuilt; a node whose slot now holds another module is not kept.
TEST_F(ViewKeys, TheExpertViewOpensAgainOnTheNodeItShowed)
{
    openFull();
    menuKeys(Qt::Key_V, Qt::Key_E);
    ExpertView& view = ExpertView::of(*window);
    QTreeWidget* tree = view.tree();
    walkTo(tree, "1_Ins2-0");
    const QString node = currentKey(tree);
    press(Qt::Key_Down);
    const QString next = currentKey(tree);
    press(Qt::Key_Up);

    menuKeys(Qt::Key_V, Qt::Key_S);
    ASSERT_EQ(window->currentView(), ViewPage::SystemConfiguration);
    menuKeys(Qt::Key_V, Qt::Key_E);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(currentKey(tree), node);
    EXPECT_TRUE(gridShows(view, node));
    press(Qt::Key_Down);
    EXPECT_EQ(currentKey(tree), next) << "Down moves on from the node kept";
    press(Qt::Key_Up);

    // A module placed in an empty slot: the rebuild shows it and keeps the node.
    menuKeys(Qt::Key_V, Qt::Key_S);
    ASSERT_TRUE(FitModule("TCMPRO100011", 3, DriverLoop));
    Flags().SystemChanged = true;
    menuKeys(Qt::Key_V, Qt::Key_E);
    EXPECT_NE(view.node("3_Mod"), nullptr) << "the tree is rebuilt";
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(currentKey(tree), node);
    EXPECT_TRUE(gridShows(view, node));

    // Another module in the node's slot: the view opens on the top node.
    menuKeys(Qt::Key_V, Qt::Key_S);
    ASSERT_TRUE(FitModule("TCMTRI300000", 1, DriverLoop));
    Flags().SystemChanged = true;
    menuKeys(Qt::Key_V, Qt::Key_E);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(currentKey(tree), "Top");
    press(Qt::Key_Down);
    EXPECT_NE(currentKey(tree), "Top");
}

// A wizard opened with Return gives the keys back to the node it was opened
// from, however it closes: the clone wizard's Cancel and Esc, and its
// Finish, which rebuilds the tree with the clone in it; the next arrow key
// moves on from that node.
TEST_F(ViewKeys, AWizardGivesTheKeysBackToTheNodeItWasOpenedFrom)
{
    openFull();
    menuKeys(Qt::Key_V, Qt::Key_W);
    ASSERT_EQ(window->currentView(), ViewPage::ConfigurationWizards);
    WizardsView& wizards = WizardsView::of(*window);
    QTreeWidget* tree = wizards.tree();
    const QString clone = "TCMTRI300000_WIZ_CLONE-4";
    ASSERT_NE(wizards.node(clone), nullptr);
    const struct {
        const char* how;
        std::function<void(wizCloneModule&)> close;
        bool clones;
    } cases[] = {
        {"Cancel", [](wizCloneModule& w) { w.cmdCalibCancel->click(); }, false},
        {"Esc", [](wizCloneModule& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"Finish", [](wizCloneModule& w) { w.cmdCalibFinish->click(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        walkTo(tree, clone);
        const QString emptySlot = Slots().SlotModuleType[3];
        bool opened = false;
        onEveryModal([&] { press(Qt::Key_Return); },
                     [&](QWidget* modal) {
                         auto* wizard = qobject_cast<wizCloneModule*>(modal);
                         if (!wizard)
                             return;
                         opened = true;
                         c.close(*wizard);
                     });
        QApplication::processEvents();
        ASSERT_TRUE(opened);
        EXPECT_EQ(Slots().SlotModuleType[3] != emptySlot, c.clones) << "slot 3 cloned into";
        EXPECT_EQ(QApplication::focusWidget(), tree) << "the wizards tree has the keys";
        EXPECT_EQ(currentKey(tree), clone);
        EXPECT_TRUE(tree->currentItem() && tree->currentItem()->isSelected()) << "the node is chosen";
        EXPECT_EQ(State().CurrentSlot, 4);
        press(Qt::Key_Down);
        EXPECT_NE(currentKey(tree), clone) << "Down moves on from the node";
        press(Qt::Key_Up);
        EXPECT_EQ(currentKey(tree), clone);
    }
}

} // namespace
