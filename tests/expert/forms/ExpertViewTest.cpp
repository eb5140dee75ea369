// The Expert View offscreen, hosted in a test window, on a copy of the
// sample installation with the full sample configuration open: the tree,
// the grid, each editor, range rejections, the units switch both ways, and
// online writes against the scripted device over a pty.
#include "documents/DocumentCommands.h"
#include "expert/forms/ExpertView.h"

#include "app/Settings.h"
#include "app/Startup.h"
#include "platform/forms/MainHooks.h"
#include "documents/DocumentState.h"
#include "documents/RecipeApplier.h"
#include "documents/RecipeOpener.h"
#include "drivers/DriverLoader.h"
#include "drivers/ExpressionEngine.h"
#include "editing/ValueEdit.h"
#include "expert/forms/frmCheckBox.h"
#include "expert/forms/frmIPAddress.h"
#include "expert/forms/frmWonlineDload.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/LineInMemory.h"
#include "link/support/ScriptedDevice.h"
#include "model/ProgramState.h"
#include "support/FakeClock.h"
#include "support/ListPick.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "support/TestViewHost.h"
#include "system/forms/SystemTreeImages.h"
#include "transfer/ParameterValue.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class ExpertViewFixture : public ::testing::Test {
protected:
    void SetUp() override { start("."); }

    void start(const QString& separator)
    {
        Hooks() = MainHooks {};
        InstallExpertView();
        SetDecimalSeparator(separator);
        LoadSecondaryConfiguratorDriver();
        LoadDataFromAccess();
        SetCommunicationDefaults();
        const QString file = separator == "." ? "data/full-system.qrv" : "data/full-system-eu.qrv";
        ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(inst.path(file))).opened());
        // The module with selectable units in the empty slot 3.
        Slots().SlotModuleType[3] = "TCMUNT100001";
        Slots().SlotModuleName[3] = "Annealer";
        ASSERT_TRUE(LoadDriverValues("TCMUNT100001", 3));
        Flags().ConfigurationModified = false;
        host = std::make_unique<TestViewHost>();
        host->action("mnuWorkOnline")->setCheckable(true);
        host->action("mnuShowAll")->setCheckable(true);
        host->show();
        QApplication::setActiveWindow(host.get());
        host->switchToView(ViewPage::Expert);
        view = &ExpertView::of(*host);
        prompts.clear();
    }
    void TearDown() override
    {
        host.reset();
        Hooks() = MainHooks {};
    }

    void clickNode(const QString& key)
    {
        ASSERT_NE(view->node(key), nullptr) << key.toStdString();
        view->selectNode(key);
        view->trvExpert_Click();
        QApplication::processEvents();
    }
    ExpertGridModel& model() { return *view->model(); }
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->cell(r, ColName) == name)
                return r;
        return -1;
    }
    QString value(const QString& name) { return model().cell(rowOf(name), ColValue); }
    DescriptorPtr descriptor(const QString& name) { return model().descriptor(rowOf(name)); }
    void clickCell(int row, int column = ColValue)
    {
        ASSERT_GE(row, 0);
        QTableView* grid = view->grid();
        grid->scrollTo(model().index(row, column));
        const QRect r = grid->visualRect(model().index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    void clickValue(const QString& name) { clickCell(rowOf(name)); }
    // The grid's current cell on a row's value, the keyboard in the grid.
    void moveTo(const QString& name)
    {
        view->grid()->setFocus(Qt::OtherFocusReason);
        view->grid()->setCurrentIndex(model().index(rowOf(name), ColValue));
        QApplication::processEvents();
    }
    std::string currentRowName() { return model().cell(view->grid()->currentIndex().row(), ColName).toStdString(); }
    bool anEditorOpen() const { return view->textEditor()->isVisible() || view->listEditor()->isVisible(); }
    // How the alarm and IP dialogs are run: OK as it opened, or after
    // `touch` has worked the boxes.
    void okAfter(std::function<void(QDialog*)> touch = {})
    {
        view->execDialog = [touch](QDialog* d) {
            if (touch)
                touch(d);
            if (auto* alarm = qobject_cast<frmCheckBox*>(d))
                alarm->cmdOk->click();
            else
                static_cast<frmIPAddress*>(d)->cmdOk->click();
            return d->result();
        };
    }
    void type(QWidget* w, const QString& text) { QTest::keyClicks(w, text); }

    TempInstallation inst;
    ScriptedPrompter prompts;
    std::unique_ptr<TestViewHost> host;
    ExpertView* view = nullptr;
};

TEST_F(ExpertViewFixture, TheTreeListsModulesClassesAndInstances)
{
    QTreeWidget* tree = view->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), LangText("MAIN40"));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(view->node("9_Mod")->text(0), "Line Gateway [ GWENETIP ]");
    EXPECT_EQ(view->node("5_Mod")->text(0), "No Module");
    EXPECT_NE(view->node("4_Ins0-2"), nullptr) << "three loops: three input instances";
    EXPECT_EQ(view->node("4_Ins0-3"), nullptr);
    EXPECT_NE(view->node("2_Cls6"), nullptr) << "heater-break alarms";
    EXPECT_EQ(view->node("1_Cls6"), nullptr);
    EXPECT_FALSE(view->grid()->isVisible()) << "no grid until a node is chosen";
}

TEST_F(ExpertViewFixture, AGridPerNodeWithShowAll)
{
    clickNode("1_Ins0-0");
    EXPECT_TRUE(view->grid()->isVisible());
    EXPECT_EQ(model().headerData(ColValue, Qt::Horizontal).toString(), LangText("WZ10"));
    EXPECT_EQ(value("Sensor Type"), "Type J");
    EXPECT_TRUE(model().cell(0, ColAddress).startsWith("1.0.0."));
    for (int c = ColRecord; c <= ColRaw; ++c)
        EXPECT_TRUE(view->grid()->isColumnHidden(c)) << c;
    EXPECT_EQ(view->grid()->horizontalHeader()->sectionResizeMode(ColName), QHeaderView::Stretch);

    view->mnuShowAll_Click();
    EXPECT_TRUE(host->action("mnuShowAll")->isChecked());
    EXPECT_FALSE(view->grid()->isColumnHidden(ColRaw));
    EXPECT_EQ(model().cell(rowOf("Sensor Type"), ColRaw), "0");
    view->mnuShowAll_Click();
    EXPECT_TRUE(view->grid()->isColumnHidden(ColRaw));

    clickNode("9_Ins0");
    EXPECT_TRUE(model().cell(0, ColAddress).startsWith("14.0.0.")) << "the bus module's rows show module 14";
    clickNode("4_Cls0");
    // Each loop's input: sensor, resolution, range high and low, offset,
    // filter and its fixed units.
    EXPECT_EQ(model().rowCount(), 3 * 7) << "a class node shows every instance";
}

TEST_F(ExpertViewFixture, TheTextEditorChecksAndStores)
{
    clickNode("1_Ins2-0");
    const int row = rowOf("Proportional Band");
    clickValue("Proportional Band");
    QLineEdit* txt = view->textEditor();
    ASSERT_TRUE(txt->isVisible());
    EXPECT_EQ(txt->text(), value("Proportional Band"));
    EXPECT_EQ(txt->geometry(), view->grid()->visualRect(model().index(row, ColValue)));
    type(txt, "x2a5.,.1"); // letters, the comma and a second point never reach the text
    EXPECT_EQ(txt->text(), "25.1");
    txt->setText("25");
    QTest::keyClick(txt, Qt::Key_Return);
    EXPECT_FALSE(txt->isVisible());
    EXPECT_EQ(value("Proportional Band"), "25.0") << "one decimal place: \".0\" added";
    EXPECT_EQ(descriptor("Proportional Band")->raw_Value, "25.0");
    EXPECT_TRUE(Flags().ConfigurationModified);

    // Out of range: refused with a word in the status bar, the cell unchanged.
    Flags().ConfigurationModified = false;
    clickValue("Proportional Band");
    type(txt, "1000");
    QTest::keyClick(txt, Qt::Key_Return);
    EXPECT_EQ(value("Proportional Band"), "25.0");
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_TRUE(host->statusText(1).contains("between")) << host->statusText(1).toStdString();

    // Esc leaves the cell as it was; so does leaving it untouched.
    clickValue("Proportional Band");
    type(txt, "7");
    QTest::keyClick(txt, Qt::Key_Escape);
    EXPECT_EQ(value("Proportional Band"), "25.0");
    clickValue("Proportional Band");
    clickCell(rowOf("Integral Time"), ColName);
    EXPECT_EQ(value("Proportional Band"), "25.0");
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// A double-click on a value cell: its first click opens the editor with the
// whole value chosen, and its second click, which lands in the editor, must
// keep it so. Were the second click to choose one word of "1.5", typing 2.5
// would make "1.2.5" (refused) and typing 2 would silently store 1.2.
TEST_F(ExpertViewFixture, ADoubleClickOnAValueReplacesTheWholeValue)
{
    clickNode("1_Ins0-0");
    ASSERT_EQ(value("Input Filter"), "1.5");
    clickValue("Input Filter");
    QLineEdit* txt = view->textEditor();
    ASSERT_TRUE(txt->isVisible());
    const QPoint inside(txt->width() / 4, txt->height() / 2);
    QTest::mousePress(txt, Qt::LeftButton, {}, inside);
    QTest::mouseDClick(txt, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(txt, Qt::LeftButton, {}, inside);
    EXPECT_EQ(txt->selectedText(), "1.5");
    type(txt, "2");
    QTest::keyClick(txt, Qt::Key_Return);
    EXPECT_EQ(value("Input Filter"), "2.0");

    // A later double-click inside an open editor chooses a word as usual.
    clickValue("Input Filter");
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(txt, Qt::LeftButton, {}, inside);
    QTest::mouseDClick(txt, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(txt, Qt::LeftButton, {}, inside);
    EXPECT_NE(txt->selectedText(), "2.0");
    QTest::keyClick(txt, Qt::Key_Escape);
}

TEST_F(ExpertViewFixture, ClicksThatOpenNothing)
{
    clickNode("1_Ins15-0"); // identity: read-only, HEX and VER rows
    for (const char* name : {"Module Type Code", "Firmware Version", "Serial Number"}) {
        clickValue(name);
        EXPECT_FALSE(view->textEditor()->isVisible()) << name;
        EXPECT_FALSE(view->listEditor()->isVisible()) << name;
    }
    clickNode("1_Ins2-0");
    clickCell(rowOf("Integral Time"), ColName);
    EXPECT_FALSE(view->textEditor()->isVisible()) << "only the value column opens an editor";
    view->MSFlexExpertData_MouseDown(Qt::RightButton);
    clickValue("Integral Time");
    EXPECT_FALSE(view->textEditor()->isVisible()) << "the click after a right press does nothing";
    clickValue("Integral Time");
    EXPECT_TRUE(view->textEditor()->isVisible()) << "the next one works";
}

// A pick is stored at once, by mouse or by key, with the message that names
// what the sensor's relations replaced: nothing waits for a Return or a click
// elsewhere.
TEST_F(ExpertViewFixture, AListPickIsStoredAtOnceByMouseAndByKey)
{
    clickNode("1_Ins0-0");
    clickValue("Sensor Type");
    QComboBox* cbo = view->listEditor();
    ASSERT_TRUE(cbo->isVisible());
    EXPECT_EQ(cbo->currentText(), "Type J");
    EXPECT_EQ(cbo->count(), 5);
    ASSERT_TRUE(PickFromListByMouse(cbo, "Type T"));
    EXPECT_FALSE(cbo->isVisible());
    EXPECT_EQ(value("Sensor Type"), "Type T");
    EXPECT_EQ(descriptor("Sensor Type")->raw_Value, "2");
    EXPECT_EQ(descriptor("Range High")->maximum_value, "400") << "the sensor's relations are recomputed";
    EXPECT_TRUE(Flags().ConfigurationModified);
    ASSERT_EQ(prompts.boxTexts().size(), 1);
    EXPECT_TRUE(prompts.boxTexts()[0].contains("Range High: was 760, now 400")) << prompts.boxTexts()[0].toStdString();

    // By key: the list opened with F4, an arrow, Return in the list.
    prompts.clear();
    clickValue("Sensor Type");
    QTest::keyClick(cbo, Qt::Key_F4);
    ASSERT_TRUE(cbo->view()->isVisible());
    QTest::keyClick(cbo->view(), Qt::Key_Up);
    QTest::keyClick(cbo->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(cbo->isVisible());
    EXPECT_EQ(value("Sensor Type"), "Type K");
    EXPECT_EQ(prompts.boxTexts().size(), 1);

    // Esc closes the list without a change.
    clickValue("Sensor Type");
    QTest::keyClick(cbo, Qt::Key_F4);
    QTest::keyClick(cbo->view(), Qt::Key_Escape);
    QTest::keyClick(cbo, Qt::Key_Escape);
    EXPECT_FALSE(cbo->isVisible());
    EXPECT_EQ(value("Sensor Type"), "Type K");
}

// The grid worked by keys as a spreadsheet: a typed character opens the
// value's editor with that character (no jump to a row that starts with
// it), Space opens it as it is; in an editor Tab and Down store and go on
// to the next row, Shift+Tab and Up to the one before, Return stores into
// the editor's own row; a value refused stays in its editor with a box.
TEST_F(ExpertViewFixture, TheGridIsWorkedByKeysAsASpreadsheet)
{
    clickNode("1_Ins0-0");
    QTableView* grid = view->grid();
    QLineEdit* txt = view->textEditor();
    const auto goTo = [&](const QString& name) {
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(model().index(rowOf(name), ColValue));
        QApplication::processEvents();
    };
    const auto currentName = [&] { return model().cell(grid->currentIndex().row(), ColName).toStdString(); };
    const int offset = rowOf("Input Offset");
    ASSERT_GE(offset, 0);
    ASSERT_EQ(model().cell(offset + 1, ColName), "Input Filter");

    goTo("Input Offset");
    QTest::keyClick(grid, Qt::Key_7);
    ASSERT_TRUE(txt->isVisible()) << "a typed character opens the editor";
    EXPECT_EQ(txt->text(), "7");
    EXPECT_EQ(currentName(), "Input Offset") << "no keyboard search";
    QTest::keyClick(txt, Qt::Key_Tab);
    EXPECT_FALSE(txt->isVisible());
    EXPECT_EQ(value("Input Offset"), "7.0");
    EXPECT_EQ(currentName(), "Input Filter");
    EXPECT_EQ(QApplication::focusWidget(), grid);

    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        const char* stored;
        const char* next;
    } moves[] = {
        {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier, "2", "2.0", "Range Low"},
        {"Up", Qt::Key_Up, Qt::NoModifier, "3", "3.0", "Range Low"},
        {"Down", Qt::Key_Down, Qt::NoModifier, "4", "4.0", "Input Filter"},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "5", "5.0", "Input Filter"},
        {"Return", Qt::Key_Return, Qt::NoModifier, "6", "6.0", "Input Offset"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        goTo("Input Offset");
        QTest::keyClicks(grid, m.typed);
        ASSERT_TRUE(txt->isVisible());
        QTest::keyClick(txt, m.key, m.modifiers);
        EXPECT_FALSE(txt->isVisible());
        EXPECT_EQ(value("Input Offset"), m.stored);
        EXPECT_EQ(currentName(), m.next);
    }

    // Refused: the box, and the value stays in its editor on its row.
    goTo("Input Filter");
    prompts.clear();
    QTest::keyClick(grid, Qt::Key_9);
    QTest::keyClicks(txt, "99");
    QTest::keyClick(txt, Qt::Key_Down);
    ASSERT_EQ(prompts.boxTexts().size(), 1);
    EXPECT_TRUE(prompts.boxTexts()[0].startsWith("Input Filter: The value must lie between"))
        << prompts.boxTexts()[0].toStdString();
    EXPECT_TRUE(txt->isVisible());
    EXPECT_EQ(txt->text(), "999");
    EXPECT_EQ(value("Input Filter"), "1.5");
    EXPECT_EQ(currentName(), "Input Filter");
    QTest::keyClick(txt, Qt::Key_Escape);
    EXPECT_FALSE(txt->isVisible());

    // Space opens the editor with the value as it is; on a list row the
    // list editor, whose Tab goes on to the next row that has an editor.
    goTo("Input Filter");
    QTest::keyClick(grid, Qt::Key_Space);
    ASSERT_TRUE(txt->isVisible());
    EXPECT_EQ(txt->text(), "1.5");
    QTest::keyClick(txt, Qt::Key_Escape);
    goTo("Sensor Type");
    QTest::keyClick(grid, Qt::Key_Space);
    QComboBox* cbo = view->listEditor();
    ASSERT_TRUE(cbo->isVisible());
    QTest::keyClick(cbo, Qt::Key_Tab);
    EXPECT_FALSE(cbo->isVisible());
    EXPECT_EQ(value("Sensor Type"), "Type J");
    EXPECT_EQ(currentName(), "Range High") << "past the read-only Temperature Units";
}

// The key chain goes past a read-only row: Tab (Shift+Tab) in an open
// editor stores and goes on to the next (previous) row that has an editor,
// and Space there goes on. On the read-only row a key that opens an
// editor elsewhere opens nothing and the status bar says why.
TEST_F(ExpertViewFixture, TheKeyChainGoesPastReadOnlyRows)
{
    int dialogs = 0;
    view->execDialog = [&dialogs](QDialog*) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    const struct {
        const char* what;
        const char* node;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *from, *past, *to;
    } moves[] = {
        {"Tab", "1_Ins0-0", Qt::Key_Tab, Qt::NoModifier, "Sensor Type", "Temperature Units", "Range High"},
        {"Shift+Tab", "1_Ins0-0", Qt::Key_Tab, Qt::ShiftModifier, "Range High", "Temperature Units", "Sensor Type"},
        {"Backtab", "1_Ins0-0", Qt::Key_Backtab, Qt::ShiftModifier, "Range High", "Temperature Units", "Sensor Type"},
        // To the alarm word's dialog row, past Working Output.
        {"Shift+Tab to a dialog row", "1_Ins2-0", Qt::Key_Tab, Qt::ShiftModifier, "Autotune Request", "Working Output",
         "Alarm Enable Word"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        clickNode(m.node);
        ASSERT_EQ(rowOf(m.past), rowOf(m.from) + (rowOf(m.to) > rowOf(m.from) ? 1 : -1)) << "the row between";
        const QString before = value(m.from);
        moveTo(m.from);
        QTest::keyClick(view->grid(), Qt::Key_Space);
        ASSERT_TRUE(anEditorOpen());
        QTest::keyClick(QApplication::focusWidget(), m.key, m.modifiers);
        EXPECT_FALSE(anEditorOpen());
        EXPECT_EQ(value(m.from), before);
        EXPECT_EQ(currentRowName(), m.to);
        EXPECT_EQ(QApplication::focusWidget(), view->grid());
        const int opened = dialogs;
        QTest::keyClick(view->grid(), Qt::Key_Space);
        EXPECT_TRUE(anEditorOpen() || dialogs > opened) << "Space goes on with the chain";
        if (anEditorOpen())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    EXPECT_FALSE(Flags().ConfigurationModified);

    const struct {
        const char* what;
        Qt::Key key;
    } opening[] = {{"Space", Qt::Key_Space}, {"F2", Qt::Key_F2}, {"Return", Qt::Key_Return}, {"a digit", Qt::Key_5}};
    for (const auto& k : opening) {
        SCOPED_TRACE(k.what);
        moveTo("Working Output");
        host->setStatusText(1, QString());
        QTest::keyClick(view->grid(), k.key);
        EXPECT_FALSE(anEditorOpen());
        EXPECT_EQ(host->statusText(1).toStdString(), "Working Output is read-only");
        EXPECT_EQ(currentRowName(), "Working Output");
        EXPECT_EQ(view->grid()->currentIndex().column(), int(ColValue)) << "the current cell stays on the value";
    }
}

// In an open editor a key moves the grid's current row one row at most, as
// it does with no editor open: Up, Down and the page keys in the list
// editor pick the entry above or below, stored at once, and the row stays;
// in the text editor Up and Down store and move one row, onto a read-only
// row too; a key the editor does not use leaves the grid where it is.
TEST_F(ExpertViewFixture, AKeyInAnOpenEditorMovesOneRowAtMost)
{
    clickNode("1_Ins0-0");
    ASSERT_EQ(rowOf("Temperature Units"), rowOf("Sensor Type") + 1);
    ASSERT_EQ(rowOf("Range High"), rowOf("Temperature Units") + 1);
    QComboBox* cbo = view->listEditor();
    const struct {
        const char* what;
        const char* from;
        Qt::Key key;
        int entry;      // the list's entry that many below the stored one is stored
        const char* to; // the current row after the key
        bool open;      // the editor is still open
    } keys[] = {
        {"Down in the list", "Sensor Type", Qt::Key_Down, 1, "Sensor Type", false},
        {"Up in the list", "Sensor Type", Qt::Key_Up, -1, "Sensor Type", false},
        {"PgDown in the list", "Sensor Type", Qt::Key_PageDown, 1, "Sensor Type", false},
        {"PgUp in the list", "Sensor Type", Qt::Key_PageUp, -1, "Sensor Type", false},
        {"Right in the list", "Sensor Type", Qt::Key_Right, 0, "Sensor Type", true},
        {"Up in the text", "Range High", Qt::Key_Up, 0, "Temperature Units", false},
        {"PgDown in the text", "Range High", Qt::Key_PageDown, 0, "Range High", true},
        {"PgUp in the text", "Range High", Qt::Key_PageUp, 0, "Range High", true},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        moveTo(k.from);
        QTest::keyClick(view->grid(), Qt::Key_F2);
        ASSERT_TRUE(anEditorOpen());
        QString expected = value(k.from);
        if (cbo->isVisible()) {
            const int at = cbo->currentIndex() + k.entry;
            ASSERT_TRUE(at >= 0 && at < cbo->count()) << "an entry that way";
            expected = cbo->itemText(at);
        }
        prompts.clear();
        QTest::keyClick(QApplication::focusWidget(), k.key);
        QApplication::processEvents();
        EXPECT_EQ(value(k.from), expected);
        EXPECT_EQ(currentRowName(), k.to);
        EXPECT_EQ(anEditorOpen(), k.open);
        if (anEditorOpen())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), view->grid());
    }

    // The pick's Down, then the grid's own: one row on.
    moveTo("Sensor Type");
    QTest::keyClick(view->grid(), Qt::Key_F2);
    ASSERT_TRUE(cbo->isVisible());
    QTest::keyClick(cbo, Qt::Key_Down);
    EXPECT_EQ(currentRowName(), "Sensor Type");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(currentRowName(), "Temperature Units");
}

// A command that stores the open edit (every command runs the host's
// finishEdit first) closes the editor, not only hides it: the keys are the
// grid's, on the edited cell, and the next key acts as on a grid with no
// editor open. Nothing typed after the command goes anywhere unseen.
TEST_F(ExpertViewFixture, ACommandThatStoresTheEditClosesItAndTheGridHasTheKeys)
{
    clickNode("1_Ins0-0");
    QTableView* grid = view->grid();
    QLineEdit* txt = view->textEditor();
    QComboBox* cbo = view->listEditor();
    const struct {
        const char* what;
        const char* name;
        const char* typed; // into the open text editor; none: the list editor
        const char* stored;
        Qt::Key next;
        const char* nextOpens; // the editor the next key opens with its text; none: no editor
    } cases[] = {
        {"text, then a digit", "Input Offset", "7", "7.0", Qt::Key_3, "3"},
        {"text, then F2", "Input Offset", "8", "8.0", Qt::Key_F2, "8.0"},
        {"text, then Return", "Input Offset", "9", "9.0", Qt::Key_Return, "9.0"},
        {"text, then Tab", "Input Offset", "6", "6.0", Qt::Key_Tab, nullptr},
        {"list, then Space", "Sensor Type", nullptr, "Type J", Qt::Key_Space, "Type J"},
        {"list, then Tab", "Sensor Type", nullptr, "Type J", Qt::Key_Tab, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        moveTo(c.name);
        const QModelIndex cell = model().index(rowOf(c.name), ColValue);
        QTest::keyClick(grid, Qt::Key_Space);
        QWidget* editor = c.typed ? static_cast<QWidget*>(txt) : cbo;
        ASSERT_TRUE(editor->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), editor);
        if (c.typed)
            type(txt, c.typed);
        ASSERT_TRUE(host->finishEdit());
        QApplication::processEvents();
        EXPECT_EQ(value(c.name), c.stored);
        EXPECT_FALSE(anEditorOpen());
        EXPECT_FALSE(view->editorOpen()) << "closed, not only hidden";
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the keys are the grid's";
        EXPECT_EQ(grid->currentIndex(), cell) << "on the edited cell";

        QTest::keyClick(QApplication::focusWidget(), c.next);
        if (c.nextOpens) {
            QWidget* opened = c.typed ? static_cast<QWidget*>(txt) : cbo;
            ASSERT_TRUE(opened->isVisible());
            EXPECT_EQ(c.typed ? txt->text() : cbo->currentText(), c.nextOpens);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_EQ(value(c.name), c.stored) << "Esc keeps the stored value";
        } else {
            EXPECT_FALSE(anEditorOpen());
            EXPECT_EQ(grid->currentIndex(), model().index(rowOf(c.name), ColUnits)) << "Tab moves on";
        }
        EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
    }
}

// A key that reaches a closed editor (a window hands the focus back to the
// widget that had it) is the grid's: it opens the row's editor on the
// screen, as on a grid with no editor open, and stores nothing unseen.
TEST_F(ExpertViewFixture, AClosedEditorTakesNoKeys)
{
    clickNode("1_Ins0-0");
    for (QWidget* closed : {static_cast<QWidget*>(view->textEditor()), static_cast<QWidget*>(view->listEditor())}) {
        SCOPED_TRACE(closed->objectName().toStdString());
        moveTo("Input Offset");
        const QString before = value("Input Offset");
        ASSERT_FALSE(anEditorOpen());
        closed->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(closed, Qt::Key_4);
        ASSERT_TRUE(view->textEditor()->isVisible()) << "the key opens the row's editor";
        EXPECT_EQ(view->textEditor()->text(), "4");
        QTest::keyClick(view->textEditor(), Qt::Key_Escape);
        EXPECT_EQ(value("Input Offset"), before);
        EXPECT_EQ(QApplication::focusWidget(), view->grid());
    }
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// F4 and Alt+Down on a closed list cell open its editor with the list shown,
// as they do in the open editor; Esc leaves the value as it was.
TEST_F(ExpertViewFixture, F4AndAltDownOpenAListCellWithItsListShown)
{
    clickNode("3_Ins0-0");
    const QString units = value("Temperature Units");
    QComboBox* cbo = view->listEditor();
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"F4", Qt::Key_F4, Qt::NoModifier}, {"Alt+Down", Qt::Key_Down, Qt::AltModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        moveTo("Temperature Units");
        host->setStatusText(1, LangText("SBAR6"));
        QTest::keyClick(view->grid(), k.key, k.modifiers);
        ASSERT_TRUE(cbo->isVisible());
        EXPECT_EQ(host->statusText(1), QString()) << "a grid is shown: no class to choose";
        EXPECT_TRUE(cbo->view()->isVisible()) << "the list is shown";
        EXPECT_EQ(cbo->currentText(), units);
        EXPECT_EQ(currentRowName(), "Temperature Units");
        QTest::keyClick(cbo->view(), Qt::Key_Escape);
        QTest::keyClick(cbo, Qt::Key_Escape);
        EXPECT_FALSE(cbo->isVisible());
        EXPECT_EQ(value("Temperature Units"), units);
        // The offscreen platform gives the window no activation back once
        // the list's popup has closed; a window manager does.
        QApplication::processEvents();
        QApplication::setActiveWindow(host.get());
    }
    EXPECT_FALSE(Flags().ConfigurationModified);

    // A read-only list row (another module's units) opens nothing, and says so.
    clickNode("1_Ins0-0");
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        moveTo("Temperature Units");
        host->setStatusText(1, QString());
        QTest::keyClick(view->grid(), k.key, k.modifiers);
        EXPECT_FALSE(cbo->isVisible());
        EXPECT_EQ(host->statusText(1).toStdString(), "Temperature Units is read-only");
        EXPECT_EQ(currentRowName(), "Temperature Units");
    }
}

// A click in the tree stores the open edit first; a refused one keeps the
// editor, with its box, and the click shows no other node.
TEST_F(ExpertViewFixture, ATreeClickStoresTheOpenEditFirst)
{
    const auto clickTree = [&](const QString& key) {
        QTreeWidget* tree = view->tree();
        QTreeWidgetItem* n = view->node(key);
        tree->scrollToItem(n);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
        QApplication::processEvents();
    };
    QLineEdit* txt = view->textEditor();
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "stored");
        clickNode("1_Ins2-0");
        prompts.clear();
        const DescriptorPtr band = descriptor("Proportional Band");
        const QString before = band->default_value;
        clickValue("Proportional Band");
        type(txt, refused ? "1000" : "30");
        clickTree("1_Ins0-0");
        EXPECT_EQ(band->default_value, refused ? before : QString("30.0"));
        EXPECT_EQ(rowOf("Proportional Band") >= 0, refused) << "the grid shows the clicked node only when stored";
        EXPECT_EQ(txt->isVisible(), refused);
        EXPECT_EQ(prompts.boxTexts().size(), refused ? 1 : 0);
        if (refused)
            QTest::keyClick(txt, Qt::Key_Escape);
    }
}

// The grid shows the tree's current node however it became current: an
// arrow key, a typed letter, Home. The top node and an empty slot have no
// grid. Moved by a key with an edit open, the tree first stores the edit; a
// refused one keeps its editor, with its box and the keys, and the
// highlight goes back to the node the grid shows.
TEST_F(ExpertViewFixture, TheGridShowsTheTreesCurrentNodeHoweverItIsReached)
{
    QTreeWidget* tree = view->tree();
    // The status bar asks for a class where no grid or no row is shown, only
    // there.
    const QString chooseAClass = LangText("SBAR6");
    host->setStatusText(1, chooseAClass); // as the view opens
    const auto showsCurrent = [&]() -> ::testing::AssertionResult {
        const QString key = SystemTree::KeyOf(tree->currentItem());
        if (key == "Top" || tree->currentItem()->text(0) == "No Module") {
            if (view->grid()->isVisible())
                return ::testing::AssertionFailure() << key.toStdString() << ": a grid beside a node without one";
            if (host->statusText(1) != chooseAClass)
                return ::testing::AssertionFailure()
                       << key.toStdString() << ": the status bar does not ask for a class";
            return ::testing::AssertionSuccess();
        }
        // A module's node whose records all sit in its classes shows no
        // rows: it asks for a class too.
        if ((host->statusText(1) == chooseAClass) != (model().rowCount() == 0))
            return ::testing::AssertionFailure() << key.toStdString()
                                                 << (model().rowCount() == 0 ? ": no rows, and no class asked for"
                                                                             : ": asks for a class beside its grid");
        ExpertGridModel expected;
        ExpertEditorState fill;
        FillExpertGrid(expected, key, fill);
        QStringList want, shown;
        for (int r = 0; r < expected.rowCount(); ++r)
            want << expected.cell(r, ColAddress);
        for (int r = 0; r < model().rowCount(); ++r)
            shown << model().cell(r, ColAddress);
        if (!view->grid()->isVisible() || shown != want)
            return ::testing::AssertionFailure()
                   << key.toStdString() << " is current, the grid shows " << shown.join(' ').left(60).toStdString();
        return ::testing::AssertionSuccess();
    };
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(tree, key);
        QApplication::processEvents();
    };

    // Bus Module > Identity by a click, then to Furnace Zone 1 > Input > 1
    // by the arrow keys alone.
    QTreeWidgetItem* identity = view->node("9_Ins0");
    ASSERT_NE(identity, nullptr);
    tree->scrollToItem(identity);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(identity).center());
    QApplication::processEvents();
    ASSERT_EQ(tree->currentItem(), identity);
    EXPECT_TRUE(model().cell(0, ColAddress).startsWith("14.0.0."));
    tree->setFocus(Qt::OtherFocusReason);
    int moves = 0;
    for (; moves < 100 && SystemTree::KeyOf(tree->currentItem()) != "1_Ins0-0"; ++moves) {
        QTreeWidgetItem* at = tree->currentItem();
        press(at->childCount() > 0 && !at->isExpanded() ? Qt::Key_Right : Qt::Key_Down);
        EXPECT_TRUE(showsCurrent()) << "after move " << moves;
    }
    ASSERT_EQ(SystemTree::KeyOf(tree->currentItem()), "1_Ins0-0");
    EXPECT_GT(moves, 2);
    EXPECT_EQ(value("Sensor Type"), "Type J");
    press(Qt::Key_Up);
    EXPECT_TRUE(showsCurrent()) << "Up";
    press(Qt::Key_Home);
    EXPECT_EQ(SystemTree::KeyOf(tree->currentItem()), "Top");
    EXPECT_TRUE(showsCurrent()) << "Home";
    // A typed letter: the next node whose name starts with it.
    view->selectNode("1_Ins0-0");
    QTreeWidgetItem* from = tree->currentItem();
    QTest::keyClicks(tree, view->node("2_Mod")->text(0).left(1));
    QApplication::processEvents();
    EXPECT_NE(tree->currentItem(), from);
    EXPECT_TRUE(showsCurrent()) << "a typed letter";

    // An edit open while the highlight moves by a key.
    QLineEdit* txt = view->textEditor();
    const struct {
        const char* how;
        std::function<void()> move;
    } moveBy[] = {
        {"Down", [&] { press(Qt::Key_Down); }},
        {"a typed letter", [&] { QTest::keyClicks(tree, view->node("2_Mod")->text(0).left(1)); }},
    };
    for (const auto& m : moveBy) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(m.how) + (refused ? ", refused" : ", stored"));
            clickNode("1_Ins2-0");
            prompts.clear();
            const DescriptorPtr band = descriptor("Proportional Band");
            const QString before = band->default_value;
            clickValue("Proportional Band");
            ASSERT_TRUE(txt->isVisible());
            type(txt, refused ? "1000" : "30");
            m.move();
            QApplication::processEvents();
            EXPECT_EQ(band->default_value, refused ? before : QString("30.0"));
            EXPECT_EQ(SystemTree::KeyOf(tree->currentItem()) == "1_Ins2-0", refused);
            EXPECT_TRUE(showsCurrent());
            EXPECT_EQ(txt->isVisible(), refused);
            ASSERT_EQ(prompts.boxTexts().size(), refused ? 1 : 0);
            if (refused) {
                EXPECT_TRUE(prompts.boxTexts()[0].startsWith("Proportional Band: The value must lie between"))
                    << prompts.boxTexts()[0].toStdString();
                EXPECT_EQ(txt->text(), "1000");
                ASSERT_EQ(QApplication::focusWidget(), txt);
                QTest::keyClick(txt, Qt::Key_Escape);
                EXPECT_FALSE(txt->isVisible());
                EXPECT_EQ(value("Proportional Band"), before);
            }
        }
    }
}

// The Units column shows the loop's own units: a Fahrenheit loop's range
// and input offset in degrees Fahrenheit.
TEST_F(ExpertViewFixture, TheUnitsColumnShowsTheLoopsOwnUnits)
{
    clickNode("3_Ins0-0");
    const auto units = [&](const QString& name) { return model().cell(rowOf(name), ColUnits).toStdString(); };
    EXPECT_EQ(units("Range High"), "degC");
    clickValue("Temperature Units");
    ASSERT_TRUE(PickFromListByMouse(view->listEditor(), "Degrees Fahrenheit"));
    ASSERT_EQ(value("Temperature Units"), "Degrees Fahrenheit");
    for (const char* name : {"Range High", "Range Low", "Input Offset"})
        EXPECT_EQ(units(name), "degF") << name;
    EXPECT_EQ(units("Input Filter"), "s");
    // The loop's setpoints and alarm values, and what reads their limits
    // (a ramp rate, a hysteresis), are read in its units too.
    clickNode("3_Ins2-0");
    EXPECT_EQ(units("Setpoint"), "degF");
    EXPECT_EQ(units("Setpoint 2"), "degF");
    EXPECT_EQ(units("Setpoint Ramp Rate"), "degF/min");
    clickNode("3_Ins4-0");
    EXPECT_EQ(units("Alarm Setpoint"), "degF");
    EXPECT_EQ(units("Alarm Hysteresis"), "degF");
    clickNode("1_Ins2-0");
    EXPECT_EQ(units("Setpoint"), "degC") << "another module's loop";
    clickNode("1_Ins0-0");
    EXPECT_EQ(units("Range High"), "degC") << "another module's loop";
    clickNode("3_Ins0-0");
    clickValue("Temperature Units");
    ASSERT_TRUE(PickFromListByMouse(view->listEditor(), "Degrees Celsius"));
    EXPECT_EQ(units("Input Offset"), "degC");
    clickNode("3_Ins2-0");
    EXPECT_EQ(units("Setpoint"), "degC");
}

TEST_F(ExpertViewFixture, TheAlarmEditorStoresTheWordOfItsBoxes)
{
    struct Case {
        const char* node;
        bool heaterBreak;
    } cases[] = {{"2_Ins2-0", true}, {"1_Ins2-0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        clickNode(c.node);
        descriptor("Alarm Enable Word")->default_value = "45";
        Flags().ConfigurationModified = false;
        bool shown = false;
        view->execDialog = [&](QDialog* d) {
            auto* dlg = static_cast<frmCheckBox*>(d);
            shown = true;
            EXPECT_TRUE(dlg->box(0)->isChecked());
            EXPECT_FALSE(dlg->box(1)->isChecked());
            EXPECT_TRUE(dlg->box(2)->isChecked());
            EXPECT_EQ(dlg->box(3)->isEnabled(), c.heaterBreak);
            EXPECT_EQ(dlg->box(3)->isChecked(), c.heaterBreak);
            EXPECT_EQ(dlg->label(3)->text(), LangText("OCWZ12")) << "row 4 shows the low heater-break alarm";
            dlg->box(1)->setChecked(true);
            return int(QDialog::Accepted);
        };
        clickValue("Alarm Enable Word");
        EXPECT_TRUE(shown);
        EXPECT_EQ(value("Alarm Enable Word"), c.heaterBreak ? "47" : "7")
            << "without heater-break alarms their bits are cleared";
        EXPECT_TRUE(Flags().ConfigurationModified);

        view->execDialog = [](QDialog* d) {
            static_cast<frmCheckBox*>(d)->box(0)->setChecked(false);
            return int(QDialog::Rejected);
        };
        const QString before = value("Alarm Enable Word");
        clickValue("Alarm Enable Word");
        EXPECT_EQ(value("Alarm Enable Word"), before) << "Cancel changes nothing";
    }
}

TEST_F(ExpertViewFixture, TheIpEditorStoresBothHalves)
{
    clickNode("9_Ins0");
    for (const char* clicked : {"IP Address High", "IP Address Low"}) {
        SCOPED_TRACE(clicked);
        view->execDialog = [](QDialog* d) {
            auto* dlg = static_cast<frmIPAddress*>(d);
            EXPECT_EQ(dlg->octet(0)->text(), "10");
            EXPECT_EQ(dlg->octet(3)->text(), "50");
            dlg->octet(2)->setText("1");
            dlg->octet(3)->setText("2");
            dlg->cmdOk->click();
            return dlg->result();
        };
        descriptor("IP Address High")->default_value = "10.0";
        descriptor("IP Address Low")->default_value = "0.50";
        clickValue(clicked);
        EXPECT_EQ(value("IP Address High"), "10.0");
        EXPECT_EQ(value("IP Address Low"), "1.2");
        EXPECT_EQ(descriptor("IP Address Low")->raw_Value, "1.2");
    }
    EXPECT_TRUE(Flags().ConfigurationModified);

    // An out-of-range octet is put back; an empty one refuses OK.
    view->execDialog = [](QDialog* d) {
        auto* dlg = static_cast<frmIPAddress*>(d);
        dlg->show();
        dlg->octet(0)->setFocus();
        QApplication::processEvents();
        dlg->octet(0)->setText("256");
        dlg->octet(1)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(dlg->octet(0)->text(), "10");
        dlg->octet(1)->clear();
        dlg->cmdOk->click();
        EXPECT_EQ(dlg->result(), 0) << "OK with an empty box is refused";
        return int(QDialog::Rejected);
    };
    clickValue("IP Address High");
    EXPECT_EQ(value("IP Address High"), "10.0");
}

// OK in the alarm and IP dialogs with nothing changed (a box ticked and
// cleared again, an octet typed as it was) stores nothing and leaves the
// configuration unmodified, as an editor closed unchanged does; a hidden
// heater-break bit stays as stored.
TEST_F(ExpertViewFixture, OkInTheAlarmAndIpDialogsWithNothingChangedStoresNothing)
{
    const struct {
        const char* what;
        const char* node;
        const char* row;
        const char* stored; // the row's value before, none to keep it
        std::function<void(QDialog*)> touch;
    } cases[] = {
        {"alarm, as it opened", "1_Ins2-0", "Alarm Enable Word", nullptr, {}},
        {"alarm, a box there and back", "1_Ins2-0", "Alarm Enable Word", nullptr,
         [](QDialog* d) {
             QCheckBox* b = static_cast<frmCheckBox*>(d)->box(1);
             b->setChecked(!b->isChecked());
             b->setChecked(!b->isChecked());
         }},
        {"alarm, a heater-break bit the module has not", "1_Ins2-0", "Alarm Enable Word", "45", {}},
        {"IP, as it opened", "9_Ins0", "IP Address High", nullptr, {}},
        {"IP, an octet typed as it was", "9_Ins0", "IP Address Low", nullptr,
         [](QDialog* d) {
             QLineEdit* o = static_cast<frmIPAddress*>(d)->octet(3);
             o->setText(o->text());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickNode(c.node);
        if (c.stored)
            descriptor(c.row)->default_value = c.stored;
        const QString before = value(c.row), raw = descriptor(c.row)->raw_Value;
        Flags().ConfigurationModified = false;
        bool shown = false;
        okAfter([&shown, &c](QDialog* d) {
            shown = true;
            if (c.touch)
                c.touch(d);
        });
        clickValue(c.row);
        EXPECT_TRUE(shown);
        EXPECT_EQ(value(c.row), before);
        EXPECT_EQ(descriptor(c.row)->raw_Value, raw);
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

TEST_F(ExpertViewFixture, FahrenheitAndBackToCelsius)
{
    clickNode("3_Ins0-0");
    EXPECT_EQ(value("Range High"), "1370");
    clickValue("Temperature Units");
    QComboBox* cbo = view->listEditor();
    cbo->setCurrentIndex(cbo->findText("Degrees Fahrenheit"));
    QTest::keyClick(cbo, Qt::Key_Return);
    EXPECT_EQ(value("Temperature Units"), "Degrees Fahrenheit");
    EXPECT_EQ(value("Range High"), "2498") << "1370 degrees C";
    EXPECT_EQ(value("Range Low"), "-328");
    EXPECT_EQ(descriptor("Range High")->maximum_value, "2498");
    clickNode("3_Ins0-0");
    EXPECT_EQ(value("Range High"), "2498") << "a refill converts nothing again";

    clickValue("Temperature Units");
    cbo->setCurrentIndex(cbo->findText("Degrees Celsius"));
    QTest::keyClick(cbo, Qt::Key_Return);
    EXPECT_EQ(value("Range High"), "1370") << "the range is worked out again from the sensor";
    EXPECT_EQ(value("Range Low"), "-200");
}

// A units switch in the grid names in one box what it converted, with the
// value before and after, and each temperature of the loop it kept as a
// number (a setpoint of 200 stays 200, now read in the new units); back to
// Celsius the same. Only the range records change.
TEST_F(ExpertViewFixture, AUnitsSwitchNamesWhatItConvertedAndTheTemperaturesItKept)
{
    clickNode("3_Ins0-0");
    const auto pickUnits = [&](const QString& units) {
        clickValue("Temperature Units");
        QComboBox* cbo = view->listEditor();
        ASSERT_TRUE(cbo->isVisible());
        cbo->setCurrentIndex(cbo->findText(units));
        QTest::keyClick(cbo, Qt::Key_Return);
        ASSERT_EQ(value("Temperature Units"), units);
    };
    clickValue("Range High");
    view->textEditor()->selectAll();
    type(view->textEditor(), "1000");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    ASSERT_EQ(value("Range High"), "1000");
    clickNode("3_Ins2-0");
    clickValue("Setpoint");
    view->textEditor()->selectAll();
    type(view->textEditor(), "200");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    ASSERT_EQ(value("Setpoint"), "200");
    ASSERT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('\n').toStdString();

    // The one box: the range converted (high and low, before and after),
    // then the setpoints and alarm values of the loop, whose limits read its
    // range, and the ramp rate and hysteresis that read theirs, kept.
    const auto box = [](const QString& high, const QString& low, const QString& units) {
        QStringList lines {"This change also set these values, as the module's driver relates them to it:",
                           "Annealer, Input 1, Range High: " + high, "Annealer, Input 1, Range Low: " + low,
                           "A change of units converts only the range. These temperatures keep their numbers, which "
                           "the module now reads in the new units; change them where they should stay the same "
                           "temperature:"};
        for (const char* line : {"Control 1, Setpoint: kept as 200", "Control 1, Setpoint Ramp Rate: kept as 0.0",
                                 "Alarms 1, Alarm Setpoint: kept as 1370", "Alarms 1, Alarm Hysteresis: kept as 2.0",
                                 "Alarms 2, Alarm Setpoint: kept as 10", "Alarms 2, Alarm Hysteresis: kept as 2.0",
                                 "Control 1, Setpoint 2: kept as 50"})
            lines << QStringLiteral("Annealer, %1, now read in %2").arg(line, units);
        return QStringList {lines.join("\r\n")};
    };
    clickNode("3_Ins0-0");
    pickUnits("Degrees Fahrenheit");
    EXPECT_EQ(prompts.boxTexts(), box("was 1000, now 2498", "was -200, now -328", "degrees Fahrenheit"))
        << prompts.boxTexts().join('\n').toStdString();
    clickNode("3_Ins2-0");
    EXPECT_EQ(value("Setpoint"), "200") << "kept as a number";

    prompts.clear();
    clickNode("3_Ins0-0");
    pickUnits("Degrees Celsius");
    EXPECT_EQ(prompts.boxTexts(), box("was 2498, now 1370", "was -328, now -200", "degrees Celsius"))
        << prompts.boxTexts().join('\n').toStdString();
}

// The input block of the loop in slot 3 (resolution, sensor, units, range
// high and low), as held: "value/raw max..min dp" each.
QString annealerInput()
{
    QStringList out;
    const qint32 first = Slots().SlotFirstDescriptor[3];
    for (qint32 p = first + 3; p <= first + 7; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        out << QStringLiteral("%1/%2 %3..%4 %5")
                   .arg(d.default_value, d.raw_Value, d.minimum_value, d.maximum_value)
                   .arg(d.decimal_points);
    }
    return out.join(" | ");
}

// A Fahrenheit loop stays in Fahrenheit whatever changes next: a new
// resolution or sensor gives the range the sensor's values and limits in
// Fahrenheit (never Celsius under a Fahrenheit label), a save and a reopen
// give the same, and back to Celsius gives the sensor's own Celsius limits.
TEST_F(ExpertViewFixture, AFahrenheitLoopKeepsItsUnitsThroughResolutionSensorAndReopen)
{
    const auto pick = [&](const QString& name, const QString& text) {
        clickValue(name);
        QComboBox* cbo = view->listEditor();
        ASSERT_TRUE(cbo->isVisible()) << name.toStdString();
        cbo->setCurrentIndex(cbo->findText(text));
        QTest::keyClick(cbo, Qt::Key_Return);
        ASSERT_EQ(value(name), text);
    };
    const auto limits = [&](const QString& name) {
        return descriptor(name)->minimum_value + ".." + descriptor(name)->maximum_value;
    };
    clickNode("3_Ins0-0");
    pick("Temperature Units", "Degrees Fahrenheit");
    EXPECT_EQ(value("Range High"), "2498");
    EXPECT_EQ(limits("Range High"), "-328..2498");
    EXPECT_EQ(limits("Range Low"), "-328..2497") << "one below the range high's";

    pick("Display Resolution", "Tenths");
    EXPECT_EQ(value("Range High"), "2498.0") << "1370.0 degrees C";
    EXPECT_EQ(value("Range Low"), "-328.0");
    EXPECT_EQ(limits("Range High"), "-328..2498");
    EXPECT_EQ(value("Temperature Units"), "Degrees Fahrenheit");

    pick("Sensor Type", "Type T");
    EXPECT_EQ(value("Range High"), "752.0") << "400.0 degrees C";
    EXPECT_EQ(limits("Range High"), "-328..752");

    // Save As and open again: what the edits gave.
    const QString edited = annealerInput();
    const QString path = inst.path("data/fahrenheit.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
    ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).whole());
    ASSERT_EQ(Slots().SlotModuleType[3], "TCMUNT100001");
    EXPECT_EQ(annealerInput(), edited);

    clickNode("3_Ins0-0");
    pick("Sensor Type", "Type K");
    EXPECT_EQ(limits("Range High"), "-328..2498");
    pick("Temperature Units", "Degrees Celsius");
    EXPECT_EQ(limits("Range High"), "-200..1370") << "type K's limits, not Fahrenheit ones converted";
    EXPECT_EQ(value("Range High"), "1370.0");
    clickValue("Range High");
    QLineEdit* txt = view->textEditor();
    ASSERT_TRUE(txt->isVisible());
    txt->selectAll();
    type(txt, "1000");
    QTest::keyClick(txt, Qt::Key_Return);
    EXPECT_EQ(value("Range High"), "1000.0") << host->statusText(1).toStdString();
}

// Furnace Zone 1 at tenths: a setpoint typed as 350.5, then the display
// resolution set to whole degrees through the list editor. The setpoint
// takes no places any more; it is kept as typed and named in one message
// (sent as it stands it would reach the device as 3505).
TEST_F(ExpertViewFixture, AResolutionChangeNamesASetpointWithPlacesTheRecordNoLongerTakes)
{
    clickNode("1_Ins2-0");
    clickValue("Setpoint");
    type(view->textEditor(), "350.5");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    ASSERT_EQ(value("Setpoint"), "350.5");
    clickNode("1_Ins0-0");
    const QString lowBefore = value("Range Low");
    clickValue("Display Resolution");
    QComboBox* cbo = view->listEditor();
    cbo->setCurrentIndex(cbo->findText("Whole Degrees"));
    QTest::keyClick(cbo, Qt::Key_Return);
    ASSERT_EQ(value("Display Resolution"), "Whole Degrees");
    EXPECT_EQ(prompts.boxTexts(),
              QStringList {"This change also set these values, as the module's driver relates them to it:\r\n"
                           "Furnace Zone 1, Input 1, Range Low: was "
                           + lowBefore
                           + ", now -210\r\n"
                             "After this change these values have decimal places their parameters no longer take; "
                             "the send leaves them out. They were kept as they are; change them before the next "
                             "send.\r\n"
                             "Furnace Zone 1, Control 1, Setpoint: 350.5 (no decimal places)"});
    clickNode("1_Ins2-0");
    EXPECT_EQ(value("Setpoint"), "350.5") << "kept";
    EXPECT_EQ(descriptor("Setpoint")->decimal_points, 0);
}

// Furnace Zone 1, Input 1 (Type J, tenths): Input Offset 12.5, then Display
// Resolution Whole Degrees. The resolution's relation list sets Range High,
// Range Low and Input Offset from the sensor; the driver's values stay, and
// one box names each value that changed with the value before and after.
// Range High keeps its number (760 at tenths and whole degrees alike) and is
// not named. A change without relations names nothing.
TEST_F(ExpertViewFixture, ARelationsReplacementsAreNamedWithTheValuesBeforeAndAfter)
{
    clickNode("1_Ins0-0");
    ASSERT_EQ(value("Sensor Type"), "Type J");
    const QString highBefore = value("Range High"), lowBefore = value("Range Low");
    clickValue("Input Offset");
    type(view->textEditor(), "12.5");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    ASSERT_EQ(value("Input Offset"), "12.5");
    EXPECT_TRUE(prompts.shown.isEmpty()) << "the offset lists no relation";

    clickValue("Display Resolution");
    QComboBox* cbo = view->listEditor();
    cbo->setCurrentIndex(cbo->findText("Whole Degrees"));
    QTest::keyClick(cbo, Qt::Key_Return);
    ASSERT_EQ(value("Display Resolution"), "Whole Degrees");
    EXPECT_EQ(value("Input Offset"), "0");
    EXPECT_EQ(value("Range Low"), "-210");
    EXPECT_EQ(value("Range High"), "760");
    ASSERT_EQ(highBefore.toDouble(), 760);
    EXPECT_EQ(prompts.boxTexts(),
              QStringList {"This change also set these values, as the module's driver relates them to it:\r\n"
                           "Furnace Zone 1, Input 1, Range Low: was "
                           + lowBefore
                           + ", now -210\r\n"
                             "Furnace Zone 1, Input 1, Input Offset: was 12.5, now 0"});
}

// Quench Tank loop 1, Sensor Type K to T through the list editor: the
// setpoint names the range's limits but is not on the sensor's relation
// list; it takes type T's -200 to 400 at once (not only after a Save As and
// an open) and refuses 500. The alarm value that stood at type K's range
// high is kept as it is and named, with its place and its new limits, in
// one message.
TEST_F(ExpertViewFixture, ASensorChangeGivesTheSetpointItsLimitsAtOnceAndNamesWhatItLeavesOutside)
{
    clickNode("4_Ins2-0");
    ASSERT_EQ(descriptor("Setpoint")->maximum_value, "1370");
    clickNode("4_Ins4-0");
    ASSERT_EQ(value("Alarm Setpoint"), "1370");
    clickNode("4_Ins0-0");
    clickValue("Sensor Type");
    QComboBox* cbo = view->listEditor();
    cbo->setCurrentIndex(cbo->findText("Type T"));
    QTest::keyClick(cbo, Qt::Key_Return);
    ASSERT_EQ(value("Sensor Type"), "Type T");
    EXPECT_EQ(prompts.boxTexts(),
              QStringList {"This change also set these values, as the module's driver relates them to it:\r\n"
                           "Quench Tank, Input 1, Range High: was 1370, now 400\r\n"
                           "After this change these values lie outside their limits. They were kept as they are; "
                           "change them before the next send.\r\n"
                           "Quench Tank, Alarms 1, Alarm Setpoint: 1370 (limits -200 to 400)"});

    clickNode("4_Ins2-0");
    EXPECT_EQ(descriptor("Setpoint")->maximum_value, "400");
    EXPECT_EQ(descriptor("Setpoint")->minimum_value, "-200");
    clickValue("Setpoint");
    type(view->textEditor(), "500");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    EXPECT_EQ(value("Setpoint"), "80");
    EXPECT_TRUE(host->statusText(1).contains("-200 and 400")) << host->statusText(1).toStdString();
    ASSERT_EQ(prompts.boxTexts().size(), 2) << "the refusal's box";
    EXPECT_TRUE(prompts.boxTexts()[1].startsWith("Setpoint: ")) << prompts.boxTexts()[1].toStdString();
    QTest::keyClick(view->textEditor(), Qt::Key_Escape);
    clickNode("4_Ins4-0");
    EXPECT_EQ(value("Alarm Setpoint"), "1370") << "kept";
    EXPECT_EQ(prompts.boxTexts().size(), 2) << "a refill names nothing again";
}

// Display Resolution to Tenths: the setpoint takes the range's decimal
// place at once, so the send puts on the device the number it puts after a
// Save As and an open: 900 degrees are 9000 tenths both times.
TEST_F(ExpertViewFixture, AResolutionChangeGivesTheSetpointItsDecimalPlaceAtOnce)
{
    clickNode("4_Ins2-0");
    clickValue("Setpoint");
    type(view->textEditor(), "900");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    ASSERT_EQ(value("Setpoint"), "900");
    clickNode("4_Ins0-0");
    clickValue("Display Resolution");
    QComboBox* cbo = view->listEditor();
    cbo->setCurrentIndex(cbo->findText("Tenths"));
    QTest::keyClick(cbo, Qt::Key_Return);
    ASSERT_EQ(value("Display Resolution"), "Tenths");
    clickNode("4_Ins2-0");
    const DescriptorPtr setpoint = descriptor("Setpoint");
    EXPECT_EQ(setpoint->decimal_points, 1);
    EXPECT_EQ(WordValue(*setpoint, ".").value, 9000);
    EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('\n').toStdString();

    const QString path = inst.path("data/tenths.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
    ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).opened());
    const DescriptorPtr reopened = DescriptorView::liveChecked(4).find(setpoint->Record_number);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->decimal_points, 1);
    EXPECT_EQ(WordValue(*reopened, ".").value, 9000);
}

// ------------------------------------------------------------------ online

class ExpertViewOnline : public ExpertViewFixture {
protected:
    void SetUp() override
    {
        ExpertViewFixture::SetUp();
        ASSERT_TRUE(device.ok());
        ASSERT_TRUE(LinkTestSetup::connect(device.portPath()));
        host->action("mnuWorkOnline")->setChecked(true);
        device.setReg(0x61, 0x1F09, 17); // the identity of the module in slot 1
    }
    void TearDown() override
    {
        ClosePort();
        LinkTestSetup::unmapAllPorts();
        ExpertViewFixture::TearDown();
    }
    ScriptedDevice device;
};

TEST_F(ExpertViewOnline, TheDeviceTakesTheValue)
{
    clickNode("1_Ins2-0");
    clickValue("Integral Time");
    type(view->textEditor(), "300");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    EXPECT_EQ(value("Integral Time"), "300");
    EXPECT_EQ(device.reg(0x61, 1 * 4096 + 2 * 256 + 4), 300);
    ASSERT_NE(view->progressWindow(), nullptr);
    EXPECT_FALSE(view->progressWindow()->isVisible()) << "a success closes the window";
    EXPECT_EQ(host->statusText(2), LangText("SBAR3"));
}

// Online, Furnace Zone 1's output 1 from Relay to Analogue through the list
// editor: the device gets the type; the cycle time keeps "20 s" (code 200)
// while an analogue output takes codes 1 to 10, and the grid names it with
// its code and limits. The online write takes no entry outside the new
// limits (nothing goes to the device); one within them goes out.
TEST_F(ExpertViewOnline, AnOutputTypeChangeNamesTheCycleTimeItLeavesOutside)
{
    clickNode("1_Ins1-0");
    ASSERT_EQ(value("Output Type"), "Relay");
    ASSERT_EQ(value("Output Cycle Time"), "20 s");
    const auto reg = [](const DescriptorPtr& d) {
        return quint16(1 * 4096 + d->Class * 256 + d->Instance * 32 + d->parameter_address);
    };
    const DescriptorPtr type = descriptor("Output Type"), cycle = descriptor("Output Cycle Time");
    clickValue("Output Type");
    QComboBox* cbo = view->listEditor();
    cbo->setCurrentIndex(cbo->findText("Analogue"));
    QTest::keyClick(cbo, Qt::Key_Return);
    ASSERT_EQ(value("Output Type"), "Analogue");
    EXPECT_EQ(device.reg(0x61, reg(type)), 2);
    EXPECT_EQ(value("Output Cycle Time"), "20 s") << "kept";
    EXPECT_EQ(cycle->raw_Value, "200");
    EXPECT_EQ(prompts.boxTexts(),
              QStringList {"After this change these values lie outside their limits. They were kept as they are; "
                           "change them before the next send.\r\n"
                           "Furnace Zone 1, Outputs 1, Output Cycle Time: 20 s (code 200, limits 1 to 10)"});

    device.clearRequests();
    bool written = false;
    ValueEditContext context = ValueEditContext::live(1, [&](const DeviceWrite&) { return written = true; });
    const ValueEditResult refused = EditParameterValue(context, cycle->Record_number, "60 s");
    EXPECT_EQ(refused.status, ValueEditStatus::OutOfRange);
    EXPECT_EQ(ValueEditMessage(refused), "The value must lie between 1 and 10: nothing was changed.");
    EXPECT_FALSE(written);
    EXPECT_EQ(cycle->default_value, "20 s");

    clickValue("Output Cycle Time");
    cbo = view->listEditor();
    EXPECT_EQ(cbo->count(), 3);
    cbo->setCurrentIndex(cbo->findText("1 s"));
    QTest::keyClick(cbo, Qt::Key_Return);
    EXPECT_EQ(value("Output Cycle Time"), "1 s");
    EXPECT_EQ(device.reg(0x61, reg(cycle)), 10);
}

// A number with more decimals than the record holds: the cell, the stored
// value and the device all get it rounded to the record's one place, as a
// send would put it on the device.
// Work Online switched off during an online write: the link panel keeps the
// offline text the switch wrote, and nothing is stored. Switched off after
// the loop-back's echo, the write never goes out and the device did not take
// the value; switched off while the write waits for its answer, the device
// may have taken it, and the window and the status bar say that nobody
// knows. The line answers at once, in memory, on the fake clock.
TEST_F(ExpertViewFixture, WorkOnlineSwitchedOffDuringAWriteLeavesThePanelOffline)
{
    struct Case {
        const char* when;
        quint8 function; // the request whose wait the switch comes in
        bool replyTaken; // after its reply was taken, or before
        quint16 device;  // what the device holds afterwards
        bool unknown;    // the outcome is unknown
    } cases[] = {
        {"after the loop-back's echo", 0x08, true, 0, false},
        {"while the write waits for its answer", 0x06, false, 301, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        FakeClock clock;
        ModelOnLine line;
        line.device.setReg(0x61, 0x1F09, 17); // the identity of the module in slot 1
        ASSERT_TRUE(line.connect());
        QAction* online = host->action("mnuWorkOnline");
        online->setChecked(true);
        host->setStatusText(1, QString());
        host->setStatusText(2, LangText("SBAR3"));
        clock.onWait = [&](quint32) {
            // What the main window's switch does.
            const bool now = c.replyTaken ? line.answered(c.function) : line.awaiting(c.function);
            if (online->isChecked() && now) {
                online->setChecked(false);
                ClosePort();
                host->setStatusText(2, LangText("SBAR17"));
            }
        };
        clickNode("1_Ins2-0");
        const QString before = value("Integral Time");
        ASSERT_NE(before, "301");
        clickValue("Integral Time");
        type(view->textEditor(), "301");
        QTest::keyClick(view->textEditor(), Qt::Key_Return);
        clock.onWait = nullptr;
        ASSERT_TRUE(view->textEditor()->isVisible()) << "the value stays in its editor";
        QTest::keyClick(view->textEditor(), Qt::Key_Escape);
        EXPECT_FALSE(online->isChecked()) << "switched off during the wait";
        EXPECT_EQ(host->statusText(2), LangText("SBAR17"));
        EXPECT_EQ(value("Integral Time"), before) << "nothing stored";
        EXPECT_EQ(descriptor("Integral Time")->default_value, before);
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_EQ(line.device.reg(0x61, 1 * 4096 + 2 * 256 + 4), c.device);
        frmWonlineDload* w = view->progressWindow();
        ASSERT_NE(w, nullptr);
        if (c.unknown) {
            const QString told = QStringLiteral("The link was closed before the device answered the write: whether the "
                                                "device took the value is unknown, and it may now hold 301. The "
                                                "parameter keeps its stored value %1.")
                                     .arg(before);
            EXPECT_EQ(host->statusText(1).toStdString(), told.toStdString());
            EXPECT_EQ(w->lblWorkOnline->text().toStdString(), told.toStdString());
        } else {
            EXPECT_EQ(host->statusText(1).toStdString(), "The device did not take the value: nothing was changed.");
            EXPECT_EQ(w->lblWorkOnline->text().toStdString(), LangText("WOLABLE3").toStdString());
        }
        EXPECT_TRUE(w->btnOK->isEnabled());
        w->btnOK->click();
    }
}

TEST_F(ExpertViewOnline, ANumberWithMoreDecimalsIsStoredAsTheDeviceGetsIt)
{
    clickNode("1_Ins2-0");
    const DescriptorPtr band = descriptor("Proportional Band");
    ASSERT_EQ(band->decimal_points, 1);
    const int reg = 1 * 4096 + band->Class * 256 + band->Instance * 32 + band->parameter_address;
    struct Case {
        const char* typed;
        const char* stored;
        quint16 device;
    } cases[] = {{"2.57", "2.6", 26}, {"2.45", "2.4", 24}, {"12.55", "12.6", 126}, {"3.5", "3.5", 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        clickValue("Proportional Band");
        type(view->textEditor(), c.typed);
        QTest::keyClick(view->textEditor(), Qt::Key_Return);
        EXPECT_EQ(value("Proportional Band"), c.stored);
        EXPECT_EQ(descriptor("Proportional Band")->default_value, c.stored);
        EXPECT_EQ(descriptor("Proportional Band")->raw_Value, c.stored);
        EXPECT_EQ(device.reg(0x61, reg), c.device);
    }
}

TEST_F(ExpertViewOnline, WhatTheWindowShowsWhenTheDeviceDoesNotTakeIt)
{
    const QString notTaken = QStringLiteral("The device did not take the value: nothing was changed.");
    const QString anotherModule =
        QStringLiteral("The module in slot 1 is not the one in the configuration. Nothing was changed.");
    const QString lookup = inst.path("data/core/En/wizard_address_lookup.xml");
    const QString noLookup = QStringLiteral("The wizards' address lookup file %1 does not load, so the module in the "
                                            "slot cannot be identified. Nothing was changed.")
                                 .arg(QDir::toNativeSeparators(lookup));
    struct Case {
        const char* why;
        int answered;
        DeviceFault then;
        quint16 identity;
        QString window; // the progress window's text
        QString status; // status bar panel 1
        bool lookupGone = false;
    } cases[] = {
        {"refused", 2, {DeviceFault::Exception, 3}, 17, LangText("WOLABLE3"), notTaken},
        {"no answer", 0, {DeviceFault::Silent}, 17, LangText("WOLABLE4"), notTaken},
        {"another module", 3, {}, 18, anotherModule, anotherModule},
        {"the address lookup gone", 0, {}, 17, noLookup, noLookup, true},
    };
    clickNode("1_Ins2-0");
    const QString before = value("Integral Time");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.lookupGone)
            ASSERT_TRUE(QFile::remove(lookup));
        prompts.clear();
        device.setReg(0x61, 0x1F09, c.identity);
        if (c.answered == 2)
            device.script({DeviceFault {}, DeviceFault {}});
        else if (c.answered == 3)
            device.script({DeviceFault {}, DeviceFault {}, DeviceFault {}});
        device.setAlways(c.then);
        clickValue("Integral Time");
        type(view->textEditor(), "301");
        QTest::keyClick(view->textEditor(), Qt::Key_Return);
        EXPECT_EQ(value("Integral Time"), before) << "nothing stored";
        frmWonlineDload* w = view->progressWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->lblWorkOnline->text(), c.window);
        EXPECT_EQ(host->statusText(1), c.status);
        // The lookup file is named in a box of its own, as the wizards name
        // it, and again in the refusal's box, which names the row.
        const QStringList naming = prompts.boxTexts().filter(QDir::toNativeSeparators(lookup));
        ASSERT_EQ(naming.size(), c.lookupGone ? 2 : 0) << prompts.boxTexts().join("\n").toStdString();
        if (c.lookupGone)
            EXPECT_TRUE(naming[1].startsWith("Integral Time: ")) << naming[1].toStdString();
        EXPECT_TRUE(prompts.boxTexts().filter("Error In").isEmpty());
        EXPECT_TRUE(w->btnOK->isEnabled());
        w->btnOK->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(view->textEditor()->isVisible()) << "the value stays in its editor";
        QTest::keyClick(view->textEditor(), Qt::Key_Escape);
        device.setAlways({});
        device.script({});
    }
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// A value or a pick the device did not take stays in its editor, and the
// keys are there, not on the progress window left open in front: Return
// and Tab each say the box, the first Esc leaves the stored value.
TEST_F(ExpertViewOnline, AfterAWriteTheDeviceRefusedTheKeysAreInTheEditor)
{
    clickNode("1_Ins0-0");
    const struct {
        const char* what;
        const char* name;
        const char* entered; // typed, or picked in the list
        Qt::Key key;
    } cases[] = {
        {"typed, Return", "Input Filter", "12", Qt::Key_Return},
        {"typed, Tab", "Input Filter", "12", Qt::Key_Tab},
        {"picked, Return", "Sensor Type", "Type T", Qt::Key_Return},
        {"picked, Tab", "Sensor Type", "Type T", Qt::Key_Tab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool list = QString(c.name) == "Sensor Type";
        const QString before = value(c.name);
        prompts.clear();
        device.script({DeviceFault {}, DeviceFault {}}); // the loop-back and the identity
        device.setAlways({DeviceFault::Exception, 3});
        clickValue(c.name);
        QWidget* editor = list ? static_cast<QWidget*>(view->listEditor()) : view->textEditor();
        ASSERT_TRUE(editor->isVisible());
        if (list)
            ASSERT_TRUE(PickFromListByMouse(view->listEditor(), c.entered)); // refused: its box
        else
            type(view->textEditor(), c.entered);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QApplication::processEvents();
        ASSERT_EQ(prompts.boxTexts().size(), list ? 2 : 1) << prompts.boxTexts().join('|').toStdString();
        for (const QString& box : prompts.boxTexts())
            EXPECT_TRUE(box.startsWith(QString(c.name) + ": ")) << box.toStdString();
        ASSERT_NE(view->progressWindow(), nullptr);
        EXPECT_TRUE(view->progressWindow()->isVisible()) << "the window of the failed write stays";
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(list ? view->listEditor()->currentText() : view->textEditor()->text(), c.entered);
        EXPECT_EQ(QApplication::activeWindow(), host.get());
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible()) << "one Esc";
        EXPECT_EQ(value(c.name), before);
        EXPECT_EQ(QApplication::focusWidget(), view->grid());
        EXPECT_EQ(view->grid()->currentIndex(), model().index(rowOf(c.name), ColValue))
            << "the current cell stays on the value";
        view->progressWindow()->btnOK->click();
        device.setAlways({});
        device.script({});
    }
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// Online, a command that stores the open edit writes it once and closes the
// editor; the keys are the grid's: a Tab walk and an editor opened and left
// by Esc write nothing more.
TEST_F(ExpertViewOnline, ACommandStoresTheEditWithOneWriteAndTheGridHasTheKeys)
{
    clickNode("1_Ins2-0");
    const auto writes = [&] {
        int n = 0;
        for (const QByteArray& r : device.requests())
            n += quint8(r.at(1)) == 0x06 || quint8(r.at(1)) == 0x10;
        return n;
    };
    QTableView* grid = view->grid();
    device.clearRequests();
    clickValue("Integral Time");
    type(view->textEditor(), "300");
    ASSERT_TRUE(host->finishEdit());
    QApplication::processEvents();
    QApplication::setActiveWindow(host.get()); // the progress window has closed
    EXPECT_EQ(value("Integral Time"), "300");
    EXPECT_EQ(device.reg(0x61, 1 * 4096 + 2 * 256 + 4), 300);
    EXPECT_EQ(writes(), 1);
    EXPECT_FALSE(anEditorOpen());
    EXPECT_FALSE(view->editorOpen());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex(), model().index(rowOf("Integral Time"), ColValue));

    // A walk by Tab and back by Shift+Tab, then an editor opened by a key.
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(grid->currentIndex().row(), rowOf("Integral Time"));
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_FALSE(anEditorOpen());
    ASSERT_EQ(grid->currentIndex(), model().index(rowOf("Integral Time"), ColValue));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    ASSERT_TRUE(view->textEditor()->isVisible());
    EXPECT_EQ(view->textEditor()->text(), "5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(writes(), 1) << "nothing more goes to the device";
    EXPECT_EQ(value("Integral Time"), "300");
}

TEST_F(ExpertViewOnline, TheIpEditorSkipsTheSecondWriteWhenTheFirstFailed)
{
    device.setReg(0x60, 0x0F09, 33);
    clickNode("9_Ins0");
    const QString high = value("IP Address High"), low = value("IP Address Low");
    view->execDialog = [](QDialog* d) {
        auto* dlg = static_cast<frmIPAddress*>(d);
        dlg->octet(0)->setText("172");
        dlg->octet(2)->setText("9");
        return int(QDialog::Accepted);
    };
    device.script({DeviceFault {}, DeviceFault {}});
    device.setAlways({DeviceFault::Exception, 4});
    device.clearRequests();
    clickValue("IP Address High");
    int writes = 0;
    for (const QByteArray& r : device.requests())
        writes += quint8(r.at(1)) == 0x06;
    EXPECT_EQ(writes, 5) << "the five tries of the first write, none of the second";
    EXPECT_EQ(value("IP Address High"), high);
    EXPECT_EQ(value("IP Address Low"), low);

    device.setAlways({});
    device.script({});
    clickValue("IP Address High");
    EXPECT_EQ(value("IP Address High"), "172." + high.section('.', 1));
    EXPECT_EQ(device.reg(0x60, 14 * 4096 + 1), 172 * 256 + high.section('.', 1).toInt());
}

// Online, OK in the alarm or IP dialog with nothing changed sends no write
// to the device; a changed box goes out as one write of the new word.
TEST_F(ExpertViewOnline, OkInTheAlarmAndIpDialogsWithNothingChangedWritesNothing)
{
    device.setReg(0x60, 0x0F09, 33); // the bus module's identity
    const auto writes = [&] {
        int n = 0;
        for (const QByteArray& r : device.requests())
            n += quint8(r.at(1)) == 0x06;
        return n;
    };
    const struct {
        const char* node;
        const char* row;
    } rows[] = {{"1_Ins2-0", "Alarm Enable Word"}, {"9_Ins0", "IP Address High"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        clickNode(r.node);
        const QString before = value(r.row);
        Flags().ConfigurationModified = false;
        device.clearRequests();
        okAfter();
        clickValue(r.row);
        EXPECT_EQ(writes(), 0);
        EXPECT_EQ(value(r.row), before);
        EXPECT_FALSE(Flags().ConfigurationModified);
    }

    clickNode("1_Ins2-0");
    const DescriptorPtr word = descriptor("Alarm Enable Word");
    const int reg = 1 * 4096 + word->Class * 256 + word->Instance * 32 + word->parameter_address;
    word->default_value = "5";
    device.clearRequests();
    okAfter([](QDialog* d) {
        QCheckBox* b = static_cast<frmCheckBox*>(d)->box(1);
        b->setChecked(true);
    });
    clickValue("Alarm Enable Word");
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(device.reg(0x61, reg), 7);
    EXPECT_EQ(value("Alarm Enable Word"), "7");
    EXPECT_TRUE(Flags().ConfigurationModified);
}

// The gateway's record 9 takes 100 to 60000: an unsigned word. The grid
// takes 50000, the device gets 0xC350, and 60001 is refused.
TEST_F(ExpertViewOnline, AWordAbove32767GoesOutAsTheUnsignedWordItIs)
{
    device.setReg(0x60, 0x0F09, 33);
    clickNode("9_Ins0");
    int row = -1;
    for (int r = 0; r < model().rowCount(); ++r)
        if (model().descriptor(r) && model().descriptor(r)->Record_number == 9)
            row = r;
    ASSERT_GE(row, 0);
    const QString name = model().cell(row, ColName);
    ASSERT_EQ(descriptor(name)->maximum_value, "60000");
    clickValue(name);
    type(view->textEditor(), "50000");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    EXPECT_EQ(value(name), "50000");
    EXPECT_EQ(device.reg(0x60, 14 * 4096 + 5), 0xC350);

    clickValue(name);
    type(view->textEditor(), "60001");
    prompts.clear();
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    ASSERT_EQ(prompts.boxTexts().size(), 1) << "the refusal's box";
    EXPECT_TRUE(prompts.boxTexts()[0].contains("between 100 and 60000")) << prompts.boxTexts()[0].toStdString();
    QTest::keyClick(view->textEditor(), Qt::Key_Escape);
    EXPECT_EQ(value(name), "50000");
}

// ------------------------------------------------------------------ the comma locale

class ExpertViewEu : public ExpertViewFixture {
protected:
    void SetUp() override { start(","); }
};

TEST_F(ExpertViewEu, NumbersWithACommaAndIpHalvesWithAPoint)
{
    clickNode("1_Ins2-0");
    clickValue("Proportional Band");
    // The point key enters the comma; a second separator, of either key,
    // never reaches the text.
    type(view->textEditor(), "12.5,.25");
    EXPECT_EQ(view->textEditor()->text(), "12,525");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    EXPECT_EQ(value("Proportional Band"), "12,5") << "one decimal place: 125.25 tenths are stored as 125";
    EXPECT_EQ(descriptor("Proportional Band")->raw_Value, "12,5");
    clickValue("Proportional Band");
    type(view->textEditor(), "3.5");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    EXPECT_EQ(value("Proportional Band"), "3,5") << "not 35: the point is the decimal key";

    // An address half that a file stored with a comma.
    for (const auto& d : LiveDescriptors())
        if (d->Module == 9 && d->Record_number == 5)
            d->default_value = d->raw_Value = "10,0";
    clickNode("9_Ins0");
    view->execDialog = [](QDialog* d) {
        auto* dlg = static_cast<frmIPAddress*>(d);
        EXPECT_EQ(dlg->octet(1)->text(), "0") << "a stored \"10,0\" is read at the comma";
        dlg->octet(1)->setText("7");
        return int(QDialog::Accepted);
    };
    clickValue("IP Address High");
    EXPECT_EQ(value("IP Address High"), "10.7");
}

} // namespace

// ------------------------------------------------------------------ pictures

// Screenshots of the grid and of each editor open, for looking at: run
// under an X server (tools/shot-expert-view.sh); skipped otherwise.
class ExpertViewShots : public ExpertViewFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("CONFIGURATOR_SHOTS");
        if (folder.isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "set CONFIGURATOR_SHOTS and run under X (tools/shot-expert-view.sh)";
        ExpertViewFixture::SetUp();
        host->setGeometry(0, 0, 1000, 680);
    }
    void shot(const QString& name)
    {
        for (int k = 0; k < 10; ++k) {
            QApplication::processEvents();
            QTest::qWait(30);
        }
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(folder + "/" + name + ".png")) << name.toStdString();
    }
    // Shows a dialog where the user would see it, takes the picture, closes it.
    std::function<int(QDialog*)> picture(const QString& name)
    {
        return [this, name](QDialog* d) {
            d->adjustSize();
            d->move(host->geometry().center() - QPoint(d->width() / 2, d->height() / 2));
            d->show();
            shot(name);
            d->hide();
            return int(QDialog::Rejected);
        };
    }
    QString folder;
};

TEST_F(ExpertViewShots, GridsAndEditors)
{
    clickNode("1_Ins0-0");
    shot("expert-loop-grid");
    clickNode("9_Ins0");
    shot("expert-bus-grid");
    view->execDialog = picture("expert-ip-editor");
    clickValue("IP Address High");

    clickNode("1_Ins2-0");
    clickValue("Proportional Band");
    type(view->textEditor(), "12.5");
    shot("expert-text-editor");
    QTest::keyClick(view->textEditor(), Qt::Key_Escape);
    view->execDialog = picture("expert-alarm-editor");
    clickValue("Alarm Enable Word");

    clickNode("3_Ins0-0");
    clickValue("Temperature Units");
    view->listEditor()->showPopup();
    shot("expert-list-editor");
    view->listEditor()->hidePopup();
    view->listEditor()->setCurrentIndex(view->listEditor()->findText("Degrees Fahrenheit"));
    QTest::keyClick(view->listEditor(), Qt::Key_Return);
    view->mnuShowAll_Click();
    shot("expert-fahrenheit-show-all");
    view->mnuShowAll_Click();

    // The progress window after a failed write (no device on the line).
    host->action("mnuWorkOnline")->setChecked(true);
    LinkTestSetup::shortenTimings();
    clickNode("1_Ins2-0");
    clickValue("Integral Time");
    type(view->textEditor(), "300");
    QTest::keyClick(view->textEditor(), Qt::Key_Return);
    if (view->progressWindow())
        view->progressWindow()->move(host->geometry().center() - QPoint(160, 60));
    shot("expert-online-write-failed");
}
