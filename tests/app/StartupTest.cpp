/*
 * Runs the program's startup against a temporary installation, first one step at a time (settings
 * file, language file, locale, driver inventory, command line, instance lock), then as a whole
 * through RunStartup. StartRun supplies the hooks a window system would fill and records their
 * calls, while ScriptedPrompter collects the message boxes, so a test compares results, calls and
 * boxes. The steps write to program state shared by the whole process, so a test that loops over
 * cases resets or clears that state before it reads again. The decimal separator has to be set
 * before the language texts are loaded, because it chooses the "En" or "Eu" folder they come from.
 */
#include "app/Settings.h"
#include "model/AppState.h"
#include "link/LinkState.h"
#include "app/Startup.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Puts the texts one after another into elements of the same name; the settings reader goes by
// their order, not by element names. {"DragIcon", "drag.gif"} gives
// <config_gen><c>DragIcon</c><c>drag.gif</c></config_gen>. Nothing is escaped, so a text must hold
// no markup characters.
QByteArray settingsXml(const QStringList& texts)
{
    QByteArray xml = "<config_gen>";
    for (const QString& t : texts)
        xml += "<c>" + t.toUtf8() + "</c>";
    return xml + "</config_gen>";
}

// Googletest builds a new fixture object for each test, so each starts with its own installation
// and clock. SetUp sets the clock, the separator and the error flag but does not reset the rest of
// the program state; a test that depends on other values clears them itself.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        installClock(&clock);
        // A point selects the "En" variant, so the files the tests write below data/core/En are
        // the ones that are read.
        SetDecimalSeparator(QStringLiteral("."));
        Flags().ShowErrorMessages = 1;
    }
    // The clock is a member and dies with the fixture, so it is taken out of the program before
    // that.
    void TearDown() override { installClock(nullptr); }
    void loadTexts()
    {
        // Cleared first, so that a text left from an earlier load cannot answer for one the file
        // under test fails to give.
        State().LanguageTexts.clear();
        LoadSecondaryConfiguratorDriver();
    }
    TempInstallation inst;
    FakeClock clock;
};

// ------------------------------------------------------------ settings file

struct SettingsCase {
    const char* name;
    // Keys and values in turn, as the reader takes them.
    QStringList texts;
    // What the loader returns: false means the startup must not continue.
    bool goesOn;
    // The icon name held after the load; empty when the file gave none.
    const char* dragIcon;
};

TEST_F(StartupFixture, SettingsFileWalk)
{
    // The reader takes texts in pairs from the front. In the second row "Address" takes "DragIcon"
    // as its value, which leaves "drag.gif" standing as a key, so no icon is set. Keys must match
    // exactly, letter case and blanks included. A last key without a value is tolerated for
    // Language but makes the load fail for UserName.
    const SettingsCase cases[] = {
        {"pair with any element names", {"DragIcon", "drag.gif"}, true, "drag.gif"},
        {"DragIcon consumed as a value", {"Address", "DragIcon", "drag.gif"}, true, ""},
        {"key in other letter case", {"dragicon", "drag.gif"}, true, ""},
        {"key with a leading blank", {" DragIcon", "drag.gif"}, true, ""},
        {"later pair replaces", {"DragIcon", "a.gif", "DragIcon", "b.gif"}, true, "b.gif"},
        {"Language last ends quietly", {"DragIcon", "a.gif", "Language"}, true, "a.gif"},
        {"UserName last ends the program", {"UserName"}, false, ""},
        {"Port not numeric is ignored", {"Port", "COM3", "DragIcon", "a.gif"}, true, "a.gif"},
        {"Port out of range is ignored", {"Port", "70000", "DragIcon", "a.gif"}, true, "a.gif"},
        {"UseProxy not boolean is ignored", {"UseProxy", "maybe", "DragIcon", "a.gif"}, true, "a.gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The icon name outlives a pass of the loop; without this a row that expects none would
        // see the one of the row before.
        App().DragIconFile.clear();
        inst.write("data/core/config_gen.xml", settingsXml(c.texts));
        ScriptedPrompter prompts;
        EXPECT_EQ(LoadInitialConfiguratorDriver(), c.goesOn);
        EXPECT_EQ(App().DragIconFile, QString::fromUtf8(c.dragIcon));
        // The loader shows nothing even when it returns false. The box for that case comes from
        // RunStartup, as the last test of this file checks.
        EXPECT_TRUE(prompts.shown.isEmpty());
    }
}

// A core file that does not load is named with its path, so that the user
// can find it.
TEST_F(StartupFixture, SettingsFileMissingIsNamedAndStartGoesOn)
{
    QFile::remove(inst.path("data/core/config_gen.xml"));
    ScriptedPrompter prompts;
    // A file that cannot be loaded still returns true and leaves the settings as they were, unlike
    // a loaded file that breaks off after a key such as UserName.
    EXPECT_TRUE(LoadInitialConfiguratorDriver());
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Failed to load xml data from file.\r\n"
                                               + QDir::toNativeSeparators(inst.path("data/core/config_gen.xml"))});
    EXPECT_TRUE(App().DragIconFile.isEmpty());
}

// A drag icon name that is no plain file name is named once, when the
// settings are read; a plain name says nothing there.
TEST_F(StartupFixture, ADragIconNameThatIsNoFileNameIsNamedOnce)
{
    // The second value tells whether the name brings a message. A path separator of either kind is
    // enough for one, and so is ".." by itself.
    const std::pair<const char*, bool> names[] = {
        {"drag.gif", false}, {"../drag.gif", true}, {"/tmp/drag.gif", true}, {"Images\\drag.gif", true}, {"..", true},
    };
    for (const auto& [name, named] : names) {
        SCOPED_TRACE(name);
        inst.write("data/core/config_gen.xml", settingsXml({"DragIcon", name}));
        ScriptedPrompter prompts;
        EXPECT_TRUE(LoadInitialConfiguratorDriver());
        // The name is stored as written even when it is reported; the message does not replace or
        // empty it.
        EXPECT_EQ(App().DragIconFile, name);
        EXPECT_EQ(prompts.boxTexts(), named ? QStringList {DragIconNameText(name)} : QStringList());
        if (named)
            EXPECT_TRUE(prompts.boxTexts().value(0).contains(name));
    }
}

// Ties the shipped settings to the shipped pictures: renaming the icon in one place and not in the
// other fails here.
TEST_F(StartupFixture, SampleSettingsGiveTheDragIcon)
{
    ScriptedPrompter prompts;
    EXPECT_TRUE(LoadInitialConfiguratorDriver());
    EXPECT_EQ(App().DragIconFile, "drag_driver.gif");
    EXPECT_TRUE(QFileInfo::exists(inst.path("data/core/En/Images/drag_driver.gif")));
}

TEST_F(StartupFixture, SettingsFilesNestedTooDeepAreReportedAndStartGoesOn)
{
    // A key written inside nested elements is their whole text; nested past
    // the bound the file is one that does not load.
    auto nested = [](int depth, const QByteArray& text) {
        // Wraps the text in `depth` elements: depth 2 around "one" gives <x><x>one</x></x>.
        return QByteArray("<x>").repeated(depth) + text + QByteArray("</x>").repeated(depth);
    };
    struct Case {
        const char* why;
        int depth;
        bool loads;
    };
    // The bound lies somewhere between the two depths; the test does not fix its exact value.
    const Case cases[] = {{"ten levels", 10, true}, {"100,000 levels", 100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        App().DragIconFile.clear();
        State().LanguageTexts.clear();
        // The key is split over an inner element too: "Drag" and "Icon" must be joined to
        // "DragIcon" before the key can match and take "drag.gif" as its value.
        inst.write("data/core/config_gen.xml",
                   "<config_gen><c>" + nested(c.depth, "Drag<y>Icon</y>") + "</c><c>drag.gif</c></config_gen>");
        inst.write("data/core/En/config_language.xml", "<config_language><LangItemID>K1</LangItemID><LangText>"
                                                           + nested(c.depth, "one") + "</LangText></config_language>");
        ScriptedPrompter prompts;
        // True at both depths: nesting past the bound is treated like a missing file, with a
        // message and no settings taken.
        EXPECT_TRUE(LoadInitialConfiguratorDriver());
        LoadSecondaryConfiguratorDriver();
        EXPECT_EQ(App().DragIconFile, c.loads ? "drag.gif" : "");
        EXPECT_EQ(State().LanguageTexts.value("K1"), c.loads ? "one" : "");
        // The boxes are expected in the order of the two loads, settings before language.
        const QStringList named = {"Failed to load xml data from file.\r\n"
                                       + QDir::toNativeSeparators(inst.path("data/core/config_gen.xml")),
                                   "Failed to load xml data from file.\r\n"
                                       + QDir::toNativeSeparators(inst.path("data/core/En/config_language.xml"))};
        EXPECT_EQ(prompts.boxTexts(), c.loads ? QStringList() : named);
    }
}

// ------------------------------------------------------------ language file

TEST_F(StartupFixture, LanguageFilePairing)
{
    // An id and a text pair up in either order, so "two" goes to K2, which follows it. The empty
    // text gives A nothing, and "bee" goes to B rather than back to A. The unknown element is
    // passed over, and the last id has no text left to pair with.
    inst.write("data/core/En/config_language.xml",
               "<config_language>"
               "<LangItemID>K1</LangItemID><LangText>one</LangText>"
               "<LangText>two</LangText><LangItemID>K2</LangItemID>"
               "<LangItemID>A</LangItemID><LangText></LangText><LangItemID>B</LangItemID><LangText>bee</LangText>"
               "<Other>x</Other>"
               "<LangItemID>K3</LangItemID><LangText>  padded  </LangText>"
               "<LangItemID>left</LangItemID>"
               "</config_language>");
    ScriptedPrompter prompts;
    loadTexts();
    EXPECT_EQ(LangText("K1"), "one");
    EXPECT_EQ(LangText("K2"), "two");
    EXPECT_EQ(LangText("B"), "bee");
    // A key without a text throws instead of giving an empty string, so a missing text cannot pass
    // unseen.
    EXPECT_THROW(LangText("A"), Failure);
    EXPECT_THROW(LangText("left"), Failure);
    // Blanks around a text belong to it and are kept.
    EXPECT_EQ(LangText("K3"), "  padded  ");
    EXPECT_EQ(LangText("k1"), "one"); // keys without regard to case
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(StartupFixture, DuplicateLanguageKeyKeepsFirstAndIsReportedOnce)
{
    // Keys are compared without regard to letter case, so "k1" and the second "K1" both repeat the
    // first. That makes two duplicates but a single box, and K2 behind them proves that the load
    // did not stop there.
    inst.write("data/core/En/config_language.xml", "<config_language>"
                                                   "<LangItemID>K1</LangItemID><LangText>first</LangText>"
                                                   "<LangItemID>k1</LangItemID><LangText>second</LangText>"
                                                   "<LangItemID>K1</LangItemID><LangText>third</LangText>"
                                                   "<LangItemID>K2</LangItemID><LangText>after</LangText>"
                                                   "</config_language>");
    ScriptedPrompter prompts;
    loadTexts();
    EXPECT_EQ(LangText("K1"), "first");
    EXPECT_EQ(LangText("K2"), "after"); // loading went on
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrSlpashLoadConfigurationDriverHandler"});
}

TEST_F(StartupFixture, SampleLanguageFilesHoldTheSameKeysWithoutDuplicates)
{
    for (const char* variant : {"En", "Eu"}) {
        SCOPED_TRACE(variant);
        // The separator has to be changed before loadTexts, since it decides which of the two
        // language files is read.
        SetDecimalSeparator(QString::fromLatin1(variant) == "En" ? "." : ",");
        ScriptedPrompter prompts;
        loadTexts();
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
        // A lower limit, so that two files that had both lost most of their texts would not pass
        // as equal.
        EXPECT_GT(State().LanguageTexts.size(), 90);
    }
    SetDecimalSeparator(".");
    loadTexts();
    // A copy, not a reference: the next loadTexts clears the shared table.
    const auto en = State().LanguageTexts;
    SetDecimalSeparator(",");
    loadTexts();
    // Equal counts together with each "En" key being found in "Eu" prove the two key sets the
    // same; the loop alone would miss a key that exists in "Eu" and not in "En".
    EXPECT_EQ(en.keys().size(), State().LanguageTexts.keys().size());
    for (const auto& k : en.keys())
        EXPECT_TRUE(State().LanguageTexts.contains(k)) << k.toStdString();
}

// ------------------------------------------------------------ locale

TEST(StartupLocale, DecimalSeparatorChoosesTheVariant)
{
    struct Row {
        const char* locale;
        const char* sep;
        const char* folder;
    };
    // The separator decides, not the language: en_GB shares "En" with en_US because both write a
    // point, while German and French share "Eu" through the comma.
    const Row rows[] = {{"en_US", ".", "En"}, {"de_DE", ",", "Eu"}, {"fr_FR", ",", "Eu"}, {"en_GB", ".", "En"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.locale);
        SetDecimalSeparator(DecimalSeparatorOf(QLocale(QString::fromLatin1(r.locale))));
        EXPECT_EQ(State().locale.DecimalSeparator, r.sep);
        EXPECT_EQ(State().locale.NumberFormatFolder, r.folder);
    }
}

// Stands in for the windows and the display during RunStartup and keeps what was asked of them.
// The hooks hold the address of this object, so it must stay where it was made and outlive the
// run; the hooks of a copy would still write to the original.
struct StartRun {
    QStringList statuses;
    // Calls of all hooks except the status and size ones, in order, so a test can compare the
    // whole sequence.
    QStringList calls;
    QSize screen {1280, 1024};
    // The size the display takes when a switch is asked for. An empty size, which a default-made
    // QSize also is, means that the switch fails.
    QSize afterSwitch {0, 0};
    StartupHooks hooks;
    StartRun()
    {
        // Showing is recorded as "splash" and hiding as "hide", so the two can be told apart in
        // the sequence.
        hooks.showSplash = [this](bool v) { calls << (v ? "splash" : "hide"); };
        hooks.splashStatus = [this](const QString& s) { statuses << s; };
        hooks.screenSize = [this] { return screen; };
        hooks.changeDisplay = [this](qint32& w, qint32& h) {
            // Recorded before the outcome is decided, so a refused switch appears in the calls as
            // well.
            calls << QStringLiteral("switch %1x%2").arg(w).arg(h);
            if (!afterSwitch.isEmpty())
                screen = afterSwitch;
            // Success is reported exactly when `screen` was changed, so a size read after the
            // switch agrees with the answer.
            return !afterSwitch.isEmpty();
        };
        hooks.createMainWindow = [this] { calls << "main"; };
        hooks.showStartDialog = [this] { calls << "start dialog"; };
        hooks.openCommandLineFile = [this] { calls << "open command line"; };
    }
};

// ------------------------------------------------------------ INI port

// Ports COM1 to COM9 mapped to files that exist (present) or not (absent).
struct PortMap {
    // Sets the variables of all nine ports, the absent ones to a path where no file is made, so
    // that neither the test machine's own ports nor its environment have a say in the result.
    explicit PortMap(const TempInstallation& inst, const QList<int>& present)
    {
        for (int n = 1; n <= 9; ++n) {
            const QByteArray var = "CONFIGURATOR_COM" + QByteArray::number(n);
            const QString path = present.contains(n) ? inst.write(QStringLiteral("ports/com%1").arg(n), "")
                                                     : inst.path(QStringLiteral("ports/absent%1").arg(n));
            qputenv(var.constData(), path.toLocal8Bit());
        }
    }
    // The environment belongs to the whole process; without this the ports of one case would reach
    // the tests that follow.
    ~PortMap()
    {
        for (int n = 1; n <= 9; ++n)
            qunsetenv(("CONFIGURATOR_COM" + QByteArray::number(n)).constData());
    }
};

// An INI file that is missing, cut short or gives no number is named with its
// path and the port the program uses instead.
TEST_F(StartupFixture, IniPortCasesThroughTheStartup)
{
    struct Row {
        const char* name;
        const char* ini; // the whole file; nullptr: no INI file
        // The ports that exist during the run.
        QList<int> present;
        // The port expected in use afterwards.
        int port;
        const char* message; // a language text's key, "named" or "unreadable"
    };
    // A configured number that cannot be used gives way to the lowest port present: 5 with ports 2
    // and 4 present becomes 2, with START19 shown. With no port present at all the configured 3
    // stays, without a message. When the file yields no number there is no such search: COM1 is
    // taken even where port 2 is the one present.
    const Row rows[] = {
        {"configured port present", "[Connection]\r\nPort=3\r\n", {1, 3}, 3, nullptr},
        {"configured port missing", "[Connection]\r\nPort=5\r\n", {2, 4}, 2, "START19"},
        {"port beyond 9", "[Connection]\r\nPort=12\r\n", {1}, 1, "START19"},
        {"no port present", "[Connection]\r\nPort=3\r\n", {}, 3, nullptr},
        {"no INI file", nullptr, {1, 2}, 1, "unreadable"},
        {"not a number", "[Connection]\r\nPort=COM2\r\n", {2}, 1, "named"},
        {"cut in the key", "[Connection]\r\nPo", {2}, 1, "named"},
        {"cut in the section", "[Conn", {2}, 1, "named"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ResetProgramState();
        const QString ini = inst.path("data/core/Protected/Kilnyard.ini");
        // Removed in each pass, so that the row without an INI file does not find the one written
        // by the row before.
        QFile::remove(ini);
        if (r.ini)
            inst.write("data/core/Protected/Kilnyard.ini", r.ini);
        PortMap ports(inst, r.present);
        ScriptedPrompter prompts;
        StartRun run;
        // The null pointer leaves out the instance lock, so other running instances play no part
        // here.
        ASSERT_EQ(RunStartup(QString(), QLocale(QStringLiteral("en_US")), nullptr, run.hooks), StartupResult::Running);
        // The number has to arrive in both places, in the serial link and in the communication
        // settings.
        EXPECT_EQ(SerialLink().GNVComm.CommPort, r.port);
        EXPECT_EQ(State().comm.CommPortNumber, r.port);
        // A null message becomes a null QString, which equals neither word, so those rows fall
        // through to the check that nothing was shown.
        const QString message = QString::fromLatin1(r.message);
        if (message == "named" || message == "unreadable") {
            const QString failure = message == "named"
                                        ? "The INI file gives no port number (key Port of section [Connection])."
                                        : "The INI file could not be read.";
            EXPECT_EQ(prompts.boxTexts(),
                      QStringList {failure + "\r\n" + ini
                                   + "\r\nPort COM1 is used until a port is chosen in Communication Properties."});
        } else if (r.message) {
            // The text can be looked up here because the startup has loaded the language file by
            // now.
            EXPECT_EQ(prompts.boxTexts(), QStringList {LangText(message)});
        } else {
            EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
        }
    }
}

// ------------------------------------------------------------ inventory

TEST_F(StartupFixture, DriverInventoryKindsByName)
{
    // The shipped drivers go first, so that the counts come from the five folders made below.
    QDir(inst.path("data/Drivers")).removeRecursively();
    // Made out of order on purpose, to show that the lists are sorted by name. LCM2X counts as a
    // bus driver, so starting with "LCM" is not enough to make a loop driver.
    for (const char* name : {"LCM4801", "LCM2X", "BCMDN", "BCM5", "LCM1A12"})
        QDir().mkpath(inst.path(QStringLiteral("data/Drivers/") + name));
    loadTexts();
    QStringList statuses;
    LoadDataFromAccess([&](const QString& s) { statuses << s; });
    const auto& app = App();
    EXPECT_EQ(app.LoopDriverCount, 2);
    // The lists are counted from 1; LCM1A12 comes before LCM4801 although its folder was made
    // later.
    EXPECT_EQ(app.LoopDriverList[1], "LCM1A12");
    EXPECT_EQ(app.LoopDriverList[2], "LCM4801");
    EXPECT_EQ(app.BusDriverCount, 3);
    EXPECT_EQ(app.BusDriverList[1], "BCM5");
    EXPECT_EQ(app.BusDriverList[2], "BCMDN");
    EXPECT_EQ(app.BusDriverList[3], "LCM2X");
    // Listing the installed drivers does not touch the scan counts.
    EXPECT_EQ(app.LoopDriverScanCount, 0);
    EXPECT_EQ(app.BusDriverScanCount, 0);
    // One status text for each of the five drivers.
    EXPECT_EQ(statuses.size(), 5);
    // The load makes the descriptor table but leaves it empty. Its presence is asserted first
    // because the next line reads from it.
    ASSERT_TRUE(State().descriptors.LiveDescriptors);
    EXPECT_EQ(LiveDescriptors().Count(), 0);
}

// A driver folder in another letter case than the driver lookup names its
// module lists the module as the installation names it: the id a drop of it
// fits, whatever the folder's spelling. A folder the lookup does not name
// lists as it is spelt.
TEST_F(StartupFixture, DriverInventoryNamesEachModuleAsTheInstallationDoes)
{
    QDir drivers(inst.path("data/Drivers"));
    ASSERT_TRUE(drivers.rename("TCMSGL100000", "tcmsgl100000"));
    ASSERT_TRUE(drivers.rename("GWENETIP", "GwEnetIp"));
    // A folder the lookup does not know; it keeps its lower-case name and is listed among the loop
    // drivers.
    ASSERT_TRUE(drivers.mkpath("lcm2x01"));
    loadTexts();
    ScriptedPrompter prompts;
    LoadDataFromAccess();
    const auto& app = App();
    QStringList loops, buses;
    for (int i = 1; i <= app.LoopDriverCount; ++i)
        loops << app.LoopDriverList[i];
    for (int i = 1; i <= app.BusDriverCount; ++i)
        buses << app.BusDriverList[i];
    EXPECT_TRUE(loops.contains("TCMSGL100000")) << loops.join('|').toStdString();
    EXPECT_TRUE(loops.contains("lcm2x01")) << loops.join('|').toStdString();
    // Checked besides the right name, so that a module listed twice, once in each spelling, would
    // fail.
    EXPECT_FALSE(loops.contains("tcmsgl100000", Qt::CaseSensitive));
    EXPECT_TRUE(buses.contains("GWENETIP")) << buses.join('|').toStdString();
    EXPECT_FALSE(buses.contains("GwEnetIp", Qt::CaseSensitive));
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
}

TEST_F(StartupFixture, DriverInventoryBeyondTheCapsTakesTheFirstByNameAndReportsOnce)
{
    QDir(inst.path("data/Drivers")).removeRecursively();
    // Seventeen loop drivers, LCM11 to LCM27, against room for 15, so LCM25 is the last to fit and
    // LCM26 and LCM27 are left out.
    for (int i = 1; i <= 17; ++i)
        QDir().mkpath(inst.path(QStringLiteral("data/Drivers/LCM%1").arg(i + 10)));
    // Ten bus drivers, BUSA to BUSJ, against room for 8: the eighth letter is H, so BUSI and BUSJ
    // are left out.
    for (int i = 1; i <= 10; ++i)
        QDir().mkpath(inst.path(QStringLiteral("data/Drivers/BUS%1").arg(QChar('A' + i - 1))));
    loadTexts();
    ScriptedPrompter prompts;
    LoadDataFromAccess();
    const auto& app = App();
    EXPECT_EQ(app.LoopDriverCount, 15);
    EXPECT_EQ(app.LoopDriverList[15], "LCM25");
    EXPECT_EQ(app.BusDriverCount, 8);
    EXPECT_EQ(app.BusDriverList[8], "BUSH");
    // One box covers both kinds. Which kind it names first is left open, but the names within a
    // kind must be in order.
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].text.contains("LCM26, LCM27, BUSI, BUSJ")
                || prompts.shown[0].text.contains("BUSI, BUSJ, LCM26, LCM27"))
        << prompts.shown[0].text.toStdString();
    // Too many drivers do not stop the load: the descriptor table is made all the same.
    EXPECT_TRUE(State().descriptors.LiveDescriptors);
}

// ------------------------------------------------------------ command line

TEST(StartupCommandLine, QuotedAndNot)
{
    // The program's own name is dropped, the other arguments are joined with single blanks and
    // quotes around the whole are removed. A path with a blank that arrives in two parts,
    // "/tmp/my" and "plant.qrv", is thus whole again.
    EXPECT_EQ(CommandLineText({"prog"}), "");
    EXPECT_EQ(CommandLineText({"prog", "/tmp/a.qrv"}), "/tmp/a.qrv");
    EXPECT_EQ(CommandLineText({"prog", "\"/tmp/my plant.qrv\""}), "/tmp/my plant.qrv");
    EXPECT_EQ(CommandLineText({"prog", "/tmp/my", "plant.qrv"}), "/tmp/my plant.qrv");
}

// ------------------------------------------------------------ whole sequence

TEST_F(StartupFixture, StartupEnAndEuVariants)
{
    for (const char* loc : {"en_US", "de_DE"}) {
        SCOPED_TRACE(loc);
        // Each pass starts from a fresh state, so nothing the "En" run set can pass for a result
        // of the "Eu" run.
        ResetProgramState();
        PortMap ports(inst, {1});
        ScriptedPrompter prompts;
        StartRun run;
        ASSERT_EQ(RunStartup(QString(), QLocale(QString::fromLatin1(loc)), nullptr, run.hooks), StartupResult::Running);
        const bool en = QString::fromLatin1(loc) == "en_US";
        EXPECT_EQ(State().locale.NumberFormatFolder, en ? "En" : "Eu");
        EXPECT_EQ(App().ProgramHelpFile,
                  Paths::appPath() + (en ? "\\data\\core\\En\\help.chm" : "\\data\\core\\Eu\\help.chm"));
        EXPECT_EQ(Flags().ShowErrorMessages, 1);
        // The splash is asked for twice before the main window is made, and a good start without a
        // file ends with the start dialog.
        EXPECT_EQ(run.calls, (QStringList {"splash", "splash", "main", "start dialog"}));
        EXPECT_EQ(run.statuses.first(), LangText("START10"));
        EXPECT_EQ(run.statuses.last(), LangText("START14"));
        // The version number follows the variant as well: "1.0" in "En" and "1,0" in "Eu".
        EXPECT_EQ(SplashVersionLine(),
                  LangText("SPL17") + " : 1" + (en ? "." : ",") + "0   " + LangText("SPL18") + ": 6");
        EXPECT_EQ(State().comm.BaudRate, 57600);
        EXPECT_EQ(State().comm.DeviceAddress, 96);
        EXPECT_EQ(State().comm.ProtocolName, "Modbus");
        EXPECT_EQ(Slots().SlotModuleType[9], "NULL");
        // Comes from the 1280x1024 screen that StartRun reports unless told otherwise.
        EXPECT_EQ(App().ScreenClass, 2);
        EXPECT_TRUE(State().descriptors.LiveDescriptors);
        EXPECT_EQ(State().assemblies, nullptr) << "the data-assembly tables are made when first used";
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.boxTexts().join('|').toStdString();
    }
}

TEST_F(StartupFixture, ScreenSizeCases)
{
    struct Row {
        const char* name;
        QSize screen;
        // Also the answer the prompter gives; without a value the question must not appear.
        std::optional<Prompt::Answer> answer; // set when the question is expected
        QSize afterSwitch;
        StartupResult result;
        int screenClass;
    };
    // The question comes when the screen is too small both ways: 1024x600 and 640x768 each have
    // one side large enough and are not asked. Of the answers, No alone ends the start. The class
    // follows the size after the switch, so 640x480 switched to 800x600 gives class 1 and a switch
    // that fails leaves 0.
    const Row rows[] = {
        {"1024x600 asks nothing", {1024, 600}, std::nullopt, {}, StartupResult::Running, 0},
        {"640x768 asks nothing", {640, 768}, std::nullopt, {}, StartupResult::Running, 0},
        {"640x480 Cancel goes on", {640, 480}, Prompt::Cancel, {}, StartupResult::Running, 0},
        {"640x480 No ends", {640, 480}, Prompt::No, {}, StartupResult::Declined, 0},
        {"640x480 Yes, switch not applied", {640, 480}, Prompt::Yes, {}, StartupResult::Running, 0},
        {"640x480 Yes, switched", {640, 480}, Prompt::Yes, {800, 600}, StartupResult::Running, 1},
        {"800x600", {800, 600}, std::nullopt, {}, StartupResult::Running, 1},
        {"1280x1024", {1280, 1024}, std::nullopt, {}, StartupResult::Running, 2},
        {"1152x700", {1152, 700}, std::nullopt, {}, StartupResult::Running, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ResetProgramState();
        // The configured port is present, so the port step adds no box to the one counted below.
        inst.write("data/core/Protected/Kilnyard.ini", "[Connection]\r\nPort=1\r\n");
        PortMap ports(inst, {1});
        ScriptedPrompter prompts;
        if (r.answer)
            prompts.answer(*r.answer);
        StartRun run;
        run.screen = r.screen;
        run.afterSwitch = r.afterSwitch;
        EXPECT_EQ(RunStartup(QString(), QLocale(QStringLiteral("en_US")), nullptr, run.hooks), r.result);
        EXPECT_EQ(App().ScreenClass, r.screenClass);
        if (r.answer) {
            // Asserted, because the lines below read the first box.
            ASSERT_EQ(prompts.shown.size(), 1);
            EXPECT_EQ(prompts.shown[0].text, LangText("START2") + "\r\n" + LangText("START3"));
            EXPECT_EQ(prompts.shown[0].style, Prompt::YesNoCancel);
            EXPECT_EQ(prompts.shown[0].title, LangText("START4"));
        } else {
            EXPECT_TRUE(prompts.shown.isEmpty());
        }
        // The main window must be made when the start goes on and must not be made when the user
        // declines.
        EXPECT_EQ(run.calls.contains("main"), r.result == StartupResult::Running);
        // A row without an answer compares unequal to Yes, so it demands that no switch was asked
        // for.
        EXPECT_EQ(run.calls.contains("switch 800x600"), r.answer == Prompt::Yes);
    }
}

TEST_F(StartupFixture, ChangeDisplayResolutionIsNotAppliedHere)
{
    // The size the startup asks for. The real function refuses it, the same outcome StartRun gives
    // while afterSwitch is empty.
    qint32 w = 800, h = 600;
    EXPECT_FALSE(ChangeDisplayResolution(w, h));
}

TEST_F(StartupFixture, SecondInstanceShowsOnlyTheMessage)
{
    // Two lock objects exclude each other even within one process, so no second program is needed.
    // The first one has to stay alive during the run.
    InstanceLock first;
    ASSERT_TRUE(first.acquire());
    // Not acquired here: RunStartup tries the lock it is given.
    InstanceLock second;
    ScriptedPrompter prompts;
    StartRun run;
    EXPECT_EQ(RunStartup(QString(), QLocale(QStringLiteral("en_US")), &second, run.hooks),
              StartupResult::SecondInstance);
    EXPECT_TRUE(run.calls.isEmpty()); // the splash never shows
    EXPECT_EQ(prompts.boxTexts(), QStringList {LangText("MAIN45") + " " + LangText("START1")});
    EXPECT_EQ(prompts.shown[0].style, Prompt::Information);
}

TEST_F(StartupFixture, ALockLeftByAProgramThatDiedIsTakenOver)
{
    InstanceLock lock;
    // The folder of the lock file may not exist yet, and opening a file does not create it.
    QDir().mkpath(QFileInfo(lock.path()).path());
    QFile file(lock.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lock file of a process that no longer runs.
    file.write("2147480000\n" + QCoreApplication::applicationName().toUtf8() + "\n"
               + QSysInfo::machineHostName().toUtf8() + "\n");
    file.close();
    // The file exists but no process holds a lock on it, and that is what counts: a file left
    // behind does not keep the program from starting.
    EXPECT_TRUE(lock.acquire());
}

// Another process holding the lock keeps it until that process ends, in
// whatever way: a killed program leaves no lock behind.
TEST_F(StartupFixture, AnotherProcessHoldsTheLockUntilItEnds)
{
    InstanceLock lock;
    QDir().mkpath(QFileInfo(lock.path()).path());
    // Converted before the fork, so that the child finds the path ready and needs no Qt code.
    const QByteArray path = QFile::encodeName(lock.path());
    // Carries one byte from the child to the test, sent once the child has tried for the lock, so
    // the test need not guess how long that takes.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the other process takes the lock and waits.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // LOCK_NB makes a lock that is already taken fail at once; the child then reports 'n'
        // instead of waiting.
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child has reported. The test's own write end is closed before this, so a
    // child that ended without a word would give 0 bytes here rather than an endless wait.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, 'y');
    EXPECT_FALSE(lock.acquire());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so it is gone and the system has released its lock.
    EXPECT_TRUE(lock.acquire());
    EXPECT_TRUE(lock.acquire()) << "held already";
    // Another object is refused while `lock` holds the file, though asking the holder itself again
    // succeeds.
    EXPECT_FALSE(InstanceLock().acquire());
}

TEST_F(StartupFixture, MissingSplashPictureEndsTheStartup)
{
    // Unlike a missing settings file, a missing splash picture is fatal: one box, and no main
    // window.
    QFile::remove(inst.path("data/core/En/Images/frm_Splash_Image_1.gif"));
    ScriptedPrompter prompts;
    StartRun run;
    EXPECT_EQ(RunStartup(QString(), QLocale(QStringLiteral("en_US")), nullptr, run.hooks), StartupResult::Failed);
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrSlpashFormLoadHandler"});
    EXPECT_FALSE(run.calls.contains("main"));
}

TEST_F(StartupFixture, CommandLineFileOpensWithoutTheStartDialog)
{
    inst.write("data/core/Protected/Kilnyard.ini", "[Connection]\r\nPort=1\r\n");
    PortMap ports(inst, {1});
    // The arguments as the system hands them over, and the file name the program must make of
    // them.
    const std::pair<QStringList, QString> rows[] = {
        {{"configurator", "/tmp/plant.qrv"}, "/tmp/plant.qrv"},
        {{"configurator", "\"/tmp/my plant.qrv\""}, "/tmp/my plant.qrv"},
        {{"configurator", "/tmp/my", "plant.qrv"}, "/tmp/my plant.qrv"},
    };
    for (const auto& [args, file] : rows) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ResetProgramState();
        ScriptedPrompter prompts;
        StartRun run;
        ASSERT_EQ(RunStartup(CommandLineText(args), QLocale(QStringLiteral("en_US")), nullptr, run.hooks),
                  StartupResult::Running);
        EXPECT_TRUE(App().HasCommandLineFile);
        EXPECT_EQ(State().file.CommandLineFile, file);
        // The splash calls before "main" are cut off and the rest is compared as a whole, so a
        // start dialog shown as well would fail the test.
        EXPECT_EQ(run.calls.mid(run.calls.indexOf("main")), (QStringList {"main", "open command line"}));
        EXPECT_TRUE(prompts.shown.isEmpty());
    }
}

TEST_F(StartupFixture, MissingLanguageFileEndsTheStartup)
{
    QFile::remove(inst.path("data/core/En/config_language.xml"));
    ScriptedPrompter prompts;
    StartRun run;
    EXPECT_EQ(RunStartup(QString(), QLocale(QStringLiteral("en_US")), nullptr, run.hooks), StartupResult::Failed);
    // Two boxes: the loader names the file it could not read, then the startup reports that it
    // stops. Neither can come from the language texts, which were not loaded.
    EXPECT_EQ(prompts.boxTexts(),
              (QStringList {"Failed to load xml data from file.\r\n"
                                + QDir::toNativeSeparators(inst.path("data/core/En/config_language.xml")),
                            "Error In ErrSlpashFormLoadHandler"}));
    EXPECT_FALSE(run.calls.contains("main"));
}

TEST_F(StartupFixture, UnreadableSettingsHideTheSplashAndEnd)
{
    // A key with no value after it. This file loads but cannot be used, which ends the start,
    // whereas a settings file that is missing lets it go on.
    inst.write("data/core/config_gen.xml", settingsXml({"DragIcon"}));
    ScriptedPrompter prompts;
    StartRun run;
    EXPECT_EQ(RunStartup(QString(), QLocale(QStringLiteral("en_US")), nullptr, run.hooks), StartupResult::Failed);
    // The splash is already up when the settings fail, so it has to be hidden again before the
    // start ends.
    EXPECT_EQ(run.calls, (QStringList {"splash", "hide"}));
    EXPECT_EQ(prompts.boxTexts(), QStringList {SettingsFailureText()});
}

} // namespace
