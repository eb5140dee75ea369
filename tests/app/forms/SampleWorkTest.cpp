// The main window with the real configuration-file routines on a copy of the
// sample installation.
#include "app/LinkAccess.h"
#include "app/Settings.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentState.h"
#include "model/AppState.h"
#include "link/LinkState.h"
#include "app/Startup.h"
#include "platform/forms/MainHooks.h"
#include "app/forms/frmMain.h"
#include "documents/forms/frmProjectWizard.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "system/forms/SystemConfigurationView.h"
#include "system/forms/SystemTreeImages.h"
#include "assemblies/forms/AssemblyModels.h"
#include "assemblies/forms/AssemblyViews.h"
#include "assemblies/MonitorPoll.h"
#include "assemblies/ParameterTree.h"
#include "documents/RecipeWriter.h"
#include "expert/forms/ExpertView.h"
#include "wizards/forms/WizardsView.h"
#include "devicefiles/forms/WizPLCDetails.h"
#include "reports/forms/InstallReports.h"
#include "drivers/ParameterListDocument.h"
#include "platform/XmlFile.h"
#include "reports/forms/frmShowSummary.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/LineInMemory.h"
#include "support/AccessLog.h"
#include "support/FakeClock.h"
#include "support/ListPick.h"
#include "support/ModalSteps.h"
#include "support/SampleOpenings.h"
#include "system/SystemSlots.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class SampleWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        installClock(&clock);
        Hooks() = MainHooks {};
        InstallSystemConfigurationView();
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
        window->endProgram = [this] { ended = true; };
        window->resize(1000, 700);
    }
    void TearDown() override
    {
        window.reset();
        Hooks() = MainHooks {};
        installClock(nullptr);
    }
    void openFull(const char* sample = "data/full-system.qrv")
    {
        App().HasCommandLineFile = true;
        State().file.CommandLineFile = inst.path(sample);
        window->openCommandLineFile();
    }
    // Every view in place, a sample (the full one) open, the window shown in
    // front.
    frmMain& fullSampleInFront(const char* sample = "data/full-system.qrv");
    TempInstallation inst;
    FakeClock clock;
    ScriptedPrompter prompts;
    std::unique_ptr<frmMain> window;
    bool ended = false;
};

TEST_F(SampleWork, CommandLineOpenOfTheFullSampleAndItsFiveViews)
{
    openFull();
    frmMain& m = *window;
    ASSERT_TRUE(Documents().OpenSucceeded) << prompts.boxTexts().join('|').toStdString();
    EXPECT_NE(Slots().SlotModuleType[9], "NULL");
    EXPECT_GT(LiveDescriptors().Count(), 0);
    EXPECT_TRUE(m.windowTitle().endsWith(" - full-system.qrv")) << m.windowTitle().toStdString();
    EXPECT_EQ(m.statusText(1), LangText("SBAR9"));
    for (int i = 5; i <= 14; ++i)
        EXPECT_TRUE(m.button(i)->isEnabled()) << i;
    EXPECT_EQ(m.button(15)->isEnabled(), !Load_Driver_Lookup(Slots().SlotModuleType[9], "File_Type").isEmpty());
    EXPECT_TRUE(m.mnuSave->isEnabled());
    // The System Configuration view on its page of the window shows the system.
    auto* slotTree = m.page(ViewPage::SystemConfiguration)->findChild<QTreeWidget*>("ksdTree");
    ASSERT_NE(slotTree, nullptr);
    EXPECT_EQ(SystemConfigurationView::of(m).ksdTree(), slotTree);
    EXPECT_TRUE(slotTree->topLevelItem(0)->child(0)->text(0).endsWith(" [ " + Slots().SlotModuleType[9] + " ]"));

    // Pictures of the five views: into CONFIGURATOR_SHOTS when set.
    const QString shots = qEnvironmentVariable("CONFIGURATOR_SHOTS", inst.path("shots"));
    QDir().mkpath(shots);
    m.show();
    const std::pair<int, std::function<void()>> views[] = {
        {5, [&] { m.mnuSysConfig_Click(); }},      {0, [&] { m.mnuConWizard_Click(); }},
        {6, [&] { m.mnuDataAssemblies_Click(); }}, {1, [&] { m.mnuExpertView_Click(); }},
        {7, [&] { m.mnuMonitorParams_Click(); }},
    };
    for (const auto& [page, run] : views) {
        run();
        EXPECT_EQ(m.MainView(), page);
        EXPECT_TRUE(m.windowTitle().endsWith(" - full-system.qrv"));
        QApplication::processEvents();
        EXPECT_TRUE(m.grab().save(QStringLiteral("%1/view-%2.png").arg(shots).arg(page)));
    }
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
}

// An open that applied the whole file leaves the configuration as the file
// has it: unmodified, so the next File > Open asks nothing. An open that left
// part of the file out keeps the mark, and the next Open asks.
TEST_F(SampleWork, AnOpenThatAppliedTheWholeFileLeavesTheConfigurationUnmodified)
{
    openFull(); // the start dialog's way
    ASSERT_TRUE(Documents().OpenSucceeded);
    EXPECT_FALSE(Flags().ConfigurationModified);
    App().HasCommandLineFile = false;
    for (const char* name : {"full-system.qrv", "empty-system.qrv", "full-system-dn.qrv", "full-system-ei.qrv",
                             "full-system-pb.qrv", "full-system-co.qrv"}) {
        prompts.clear();
        prompts.answerFile(inst.path(QStringLiteral("data/") + name));
        window->mnuOpen_Click();
        ASSERT_TRUE(Documents().OpenSucceeded) << name;
        EXPECT_TRUE(prompts.boxTexts().isEmpty()) << name << ": " << prompts.boxTexts().join('|').toStdString();
        EXPECT_FALSE(Flags().ConfigurationModified) << name;
    }

    QFile sample(inst.path("data/full-system.qrv"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray full = sample.readAll();
    const QByteArray firstLoop = "<Module Name=\"TCMSGL100000\"";
    ASSERT_TRUE(full.contains(firstLoop));
    const struct {
        const char* what;
        QByteArray file;
    } leftOut[] = {
        {"a parameter the module does not have",
         QByteArray(full).replace("<Record_Number>6</Record_Number>", "<Record_Number>9999</Record_Number>")},
        {"a loop module that is not installed", QByteArray(full).replace(firstLoop, "<Module Name=\"TCMXXX990099\"")},
    };
    for (const auto& c : leftOut) {
        const QString path = inst.write("data/left-out.qrv", c.file);
        prompts.clear();
        prompts.answerFile(path);
        window->mnuOpen_Click();
        ASSERT_TRUE(Documents().OpenSucceeded) << c.what;
        EXPECT_EQ(prompts.boxTexts().size(), 1) << c.what; // the one report
        EXPECT_TRUE(Flags().ConfigurationModified) << c.what;
        // So the next Open asks; Cancel keeps this configuration.
        prompts.clear();
        prompts.answer(Prompt::Cancel);
        window->mnuOpen_Click();
        EXPECT_EQ(prompts.boxTexts(), QStringList {LangText("MA5")}) << c.what;
        EXPECT_EQ(State().file.ConfigurationPath, path) << c.what;
        // An unmodified configuration again for the next case.
        prompts.clear();
        prompts.answer(Prompt::No);
        prompts.answerFile(inst.path("data/empty-system.qrv"));
        window->mnuOpen_Click();
        ASSERT_FALSE(Flags().ConfigurationModified);
    }
}

TEST_F(SampleWork, SaveAsThenSaveWritesTheConfiguration)
{
    openFull();
    ASSERT_TRUE(Documents().OpenSucceeded);
    EXPECT_FALSE(Flags().ConfigurationModified); // the file's configuration
    Flags().ConfigurationModified = true;        // as after an edit
    const QString target = inst.path("data/copy.qrv");
    prompts.answerFile(target);
    window->mnuSaveAs_Click();
    EXPECT_EQ(Documents().SaveAsCancelled, 0);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_TRUE(window->windowTitle().endsWith(" - copy.qrv"));
    EXPECT_EQ(window->statusText(1), LangText("SAV3")); // the writer's word, not "saving"
    Flags().ConfigurationModified = true;
    window->mnuSave_Click();
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// Another program rewrites the opened file: Ctrl+S asks before overwriting it,
// and Cancel leaves the other program's bytes as they are; so does the save
// question of the close box, which keeps the window. Yes writes, and the
// next Ctrl+S asks nothing.
TEST_F(SampleWork, AFileChangedOnDiskIsNotOverwrittenUnasked)
{
    frmMain& m = *window;
    const QString own = inst.path("data/full-system.qrv");
    prompts.answerFile(own);
    m.mnuOpen_Click();
    ASSERT_TRUE(Documents().OpenSucceeded) << prompts.boxTexts().join('|').toStdString();
    m.show();
    QApplication::setActiveWindow(&m);
    m.activateWindow();
    QApplication::processEvents();
    auto ctrlS = [&] {
        QTest::keySequence(&m, QKeySequence::keyBindings(QKeySequence::Save).value(0));
        QApplication::processEvents();
    };
    auto changedAsked = [&] {
        QStringList texts;
        for (const QString& t : prompts.boxTexts())
            texts << (t.contains("was changed by another program") && t.contains(own) ? "changed" : t);
        return texts;
    };

    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray theirs = file.readAll();
    file.close();
    // Another program sets Furnace Zone 1's Setpoint from 350 to 353.
    const QByteArray setpoint = "<Record_Number>15</Record_Number><Text>350</Text>";
    ASSERT_EQ(theirs.count(setpoint), 1);
    theirs.replace(setpoint, "<Record_Number>15</Record_Number><Text>353</Text>");
    inst.write("data/full-system.qrv", theirs);
    Flags().ConfigurationModified = true; // as after an edit

    prompts.clear();
    prompts.answer(Prompt::Cancel);
    ctrlS();
    EXPECT_EQ(changedAsked(), QStringList {"changed"});
    EXPECT_TRUE(Flags().ConfigurationModified);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs) << "the other program's bytes are intact";
    file.close();

    prompts.clear();
    prompts.answer(Prompt::Yes);    // save before closing
    prompts.answerFile(own);        // the file proposed
    prompts.answer(Prompt::Cancel); // not over the other program's change
    m.close();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(changedAsked(), (QStringList {LangText("MA5"), "changed"}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs);
    file.close();

    prompts.clear();
    prompts.answer(Prompt::Yes);
    ctrlS();
    EXPECT_EQ(changedAsked(), QStringList {"changed"});
    EXPECT_FALSE(Flags().ConfigurationModified);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.readAll(), theirs);
    file.close();
    Flags().ConfigurationModified = true;
    prompts.clear();
    ctrlS();
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// Save As proposes the configuration's own file; after a No to replacing
// it, the same proposal; a configuration without a file proposes nothing.
TEST_F(SampleWork, SaveAsProposesTheCurrentFile)
{
    openFull();
    ASSERT_TRUE(Documents().OpenSucceeded);
    const QString own = inst.path("data/full-system.qrv");
    prompts.answerFile(own);
    prompts.answer(Prompt::No);
    prompts.answerFile(QString());
    window->mnuSaveAs_Click();
    QStringList proposed;
    for (const auto& s : prompts.shown)
        if (s.kind == "save")
            proposed << s.dialog.fileName;
    EXPECT_EQ(proposed, QStringList({own, own}));

    prompts.clear();
    State().file.ConfigurationPath.clear(); // as after a read from the device
    prompts.answerFile(QString());
    window->mnuSaveAs_Click();
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].dialog.fileName, "");
}

TEST_F(SampleWork, SaveThatCannotBeWrittenKeepsEverything)
{
    openFull();
    ASSERT_TRUE(Documents().OpenSucceeded);
    Flags().ConfigurationModified = true; // as after an edit
    // A "folder" that is a file: nothing can be written below it, not even by root.
    const QString blocked = inst.write("blocked", "a file") + "/x.qrv";
    const QString before = window->windowTitle();
    const QString path = State().file.ConfigurationPath;
    prompts.answerFile(blocked);
    window->mnuSaveAs_Click();
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(window->windowTitle(), before);
    EXPECT_EQ(State().file.ConfigurationPath, path);
    EXPECT_EQ(Documents().SaveAsCancelled, 1);
    // Nothing says it is still saving.
    EXPECT_NE(window->statusText(1), LangText("SBAR16"));
    EXPECT_FALSE(window->isBusy());
    // So the close request keeps the window open.
    prompts.answer(Prompt::Yes);
    prompts.answerFile(blocked);
    window->show();
    window->close();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SampleWork, WorkOnlineOnAPortThatDoesNotExist)
{
    qputenv("CONFIGURATOR_COM1", inst.path("no-such-port").toLocal8Bit());
    SerialLink().GNVComm.CommPort = 1;
    window->mnuWorkOnline_Click();
    qunsetenv("CONFIGURATOR_COM1");
    EXPECT_EQ(prompts.boxTexts(), QStringList {LangText("START9")});
    EXPECT_FALSE(window->mnuWorkOnline->isChecked());
    EXPECT_FALSE(SerialLink().PortOpen);
    EXPECT_FALSE(window->tmrMonParameters->isActive());
}

// Work Online switched off from the menu while the link waits for a reply:
// the reply that still comes in, late, changes nothing of what the switch
// left. The line answers at once, in memory; the program clock is the fake
// one, and the switch is clicked during the wait that follows the reply of
// the request named (the read has taken the reply by then).
TEST_F(SampleWork, WorkOnlineSwitchedOffWhileTheLinkWaitsStaysOff)
{
    InstallDataAssemblyViews();
    openFull();
    ASSERT_TRUE(Documents().OpenSucceeded);
    frmMain& m = *window;
    ModelOnLine line;
    line.device.setReg(0x61, 0x1002, 760); // monitor slot 0: Range High of slot 1
    ASSERT_TRUE(line.connect());
    SerialLink().GNVComm.CommPort = 3;
    m.mnuMonitorParams_Click();
    const QString slot0 = "Furnace Zone 1 -> Input-1 -> Range High ";
    auto monitorSlot0 = [] { return State().trvReadParams->nodes()[2].text; };
    quint8 switchOffAt = 0;
    clock.onWait = [&](quint32) {
        if (switchOffAt && line.answered(switchOffAt)) {
            switchOffAt = 0;
            m.mnuWorkOnline->trigger();
        }
    };
    auto switchOn = [&] {
        m.mnuWorkOnline->trigger();
        ASSERT_TRUE(m.mnuWorkOnline->isChecked());
        ASSERT_EQ(m.statusText(2), LangText("SBAR3"));
    };

    switchOn();
    MonitorPolling().PollStaticIndex = 3;
    Hooks().MonitorPoll(m);
    ASSERT_EQ(monitorSlot0(), slot0 + "[ 76.0 ] ") << "the poll reads the slot when left alone";
    m.mnuWorkOnline->trigger(); // off

    const struct {
        const char* during;
        quint8 function; // the request whose wait the switch-off comes in
        bool onFirst;    // Work Online is switched on before
        std::function<void()> run;
    } cases[] = {
        {"the poll's read of a slot", 0x03, true, [&] { Hooks().MonitorPoll(m); }},
        {"the poll's loop-back test", 0x08, true, [&] { Hooks().MonitorPoll(m); }},
        {"the loop-back test of the switch-on", 0x08, false, [&] { m.mnuWorkOnline->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        if (c.onFirst)
            switchOn();
        MonitorPolling().PollStaticIndex = 3; // the slot is the next to read
        switchOffAt = c.function;
        c.run();
        EXPECT_EQ(switchOffAt, 0) << "switched off during the wait";
        EXPECT_FALSE(m.mnuWorkOnline->isChecked());
        EXPECT_FALSE(SerialLink().PortOpen);
        EXPECT_EQ(m.statusText(2), LangText("SBAR17"));
        EXPECT_FALSE(m.tmrMonParameters->isActive()) << "nothing polls again";
        EXPECT_EQ(monitorSlot0(), slot0 + LangText("MOP3")) << "no value read shows";
    }
    clock.onWait = nullptr;
}

TEST_F(SampleWork, NewAfterOpenEmptiesTheDescriptorsAndStartsANewSystem)
{
    openFull();
    ASSERT_TRUE(Documents().OpenSucceeded);
    Flags().ConfigurationModified = true; // as after an edit
    prompts.answer(Prompt::No);           // MA5: do not save
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<frmProjectWizard*>(QApplication::activeModalWidget()))
            d->cmdGo_Click(); // new system
    });
    window->mnuNew_Click();
    EXPECT_EQ(LiveDescriptors().Count(), 0);
    EXPECT_EQ(Slots().SlotModuleType[9], "NULL");
    EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
    EXPECT_EQ(window->windowTitle(), LangText("MAIN45") + " " + LangText("ML2"));
    EXPECT_FALSE(window->button(5)->isEnabled());
    EXPECT_FALSE(window->mnuSave->isEnabled());
}

} // namespace

namespace {

// One bad driver file, one message per operation: the open, and the views it
// rebuilds (wizards, expert and data-assembly trees), all meet the broken
// file, and the user hears of it once, in the open's one report, which names
// the module and the file (and once more for the next open).
TEST_F(SampleWork, ABadDriverFileIsReportedOncePerOpen)
{
    InstallWizardsView();
    InstallExpertView();
    InstallDataAssemblyViews();
    window.reset();
    window = std::make_unique<frmMain>(); // with every view in place
    window->endProgram = [this] { ended = true; };
    const QString failed = QStringLiteral("Failed to load xml data from file.");
    for (const char* kind : {"prmv", "drv"}) {
        SCOPED_TRACE(kind);
        const QString file = QString("TCMPRO100011_%1_En.xml").arg(kind);
        inst.write("data/Drivers/TCMPRO100011/En/" + file, "not xml");
        const auto reportedOnce = [&] {
            const QStringList boxes = prompts.boxTexts();
            ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
            EXPECT_TRUE(boxes[0].contains("slot 2 (TCMPRO100011)")) << boxes[0].toStdString();
            EXPECT_EQ(boxes[0].count(file + " does not load"), 1) << boxes[0].toStdString();
            EXPECT_EQ(prompts.boxCount(failed), 0);
        };
        prompts.clear();
        openFull();
        reportedOnce();
        ASSERT_TRUE(Documents().OpenSucceeded);

        // File > Open of the same file: once again, and once only.
        prompts.clear();
        Flags().ConfigurationModified = false;
        prompts.answerFile(inst.path("data/full-system.qrv"));
        window->mnuOpen_Click();
        reportedOnce();
    }
}

} // namespace

namespace {

// A module of another type dropped onto a fitted slot (Yes, Yes): the words
// and the monitor entry that named the old module are gone from the Data
// Assemblies and Monitor Parameters views the next time they show, and from
// the saved file.
TEST_F(SampleWork, AModuleOfAnotherTypeTakesItsSlotWithoutTheOldModulesWords)
{
    InstallDataAssemblyViews();
    window.reset();
    window = std::make_unique<frmMain>(); // with every view in place
    window->endProgram = [this] { ended = true; };
    frmMain& m = *window;
    openFull();
    ASSERT_TRUE(Documents().OpenSucceeded);
    const DataAssembliesView& assemblies = DataAssembliesView::of(m);
    const MonitorParametersView& monitor = MonitorParametersView::of(m);
    auto readWord2 = [&] {
        const AssemblyTreeModel* read = assemblies.readModel;
        return read->data(read->indexOf(NodeRef::wordSlot(1)), Qt::DisplayRole).toString().toStdString();
    };
    auto monitorEntry1 = [&] {
        return monitor.listModel->data(monitor.listModel->indexAt(4), Qt::DisplayRole).toString().toStdString();
    };
    m.mnuDataAssemblies_Click();
    ASSERT_EQ(readWord2(), "Setpoint<Furnace Zone 2,Control-1>");
    m.mnuMonitorParams_Click();
    ASSERT_EQ(monitorEntry1().rfind("Furnace Zone 2 -> Control-1 -> Setpoint", 0), 0u) << monitorEntry1();

    m.mnuSysConfig_Click();
    SystemConfigurationView& system = SystemConfigurationView::of(m);
    system.DraggedModuleId = QStringLiteral("TCMSGL100000");
    system.DraggedNodeType = 0;
    prompts.clear();
    prompts.answer(Prompt::Yes);
    prompts.answer(Prompt::Yes);
    system.DropOnNode(system.slotTreeNode(4)); // slot 2, Furnace Zone 2
    ASSERT_EQ(Slots().SlotModuleType[2], "TCMSGL100000") << prompts.boxTexts().join('|').toStdString();

    m.mnuDataAssemblies_Click();
    EXPECT_EQ(readWord2(), "Word Parameter 001");
    m.mnuMonitorParams_Click();
    EXPECT_EQ(monitorEntry1(), (LangText("DIAG54") + " 001").toStdString());
    const QString path = inst.path("replaced.qrv");
    ASSERT_TRUE(SaveRecipe(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray file = saved.readAll();
    EXPECT_FALSE(file.contains("Furnace Zone 2,Control-1"));
    EXPECT_FALSE(file.contains("ReadParam-2-"));
    EXPECT_TRUE(file.contains("Setpoint&lt;Quench Tank,Control-1&gt;")) << "the other modules' words stay";
    EXPECT_EQ(prompts.shown.size(), 2) << prompts.boxTexts().join('|').toStdString();
}

} // namespace

namespace {

// Every view of the program in place, on a window made after them.
void InstallEveryView(std::unique_ptr<frmMain>& window, bool& ended)
{
    InstallWizardsView();
    InstallExpertView();
    InstallDataAssemblyViews();
    InstallDeviceFiles();
    InstallReports();
    window.reset(); // the old window's end unhooks the configuration routines
    window = std::make_unique<frmMain>();
    window->endProgram = [&ended] { ended = true; };
}

frmMain& SampleWork::fullSampleInFront(const char* sample)
{
    InstallEveryView(window, ended);
    openFull(sample);
    EXPECT_TRUE(Documents().OpenSucceeded);
    window->show();
    QApplication::setActiveWindow(window.get());
    window->activateWindow();
    return *window;
}

// The full sample with `from` (its first occurrence) replaced.
QString variantOfFull(const TempInstallation& inst, const QString& name, const QByteArray& from, const QByteArray& to)
{
    QFile sample(inst.path("data/full-system.qrv"));
    if (!sample.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = sample.readAll();
    bytes.replace(bytes.indexOf(from), from.size(), to);
    return inst.write("data/" + name, bytes);
}

// Every node of the expert tree chosen in turn, as clicks choose them.
void visitEveryExpertNode(frmMain& m)
{
    m.mnuExpertView_Click();
    ExpertView& view = ExpertView::of(m);
    QStringList keys;
    for (QTreeWidgetItemIterator it(view.tree()); *it; ++it)
        keys << SystemTree::KeyOf(*it);
    for (const QString& key : keys) {
        view.selectNode(key);
        view.trvExpert_Click();
    }
}

// Every view shown and every expert node chosen: a module the open kept or
// left out raises no box anywhere.
::testing::AssertionResult everyViewIsQuiet(frmMain& m, ScriptedPrompter& prompts)
{
    prompts.clear();
    m.mnuConWizard_Click();
    m.mnuDataAssemblies_Click();
    m.mnuMonitorParams_Click();
    visitEveryExpertNode(m);
    if (prompts.shown.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << prompts.boxTexts().join('|').toStdString();
}

// A bus module that is not installed is named in the open's one report and
// in no box after it: not by the views the open rebuilds, nor when the user
// goes through every view and every node of the expert tree (the module's
// node shows no rows); the loop modules show as usual.
TEST_F(SampleWork, ABusModuleTheOpenReportedIsNotReportedAgain)
{
    InstallEveryView(window, ended);
    frmMain& m = *window;
    const QByteArray bus = "<BCM-Module Name=\"GWENETIP\"";
    for (const char* id : {"GWNONE", "../x"}) {
        SCOPED_TRACE(id);
        // After a configuration whose bus module is installed, so that no
        // view starts from empty slot tables.
        prompts.clear();
        prompts.answerFile(inst.path("data/full-system.qrv"));
        Flags().ConfigurationModified = false;
        m.mnuOpen_Click();
        ASSERT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();

        prompts.clear();
        prompts.answerFile(variantOfFull(inst, "no-bus.qrv", bus, "<BCM-Module Name=\"" + QByteArray(id) + "\""));
        m.mnuOpen_Click();
        ASSERT_TRUE(Documents().OpenSucceeded);
        const QStringList boxes = prompts.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("slot 9 (%1): the module is not installed").arg(id)))
            << boxes[0].toStdString();

        EXPECT_TRUE(everyViewIsQuiet(m, prompts));
        ExpertView& view = ExpertView::of(m);
        ASSERT_TRUE(view.node("9_Mod"));
        EXPECT_EQ(view.node("9_Mod")->childCount(), 0);
        ASSERT_TRUE(view.node("4_Ins0-0")) << "the loop modules show";
        view.selectNode("9_Mod");
        view.trvExpert_Click();
        EXPECT_EQ(view.model()->rowCount(), 0);
        view.selectNode("4_Ins0-0");
        view.trvExpert_Click();
        EXPECT_GT(view.model()->rowCount(), 0);
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
    }
}

// A module the open keeps as the file stores it (a bus module no installation
// holds, a loop module whose driver file does not load) is the file's: the
// open that keeps it marks nothing, so the next Open, New and the close ask
// nothing. An open that also left a part of the file out keeps the mark.
TEST_F(SampleWork, AnOpenThatKeepsAModuleAsStoredLeavesTheConfigurationUnmodified)
{
    InstallEveryView(window, ended);
    frmMain& m = *window;
    const QString kept = LangText("MA7"); // New's question for an unmodified configuration
    const QByteArray unknownBus = UnknownBusModuleSample();
    const QByteArray record6 = "<Record_Number>6</Record_Number>";
    ASSERT_TRUE(unknownBus.contains(record6));
    const QString loopDriver = inst.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml");
    const struct {
        const char* what;
        std::function<QString()> file; // makes the file to open
        bool modified;
    } cases[] = {
        {"a bus module that is not installed", [&] { return inst.write("data/kept.qrv", unknownBus); }, false},
        {"and a part left out",
         [&] {
             // A record the module does not have: not applied.
             return inst.write("data/kept.qrv", QByteArray(unknownBus)
                                                    .replace(unknownBus.indexOf(record6), record6.size(),
                                                             "<Record_Number>9999</Record_Number>"));
         },
         true},
        {"a loop module whose driver file does not load",
         [&] { return QFile::remove(loopDriver) ? inst.path("data/full-system.qrv") : QString(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.file();
        ASSERT_FALSE(path.isEmpty());
        Flags().ConfigurationModified = false;
        prompts.clear();
        prompts.answerFile(path);
        m.mnuOpen_Click();
        ASSERT_TRUE(Documents().OpenSucceeded);
        const QStringList boxes = prompts.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString(); // the open's one report
        EXPECT_TRUE(boxes[0].contains("Modules kept as the configuration file stores them")) << boxes[0].toStdString();
        EXPECT_EQ(Flags().ConfigurationModified, c.modified);

        // Exit asks to save only what changed (Cancel where it asks).
        prompts.clear();
        if (c.modified)
            prompts.answer(Prompt::Cancel);
        EXPECT_EQ(DocumentCommands::MayClose(), !c.modified);
        EXPECT_EQ(prompts.boxTexts(), c.modified ? QStringList {LangText("MA5")} : QStringList());
        // So does New: an unmodified configuration gets its own question.
        prompts.clear();
        prompts.answer(Prompt::Cancel);
        m.mnuNew_Click();
        EXPECT_EQ(prompts.boxTexts(), QStringList {c.modified ? LangText("MA5") : kept});
        EXPECT_EQ(State().file.ConfigurationPath, path);
        // And Open (Cancel where it asks: no file is chosen).
        prompts.clear();
        if (c.modified)
            prompts.answer(Prompt::Cancel);
        else
            prompts.answerFile(inst.path("data/empty-system.qrv"));
        m.mnuOpen_Click();
        EXPECT_EQ(prompts.boxTexts(), c.modified ? QStringList {LangText("MA5")} : QStringList());
        EXPECT_TRUE(prompts.scriptUsedUp());
    }
}

// The node of a module kept as the file stores it has nothing to show or
// edit: the Expert View hides the grid on it, as on an empty slot. In System
// Configuration, Delete Module takes the kept bus module as it takes any
// module, by the popup and by the Del key: the slot is empty and the save
// writes nothing of it.
TEST_F(SampleWork, AKeptModulesNodeShowsNoGridAndTheKeptBusModuleCanBeDeleted)
{
    InstallEveryView(window, ended);
    frmMain& m = *window;
    const QString unknownBus = inst.write("data/kept.qrv", UnknownBusModuleSample());
    const auto openKept = [&] {
        prompts.clear();
        if (Flags().ConfigurationModified)
            prompts.answer(Prompt::No); // not saved
        prompts.answerFile(unknownBus);
        m.mnuOpen_Click();
        return Documents().OpenSucceeded && SlotModuleNotInstalled(BusSlot);
    };
    ASSERT_TRUE(openKept());

    // The Expert View: no grid on the kept bus module's node, as on an
    // empty slot's; a loop module's shows one.
    m.mnuExpertView_Click();
    ExpertView& expert = ExpertView::of(m);
    const auto gridOn = [&expert](const QString& key) {
        expert.selectNode(key);
        expert.trvExpert_Click();
        return !expert.grid()->isHidden();
    };
    EXPECT_TRUE(gridOn("1_Ins0-0"));
    EXPECT_FALSE(gridOn("9_Mod"));
    EXPECT_TRUE(gridOn("1_Ins0-0"));
    EXPECT_FALSE(gridOn("6_Mod")) << "an empty slot";
    // A loop module whose driver file does not load, likewise.
    ASSERT_TRUE(QFile::remove(inst.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml")));
    ASSERT_TRUE(openKept());
    ASSERT_TRUE(SlotModuleKept(1));
    m.mnuExpertView_Click();
    EXPECT_TRUE(gridOn("2_Ins0-0"));
    EXPECT_FALSE(gridOn("1_Mod"));
    EXPECT_FALSE(gridOn("9_Mod"));
    EXPECT_TRUE(prompts.boxTexts().size() == 1) << prompts.boxTexts().join('|').toStdString(); // the open's report

    // System Configuration: Delete Module on the kept bus module.
    m.mnuSysConfig_Click();
    SystemConfigurationView& system = SystemConfigurationView::of(m);
    QTreeWidgetItem* bus = system.ksdTree()->topLevelItem(0)->child(0);
    ASSERT_EQ(SystemTree::KeyOf(bus), "9_Mod");
    bool deleteEnabled = false;
    system.showPopup = [&](QMenu*) { deleteEnabled = m.action("mnuDelete")->isEnabled(); };
    system.ksdTree()->setCurrentItem(bus);
    system.SystemTreeSlot = BusSlot;
    system.DisplayPopup();
    EXPECT_TRUE(deleteEnabled);
    const auto deleted = [&] {
        const QByteArray saved = BuildRecipeDocument(QDate::currentDate());
        return Slots().SlotModuleType[BusSlot] == "NULL" && Slots().SlotKeptModule[BusSlot] == nullptr
               && !saved.contains("GWZZZZ") && saved.contains("<Module Name=\"No Module\"/><DataAssemblies");
    };
    prompts.clear();
    prompts.answer(Prompt::Yes);
    system.mnuDelete_Click();
    EXPECT_EQ(prompts.boxTexts(), QStringList {LangText("MAIN53")});
    EXPECT_TRUE(deleted());
    EXPECT_TRUE(Flags().ConfigurationModified);
    bus = system.ksdTree()->topLevelItem(0)->child(0);
    EXPECT_EQ(bus->text(0), SystemSlots::NoBusModuleText);
    // The Del key, on the node as the open shows it.
    ASSERT_TRUE(openKept());
    m.mnuSysConfig_Click();
    system.ksdTree()->setCurrentItem(system.ksdTree()->topLevelItem(0)->child(0));
    prompts.clear();
    prompts.answer(Prompt::Yes);
    system.ksdTree_KeyDown(Qt::Key_Delete);
    EXPECT_TRUE(deleted());
    // The views go on without the bus module.
    EXPECT_TRUE(everyViewIsQuiet(m, prompts));
}

// A file given on the command line whose bus module is not installed: while
// the open's report is up, the system tree already shows the slot as not
// installed, with the empty-slot picture, not as a fitted bus module.
TEST_F(SampleWork, TheTreeBehindTheOpensReportShowsAKeptBusModuleAsNotInstalled)
{
    struct Peeking : ScriptedPrompter {
        std::function<void()> atBox;
        Prompt::Answer messageBox(const QString& text, int style, const QString& title) override
        {
            if (atBox)
                atBox();
            return ScriptedPrompter::messageBox(text, style, title);
        }
    } peeking;
    QStringList seen;
    peeking.atBox = [&] {
        const QTreeWidget* tree = SystemConfigurationView::of(*window).ksdTree();
        const QTreeWidgetItem* bus = tree->topLevelItem(0) ? tree->topLevelItem(0)->child(0) : nullptr;
        seen << (bus ? bus->text(0) + QStringLiteral(" / %1").arg(SystemTree::ImageOf(bus)) : QString());
    };
    App().HasCommandLineFile = true;
    State().file.CommandLineFile = inst.write("data/kept.qrv", UnknownBusModuleSample());
    window->openCommandLineFile();
    App().HasCommandLineFile = false;
    ASSERT_TRUE(Documents().OpenSucceeded);
    ASSERT_EQ(peeking.boxTexts().size(), 1) << peeking.boxTexts().join('|').toStdString();
    EXPECT_EQ(seen, QStringList {
                        QStringLiteral("Bus Module Not Installed [ GWZZZZ ] / %1").arg(SystemSlots::ImageEmptySlot)});
}

// A module that is installed but whose driver, value-list or parameter-list
// file does not load (a document type declaration, or any damage) is named in
// the open's one report and in no box after it. Its node in the expert tree stands
// alone, as a module's that is not installed, and the tree goes on: every
// other module shows its classes and instances in the real Expert View, as in
// the parameter tree of the Data Assemblies and Monitor views.
TEST_F(SampleWork, AModuleWhoseFilesDoNotLoadIsReportedOnceAndTheTreesGoOn)
{
    InstallEveryView(window, ended);
    frmMain& m = *window;
    const QByteArray doctype = "<!DOCTYPE dataroot [<!ENTITY e \"x\">]>\n";
    struct Case {
        int slot;
        const char* id;
        const char* kind;
        bool doctype; // else cut short
    } const cases[] = {
        {9, "GWENETIP", "drv", true},      {9, "GWENETIP", "prmv", false},    {1, "TCMSGL100000", "drv", true},
        {2, "TCMPRO100011", "prmv", true}, {4, "TCMTRI300000", "drv", false}, {2, "TCMPRO100011", "pl", false},
        {9, "GWENETIP", "pl", true},
    };
    for (const Case& c : cases) {
        const QString file = QStringLiteral("%1_%2_En.xml").arg(c.id, c.kind);
        SCOPED_TRACE(file.toStdString());
        const QString relative = QStringLiteral("data/Drivers/%1/En/%2").arg(c.id, file);
        QFile original(inst.path(relative));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        QByteArray damaged = bytes;
        if (c.doctype)
            damaged.insert(damaged.indexOf('\n') + 1, doctype);
        else
            damaged.truncate(damaged.size() / 2);
        inst.write(relative, damaged);

        prompts.clear();
        Flags().ConfigurationModified = false;
        prompts.answerFile(inst.path("data/full-system.qrv"));
        m.mnuOpen_Click();
        ASSERT_TRUE(Documents().OpenSucceeded);
        const QStringList boxes = prompts.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("slot %1 (%2)").arg(c.slot).arg(c.id))) << boxes[0].toStdString();
        EXPECT_EQ(boxes[0].count(file + " does not load"), 1) << boxes[0].toStdString();

        prompts.clear();
        visitEveryExpertNode(m);
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
        ExpertView& view = ExpertView::of(m);
        for (int s : {1, 2, 4, 9}) {
            const QTreeWidgetItem* module = view.node(QStringLiteral("%1_Mod").arg(s));
            EXPECT_TRUE(module && (module->childCount() == 0) == (s == c.slot)) << "slot " << s;
        }
        EXPECT_TRUE(view.node("8_Mod")) << "the tree goes on to the last slot";
        m.mnuDataAssemblies_Click();
        m.mnuMonitorParams_Click();
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
        const auto parameters = LoadParameterTree();
        for (int s : {1, 2, 4}) {
            const TreeNode* module = parameters->find(QStringLiteral("%1_Mod").arg(s));
            EXPECT_TRUE(module && module->children.empty() == (s == c.slot)) << "slot " << s;
        }
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
        inst.write(relative, bytes);
    }
    SetDecimalSeparator(".");
}

// Installed modules without their parameter-list files: the open's one
// report names each file once, and nothing after it does; the modules' nodes
// stand alone in the trees. A made-up installation, which has every file of
// its modules, opens without a box.
TEST_F(SampleWork, AParameterListThatDoesNotLoadIsNamedOnceInTheOpensReport)
{
    InstallEveryView(window, ended);
    frmMain& m = *window;
    const QStringList ids = {"GWENETIP", "TCMSGL100000", "TCMPRO100011", "TCMTRI300000"};
    for (const QString& id : ids)
        ASSERT_TRUE(QFile::remove(ParameterListFile(id)));
    prompts.clear();
    openFull();
    ASSERT_TRUE(Documents().OpenSucceeded);
    const QStringList boxes = prompts.boxTexts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    for (const QString& id : ids) {
        const QString file = QDir::toNativeSeparators(ParameterListFile(id));
        EXPECT_EQ(boxes[0].count(file + " does not load"), 1) << boxes[0].toStdString();
    }

    prompts.clear();
    visitEveryExpertNode(m);
    ExpertView& view = ExpertView::of(m);
    for (int s : {1, 2, 4, 9}) {
        const QTreeWidgetItem* module = view.node(QStringLiteral("%1_Mod").arg(s));
        ASSERT_TRUE(module) << "slot " << s;
        EXPECT_EQ(module->childCount(), 0) << "slot " << s;
    }
    view.selectNode("4_Mod");
    view.trvExpert_Click();
    EXPECT_EQ(view.model()->rowCount(), 0);
    m.mnuDataAssemblies_Click();
    m.mnuMonitorParams_Click();
    m.mnuConWizard_Click();
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();

    const QString madeUp = TempInstallation::madeUp() + QStringLiteral("/p400/data");
    if (!QFileInfo::exists(madeUp + "/system.qrv"))
        GTEST_SKIP() << "no made-up installation in " << madeUp.toStdString();
    for (const QString& id : QDir(madeUp + "/Drivers").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ASSERT_TRUE(copyTree(madeUp + "/Drivers/" + id, inst.path("data/Drivers/" + id)));
    ASSERT_TRUE(QFile::copy(madeUp + "/system.qrv", inst.path("data/system.qrv")));
    prompts.clear();
    Flags().ConfigurationModified = false;
    prompts.answerFile(inst.path("data/system.qrv"));
    m.mnuOpen_Click();
    ASSERT_TRUE(Documents().OpenSucceeded);
    EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
    visitEveryExpertNode(m);
    m.mnuDataAssemblies_Click();
    EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
    EXPECT_GT(ExpertView::of(m).node("1_Mod")->childCount(), 0);
}

// A damaged lookup file of the installation (the driver lookup, the class
// lookup: cut short, or with a document type declaration) is named, with its
// path, in the open's one report and in no box after it: not by the views the
// open rebuilds, nor when the user goes through every node of the Expert View,
// the Data Assemblies and Monitor views. The modules' nodes stand in the
// trees; where the class lookup is missing they stand alone. Both locales.
TEST_F(SampleWork, AnInstallationLookupThatDoesNotLoadIsNamedOnceInTheOpensReport)
{
    InstallEveryView(window, ended);
    frmMain& m = *window;
    struct Case {
        const char* separator;
        const char* file;
        bool doctype; // else cut short
    } const cases[] = {
        {".", "driver_lookup.xml", false}, {".", "driver_lookup.xml", true}, {".", "Class_Lookup.xml", false},
        {".", "Class_Lookup.xml", true},   {",", "driver_lookup.xml", true}, {",", "Class_Lookup.xml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.separator) + " " + c.file + (c.doctype ? " with a document type" : " cut short"));
        const bool eu = QString(c.separator) == ",";
        SetDecimalSeparator(c.separator);
        const QString relative = QStringLiteral("data/core/%1/%2").arg(eu ? "Eu" : "En", c.file);
        QFile original(inst.path(relative));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        QByteArray damaged = bytes;
        if (c.doctype)
            damaged.insert(damaged.indexOf('\n') + 1, "<!DOCTYPE dataroot [<!ENTITY e \"x\">]>\n");
        else
            damaged.truncate(damaged.size() / 2);
        inst.write(relative, damaged);

        prompts.clear();
        Flags().ConfigurationModified = false;
        prompts.answerFile(inst.path(eu ? "data/full-system-eu.qrv" : "data/full-system.qrv"));
        m.mnuOpen_Click();
        ASSERT_TRUE(Documents().OpenSucceeded);
        const QStringList boxes = prompts.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        const QString path = QDir::toNativeSeparators(inst.path(relative));
        EXPECT_EQ(boxes[0].count(path + " does not load"), 1) << boxes[0].toStdString();

        prompts.clear();
        visitEveryExpertNode(m);
        m.mnuDataAssemblies_Click();
        m.mnuMonitorParams_Click();
        m.mnuConWizard_Click();
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
        const bool classes = QString(c.file) != "Class_Lookup.xml";
        ExpertView& view = ExpertView::of(m);
        for (int s : {1, 2, 4, 9}) {
            const QTreeWidgetItem* module = view.node(QStringLiteral("%1_Mod").arg(s));
            EXPECT_TRUE(module && (module->childCount() > 0) == classes) << "slot " << s;
        }
        EXPECT_TRUE(view.node("8_Mod")) << "the tree goes on to the last slot";
        const auto parameters = LoadParameterTree();
        EXPECT_EQ(parameters->find("1_Mod") != nullptr, classes);
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
        inst.write(relative, bytes);
    }
}

// A module id read from a file names a folder of data/Drivers and nothing
// else: with "../x" in slot 9 (kept after the open reports it) and in a loop
// slot, nothing the user goes through - the open, every expert node, the
// data assemblies, the summary and its Save, the print preview, the
// device-file dialog - looks at, lists or opens a path that leads out of
// data/Drivers, or anything in the folders "../x" would name.
TEST_F(SampleWork, NoModuleIdFromAFileLeadsOutOfTheDriverFolder)
{
    InstallEveryView(window, ended);
    frmMain& m = *window;
    State().PLCProductName = QStringLiteral("Line Controller"); // the device-file dialog, not the wizard
    // Folders "../x" would name, laid out as a driver folder.
    QStringList decoys;
    for (const char* folder : {"data/x", "x"}) {
        for (const char* file : {"x_drv_En.xml", "x_prmv_En.xml", "x_pl_En.xml", "Summary.htm"})
            inst.write(QStringLiteral("%1/En/%2").arg(folder, file), "<r/>");
        decoys << QDir::cleanPath(inst.path(folder));
    }
    const QString drivers = QDir::cleanPath(Paths::appPath() + "/data/Drivers");
    QString path = variantOfFull(inst, "escape.qrv", "<BCM-Module Name=\"GWENETIP\"", "<BCM-Module Name=\"../x\"");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    bytes.replace("<Module Name=\"TCMPRO100011\"", "<Module Name=\"../x\"");
    path = inst.write("data/escape.qrv", bytes);

    AccessLog log;
    prompts.answerFile(path);
    m.mnuOpen_Click();
    ASSERT_TRUE(Documents().OpenSucceeded);
    ASSERT_EQ(Slots().SlotModuleType[9], "../x");
    visitEveryExpertNode(m);
    m.mnuDataAssemblies_Click();
    m.mnuMonitorParams_Click();
    const QString copy = inst.path("summary-copy.htm");
    bool saved = false;
    onEveryModal([&] { Hooks().ShowSummary(m); },
                 [&](QWidget* modal) {
                     if (auto* summary = qobject_cast<frmShowSummary*>(modal)) {
                         prompts.answerFile(copy);
                         summary->cmdSave->click();
                         saved = true;
                     }
                     modal->close();
                 });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFile::exists(copy));
    onEveryModal([&] { Hooks().ShowPrintPreview(m); }, [](QWidget* modal) { modal->close(); });
    onEveryModal([&] { m.ShowGSDEditor(); }, [](QWidget* modal) { modal->close(); });
    EXPECT_EQ(log.escapingFrom(drivers, decoys).join('\n').toStdString(), "");
}

// The drag icon's name in config_gen.xml names a picture of the Images folder
// under data/core and nothing else: a path ("../x", an absolute path, "\"
// separators) reads nothing outside the installation folder when the driver
// tree is pressed, though a picture lies where the path leads; such a name is
// named once when the settings are read and no press shows a box. The plain
// name of the installed picture is read from the Images folder.
TEST_F(SampleWork, TheDragIconNameFromTheSettingsNamesAPictureOfTheImagesFolder)
{
    frmMain& m = *window;
    m.mnuSysConfig_Click();
    SystemConfigurationView& system = SystemConfigurationView::of(m);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString decoy = outside.filePath("decoy.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(decoy));
    const QString images = inst.path("data/core/En/Images");
    const QString upward = QDir(images).relativeFilePath(decoy);
    ASSERT_TRUE(upward.startsWith("../"));
    QFile settings(inst.path("data/core/config_gen.xml"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray sample = settings.readAll();
    settings.close();
    const QString root = QDir::cleanPath(inst.root());
    for (const QString& name :
         {upward, QString(upward).replace(QLatin1Char('/'), QLatin1Char('\\')), decoy, QString("..")}) {
        SCOPED_TRACE(name.toStdString());
        QByteArray bytes = sample;
        bytes.replace("<Value>drag_driver.gif</Value>", "<Value>" + name.toUtf8() + "</Value>");
        inst.write("data/core/config_gen.xml", bytes);
        prompts.clear();
        ASSERT_TRUE(LoadInitialConfiguratorDriver());
        ASSERT_EQ(App().DragIconFile, name);
        EXPECT_EQ(prompts.boxTexts(), QStringList {DragIconNameText(name)});
        prompts.clear();
        AccessLog log;
        QTreeWidgetItem* pressed = system.trvMain()->itemAt(QPoint(2, 2));
        ASSERT_NE(pressed, nullptr);
        system.PressedDriverNode = nullptr;
        for (int press = 0; press < 3; ++press)
            system.trvMain_MouseDown(Qt::LeftButton, QPoint(2, 2));
        EXPECT_EQ(system.PressedDriverNode, pressed) << "the press goes on without a picture";
        EXPECT_EQ(log.outside(root).join('\n').toStdString(), "");
        EXPECT_FALSE(log.opened()) << "no picture is read";
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
    }
    inst.write("data/core/config_gen.xml", sample);
    prompts.clear();
    ASSERT_TRUE(LoadInitialConfiguratorDriver());
    AccessLog log;
    system.trvMain_MouseDown(Qt::LeftButton, QPoint(2, 2));
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
    EXPECT_TRUE(log.opened()) << "the installed picture is read";
    EXPECT_EQ(log.outside(root).join('\n').toStdString(), "");
}

// The expert view by the keyboard alone: down the tree to a node, Return
// shows its grid, Tab goes to the grid, the arrows to a row; F2 opens the
// value's editor, typing and Return store the value, Esc leaves it, and
// Return on a row opens the editor as F2 does.
TEST_F(SampleWork, TheExpertViewIsWorkedByKeysAlone)
{
    frmMain& m = fullSampleInFront();
    ASSERT_TRUE(Documents().OpenSucceeded);
    m.mnuExpertView_Click();
    QApplication::processEvents();
    ExpertView& view = ExpertView::of(m);
    QTreeWidget* tree = view.tree();
    QTableView* grid = view.grid();
    QLineEdit* editor = view.textEditor();
    auto press = [](QWidget* w, int key) {
        QTest::keyClick(w, Qt::Key(key));
        QApplication::processEvents();
    };
    auto focused = [] { return QApplication::focusWidget(); };

    tree->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(focused(), tree);
    const QString target = "1_Ins2-0";
    for (int step = 0; step < 200 && SystemTree::KeyOf(tree->currentItem()) != target; ++step) {
        QTreeWidgetItem* at = tree->currentItem();
        press(tree, at && at->childCount() > 0 && !at->isExpanded() ? Qt::Key_Right : Qt::Key_Down);
    }
    ASSERT_EQ(SystemTree::KeyOf(tree->currentItem()), target);
    ASSERT_TRUE(grid->isVisible()) << "the grid shows the node the keys moved to";
    press(tree, Qt::Key_Return);
    ASSERT_TRUE(grid->isVisible()) << "Return shows the node's grid";
    press(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), grid);

    int row = -1;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        if (view.model()->cell(r, ColName) == "Proportional Band")
            row = r;
    ASSERT_GE(row, 0);
    for (int step = 0; step < 100 && grid->currentIndex().row() != row; ++step)
        press(grid, grid->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(grid->currentIndex().row(), row);
    const QString before = view.model()->cell(row, ColValue);
    ASSERT_NE(before, "25.0");

    press(grid, Qt::Key_F2);
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(focused(), editor);
    EXPECT_EQ(editor->text(), before);
    press(editor, Qt::Key_7);
    press(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(view.model()->cell(row, ColValue), before) << "Esc leaves the value";
    EXPECT_FALSE(Flags().ConfigurationModified);
    ASSERT_EQ(focused(), grid);

    press(grid, Qt::Key_F2);
    ASSERT_EQ(focused(), editor);
    QTest::keyClicks(editor, "25");
    press(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(view.model()->cell(row, ColValue), "25.0");
    EXPECT_EQ(view.model()->descriptor(row)->raw_Value, "25.0");
    EXPECT_TRUE(Flags().ConfigurationModified);
    ASSERT_EQ(focused(), grid) << "the keys go on in the grid";

    press(grid, Qt::Key_Return);
    ASSERT_TRUE(editor->isVisible()) << "Return opens the editor as F2 does";
    QTest::keyClicks(editor, "1000"); // outside the limits: refused, with the box every storing key gives
    press(editor, Qt::Key_Return);
    EXPECT_EQ(view.model()->cell(row, ColValue), "25.0");
    ASSERT_EQ(prompts.boxTexts().size(), 1);
    EXPECT_TRUE(prompts.boxTexts()[0].startsWith("Proportional Band: The value must lie between"))
        << prompts.boxTexts()[0].toStdString();
    EXPECT_EQ(editor->text(), "1000") << "the value stays in its editor";
    ASSERT_EQ(focused(), editor);
    press(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(view.model()->cell(row, ColValue), "25.0");
    EXPECT_EQ(focused(), grid);
}

// No command acts past an open editor. A value typed into the grid's editor
// and left there (no Return, no Tab), or an entry picked in its list, is
// stored before each command of the window acts, whichever way the command
// is given (key, toolbar, menu, the close box, a tree click); a typed value
// the editor refuses stops the command, with the editor's box, and leaves
// the value in the open editor.
// A menu opened by its key (Alt+letter), then its item's letter, as the
// user types them: the menu must open.
void typeMenuKeys(frmMain& m, Qt::Key menu, Qt::Key item)
{
    QTest::keyClick(QApplication::focusWidget(), menu, Qt::AltModifier);
    QApplication::processEvents();
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!open) {
        ADD_FAILURE() << "the menu did not open";
        return;
    }
    QTest::keyClick(open, item);
    QApplication::processEvents();
    // Offscreen, the closed menu stays the active window; a window
    // system gives the activation back to the main window.
    if (QWidget* active = QApplication::activeWindow(); active && !active->isVisible())
        QApplication::setActiveWindow(&m);
}

TEST_F(SampleWork, EveryCommandStoresTheOpenEditFirstOrStops)
{
    frmMain& m = fullSampleInFront();
    ASSERT_TRUE(Documents().OpenSucceeded);
    const QString file = State().file.ConfigurationPath;

    // What the commands see, where they would act.
    QString seen;
    DescriptorPtr edited;
    int saves = 0, sends = 0, reads = 0, portOpens = 0;
    Documents().routines.SaveRecipe = [&](const QString&) {
        ++saves;
        seen = edited->default_value;
        return true;
    };
    Hooks().ShowSendRecipe = [&](ViewHost&) {
        ++sends;
        seen = edited->default_value;
    };
    Hooks().ShowReadRecipe = [&](ViewHost&) {
        ++reads;
        seen = edited->default_value;
    };
    Link().portOpen = [] { return false; };
    Link().openPort = [&](const QString&, const QString&) {
        ++portOpens;
        seen = edited->default_value;
        return false;
    };

    const auto treeClick = [&](const QString& key) {
        ExpertView& view = ExpertView::of(m);
        QTreeWidgetItem* n = view.node(key);
        view.tree()->scrollToItem(n);
        QTest::mouseClick(view.tree()->viewport(), Qt::LeftButton, {}, view.tree()->visualItemRect(n).center());
        QApplication::processEvents();
    };
    const auto menuKeys = [&](Qt::Key menu, Qt::Key item) { typeMenuKeys(m, menu, item); };
    bool showAllBefore = false;
    const QString saveQuestion = LangText("MA5");
    const struct {
        const char* what;
        std::function<void()> run;
        std::function<bool()> acted; // the command did its work (or asked its question)
    } commands[] = {
        {"Ctrl+S", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); },
         [&] { return saves == 1; }},
        {"toolbar Save", [&] { m.button(3)->trigger(); }, [&] { return saves == 1; }},
        {"File > Save As",
         [&] {
             prompts.answerFile(inst.path("data/copy.qrv"));
             m.mnuSaveAs->trigger();
         },
         [&] { return saves == 1; }},
        {"toolbar Send", [&] { m.button(12)->trigger(); }, [&] { return sends == 1; }},
        {"toolbar Read", [&] { m.button(11)->trigger(); }, [&] { return reads == 1; }},
        {"Ctrl+N", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier); },
         [&] { return prompts.boxTexts().contains(saveQuestion); }},
        {"toolbar Open", [&] { m.button(2)->trigger(); }, [&] { return prompts.boxTexts().contains(saveQuestion); }},
        {"the close box", [&] { m.close(); }, [&] { return prompts.boxTexts().contains(saveQuestion); }},
        {"a view switch", [&] { m.button(5)->trigger(); },
         [&] { return m.currentView() == ViewPage::SystemConfiguration; }},
        {"a tree click", [&] { treeClick("1_Ins15-0"); },
         [&] { return ExpertView::of(m).model()->cell(0, ColName) == "Module Type Code"; }},
        {"Work Online", [&] { m.mnuWorkOnline->trigger(); }, [&] { return portOpens == 1; }},
        {"Alt+F, A (Save As)",
         [&] {
             prompts.answerFile(inst.path("data/copy.qrv"));
             menuKeys(Qt::Key_F, Qt::Key_A);
         },
         [&] { return saves == 1; }},
        {"Alt+T, E (Show all)", [&] { menuKeys(Qt::Key_T, Qt::Key_E); },
         [&] { return m.mnuShowAll->isChecked() != showAllBefore; }},
        {"Alt+T, O (Work Online)", [&] { menuKeys(Qt::Key_T, Qt::Key_O); }, [&] { return portOpens == 1; }},
    };
    enum Edit {
        Typed,
        Refused,
        Picked,
        ListOpen // the list editor open, nothing picked
    };
    for (const Edit edit : {Typed, Refused, Picked, ListOpen}) {
        const bool list = edit == Picked || edit == ListOpen;
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.what)
                         + (edit == Typed     ? ", typed"
                            : edit == Refused ? ", refused"
                            : edit == Picked  ? ", picked"
                                              : ", list open"));
            ASSERT_TRUE(DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(file)).opened());
            m.mnuExpertView_Click();
            ExpertView& view = ExpertView::of(m);
            view.selectNode(list ? "1_Ins0-0" : "1_Ins2-0");
            view.trvExpert_Click();
            int row = -1;
            for (int r = 0; r < view.model()->rowCount(); ++r)
                if (view.model()->cell(r, ColName) == (list ? "Sensor Type" : "Proportional Band"))
                    row = r;
            ASSERT_GE(row, 0);
            edited = view.model()->descriptor(row);
            const QString before = edited->default_value;
            const QRect cell = view.grid()->visualRect(view.model()->index(row, ColValue));
            QTest::mouseClick(view.grid()->viewport(), Qt::LeftButton, {}, cell.center());
            QApplication::processEvents();
            QString shown;
            if (edit == Picked) {
                ASSERT_TRUE(PickFromListByMouse(view.listEditor(), "Type K"));
                shown = "Type K";
            } else if (edit == ListOpen) {
                ASSERT_TRUE(view.listEditor()->isVisible());
                shown = before;
                // An earlier edit, so that New, Open and closing ask as
                // they do after the other edits.
                Flags().ConfigurationModified = true;
            } else {
                ASSERT_TRUE(view.textEditor()->isVisible());
                QTest::keyClicks(view.textEditor(), edit == Typed ? "30" : "1000");
                shown = view.textEditor()->text();
            }
            seen.clear();
            saves = sends = reads = portOpens = 0;
            showAllBefore = m.mnuShowAll->isChecked();
            prompts.clear();
            prompts.answer(Prompt::Cancel); // to the save question of New, Open and closing
            c.run();
            QApplication::processEvents();
            if (edit == Refused) {
                EXPECT_FALSE(c.acted()) << "the command stops";
                ASSERT_EQ(prompts.boxTexts().size(), 1) << prompts.boxTexts().join('|').toStdString();
                EXPECT_TRUE(prompts.boxTexts()[0].startsWith("Proportional Band: The value must lie between"))
                    << prompts.boxTexts()[0].toStdString();
                EXPECT_EQ(edited->default_value, before);
                EXPECT_TRUE(view.textEditor()->isVisible());
                EXPECT_EQ(view.textEditor()->text(), shown) << "the value stays in its editor";
                EXPECT_EQ(m.currentView(), ViewPage::Expert);
                QTest::keyClick(view.textEditor(), Qt::Key_Escape);
            } else {
                EXPECT_TRUE(c.acted()) << prompts.boxTexts().join('|').toStdString();
                EXPECT_EQ(edited->default_value, edit == Typed ? QString("30.0") : shown);
                if (!seen.isEmpty())
                    EXPECT_EQ(seen, edited->default_value) << "what the command saw";
                EXPECT_FALSE(view.textEditor()->isVisible() || view.listEditor()->isVisible());
                EXPECT_FALSE(view.editorOpen()) << "closed, not only hidden";
                // Where the view stays in front, the keys are the grid's, on
                // the edited cell (a click in the tree gives them to the tree).
                if (m.currentView() == ViewPage::Expert && std::string(c.what) != "a tree click") {
                    EXPECT_EQ(QApplication::focusWidget(), view.grid()) << "the keys are the grid's";
                    EXPECT_EQ(view.grid()->currentIndex(), view.model()->index(row, ColValue));
                }
            }
            EXPECT_FALSE(ended);
            EXPECT_FALSE(m.mnuWorkOnline->isChecked());
        }
    }
    Link() = LinkAccess {};
}

// What the keys do after a command stored the open edit: the editor is
// closed, not only hidden, and the keys are the grid's, on the cell that was
// edited. The next typed character opens the row's editor with it, on the
// screen; nothing typed where no editor shows is stored or saved.
TEST_F(SampleWork, AfterACommandStoredTheEditTheNextKeysAreTheGrids)
{
    frmMain& m = fullSampleInFront("data/every-module.qrv");
    ASSERT_TRUE(Documents().OpenSucceeded);
    const QString file = State().file.ConfigurationPath;
    QByteArray record;
    const auto savedRangeHigh = [&] {
        // Tunnel Kiln's first Range High, as the file holds it.
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray bytes = f.readAll();
        const int module = bytes.indexOf("ModName=\"Tunnel Kiln\"");
        const int at = bytes.indexOf("<Record_Number>" + record + "</Record_Number>", module);
        if (module < 0 || at < 0 || at > bytes.indexOf("</Module>", module))
            return QByteArray();
        return bytes.mid(at, bytes.indexOf("</Parameter>", at) - at);
    };
    const QString tunnelKiln = "5_Cls0";

    typeMenuKeys(m, Qt::Key_V, Qt::Key_E);
    ASSERT_EQ(m.currentView(), ViewPage::Expert);
    ExpertView& view = ExpertView::of(m);
    QTableView* grid = view.grid();
    QLineEdit* txt = view.textEditor();
    EXPECT_EQ(QApplication::focusWidget(), view.tree()) << "the view opens with the keys in its tree";
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(m.statusText(1), LangText("SBAR6"));
    QTreeWidgetItem* input = view.node(tunnelKiln);
    ASSERT_NE(input, nullptr);
    view.tree()->scrollToItem(input);
    QTest::mouseClick(view.tree()->viewport(), Qt::LeftButton, {}, view.tree()->visualItemRect(input).center());
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(m.statusText(1), QString()) << "a grid is shown: no class to choose";
    int row = -1;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        if (view.model()->cell(r, ColAddress) == "5.0.0.2")
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_EQ(view.model()->cell(row, ColName), "Range High");
    ASSERT_EQ(view.model()->cell(row, ColValue), "1370");
    record = view.model()->cell(row, ColRecord).toLatin1();
    const auto rangeHigh = [&] { return view.model()->cell(row, ColValue); };
    const auto noEditor = [&] {
        EXPECT_FALSE(txt->isVisible() || view.listEditor()->isVisible());
        EXPECT_FALSE(view.editorOpen()) << "closed, not only hidden";
        EXPECT_FALSE(grid->isPersistentEditorOpen(grid->currentIndex()));
        EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the keys are the grid's";
        EXPECT_EQ(grid->currentIndex(), view.model()->index(row, ColValue)) << "on the cell that was edited";
    };

    const QRect cell = grid->visualRect(view.model()->index(row, ColValue));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(txt->isVisible());
    QTest::keyClick(txt, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(txt, "1100");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(m.statusText(1), LangText("SAV3"));
    EXPECT_EQ(rangeHigh(), "1100");
    EXPECT_TRUE(savedRangeHigh().contains("<Text>1100</Text>")) << savedRangeHigh().toStdString();
    EXPECT_FALSE(Flags().ConfigurationModified);
    noEditor();

    // The next keys: Ctrl+A is the grid's; a digit opens the editor with it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(txt->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_9);
    ASSERT_TRUE(txt->isVisible()) << "a typed key opens the row's editor";
    EXPECT_EQ(txt->text(), "9");
    QTest::keyClicks(QApplication::focusWidget(), "00");
    EXPECT_EQ(txt->text(), "900");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(txt->isVisible());
    EXPECT_EQ(rangeHigh(), "900");
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(savedRangeHigh().contains("<Text>1100</Text>")) << "not saved yet";

    // Return and F2 open the editor after a command too; Tab moves on.
    const struct {
        const char* what;
        Qt::Key key;
        bool opens;
    } keys[] = {{"Return", Qt::Key_Return, true}, {"F2", Qt::Key_F2, true}, {"Tab", Qt::Key_Tab, false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        grid->setCurrentIndex(view.model()->index(row, ColValue));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        ASSERT_TRUE(txt->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        noEditor();
        QTest::keyClick(QApplication::focusWidget(), k.key);
        EXPECT_EQ(txt->isVisible(), k.opens);
        if (k.opens)
            QTest::keyClick(txt, Qt::Key_Escape);
        else
            EXPECT_EQ(grid->currentIndex(), view.model()->index(row, ColUnits));
    }
    EXPECT_TRUE(savedRangeHigh().contains("<Text>900</Text>")) << savedRangeHigh().toStdString();
    EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
}

// A rename by F2 in the system tree: the renamed node stays current and
// keeps the keys; Down goes on to the next slot, not to the top.
TEST_F(SampleWork, ARenameByF2KeepsTheRenamedNodeCurrent)
{
    frmMain& m = fullSampleInFront();
    ASSERT_TRUE(Documents().OpenSucceeded);
    m.mnuSysConfig_Click();
    QTreeWidget* tree = SystemConfigurationView::of(m).ksdTree();
    tree->setFocus(Qt::TabFocusReason);
    QTreeWidgetItem* loop1 = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (SystemTree::KeyOf(*it) == SystemSlots::NodeKey(1))
            loop1 = *it;
    ASSERT_NE(loop1, nullptr);
    tree->setCurrentItem(loop1);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tree);

    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "F2 opens the name's editor";
    editor->selectAll();
    QTest::keyClicks(editor, "Quench Tank");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return Slots().SlotModuleName[1] == "Quench Tank"; }, 5000));
    QApplication::processEvents();

    EXPECT_EQ(SystemTree::KeyOf(tree->currentItem()).toStdString(), SystemSlots::NodeKey(1).toStdString())
        << "the renamed node is current";
    EXPECT_TRUE(tree->currentItem() && tree->currentItem()->text(0).startsWith("Quench Tank"));
    ASSERT_EQ(QApplication::focusWidget(), tree) << "the tree keeps the keys";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(SystemTree::KeyOf(tree->currentItem()).toStdString(), SystemSlots::NodeKey(2).toStdString())
        << "Down goes on to the next slot";
}

} // namespace
