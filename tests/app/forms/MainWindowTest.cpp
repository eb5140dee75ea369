/*
 * Tests the main window, its start dialog and its about box by calling their commands and
 * comparing titles, status texts, button states and program state with what is expected. The
 * fixture replaces the loaders, dialogs and file routines with fakes that append a word to one
 * shared list, so a test can check both which steps ran and their order. Questions and file
 * dialogs are answered from a script that has to be filled before the command runs, because the
 * command asks while it is still running. The state behind State(), Slots(), Flags(), Hooks() and
 * Link() is global, so it is set again before each test, and the window is built only when a test
 * first asks for it.
 */
#include "app/LinkAccess.h"
#include "model/AppState.h"
#include "app/Settings.h"
#include "platform/forms/MainHooks.h"
#include "app/forms/frmAbout.h"
#include "app/forms/frmMain.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "link/LinkHold.h"
#include "model/ErrorReporting.h"
#include "documents/forms/frmProjectWizard.h"
#include "model/ProgramState.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "support/FakeClock.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "support/Descriptors.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <gtest/gtest.h>

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a comparison with "" passes
// only for a file that exists and is empty. Two missing files would compare as equal.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs action on the next modal window that opens (the start dialog).
void onStartDialog(std::function<void(frmProjectWizard*)> action)
{
    // The attempt holds itself only weakly: the pending timer keeps it
    // alive, and it is freed once the last try has run.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [action, self = std::weak_ptr(attempt)](int left) {
        // The cast gives null both when no modal window is open yet and when another kind of
        // dialog is on top, and either case counts as a try that found nothing.
        auto* dialog = qobject_cast<frmProjectWizard*>(QApplication::activeModalWidget());
        if (dialog) {
            action(dialog);
        } else if (left > 0) {
            // Tries again after 10 ms. Starting from 200, the waits add up to about two seconds,
            // after which the action is dropped silently. A test that needs the dialog must
            // therefore record that its action ran.
            if (const auto again = self.lock())
                QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
        }
    };
    // Has to be called before the command that opens the dialog: that command does not return
    // until the dialog closes, so the timer fires inside the dialog's own event loop. The action
    // must close the dialog, or the command never comes back.
    QTimer::singleShot(0, [attempt] { (*attempt)(200); });
}

// Gives each test a temporary installation, a fake clock, scripted answers and freshly set global
// state. Tests that need a file, a hook or a folder in place while the window is built arrange it
// before their first call of main().
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program is handed a pointer to a member of the fixture, which is why TearDown takes
        // it back before the fixture is destroyed.
        installClock(&clock);
        Hooks() = MainHooks {};
        Link() = LinkAccess {};
        SetDecimalSeparator(QStringLiteral("."));
        Flags().ShowErrorMessages = 1;
        LoadSecondaryConfiguratorDriver();
        // The text "NULL" marks a slot without a module, whereas an empty text counts as a fitted
        // one. Slots run from 1 to 9, and slot 9 holds the bus module, so index 0 is left alone.
        for (int s = 1; s <= 9; ++s) {
            Slots().SlotModuleType[s] = QStringLiteral("NULL");
            Slots().SlotModuleName[s] = QStringLiteral("NULL");
        }
        // A new collection for each test, so that descriptor counts start from zero and none are
        // left from the test before.
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        // This table decides button 15. BCMPB has a File_Type and enables it, BCMMB is listed with
        // an empty one and leaves it disabled, and "NULL" has no row at all and leaves it disabled
        // too.
        inst.write("data/core/En/driver_lookup.xml",
                   "<root>"
                   "<driver_lookup><Module_Name>BCMPB</Module_Name><File_Type>GSD</File_Type></driver_lookup>"
                   "<driver_lookup><Module_Name>BCMMB</Module_Name><File_Type></File_Type></driver_lookup>"
                   "</root>");
        // Fakes of the other subsystems, recording what runs.
        for (auto [hook, name] : std::initializer_list<std::pair<std::function<void(ViewHost&)>*, const char*>> {
                 {&Hooks().LoadViewSystemConfiguration, "sysconfig"},
                 {&Hooks().LoadViewWizards, "wizards"},
                 {&Hooks().LoadViewExpert, "expert"},
                 {&Hooks().LoadViewDataAssembly, "assemblies"},
                 {&Hooks().LoadViewMonitorParams, "monitor"},
                 {&Hooks().trvExpert_Click, "expert click"},
                 {&Hooks().RelabelMonitorList, "relabel"},
                 {&Hooks().ShowReadRecipe, "read dialog"},
                 {&Hooks().ShowSendRecipe, "send dialog"},
                 {&Hooks().ShowSummary, "summary"},
                 {&Hooks().ShowPLCDetails, "plc details"},
                 {&Hooks().ShowGSDEditor, "gsd editor"},
                 {&Hooks().ShowCommsProperties, "properties"}}) {
            // The name is captured by value because the hook is called long after this pass of the
            // loop has ended. The word recorded here is what the tests compare, so a changed word
            // must be changed in their lists as well.
            const QString n = QString::fromLatin1(name);
            *hook = [this, n](ViewHost&) { calls << n; };
        }
        auto& routines = Documents().routines;
        routines.ReloadChangedRecipe = [this] { calls << "reload"; };
        // The call is recorded before the failure is decided, so a failed save still shows in the
        // list. A successful one really writes a small file, which lets later steps meet an
        // existing name.
        routines.SaveRecipe = [this](const QString& path) {
            calls << "save " + QFileInfo(path).fileName();
            if (saveFails)
                return false;
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("<qrv/>") > 0;
        };
        // Takes only the name from the scripted dialog and reads no file, so tests may choose a
        // path that does not exist. An empty name means cancelled: the path is cleared and
        // OpenSucceeded is false. Otherwise openedBus goes into slot 9, and that settles whether
        // button 15 ends up enabled.
        routines.OpenExistingRecipeFile = [this] {
            calls << "open file";
            Prompt::FileDialog d;
            Prompt::current().showOpen(d);
            opened = !d.fileName.isEmpty();
            Documents().OpenSucceeded = opened;
            if (opened) {
                State().file.ConfigurationPath = d.fileName;
                Slots().SlotModuleType[9] = openedBus;
            } else {
                State().file.ConfigurationPath.clear();
            }
        };
        // The way in for a file named on the command line. It asks nothing, which is how a test
        // tells it from "open file" in the list.
        routines.OpenRecipe = [this] {
            calls << "open " + State().file.CommandLineFile;
            opened = Documents().OpenSucceeded = true;
        };
        routines.LoadXMLRecipe = [this] { calls << "apply"; };
    }
    void TearDown() override
    {
        // The window goes first, while the hooks, the link and the clock it may still use are in
        // place. The clock comes last because it is a member and dies with the fixture.
        window.reset();
        Hooks() = MainHooks {};
        Link() = LinkAccess {};
        installClock(nullptr);
    }
    // Builds the window on the first call and returns the same one afterwards. After
    // window.reset() the next call builds a new one, which reads the installation's files again
    // but meets the global state as the test left it.
    frmMain& main()
    {
        if (!window) {
            window = std::make_unique<frmMain>([this](const QString& s) { splash << s; });
            // Ending the program is replaced by flags, so a test can see that it was asked for
            // without the test process stopping. The two flags keep the normal end apart from the
            // immediate one of the start dialog.
            window->endProgram = [this] { ended = true; };
            window->endProgramAtOnce = [this] { endedAtOnce = true; };
            // Drops whatever was recorded while the window was built, so the list starts with the
            // test's own first command. This happens only when a window is created, not on later
            // calls.
            calls.clear();
        }
        return *window;
    }
    // Expected texts are looked up by key in the language files, so the tests hold for whichever
    // language variant the decimal separator has selected.
    QString text(const char* key) { return LangText(QString::fromLatin1(key)); }
    // Rebuilds a window title from its parts: the text of MAIN45, a space, the view's title and,
    // for a named file, a suffix such as " - plant.qrv".
    QString caption(const char* title, const QString& suffix = QString())
    {
        return text("MAIN45") + " " + text(title) + suffix;
    }
    // Adds n records numbered 1 to n, all for module 1 and otherwise alike except for the
    // parameter address. The tests look only at how many are left, or let a slot refer to them by
    // number.
    void addDescriptors(int n)
    {
        for (int i = 1; i <= n; ++i)
            AddDescriptor(LiveDescriptors(), {.Module = 1,
                                              .Record_number = qint16(i),
                                              .Class = 1,
                                              .parameter_address = qint16(i),
                                              .module_name = "Loop",
                                              .version_major = 1,
                                              .module_type = "LCM",
                                              .data_type = "INT",
                                              .number_of_bits = 16,
                                              .maximum_value = "100",
                                              .minimum_value = "0",
                                              .default_value = "25",
                                              .control_type = "TEXT",
                                              .raw_Value = "25"});
    }

    TempInstallation inst;
    FakeClock clock;
    // Answers are queued with answer() and answerFile(), where an empty file name stands for a
    // cancelled dialog. Everything asked is kept in shown, so a test can also prove that nothing
    // was asked.
    ScriptedPrompter prompts;
    std::unique_ptr<frmMain> window;
    // calls holds the words of the fakes in the order they ran; splash holds the messages the
    // window reports while it is being built.
    QStringList calls, splash;
    // saveFails makes the SaveRecipe fake report failure after recording the call. The others are
    // set by the fakes or by the window's end callbacks and are only read by tests.
    bool saveFails = false, opened = false, ended = false, endedAtOnce = false;
    QString openedBus = QStringLiteral("BCMPB");
};

// ------------------------------------------------------------------ set-up

TEST_F(MainWindowFixture, LoadGivesTextsDesignStateAndOfflineStart)
{
    frmMain& m = main();
    EXPECT_EQ(m.windowTitle(), caption("ML2"));
    EXPECT_EQ(m.currentView(), ViewPage::SystemConfiguration);
    EXPECT_FALSE(m.mnuWorkOnline->isChecked());
    EXPECT_EQ(m.mnuFile->title(), text("ME1"));
    EXPECT_EQ(m.mnuExit->text(), text("COMM7"));
    EXPECT_EQ(m.mnuAbout->text(), text("ME31"));
    // The order is part of the check, and START14 belongs between START17 and START18.
    EXPECT_EQ(splash,
              (QStringList {text("START15"), text("START16"), text("START17"), text("START14"), text("START18")}));
    for (int i : {1, 2, 3})
        EXPECT_TRUE(m.button(i)->isEnabled()) << i;
    // These commands need a configuration, so they stay off until one has been opened or read; the
    // first three work from the start.
    for (int i = 5; i <= 15; ++i)
        EXPECT_FALSE(m.button(i)->isEnabled()) << i;
    EXPECT_FALSE(m.button(17)->isVisible());
    EXPECT_FALSE(m.mnuPrint->isEnabled());
    EXPECT_FALSE(m.mnuPrintPreview->isEnabled());
    EXPECT_FALSE(m.mnuInternetUpdate->isVisible());
    EXPECT_FALSE(m.mnuEdit->menuAction()->isVisible());
    EXPECT_FALSE(m.mnuCompleteContents->isVisible());
    EXPECT_FALSE(m.mnuOptions->isVisible());
    EXPECT_EQ(m.statusText(1), "Ready");
    EXPECT_EQ(m.statusText(2), "Offline");
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
}

// The page setup's margins are written at the set-up but taken only when
// the page setup is first needed: the first window reads no printer.
TEST_F(MainWindowFixture, TheSetUpLeavesThePageSetupForItsFirstUse)
{
    // Both hooks are set before main() because the window hands over its margins while it is being
    // built. The prefix in each entry tells which of the two was used, and the single entry shows
    // it was the deferred one, and only once.
    QStringList margins;
    Hooks().SetPageSetupMargins = [&margins](const QString& text) { margins << "now " + text; };
    Hooks().SetPageSetupMarginsWhenNeeded = [&margins](const QString& text) { margins << "when needed " + text; };
    main();
    EXPECT_EQ(margins, QStringList {"when needed 20"});
    // A call of a hook that is not installed is noted in this list, so an empty list shows that
    // building the window reached for none.
    EXPECT_TRUE(MissingHooks().isEmpty());
}

TEST_F(MainWindowFixture, ToolbarPicturesAreTheInstallationsOwnAndTellTheButtonsApart)
{
    frmMain& m = main();
    m.show();
    QList<QImage> pictures;
    for (int i : {1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 14, 15}) {
        SCOPED_TRACE(i);
        const QImage picture = m.button(i)->icon().pixmap(24, 24).toImage();
        ASSERT_FALSE(picture.isNull());
        // Each picture is compared with all earlier ones, so the twelve buttons are checked in
        // every pairing and two buttons sharing a picture would fail.
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other);
        pictures << picture;
        // A disabled button tells what it does all the same.
        auto* tool = qobject_cast<QToolButton*>(m.Toolbar1->widgetForAction(m.button(i)));
        ASSERT_NE(tool, nullptr);
        EXPECT_FALSE(tool->toolTip().isEmpty());
        if (!tool->isEnabled()) {
            // The pointer resting on a disabled button.
            QHelpEvent help(QEvent::ToolTip, tool->rect().center(), tool->mapToGlobal(tool->rect().center()));
            QApplication::sendEvent(tool, &help);
            EXPECT_EQ(QToolTip::text(), tool->toolTip());
            // Without this the next button's check could read the tip still showing from this one.
            QToolTip::hideText();
        }
    }
    EXPECT_FALSE(m.button(6)->isEnabled()); // the check above met disabled buttons
    // The picture is the installed one: without it a lettered tile stands in.
    const QImage installed = m.button(1)->icon().pixmap(24, 24).toImage();
    QFile::remove(inst.path("data/core/Toolbar/new.png"));
    window.reset();
    EXPECT_NE(main().button(1)->icon().pixmap(24, 24).toImage(), installed);
}

TEST_F(MainWindowFixture, PlacementAndMinimumSize)
{
    frmMain& m = main();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The divisions are whole-number ones. On a 1920 x 1080 screen the window is placed at 80, 67
    // with a size of 1760 x 945. On 800 x 600 the height would be 525, so the minimum of 538
    // applies. That minimum is 8060 / 15 = 537.3 rounded up.
    const int W = screen.width(), H = screen.height();
    // 10005 x 8060 twips at 15 twips a pixel.
    EXPECT_EQ(m.minimumSize(), QSize(667, 538));
    EXPECT_EQ(m.geometry().x(), W / 24);
    EXPECT_EQ(m.geometry().y(), H / 16);
    EXPECT_EQ(m.width(), std::max(W - W / 12, 667));
    EXPECT_EQ(m.height(), std::max(H - H / 8, 538));
    m.resize(300, 900); // below the minimum in one dimension
    EXPECT_EQ(m.width(), 667);
}

TEST_F(MainWindowFixture, SessionLogIsEmptiedAtStartAndAppended)
{
    // The old lines are written before main(), because the log is emptied when the window is
    // built.
    const QString log = inst.write("data/core/Protected/session.log", "lines of an earlier run\r\n");
    main();
    EXPECT_EQ(readAll(log), "");
    State().diagnosticsLog.write("\r\nline");
    // The file is read while the log is still open, so each write must reach the disk at once and
    // not wait in a buffer until the log is closed.
    EXPECT_EQ(readAll(log), "\r\nline");
}

TEST_F(MainWindowFixture, SessionLogIsCreatedWhenMissing)
{
    QFile::remove(inst.path("data/core/Protected/session.log"));
    main();
    EXPECT_TRUE(QFileInfo::exists(inst.path("data/core/Protected/session.log")));
    EXPECT_TRUE(State().diagnosticsLog.isOpen());
}

TEST_F(MainWindowFixture, MissingProtectedFolderIsReportedAndLoggingDoesNothing)
{
    // The folder is removed, not just the file: a missing file is simply created, while a missing
    // folder is reported and must not be created behind the user's back, as the last check shows.
    QDir(inst.path("data/core/Protected")).removeRecursively();
    main();
    EXPECT_EQ(prompts.boxTexts(),
              QStringList {"The session log cannot be kept: its folder \""
                           + QDir::toNativeSeparators(inst.path("data/core/Protected"))
                           + "\" does not exist.\r\n\r\nThe program goes on without its session log: the "
                             "communication with the device is not written to a file."});
    EXPECT_FALSE(State().diagnosticsLog.isOpen());
    // Callers write to the log without asking whether it is open, so a write to a closed log has
    // to be a silent no-op.
    EXPECT_NO_THROW(State().diagnosticsLog.write("\r\nlost"));
    EXPECT_FALSE(QDir(inst.path("data/core/Protected")).exists());
}

// A read-only installation starts without its session log and says so once,
// with the folder and the reason; the program then works: a configuration
// opens and is saved in a folder of the user's.
TEST_F(MainWindowFixture, AReadOnlyInstallationStartsWithoutItsSessionLog)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // These flags grant reading, writing and execution to owner, user, group and others, so the
    // save further down does not depend on which account the test runs under.
    QFile::setPermissions(elsewhere.path(), QFile::Permissions(0x7777));
    const QString folder = inst.path("data/core/Protected");
    // Read before the folder is locked, so the later comparison proves that the old log was
    // neither emptied nor extended.
    const QByteArray earlier = readAll(folder + "/session.log");
    const ReadOnlyFolder readOnly(inst.root(), folder);
    // A superuser can write despite the permission bits. The test stops here in that case, because
    // the messages checked below would never appear. The lock lasts to the end of the test, so the
    // open and the save run under it too.
    ASSERT_TRUE(readOnly.refusesWrites()) << "the folder can be written: nothing would be tested";
    main();
    ASSERT_EQ(prompts.boxTexts(),
              QStringList {"The session log cannot be kept: the file \"session.log\" cannot be written in its "
                           "folder \""
                           + QDir::toNativeSeparators(folder)
                           + "\" (Permission denied).\r\n\r\nThe program goes on without its session log: the "
                             "communication with the device is not written to a file."});
    EXPECT_FALSE(State().diagnosticsLog.isOpen());
    EXPECT_NO_THROW(State().diagnosticsLog.write("\r\nlost"));
    EXPECT_EQ(readAll(folder + "/session.log"), earlier);

    prompts.clear();
    // Drops the fixture's fakes so that the program's own open and save run. The whole() and
    // saved() results and the text found in the written file would mean nothing with the fakes in
    // place.
    Documents().routines = {};
    const DocumentCommands::OpenResult opened =
        DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(inst.path("data/full-system.qrv")));
    EXPECT_TRUE(opened.whole()) << opened.skipped.join('|').toStdString();
    EXPECT_EQ(Slots().SlotModuleType[1], "TCMSGL100000");
    const QString saved = elsewhere.path() + "/plant.qrv";
    EXPECT_TRUE(DocumentCommands::SaveAs(saved).saved());
    EXPECT_TRUE(readAll(saved).contains("<Module Name=\"TCMSGL100000\" ModName=\"Furnace Zone 1\">"));
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
}

// ------------------------------------------------------------------ views

TEST_F(MainWindowFixture, ViewSwitchTable)
{
    // One line for each view that can be switched to. run is its menu command, page and button are
    // the tab and the toolbar button it must select, and loader is the word its fake records.
    struct Row {
        const char* name;
        std::function<void(frmMain&)> run;
        int page, button;
        const char *title, *status;
        bool saveOn; // Save and Save As after the switch (off before it; slots all "NULL")
        const char* loader;
    };
    const Row rows[] = {
        {"system configuration", [](frmMain& m) { m.mnuSysConfig_Click(); }, 5, 5, "ML2", "SBAR27", false, "sysconfig"},
        {"wizards", [](frmMain& m) { m.mnuConWizard_Click(); }, 0, 6, "ML3", "SBAR5", true, "wizards"},
        {"data assemblies", [](frmMain& m) { m.mnuDataAssemblies_Click(); }, 6, 7, "ML4", "SBAR26", true, "assemblies"},
        {"expert view", [](frmMain& m) { m.mnuExpertView_Click(); }, 1, 8, "ML5", "SBAR6", true, "expert"},
        {"monitor parameters", [](frmMain& m) { m.mnuMonitorParams_Click(); }, 7, 9, "ML8", "SBAR55", false, "monitor"},
    };
    frmMain& m = main();
    // Each view is reached twice, by its menu command and by the call other views use, and both
    // must leave the window in the same state.
    for (bool viaHost : {false, true})
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            SCOPED_TRACE(viaHost ? "ViewHost::switchToView" : "menu command");
            m.mnuSysConfig_Click(); // Save and Save As off
            // Data Assemblies keeps its page and runs no loader when nothing has changed since the
            // last visit. Setting the flag makes its loader run in both rounds.
            Flags().SystemChanged = true;
            calls.clear();
            if (viaHost)
                m.switchToView(static_cast<ViewPage>(r.page));
            else
                r.run(m);
            EXPECT_EQ(m.MainView(), r.page);
            EXPECT_EQ(m.windowTitle(), caption(r.title));
            EXPECT_EQ(m.statusText(1), text(r.status));
            // Exactly one of the five view buttons may be down, so the others are checked for
            // being released as well.
            for (int b = 5; b <= 9; ++b)
                EXPECT_EQ(m.button(b)->isChecked(), b == r.button) << b;
            EXPECT_EQ(m.mnuSave->isEnabled(), r.saveOn);
            EXPECT_EQ(m.mnuSaveAs->isEnabled(), r.saveOn);
            EXPECT_FALSE(m.mnuPrint->isEnabled());
            EXPECT_TRUE(calls.contains(QString::fromLatin1(r.loader)));
            EXPECT_FALSE(m.isBusy());
        }
}

TEST_F(MainWindowFixture, HostGivesItsPagesMenusAndActionsByName)
{
    frmMain& m = main();
    ViewHost& host = m;
    // The host's page numbers and the tab order must agree for all eight pages, since a ViewPage
    // value is used directly as the tab index.
    for (int k = 0; k < 8; ++k) {
        QWidget* page = host.page(static_cast<ViewPage>(k));
        ASSERT_NE(page, nullptr) << k;
        EXPECT_TRUE(page->children().isEmpty()) << k; // each view fills its own
        EXPECT_EQ(page, m.SSTabMain->widget(k));
    }
    EXPECT_EQ(host.action("mnuRename"), m.mnuRename);
    EXPECT_EQ(host.action("mnuShowAll"), m.mnuShowAll);
    EXPECT_EQ(host.action("Toolbar1_15"), m.button(15));
    EXPECT_EQ(host.menu("mnuSystemModules"), m.mnuSystemModules);
    EXPECT_EQ(host.menu("mnuDADelete"), m.mnuDADelete);
    // An unknown or empty name yields null instead of failing, so a caller has to check the result
    // before using it.
    EXPECT_EQ(host.action("mnuNoSuchItem"), nullptr);
    EXPECT_EQ(host.menu(""), nullptr);
    EXPECT_EQ(host.window(), &m);
    // Pages 2 to 4 have no switch; showPage brings a page without one.
    host.switchToView(ViewPage::Diagnostics);
    EXPECT_EQ(host.currentView(), ViewPage::SystemConfiguration);
    EXPECT_TRUE(calls.isEmpty());
    // showPage only brings the page to the front. No loader runs, unlike with switchToView, so the
    // list stays empty.
    host.showPage(ViewPage::DataAssemblies);
    EXPECT_EQ(m.MainView(), 6);
    EXPECT_TRUE(calls.isEmpty());
    // Loads all views without switching between them. The order is fixed, with the wizards first
    // and the monitor list last.
    host.loadAllViewSimple();
    EXPECT_EQ(calls, (QStringList {"wizards", "expert", "sysconfig", "assemblies", "monitor"}));
    // The busy guard gives back pointer and status text.
    m.setStatusText(1, "before");
    {
        // The guard works through its lifetime: the constructor sets the busy state, the pointer
        // and the text, and the end of this block restores them. It has to be a named variable, as
        // a temporary would end at once.
        BusyGuard busy(host, "working");
        EXPECT_TRUE(m.isBusy());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(m.statusText(1), "working");
    }
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m.statusText(1), "before");
}

TEST_F(MainWindowFixture, HooksAreProgramStateAndAMissingOneIsReported)
{
    frmMain& m = main();
    Hooks().LoadViewExpert = nullptr; // nobody installed the expert view
    m.mnuExpertView_Click();
    EXPECT_EQ(m.currentView(), ViewPage::Expert); // the switch ends on its page all the same
    EXPECT_EQ(MissingHooks().count("LoadViewExpert"), 1);
    EXPECT_FALSE(MissingHooks().contains("LoadViewWizards")); // installed
    m.mnuExpertView_Click();
    EXPECT_EQ(MissingHooks().count("LoadViewExpert"), 1); // reported once

    // The window's operations and the link access are reset with the rest.
    window.reset();
    // Set first so that its absence after the reset shows something. An empty std::function tests
    // as false, which is how the checks below tell that a hook or routine is gone.
    Link().portOpen = [] { return true; };
    ResetProgramState();
    EXPECT_FALSE(Hooks().LoadViewWizards);
    EXPECT_FALSE(Link().portOpen);
    EXPECT_TRUE(Hooks().ShowCommsProperties); // its default again
    EXPECT_FALSE(Documents().routines.SaveRecipe);
    EXPECT_TRUE(MissingHooks().isEmpty());
}

// Follows the flag through the views. Data Assemblies reloads when it is set and then clears it,
// Expert View and Monitor Parameters set it again, and the wizards reload but leave it set. The
// calls list is emptied between steps, so each comparison covers one switch only.
TEST_F(MainWindowFixture, SystemChangedRules)
{
    frmMain& m = main();
    Flags().SystemChanged = true;
    m.mnuDataAssemblies_Click();
    EXPECT_EQ(calls, (QStringList {"reload", "assemblies"}));
    EXPECT_FALSE(Flags().SystemChanged);
    calls.clear();
    m.mnuDataAssemblies_Click(); // no edit in between: the page stays
    EXPECT_TRUE(calls.isEmpty());
    m.mnuExpertView_Click();
    EXPECT_TRUE(Flags().SystemChanged); // the next Data Assemblies rebuilds
    calls.clear();
    m.mnuDataAssemblies_Click();
    EXPECT_EQ(calls, (QStringList {"reload", "assemblies"}));
    calls.clear();
    m.mnuMonitorParams_Click();
    EXPECT_TRUE(Flags().SystemChanged);
    EXPECT_FALSE(m.tmrMonParameters->isActive()); // offline
    calls.clear();
    m.mnuConWizard_Click();
    EXPECT_EQ(calls, (QStringList {"reload", "wizards"}));
    EXPECT_TRUE(Flags().SystemChanged); // left set
}

TEST_F(MainWindowFixture, SaveRuleOfSystemConfigurationAndButton15)
{
    frmMain& m = main();
    Slots().SlotModuleType[3] = QString(); // an empty id counts as fitted
    m.mnuSysConfig_Click();
    EXPECT_TRUE(m.mnuSave->isEnabled());
    struct Row {
        const char* bus;
        bool enabled;
    };
    // The three buses cover a filled File_Type, an empty one and a module missing from the table.
    // Only the first enables button 15; buttons 5 to 14 do not depend on the bus.
    for (const Row& r : {Row {"BCMPB", true}, Row {"BCMMB", false}, Row {"NULL", false}}) {
        SCOPED_TRACE(r.bus);
        Slots().SlotModuleType[9] = QString::fromLatin1(r.bus);
        m.enableViewButtons(true);
        for (int i = 5; i <= 14; ++i)
            EXPECT_TRUE(m.button(i)->isEnabled()) << i;
        EXPECT_EQ(m.button(15)->isEnabled(), r.enabled);
        // Puts the button in the wrong state on purpose, so the check after the switch passes only
        // if Data Assemblies works the state out again.
        m.button(15)->setEnabled(!r.enabled);
        m.mnuDataAssemblies_Click();
        EXPECT_EQ(m.button(15)->isEnabled(), r.enabled);
    }
}

TEST_F(MainWindowFixture, ToolbarRoutingAndDeviceDescriptionCommand)
{
    frmMain& m = main();
    // Only 11, 12 and 14 lead to a recorded call. The remaining numbers must be accepted and do
    // nothing that the fakes would notice.
    for (int i : {11, 12, 14, 4, 10, 13, 16, 17})
        m.Toolbar1_ButtonClick(i);
    EXPECT_EQ(calls, (QStringList {"read dialog", "send dialog", "summary"}));
    calls.clear();
    m.Toolbar1_ButtonClick(15);
    EXPECT_EQ(calls, QStringList {"plc details"});
    // Button 15 chooses by this name: before it is set the click asks for the PLC details, and
    // once it is set the same click opens the editor.
    State().PLCProductName = "PLC-A";
    calls.clear();
    m.Toolbar1_ButtonClick(15);
    EXPECT_EQ(calls, QStringList {"gsd editor"});
}

TEST_F(MainWindowFixture, F1HelpPerView)
{
    frmMain& m = main();
    struct Row {
        int page;
        const char* topic;
    };
    for (const Row& r :
         {Row {0, "Views\\WizardPage.html"}, Row {1, "Views\\ExpertView.html"},
          Row {5, "Views\\SystemConfiguration.html"}, Row {6, "Views\\DataAssemblies.html"}, Row {7, nullptr}}) {
        SCOPED_TRACE(r.page);
        // Plants a known request, so a view without a help topic is recognised by "reset" still
        // being the last one, and a topic cannot be left over from the row before.
        Help::open("none", "reset");
        m.showPage(static_cast<ViewPage>(r.page));
        // Sent with Shift held, so the help key must work without insisting on a bare F1. The
        // event goes to the tab widget, not the window itself.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
        QApplication::sendEvent(m.SSTabMain, &press);
        if (r.topic) {
            EXPECT_EQ(Help::lastRequest().topic, r.topic);
            EXPECT_EQ(Help::lastRequest().helpFile, Paths::appPath() + "\\KSDManual.chm");
            EXPECT_FALSE(Help::lastRequest().page.isEmpty()); // the installation has the page
        } else {
            EXPECT_EQ(Help::lastRequest().topic, "reset");
        }
    }
    m.mnuContents_Click();
    EXPECT_EQ(Help::lastRequest().helpFile, Paths::appPath() + "\\data\\core\\\\QRVManual.chm");
    EXPECT_EQ(Help::lastRequest().topic, "index.htm");
    EXPECT_TRUE(prompts.shown.isEmpty());
}

// ------------------------------------------------------------------ New

struct NewCase {
    const char* name;
    bool modified;
    QString path; // ConfigurationPath before
    // Used up in the order the questions appear: first whether to start anew or to save, then, if
    // the chosen name exists, whether to replace it.
    QList<Prompt::Answer> answers;
    QStringList files; // save-dialog answers
    // What the SaveRecipe fake is told to do. The fields after it are expectations: whether the
    // start dialog opens, whether the descriptors are deleted, and which saves were tried.
    bool saveFails;
    bool dialogOpens;
    bool emptied;
    QStringList saved; // SaveRecipe calls
};

TEST_F(MainWindowFixture, NewCommandMatrix)
{
    // Really written to disk, because the question about replacing a file appears only for a name
    // that exists.
    const QString existing = inst.write("data/old.qrv", "x");
    // A clean configuration asks MA7, and Yes opens the start dialog with the descriptors still
    // there. A modified one asks MA5: No discards it, Yes has to save it first, and both then
    // empty the descriptors. If that save is cancelled, refused or fails, New stops and all three
    // descriptors remain.
    const NewCase cases[] = {
        {"clean, No", false, "", {Prompt::No}, {}, false, false, false, {}},
        {"clean, Yes", false, "", {Prompt::Yes}, {}, false, true, false, {}},
        {"modified, Cancel", true, "", {Prompt::Cancel}, {}, false, false, false, {}},
        {"modified, No", true, "", {Prompt::No}, {}, false, true, true, {}},
        {"modified, Yes, dialog cancelled", true, "", {Prompt::Yes}, {""}, false, false, false, {}},
        {"modified, Yes, new name",
         true,
         "",
         {Prompt::Yes},
         {inst.path("data/a.qrv")},
         false,
         true,
         true,
         {"save a.qrv"}},
        {"modified, Yes, known path", true, existing, {Prompt::Yes}, {}, false, true, true, {"save old.qrv"}},
        {"modified, Yes, existing name, keep it",
         true,
         "",
         {Prompt::Yes, Prompt::No},
         {existing},
         false,
         false,
         false,
         {}},
        {"modified, Yes, existing name, replace",
         true,
         "",
         {Prompt::Yes, Prompt::Yes},
         {existing},
         false,
         true,
         true,
         {"save old.qrv"}},
        {"modified, Yes, save fails", true, existing, {Prompt::Yes}, {}, true, false, false, {"save old.qrv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, as the previous one has its own view, title and tick. The
        // flag, path and suffix are global and so are set by hand below.
        window.reset();
        frmMain& m = main();
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        addDescriptors(3);
        Flags().ConfigurationModified = c.modified;
        State().file.ConfigurationPath = c.path;
        State().file.CaptionFileSuffix = c.path.isEmpty() ? QString() : " - old.qrv";
        saveFails = c.saveFails;
        bool online = true;
        Link().portOpen = [&] { return online; };
        Link().closePort = [&] { online = false; };
        m.mnuWorkOnline->setChecked(true);
        prompts.clear();
        for (auto a : c.answers)
            prompts.answer(a);
        for (const auto& f : c.files)
            prompts.answerFile(f);
        bool dialogShown = false;
        // Armed only where the dialog is expected, and before the click, because the click returns
        // only after the dialog has closed.
        if (c.dialogOpens)
            onStartDialog([&](frmProjectWizard* d) {
                dialogShown = true;
                d->cmdGo_Click();
            });
        calls.clear();
        m.mnuNew_Click();
        // Always offline afterwards.
        EXPECT_FALSE(online);
        EXPECT_FALSE(m.mnuWorkOnline->isChecked());
        EXPECT_EQ(m.statusText(2), text("SBAR17"));
        // value(0) gives an empty entry when nothing was asked, so a missing question fails the
        // comparison instead of reading past the end of the list.
        const QString first = prompts.shown.value(0).text;
        EXPECT_EQ(first, text(c.modified ? "MA5" : "MA7"));
        EXPECT_EQ(prompts.shown.value(0).title, text("MA6"));
        EXPECT_EQ(dialogShown, c.dialogOpens);
        EXPECT_EQ(LiveDescriptors().Count(), c.emptied ? 0 : 3);
        // Other fakes record words in the same list, such as view loaders, so only the entries for
        // saves are compared.
        QStringList saves;
        for (const auto& call : calls)
            if (call.startsWith("save "))
                saves << call;
        EXPECT_EQ(saves, c.saved);
        EXPECT_EQ(Flags().ConfigurationModified, c.modified); // New never clears it
        if (c.dialogOpens) {
            EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
            EXPECT_TRUE(State().file.CaptionFileSuffix.isEmpty());
            EXPECT_EQ(m.currentView(), ViewPage::SystemConfiguration);
        } else {
            EXPECT_EQ(State().file.ConfigurationPath, c.path);
        }
        EXPECT_FALSE(m.isBusy());
    }
}

TEST_F(MainWindowFixture, NewThenStartDialogClosedLeavesNoSlotOnLostDescriptors)
{
    frmMain& m = main();
    addDescriptors(4);
    // Slot 1 refers to descriptors 1 to 4. Once New has emptied the list these numbers point at
    // nothing, so closing the start dialog without a choice must still leave the slot empty with
    // both numbers at 0.
    Slots().SlotModuleType[1] = "LCM4801";
    Slots().SlotModuleName[1] = "Zone 1";
    Slots().SlotFirstDescriptor[1] = 1;
    Slots().SlotLastDescriptor[1] = 4;
    Flags().ConfigurationModified = true;
    prompts.answer(Prompt::No);
    onStartDialog([](frmProjectWizard* d) { d->close(); });
    m.mnuNew_Click();
    EXPECT_FALSE(Documents().ProjectWizardOpen);
    EXPECT_EQ(LiveDescriptors().Count(), 0);
    EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], 0);
    EXPECT_EQ(Slots().SlotLastDescriptor[1], 0);
}

// ------------------------------------------------------------------ Save, Save As

TEST_F(MainWindowFixture, SaveWithKnownPathWritesAtOnce)
{
    frmMain& m = main();
    const QString path = inst.write("data/plant.qrv", "old");
    State().file.ConfigurationPath = path;
    Flags().ConfigurationModified = true;
    m.mnuSave_Click();
    EXPECT_TRUE(prompts.shown.isEmpty());
    // Save runs the expert tree's click before it writes, and the order matters to the check. Save
    // As does not run it.
    EXPECT_EQ(calls, (QStringList {"expert click", "save plant.qrv"}));
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(m.windowTitle(), caption("ML2", " - plant.qrv"));
    EXPECT_EQ(m.statusText(1), "Ready"); // "saving" was shown while it wrote
}

// The platform's keys for New, Open and Save run the menu commands.
TEST_F(MainWindowFixture, StandardKeysForNewOpenAndSave)
{
    frmMain& m = main();
    EXPECT_EQ(m.mnuNew->shortcuts(), QKeySequence::keyBindings(QKeySequence::New));
    EXPECT_EQ(m.mnuOpen->shortcuts(), QKeySequence::keyBindings(QKeySequence::Open));
    EXPECT_EQ(m.mnuSave->shortcuts(), QKeySequence::keyBindings(QKeySequence::Save));
    m.show();
    // Shortcuts are delivered only to the active window, so the window is activated and pending
    // events are processed before keys are sent.
    QApplication::setActiveWindow(&m);
    m.activateWindow();
    QApplication::processEvents();
    // A failed ASSERT leaves only this lambda, not the test, so the checks after each press still
    // run. Only the platform's first binding is pressed, though all of them were compared above.
    auto press = [&](QKeySequence::StandardKey key) {
        const QKeySequence keys = QKeySequence::keyBindings(key).value(0);
        ASSERT_FALSE(keys.isEmpty());
        QTest::keySequence(&m, keys);
        QApplication::processEvents();
    };

    const QString path = inst.write("data/plant.qrv", "old");
    State().file.ConfigurationPath = path;
    // Save clears this flag, which matters later on: New then finds nothing modified and asks MA7,
    // not MA5.
    Flags().ConfigurationModified = true;
    press(QKeySequence::Save);
    EXPECT_TRUE(calls.contains("save plant.qrv")) << calls.join('|').toStdString();
    EXPECT_FALSE(Flags().ConfigurationModified);

    calls.clear();
    prompts.answerFile(QString()); // the open dialog, cancelled
    press(QKeySequence::Open);
    EXPECT_TRUE(calls.contains("open file")) << calls.join('|').toStdString();

    prompts.clear();
    prompts.answer(Prompt::No); // "start a new configuration?"
    press(QKeySequence::New);
    EXPECT_EQ(prompts.boxTexts(), QStringList {text("MA7")});
}

TEST_F(MainWindowFixture, SaveCases)
{
    const QString existing = inst.write("data/old.qrv", "x");
    // files and answers are the script, and the rest is the expected outcome. saveAsCancelled is
    // the value left in Documents(), and saveDialogs counts how often a file name was asked for.
    struct Row {
        const char* name;
        QStringList files;
        QList<Prompt::Answer> answers;
        QStringList saved;
        bool modifiedAfter;
        int saveAsCancelled;
        QString pathAfter;
        int saveDialogs;
    };
    // Answering No to replacing a file leads on to Save As, which asks for a name again, hence two
    // dialogs. Cancelling that second one sets SaveAsCancelled to 1, while cancelling Save's own
    // dialog leaves it at 0. A name without an extension gets one, so "bare" is saved as
    // "bare.qrv".
    const Row rows[] = {
        {"dialog cancelled", {""}, {}, {}, true, 0, "", 1},
        {"new name", {inst.path("data/new.qrv")}, {}, {"save new.qrv"}, false, 0, inst.path("data/new.qrv"), 1},
        {"name without extension",
         {inst.path("data/bare")},
         {},
         {"save bare.qrv"},
         false,
         0,
         inst.path("data/bare.qrv"),
         1},
        {"existing, replace", {existing}, {Prompt::Yes}, {"save old.qrv"}, false, 0, existing, 1},
        {"existing, No, Save As cancelled", {existing, ""}, {Prompt::No}, {}, true, 1, "", 2},
        {"existing, No, Save As new name",
         {existing, inst.path("data/n2.qrv")},
         {Prompt::No},
         {"save n2.qrv"},
         false,
         0,
         inst.path("data/n2.qrv"),
         2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        window.reset();
        frmMain& m = main();
        // With a path known, Save would write at once without asking. The path left by the row
        // before therefore has to be cleared.
        State().file.ConfigurationPath.clear();
        Flags().ConfigurationModified = true;
        prompts.clear();
        for (const auto& f : r.files)
            prompts.answerFile(f);
        for (auto a : r.answers)
            prompts.answer(a);
        m.mnuSave_Click();
        QStringList saves;
        for (const auto& c : calls)
            if (c.startsWith("save "))
                saves << c;
        EXPECT_EQ(saves, r.saved);
        EXPECT_EQ(Flags().ConfigurationModified, r.modifiedAfter);
        EXPECT_EQ(Documents().SaveAsCancelled, r.saveAsCancelled);
        EXPECT_EQ(State().file.ConfigurationPath, r.pathAfter);
        int dialogs = 0;
        for (const auto& s : prompts.shown)
            if (s.kind == "save") {
                ++dialogs;
                EXPECT_EQ(s.dialog.filter, "Configuration Files(*.qrv)|*.qrv");
                EXPECT_EQ(s.dialog.initialFolder, Paths::appPath() + "\\Data\\");
                // The dialog's own overwrite question is switched off because the program asks
                // that question itself, and the user would otherwise be asked twice.
                EXPECT_FALSE(s.dialog.overwritePrompt);
            }
        EXPECT_EQ(dialogs, r.saveDialogs);
        for (const auto& s : prompts.shown) {
            if (s.kind == "box") {
                EXPECT_EQ(s.text, text("SAVE1") + "old.qrv" + text("SAVE2") + "\r\n" + text("SAVE3"));
            }
        }
    }
}

TEST_F(MainWindowFixture, SaveAsTwiceNoThenNewNameWritesOneFile)
{
    frmMain& m = main();
    const QString existing = inst.write("data/old.qrv", "x");
    // Two existing names, each refused with No, and then a free one. Save As keeps asking until a
    // name is settled or the dialog is cancelled, and only the last name is written.
    prompts.answerFile(existing);
    prompts.answerFile(existing);
    prompts.answerFile(inst.path("data/fresh.qrv"));
    prompts.answer(Prompt::No);
    prompts.answer(Prompt::No);
    Flags().ConfigurationModified = true;
    m.mnuSaveAs_Click();
    EXPECT_EQ(calls, QStringList {"save fresh.qrv"}); // Save As runs no tree click
    EXPECT_EQ(Documents().SaveAsCancelled, 0);
    EXPECT_FALSE(Flags().ConfigurationModified);
    // A cancelled Save As, then a completed one.
    prompts.answerFile("");
    m.mnuSaveAs_Click();
    // The cancelled state is kept in this number and must return to 0 at the next completed Save
    // As. Cancelling also leaves no path, so the next Save would ask for a name.
    EXPECT_EQ(Documents().SaveAsCancelled, 1);
    EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
    prompts.answerFile(inst.path("data/again.qrv"));
    m.mnuSaveAs_Click();
    EXPECT_EQ(Documents().SaveAsCancelled, 0);
}

TEST_F(MainWindowFixture, CaptionUpdateKeepsThePartBeforeTheFirstDash)
{
    frmMain& m = main();
    // Two dashes show where the title is cut. Everything from the first " - " on is replaced by
    // the new suffix; a cut at the last one would leave "older.qrv" standing before "newer.qrv".
    m.setWindowTitle("Configurator System Configuration - older.qrv - x");
    prompts.answerFile(inst.path("data/newer.qrv"));
    m.mnuSaveAs_Click();
    EXPECT_EQ(m.windowTitle(), "Configurator System Configuration - newer.qrv");
    EXPECT_EQ(State().file.CaptionFileSuffix, " - newer.qrv");
}

TEST_F(MainWindowFixture, FailedSaveKeepsFlagCaptionAndPath)
{
    frmMain& m = main();
    const QString path = inst.write("data/plant.qrv", "old");
    State().file.ConfigurationPath = path;
    State().file.CaptionFileSuffix = " - plant.qrv";
    m.setWindowTitle(caption("ML2", " - plant.qrv"));
    Flags().ConfigurationModified = true;
    // Makes both attempts below fail: Save to the known path and Save As to a new name. Neither
    // may touch the flag, the caption or the path, since the file on disk is not what the window
    // holds.
    saveFails = true;
    m.mnuSave_Click();
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(State().file.ConfigurationPath, path);
    EXPECT_EQ(m.windowTitle(), caption("ML2", " - plant.qrv"));
    prompts.answerFile(inst.path("data/other.qrv"));
    m.mnuSaveAs_Click();
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(State().file.ConfigurationPath, path);
    EXPECT_EQ(State().file.CaptionFileSuffix, " - plant.qrv");
    // A failed Save As is reported in the same way as a cancelled one, so callers need to look at
    // only one value before they go on.
    EXPECT_EQ(Documents().SaveAsCancelled, 1);
    EXPECT_FALSE(m.isBusy());
}

// ------------------------------------------------------------------ close

TEST_F(MainWindowFixture, CloseMatrix)
{
    // ends is the expectation that ties several effects together: the end callback, the hidden
    // window, the closed port and the closed log must all happen, or none of them. After No the
    // program ends with the modified flag still set.
    struct Row {
        const char* name;
        bool modified;
        QList<Prompt::Answer> answers;
        QStringList files;
        bool saveFails;
        bool ends;
        bool modifiedAfter;
    };
    const Row rows[] = {
        {"not modified", false, {}, {}, false, true, false},
        {"No", true, {Prompt::No}, {}, false, true, true},
        {"Cancel", true, {Prompt::Cancel}, {}, false, false, true},
        {"Yes, Save As cancelled", true, {Prompt::Yes}, {""}, false, false, true},
        {"Yes, saved", true, {Prompt::Yes}, {"data/end.qrv"}, false, true, false},
        {"Yes, save fails", true, {Prompt::Yes}, {"data/end.qrv"}, true, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        window.reset();
        frmMain& m = main();
        m.show();
        bool open = true;
        Link().portOpen = [&] { return open; };
        Link().closePort = [&] { open = false; };
        Flags().ConfigurationModified = r.modified;
        saveFails = r.saveFails;
        prompts.clear();
        for (auto a : r.answers)
            prompts.answer(a);
        for (const auto& f : r.files)
            prompts.answerFile(f.isEmpty() ? QString() : inst.path(f));
        ended = false;
        // Closing asks its question and saves during this call, so all results can be checked as
        // soon as it returns.
        m.close();
        EXPECT_EQ(ended, r.ends);
        EXPECT_EQ(m.isVisible(), !r.ends);
        EXPECT_EQ(Flags().ConfigurationModified, r.modifiedAfter);
        EXPECT_EQ(open, !r.ends);
        EXPECT_EQ(State().diagnosticsLog.isOpen(), !r.ends);
        if (r.modified) {
            EXPECT_EQ(prompts.shown.value(0).text, text("MA5"));
            EXPECT_EQ(prompts.shown.value(0).style, Prompt::YesNoCancel);
        } else {
            EXPECT_TRUE(prompts.shown.isEmpty());
        }
    }
}

TEST_F(MainWindowFixture, CloseAgainAfterCancelledSaveAsAsksAgain)
{
    // The first close is given up because Save As was cancelled. The second must ask MA5 from the
    // start again and not act on the earlier cancellation. It goes through Exit, which must lead
    // to the same question.
    frmMain& m = main();
    m.show();
    Flags().ConfigurationModified = true;
    prompts.answer(Prompt::Yes);
    prompts.answerFile("");
    m.close();
    EXPECT_FALSE(ended);
    prompts.answer(Prompt::Yes);
    prompts.answerFile(inst.path("data/later.qrv"));
    m.mnuExit_Click();
    EXPECT_TRUE(ended);
    EXPECT_EQ(prompts.boxCount(text("MA5")), 2);
}

// ------------------------------------------------------------------ Open

TEST_F(MainWindowFixture, OpenCancelledAndCompleted)
{
    frmMain& m = main();
    bool online = true;
    Link().portOpen = [&] { return online; };
    Link().closePort = [&] { online = false; };
    m.mnuWorkOnline->setChecked(true);
    // Turned off first, so the checks below show that Open enables these items even when the file
    // dialog is cancelled. The toolbar's view buttons do not follow: button 5 stays off until a
    // file has been opened.
    m.setConfigurationItemsEnabled(false);
    prompts.answerFile("");
    m.mnuOpen_Click();
    EXPECT_FALSE(online);
    EXPECT_FALSE(m.mnuWorkOnline->isChecked());
    for (QAction* a :
         {m.mnuSave, m.mnuSaveAs, m.mnuConWizard, m.mnuExpertView, m.mnuDataAssemblies, m.mnuMonitorParams})
        EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(m.mnuCompleteContents->isVisible());
    EXPECT_FALSE(m.isBusy());
    EXPECT_EQ(calls, QStringList {"open file"});
    EXPECT_FALSE(m.button(5)->isEnabled());

    for (const char* bus : {"BCMPB", "BCMMB"}) {
        SCOPED_TRACE(bus);
        openedBus = QString::fromLatin1(bus);
        calls.clear();
        prompts.answerFile(inst.path("data/plant.qrv"));
        m.mnuOpen_Click();
        // The opened file is applied before any view is loaded. System Configuration is loaded
        // last and is the view shown at the end.
        EXPECT_EQ(calls, (QStringList {"open file", "apply", "wizards", "expert", "assemblies", "sysconfig"}));
        EXPECT_EQ(Documents().ProductVariant, "QRV6827Plus");
        EXPECT_EQ(m.statusText(1), text("SBAR9"));
        EXPECT_EQ(m.currentView(), ViewPage::SystemConfiguration);
        for (int i = 5; i <= 14; ++i)
            EXPECT_TRUE(m.button(i)->isEnabled()) << i;
        EXPECT_EQ(m.button(15)->isEnabled(), openedBus == "BCMPB");
        EXPECT_FALSE(m.isBusy());
    }
}

// A refused open leaves the status bar saying what the window shows, on
// every way into the open: what it said at start-up, the new system's text,
// the loaded configuration's; the start dialog opened by New over a loaded
// configuration leaves that configuration's text until the dialog closes.
TEST_F(MainWindowFixture, ARefusedOpenLeavesTheStatusBarSayingWhatIsShown)
{
    frmMain& m = main();
    const QString refused =
        text("SEL20") + "\r\nThe file has 2 bus-module elements (BCM-Module); a configuration has 1.";
    // Builds a file with eight empty modules and two bus elements where one is allowed, so the
    // program's own open refuses it with the message above.
    QByteArray busTwice = "<!--5793 Kilnyard\r\nVer: 1.0.6\r\n-->\r\n<QRV6827>";
    for (int i = 0; i < 8; ++i)
        busTwice += "<Module Name=\"No Module\"/>";
    busTwice += QByteArray("<BCM-Module Name=\"GWBUS\" ModName=\"Gateway\"/>").repeated(2) + "</QRV6827>\r\n";
    const QString bad = inst.write("data/bus-twice.qrv", busTwice);
    auto& routines = Documents().routines;
    // Kept so that the test can switch between the fake, which stands for a file that opens, and
    // the program's own routine, which has to read and refuse the faulty one.
    const auto fakeOpen = routines.OpenExistingRecipeFile;
    routines.OpenExistingRecipeFile = nullptr; // the program's own open

    // At start-up, through the start dialog.
    const QString atStart = m.statusText(1);
    EXPECT_EQ(atStart, "Ready");
    {
        frmProjectWizard d(&m);
        d.show();
        d.optRecipe->setChecked(true);
        prompts.answerFile(bad);
        d.cmdGo_Click();
        // A refusal keeps the start dialog open, so the same dialog is used for the next choice.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(prompts.boxTexts(), QStringList {refused});
        EXPECT_EQ(m.statusText(1).toStdString(), atStart.toStdString());
        // A new system: its text stays after File > Open is refused.
        d.optSysConfig->setChecked(true);
        d.cmdGo_Click();
    }
    EXPECT_EQ(m.statusText(1), text("SBAR27"));
    prompts.clear();
    prompts.answerFile(bad);
    m.mnuOpen_Click();
    EXPECT_EQ(prompts.boxTexts(), QStringList {refused});
    EXPECT_EQ(m.statusText(1), text("SBAR27"));

    // A loaded configuration: File > Open, then New's start dialog.
    routines.OpenExistingRecipeFile = fakeOpen;
    prompts.answerFile(inst.path("data/plant.qrv"));
    m.mnuOpen_Click();
    ASSERT_EQ(m.statusText(1), text("SBAR9"));
    routines.OpenExistingRecipeFile = nullptr;
    prompts.clear();
    prompts.answerFile(bad);
    m.mnuOpen_Click();
    EXPECT_EQ(prompts.boxTexts(), QStringList {refused});
    EXPECT_EQ(m.statusText(1), text("SBAR9"));

    Flags().ConfigurationModified = false;
    prompts.clear();
    prompts.answer(Prompt::Yes); // MA7: start a new configuration
    prompts.answerFile(bad);
    QString whileOpen;
    onStartDialog([&](frmProjectWizard* d) {
        d->optRecipe->setChecked(true);
        d->cmdGo_Click();
        // Taken while the dialog is still open, because closing it changes the status text to that
        // of System Configuration.
        whileOpen = m.statusText(1);
        d->close();
    });
    m.mnuNew_Click();
    EXPECT_EQ(prompts.boxCount(refused), 1);
    EXPECT_EQ(whileOpen, text("SBAR9"));
    EXPECT_EQ(m.statusText(1), text("SBAR27")); // the dialog closed: System Configuration, no modules
}

// ------------------------------------------------------------------ Work Online

TEST_F(MainWindowFixture, WorkOnlineStates)
{
    frmMain& m = main();
    // Stands in for the serial port. canOpen and answers set how it behaves, open is its state,
    // and opens with name and settings records how it was asked to open.
    struct Port {
        bool open = false;
        int opens = 0;
        QString name, settings;
        bool canOpen = true, answers = true;
    } port;
    Link().portOpen = [&] { return port.open; };
    Link().openPort = [&](const QString& n, const QString& s) {
        ++port.opens;
        port.name = n;
        port.settings = s;
        port.open = port.canOpen;
        return port.canOpen;
    };
    Link().closePort = [&] { port.open = false; };
    Link().loopBackOnce = [&] { return port.answers; };
    Link().commPort = [] { return qint16(3); };
    Link().commSettings = [] { return QStringLiteral("57600,N,8,1"); };

    // The port cannot be opened.
    port.canOpen = false;
    // A text of the test's own, so that a failed opening is seen to leave the panel untouched
    // rather than to write "Offline" anew.
    m.setStatusText(2, "before");
    m.mnuWorkOnline_Click();
    EXPECT_EQ(prompts.boxTexts(), QStringList {text("START9")});
    EXPECT_EQ(prompts.shown[0].style, Prompt::Exclamation);
    EXPECT_FALSE(m.mnuWorkOnline->isChecked());
    EXPECT_EQ(m.statusText(2), "before");
    EXPECT_FALSE(m.tmrMonParameters->isActive());
    // The name is built from the number commPort gives, so 3 becomes "Com3:" with the colon at the
    // end.
    EXPECT_EQ(port.name, "Com3:");
    EXPECT_EQ(port.settings, "57600,N,8,1");

    // No device answers: online all the same, and the panel says so (never
    // "Offline" beside the tick).
    port.canOpen = true;
    port.answers = false;
    calls.clear();
    m.mnuWorkOnline_Click();
    EXPECT_TRUE(m.mnuWorkOnline->isChecked());
    EXPECT_EQ(m.statusText(2), text("SBAR3") + " (no answer)");
    EXPECT_TRUE(m.tmrMonParameters->isActive());
    // 3000 ms applies here, with System Configuration showing and no device answering. Further
    // down, with Expert View showing and a device that answers, the interval is 250 ms.
    EXPECT_EQ(m.tmrMonParameters->interval(), 3000);
    EXPECT_EQ(calls, (QStringList {"relabel", "relabel"}));

    // Off.
    m.mnuWorkOnline_Click();
    EXPECT_FALSE(port.open);
    EXPECT_FALSE(m.mnuWorkOnline->isChecked());
    EXPECT_FALSE(m.tmrMonParameters->isActive());
    EXPECT_EQ(m.statusText(2), text("SBAR17"));

    // The device answers; a port left open is used as it is.
    port.answers = true;
    // With the port already open the command must not open it again, which opens staying at 0
    // proves.
    port.open = true;
    port.opens = 0;
    prompts.clear();
    m.mnuExpertView_Click();
    m.mnuWorkOnline_Click();
    EXPECT_EQ(port.opens, 0);
    EXPECT_EQ(m.statusText(2), text("SBAR3"));
    EXPECT_EQ(m.tmrMonParameters->interval(), 250);
    // An ASSERT, because the next lines index into the list and would read past its end if nothing
    // had been shown.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, text("MAIN46"));
    EXPECT_EQ(prompts.shown[0].title, "Warning");

    // A menu click goes through the same command.
    m.mnuWorkOnline->trigger();
    EXPECT_FALSE(m.mnuWorkOnline->isChecked());
    EXPECT_FALSE(port.open);
}

TEST_F(MainWindowFixture, OptionsAndProperties)
{
    frmMain& m = main();
    m.mnuOptions_Click();
    EXPECT_EQ(m.statusText(1), text("SBAR15"));
    m.mnuCommsProperties->trigger();
    EXPECT_EQ(calls, QStringList {"properties"});
}

// ------------------------------------------------------------------ start dialog

TEST_F(MainWindowFixture, StartDialogOpensWithTextsAndFirstChoice)
{
    frmMain& m = main();
    frmProjectWizard d(&m);
    // Chosen before the dialog is shown, so the check below proves that showing it puts the choice
    // back to the first entry.
    d.optRecipe->setChecked(true);
    d.show();
    EXPECT_TRUE(d.optSysConfig->isChecked());
    EXPECT_EQ(d.windowTitle(), text("MAIN51"));
    EXPECT_EQ(d.cmdGo->text(), text("COMM3"));
    EXPECT_EQ(d.optConnectedDevice->text(), text("SEL13"));
    EXPECT_FALSE(d.imgSelect->pixmap().isNull());
    EXPECT_TRUE(Documents().ProjectWizardOpen);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(MainWindowFixture, StartDialogNewSystem)
{
    frmMain& m = main();
    // Turned on first, so that the loop below shows the new system switching the buttons off and
    // not merely finding them off.
    m.enableViewButtons(true);
    frmProjectWizard d(&m);
    d.show();
    Slots().SlotModuleType[2] = "LCM4801";
    QTest::keyClick(&d, Qt::Key_Return); // Enter: the confirm button
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Slots().SlotModuleType[2], "NULL");
    EXPECT_EQ(Slots().SlotModuleName[9], "NULL");
    for (int i = 5; i <= 15; ++i)
        EXPECT_FALSE(m.button(i)->isEnabled());
    for (QAction* a :
         {m.mnuSave, m.mnuSaveAs, m.mnuConWizard, m.mnuExpertView, m.mnuDataAssemblies, m.mnuMonitorParams})
        EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(m.currentView(), ViewPage::SystemConfiguration);
    EXPECT_EQ(m.statusText(1), text("SBAR27"));
    EXPECT_TRUE(calls.contains("sysconfig"));
    EXPECT_EQ(Documents().ProductVariant, "QRV6827Plus");
    EXPECT_TRUE(Documents().ProjectWizardOpen); // stays after its own confirm
}

TEST_F(MainWindowFixture, StartDialogExitAndEsc)
{
    frmMain& m = main();
    frmProjectWizard d(&m, m.endProgramAtOnce);
    d.show();
    prompts.answer(Prompt::No);
    // Escape must ask the exit question and not simply close the dialog, as a plain QDialog would.
    // After No the dialog is still there.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(prompts.shown.value(0).text, text("SEL22"));
    EXPECT_EQ(prompts.shown.value(0).title, text("SEL25"));
    EXPECT_EQ(prompts.shown.value(0).style, Prompt::YesNo);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(endedAtOnce);
    prompts.answer(Prompt::Yes);
    d.cmdExit->click();
    EXPECT_TRUE(endedAtOnce);
    EXPECT_FALSE(ended); // no shutdown steps
}

TEST_F(MainWindowFixture, StartDialogOpenCancelledStaysOpen)
{
    frmMain& m = main();
    frmProjectWizard d(&m);
    d.show();
    d.optRecipe->setChecked(true);
    // A cancelled file dialog brings the user back to the same choices: the confirm button works
    // again, no wait pointer is left behind, and a second attempt can succeed.
    prompts.answerFile("");
    d.cmdGo_Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.cmdGo->isEnabled());
    EXPECT_TRUE(m.mnuSave->isEnabled());
    EXPECT_EQ(Slots().SlotModuleType[9], "NULL");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    openedBus = "BCMPB";
    prompts.answerFile(inst.path("data/plant.qrv"));
    d.cmdGo_Click();
    EXPECT_FALSE(d.isVisible());
    // The list still holds the words of the cancelled attempt, so the comparison begins at
    // "apply", which only a successful open records.
    EXPECT_EQ(calls.mid(calls.indexOf("apply")),
              (QStringList {"apply", "wizards", "expert", "assemblies", "sysconfig"}));
    EXPECT_EQ(m.statusText(1), text("SBAR9"));
    EXPECT_TRUE(m.button(15)->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowFixture, StartDialogReadFromDevice)
{
    frmMain& m = main();
    frmProjectWizard d(&m);
    d.show();
    d.optConnectedDevice->setChecked(true);
    // Cleared so that the heading written for this read must be the first thing in the session
    // text.
    State().diagnosticsLog.clearSessionText();
    d.cmdGo_Click();
    EXPECT_TRUE(calls.contains("read dialog"));
    EXPECT_TRUE(State().diagnosticsLog.sessionText().startsWith("\r\n" + text("DIAG3") + " "));
    EXPECT_TRUE(d.isVisible()); // the read dialog closes it after a completed read
    for (int i = 5; i <= 14; ++i)
        EXPECT_TRUE(m.button(i)->isEnabled());
    EXPECT_FALSE(m.button(15)->isEnabled()); // no "File_Type" for "NULL"
}

TEST_F(MainWindowFixture, StartDialogF1AndHelpButton)
{
    frmMain& m = main();
    frmProjectWizard d(&m);
    d.show();
    Help::open("none", "reset");
    // Pressed on one of the dialog's controls, not the dialog itself, since the focus normally
    // rests on a control and the key still has to reach the help.
    QTest::keyClick(d.optRecipe, Qt::Key_F1);
    EXPECT_EQ(Help::lastRequest().topic, "General\\Startup.html");
    Help::open("none", "reset");
    d.cmdHelp->click();
    EXPECT_EQ(Help::lastRequest().topic, "General\\Startup.html");
    EXPECT_TRUE(d.isVisible());
}

TEST_F(MainWindowFixture, StartDialogCloseBox)
{
    frmMain& m = main();
    // Nothing has been emptied before this dialog opens, so closing it must leave the fitted
    // module alone. It differs from closing the dialog after New has discarded a configuration.
    Slots().SlotModuleType[4] = "LCM4801";
    frmProjectWizard d(&m);
    d.show();
    d.close();
    EXPECT_FALSE(Documents().ProjectWizardOpen);
    EXPECT_EQ(Slots().SlotModuleType[4], "LCM4801");
}

TEST_F(MainWindowFixture, CommandLineFileOpensWithoutShowingTheDialog)
{
    frmMain& m = main();
    // The flag announces the file, and the path is taken from CommandLineFile. The open then goes
    // through OpenRecipe, which asks for no name.
    App().HasCommandLineFile = true;
    State().file.CommandLineFile = "/tmp/x.qrv";
    m.openCommandLineFile();
    EXPECT_TRUE(calls.contains("open /tmp/x.qrv"));
    EXPECT_FALSE(calls.contains("open file"));
    EXPECT_EQ(m.statusText(1), text("SBAR9"));
}

// The file named on the command line is opened once: after its open (or its
// refusal) File > New, Yes, and the start dialog's "Open a configuration
// file" (Down, Return) ask for a file, and open the one chosen.
TEST_F(MainWindowFixture, AfterTheCommandLineFileTheStartDialogsOpenAsksForAFile)
{
    const QString named = inst.write("data/prev.qrv", "x");
    const QString chosen = inst.write("data/other.qrv", "x");
    // Run once with the file opening and once with it refused, because the name has to be used up
    // in both cases. Otherwise the start dialog would open it again without asking.
    for (const bool commandLineOpens : {true, false}) {
        SCOPED_TRACE(commandLineOpens ? "the command-line file opened" : "the command-line file refused");
        window.reset();
        frmMain& m = main();
        Documents().routines.OpenRecipe = [&] {
            calls << "open " + State().file.CommandLineFile;
            opened = Documents().OpenSucceeded = commandLineOpens;
        };
        App().HasCommandLineFile = true;
        State().file.CommandLineFile = named;
        m.openCommandLineFile();
        ASSERT_EQ(calls.filter("open").join('|').toStdString(), ("open " + named).toStdString());

        calls.clear();
        prompts.clear();
        Flags().ConfigurationModified = false;
        prompts.answer(Prompt::Yes);
        prompts.answerFile(chosen);
        QStringList steps;
        onStartDialog([&](frmProjectWizard* d) {
            // The keys reach the dialog once it has the focus.
            const bool focused = QTest::qWaitFor(
                [d] {
                    const QWidget* f = QApplication::focusWidget();
                    return f && d->isAncestorOf(f);
                },
                10000);
            // Without focus the keys would reach nothing and the dialog would stay open, so
            // mnuNew_Click would never return. The dialog is closed and the reason kept in steps,
            // where the comparison below shows it.
            if (!focused) {
                steps << "no focus";
                d->close();
                return;
            }
            // Down moves from the first choice to the one for opening a file, and Return confirms
            // it. The steps are recorded here and compared after the click has returned.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            steps << (d->optRecipe->isChecked() ? "open chosen" : "open not chosen");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            steps << (d->isVisible() ? "still open" : "closed");
        });
        m.mnuNew_Click();
        EXPECT_EQ(steps.join('|').toStdString(), "open chosen|closed");
        EXPECT_EQ(calls.filter("open").join('|').toStdString(), "open file");
        QStringList asked;
        for (const auto& shown : std::as_const(prompts.shown))
            asked << shown.kind;
        EXPECT_EQ(asked.join('|').toStdString(), "box|open") << "New's question, then the file dialog";
        EXPECT_EQ(State().file.ConfigurationPath.toStdString(), chosen.toStdString());
    }
}

// ------------------------------------------------------------------ about

TEST_F(MainWindowFixture, AboutBox)
{
    for (const char* variant : {"En", "Eu"}) {
        SCOPED_TRACE(variant);
        // The separator selects the language variant, a point for En and a comma for Eu, and
        // text() follows it as well. The box is created afterwards because it takes its texts when
        // it is built.
        SetDecimalSeparator(QString::fromLatin1(variant) == "En" ? "." : ",");
        frmAbout about;
        EXPECT_EQ(about.lblVersion->text(), text("SPL17") + " 1.0 " + text("SPL18") + ": 6");
        EXPECT_EQ(about.lblNotice->text(), text("SPL2"));
        EXPECT_EQ(about.cmdOk->text(), text("COMM1"));
        EXPECT_EQ(about.windowTitle(), text("AB1"));
        EXPECT_FALSE(about.Image1->pixmap().isNull());
        // The whole notice shows, left of the OK button.
        const QRect notice = about.lblNotice->geometry();
        EXPECT_LT(notice.right(), about.cmdOk->geometry().left());
        // Measures how high the notice becomes when wrapped to the label's width. If that is more
        // than the label's height, the last lines would be cut off.
        const QRect needed = about.lblNotice->fontMetrics().boundingRect(QRect(0, 0, notice.width(), 1000),
                                                                         Qt::TextWordWrap, about.lblNotice->text());
        EXPECT_LE(needed.height(), notice.height());
        EXPECT_LE(notice.bottom(), about.height());
    }
    for (auto key : {Qt::Key_Escape, Qt::Key_Return}) {
        frmAbout about;
        about.show();
        QTest::keyClick(&about, key);
        EXPECT_FALSE(about.isVisible());
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
    // The loop above ended with the comma, so Eu is still selected and this is the picture the
    // next box looks for. Its absence is reported and leaves the texts unset as well.
    QFile::remove(inst.path("data/core/Eu/Images/frm_About_Image_1.gif"));
    frmAbout blank;
    EXPECT_TRUE(blank.lblVersion->text().isEmpty());
    EXPECT_TRUE(blank.cmdOk->text().isEmpty());
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrAboutFormLoadHandler"});
}

} // namespace

TEST_F(MainWindowFixture, TheMonitorTickSkipsWhileASequenceHoldsTheLink)
{
    frmMain& m = main();
    int polls = 0;
    Hooks().MonitorPoll = [&](ViewHost&) { ++polls; };
    // Started directly at 1 ms, without going online, so many ticks fall within each wait of 40
    // ms.
    m.tmrMonParameters->start(1);
    {
        // The link is held until the end of this block. Ticks still arrive in that time but must
        // not poll, as a poll would come between two requests that belong together.
        const LinkHold hold; // a calibration between two of its requests
        QTest::qWait(40);
        EXPECT_EQ(polls, 0);
    }
    QTest::qWait(40);
    // The timer was never stopped, so polling resumes by itself as soon as the hold is gone.
    EXPECT_GT(polls, 0);
    // Stopped before the test returns, because the hook counts into a local variable that no
    // longer exists afterwards.
    m.tmrMonParameters->stop();
}
