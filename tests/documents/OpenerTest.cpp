// Opening a configuration file: the version test, the document load, the
// slot tables by position, the installed-module test, and what a file that
// cannot be opened leaves behind.
#include "documents/RecipeOpener.h"
#include "documents/ConfigurationWalk.h"
#include "documents/DocumentState.h"
#include "documents/RecipeWriter.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "documents/support/DocumentFixtures.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace DocumentFixtures;

namespace {

// The sentence of the version test. The table of bad files also uses it to tell which refusals
// must come in a box with the exclamation style and the program's title.
const QString Incompatible =
    "The configuration file you are attempting to open is not compatible with this version \r\n"
    "of QRV 6827+ Kilnyard. Please re-create your configuration";
// The sentence of the other refusals. The reason follows it after a line break, so expected texts
// are built as Sel20, "\r\n" and the reason.
const QString Sel20 = "The configuration file could not be opened.";

QByteArray header(const QByteArray& versionLine = "Ver: 1.0.6")
{
    return "<!--5793 Kilnyard\r\n" + versionLine + "\r\nDate:03-14-2026\r\n-->\r\n";
}

// The nine slot elements of a plain configuration: the given first one, seven empty loop slots and
// the bus module. A test varies slot 1 through the argument and leaves the rest valid.
QByteArray slots9(const QByteArray& first = "<Module Name=\"TCM01\" ModName=\"Zone A\"/>")
{
    QByteArray out = first;
    for (int i = 0; i < 7; ++i)
        out += "<Module Name=\"No Module\"/>";
    out += "<BCM-Module Name=\"GWBUS\" ModName=\"Gateway\"/>";
    return out;
}

QByteArray file(const QByteArray& elements = slots9())
{
    return header() + "<QRV6827>" + elements
           + "<DataAssemblies Name=\"GWBUS\" ModName=\"DAssemblies\"><RDA Name=\"ReadDAssemblies\"/>"
             "<WDA Name=\"WriteDAssemblies\"/></DataAssemblies>"
             "<MonitorParameters Name=\"GWBUS\" ModName=\"MonParameters\"/></QRV6827>\r\n";
}

class Opener : public ::testing::Test {
protected:
    // Gives each test a program in which another configuration is already open, because most tests
    // ask what an open changes or leaves alone. The host's callbacks write into the fixture's
    // lists instead of a window.
    void SetUp() override
    {
        ASSERT_TRUE(install.ok());
        // A folder under Drivers is what makes a module count as installed here; the marker's
        // content is never read as a driver. TCM01, TCM02 and GWBUS are thus the installed
        // modules.
        for (const char* id : {"TCM01", "TCM02", "GWBUS"})
            install.write(QString("data/Drivers/%1/En/marker.txt").arg(id), "x");
        setLanguage();
        newConfiguration();
        auto& host = Documents().host;
        host.setStatusText = [this](const QString& t) { statuses << t; };
        // Answers with the last text set, or "Ready" before any. An open can so read the status
        // before it changes it and put it back after a refusal.
        host.statusText = [this] { return statuses.value(statuses.size() - 1, "Ready"); };
        host.loadAllViewSimple = [this] { calls << "views"; };
        host.showSystemConfiguration = [this] { calls << "system"; };
        host.caption = [this] { return caption; };
        host.setCaption = [this](const QString& c) { caption = c; };
        // Recorded instead of carried out, so a test can check whether a command-line failure
        // would end the program.
        host.closeProgram = [this] { calls << "close"; };
        // A configuration that is open already.
        fitSlot(2, "TCM02", "Earlier", 0, 0);
        // An earlier path is set so that a test can see an unsuccessful open clear it.
        State().file.ConfigurationPath = "/earlier.qrv";
        Documents().ConfigurationDocument = earlierDocument;
    }

    QString put(const QString& name, const QByteArray& content) { return install.write("data/" + name, content); }

    // The state an open that did not succeed must leave.
    void expectUnchanged()
    {
        EXPECT_FALSE(Documents().OpenSucceeded);
        // The path goes even though the earlier configuration stays: after an open that did not
        // succeed, slots and document are the old ones but belong to no file.
        EXPECT_TRUE(State().file.ConfigurationPath.isEmpty());
        EXPECT_EQ(Slots().SlotModuleType[2], "TCM02");
        EXPECT_EQ(Slots().SlotModuleName[2], "Earlier");
        // Many of the refused files name TCM01 for slot 1, which the earlier configuration leaves
        // empty. A document applied in part before its refusal would show here.
        EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
        // Compares the pointers, so even an equal document loaded anew would fail the check.
        EXPECT_EQ(Documents().ConfigurationDocument, earlierDocument);
        EXPECT_FALSE(calls.contains("views"));
    }

    TempInstallation install {false};
    ScriptedPrompter prompter;
    std::shared_ptr<pugi::xml_document> earlierDocument = std::make_shared<pugi::xml_document>();
    QStringList statuses, calls;
    // Carries the earlier file's name as a suffix, so a test can see that an open replaces the
    // suffix and not the whole caption.
    QString caption = "Configurator - earlier.qrv";
};

TEST_F(Opener, VersionDigitAndSecondLine)
{
    // The digit is the last character of the line once blanks and tabs at its end are passed over.
    // A result of 0 stands for a line without one, and as the test takes 3 to 9, such a line is
    // refused like a real 0.
    EXPECT_EQ(VersionDigit("Ver: 1.0.6"), 6);
    EXPECT_EQ(VersionDigit("Ver: 1.0.3"), 3);
    EXPECT_EQ(VersionDigit("Ver: 1.0.x"), 0);
    EXPECT_EQ(VersionDigit("Ver: 1.0.6 "), 6);
    EXPECT_EQ(VersionDigit("Ver: 1.0.6\t  \t"), 6);
    EXPECT_EQ(VersionDigit(QString::fromUtf16(u"Ver: 1.0.6\u00A0")), 0) << "a no-break space is no blank";
    EXPECT_EQ(VersionDigit("  "), 0);
    EXPECT_EQ(VersionDigit(""), 0);
    // A carriage return with a line feed, a line feed alone and a carriage return alone each end a
    // line.
    EXPECT_EQ(SecondLine("a\r\nb\r\nc"), QString("b"));
    EXPECT_EQ(SecondLine("a\nb"), QString("b"));
    EXPECT_EQ(SecondLine("a\rb\rc"), QString("b"));
    // An empty second line and a missing one are told apart. Here a second break closes the line,
    // so it exists and is empty; "a\r\n" below has nothing after its only break and gives no
    // value. The two lead to different refusals.
    EXPECT_EQ(SecondLine("a\r\n\r\nc"), QString(""));
    EXPECT_EQ(SecondLine("a\r\n"), std::nullopt);
    EXPECT_EQ(SecondLine("one line"), std::nullopt);
    EXPECT_EQ(SecondLine(""), std::nullopt);
}

TEST_F(Opener, OpensAFileThroughTheDialog)
{
    const QString path = put("Site 1.qrv", file());
    prompter.answerFile(path);
    OpenExistingRecipeFile();

    ASSERT_TRUE(Documents().OpenSucceeded);
    // One entry means that the file dialog was all the user saw: no message box followed it.
    ASSERT_EQ(prompter.shown.size(), 1);
    const auto& dialog = prompter.shown[0].dialog;
    EXPECT_EQ(prompter.shown[0].kind, "open");
    EXPECT_EQ(dialog.title, "Load The Configuration File");
    EXPECT_EQ(dialog.filter, "Configuration Files(*.qrv)|*.qrv");
    // Both sides are resolved first, because a temporary folder may be reached through a link and
    // its path then has two spellings.
    EXPECT_EQ(QFileInfo(dialog.initialFolder).canonicalFilePath(), QFileInfo(install.path("data")).canonicalFilePath());
    EXPECT_TRUE(dialog.fileName.isEmpty());

    EXPECT_EQ(State().file.ConfigurationPath, path);
    EXPECT_EQ(State().file.CaptionFileSuffix, " - Site 1.qrv");
    EXPECT_EQ(caption, "Configurator - Site 1.qrv");
    EXPECT_EQ(Slots().SlotModuleType[1], "TCM01");
    EXPECT_EQ(Slots().SlotModuleName[1], "Zone A");
    // Slot 2 held TCM02 before the open, so the loop also shows that the earlier configuration's
    // slots are emptied and not merged with the new ones.
    for (int s = 2; s <= 8; ++s) {
        EXPECT_EQ(Slots().SlotModuleType[s], "NULL");
        EXPECT_EQ(Slots().SlotModuleName[s], "NULL");
    }
    EXPECT_EQ(Slots().SlotModuleType[9], "GWBUS");
    EXPECT_EQ(Slots().SlotModuleName[9], "Gateway");
    // A successful open puts a new document in place; this is the reverse of the check in
    // expectUnchanged().
    EXPECT_NE(Documents().ConfigurationDocument, earlierDocument);
    // The order counts: the views are loaded before the system configuration is shown.
    EXPECT_EQ(calls, (QStringList {"views", "system"}));
    EXPECT_EQ(statuses,
              (QStringList {"Loading configuration file Site 1.qrv", "Loading configuration file Site 1.qrv"}));
}

TEST_F(Opener, CancelLeavesTheConfigurationButForgetsItsPath)
{
    // No file has been scripted as an answer, so the dialog comes back cancelled. That is no
    // error, hence no message box, yet the path is cleared as after a refused file.
    OpenExistingRecipeFile();
    expectUnchanged();
    EXPECT_TRUE(prompter.boxTexts().isEmpty());
}

TEST_F(Opener, VersionDigitsThreeToNineAreAccepted)
{
    // Blanks after the version digit are passed over.
    for (const char* line : {"Ver: 1.0.3", "Ver: 1.0.9", "Ver: 1.0.6", "Ver: 1.0.6 ", "Ver: 1.0.6\t "}) {
        // The text put in place of "Ver: 1.0.6" may be longer than it, as the lines with blanks at
        // their end are; the rest of the file moves along unchanged.
        prompter.answerFile(put("v.qrv", file().replace("Ver: 1.0.6", line)));
        OpenExistingRecipeFile();
        EXPECT_TRUE(Documents().OpenSucceeded) << line;
    }
    // The writer's own files open.
    prompter.answerFile(put("own.qrv", BuildRecipeDocument(QDate::currentDate())));
    // Ties reader and writer together: a change to the version line on one side alone makes this
    // fail.
    OpenExistingRecipeFile();
    EXPECT_TRUE(Documents().OpenSucceeded);
    EXPECT_TRUE(prompter.boxTexts().isEmpty());
}

// One row of the table below. The message is the complete text of the box and not a part of it, so
// a change of wording in the program needs a change here.
struct BadFile {
    const char* name;
    QByteArray content;
    QString message;
};

// A file that is not a configuration is refused with the open's sentence (or
// the version test's) and, on a line of its own, why: which slot element or
// list, what a configuration has there, the parser's message with its line
// and column (a character XML does not allow as itself or as a reference
// among them), a file cut short in its first two lines, UTF-16 text, what the
// version line holds and what the test takes, a file of NUL bytes alone. The same box
// whichever way the file comes: the dialog, a document held in memory, the
// command line (which ends the program, except for a file that is no XML);
// the status bar says again what it said before.
TEST_F(Opener, BadFilesLeaveThePreviousConfigurationAndSayWhy)
{
    QByteArray noSecondName = file(slots9("<Module Name=\"TCM01\"/>"));
    const QByteArray bus = "<BCM-Module Name=\"GWBUS\" ModName=\"Gateway\"/>";
    // Taking out the bus element leaves eight Module elements: the given one and seven empty
    // slots.
    QByteArray eightSlots = header() + "<QRV6827>" + slots9().replace(bus, "") + "</QRV6827>";
    const QString notXml = Sel20 + "\r\nThe file is not well-formed XML: ";
    const QString noName = "): the element has no module name (ModName); only an empty slot's, \"No Module\", goes "
                           "without one.";
    const QString utf16 = "\r\nThe file is UTF-16 text, which the program does not read; a configuration file is "
                          "UTF-8 text.";
    // The default flag writes no byte-order mark, so the same text is tried with and without one.
    // The program has to know UTF-16 by its bytes alone in the second case.
    const auto inUtf16 = [](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encode(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encode(QString::fromUtf8(file())));
    };
    // Where the cut falls decides the sentence ahead of this reason. Cut after "Ver: 1.0." the
    // line has no digit and fails the version test; one byte later the digit is there, the test is
    // passed, and the general sentence is expected.
    const QString cut = "\r\nThe file ends in its version line (the second line); the configuration follows that "
                        "line.";
    const auto version = [](const QString& holds) {
        return Incompatible + "\r\nThe version line (the second line) " + holds
               + "; this version opens a file whose version line ends in a digit from 3 to 9, as \"Ver: 1.0.6\" does.";
    };
    const QByteArray monitorList = "<MonitorParameters Name=\"GWBUS\" ModName=\"MonParameters\"/>";
    const QByteArray assemblies = "<DataAssemblies Name=\"GWBUS\" ModName=\"DAssemblies\">";
    const QByteArray secondAssemblies = assemblies + "<RDA Name=\"ReadDAssemblies\"/></DataAssemblies>";
    const QString twoMonitorLists =
        Sel20 + "\r\nThe file has 2 monitor lists (MonitorParameters); a configuration has 1.";
    const BadFile table[] = {
        {"empty file", "", Sel20 + "\r\nThe file is empty."},
        {"one line only", "<!--5793 Kilnyard Ver: 1.0.6 --><QRV6827/>",
         Sel20 + "\r\nThe file ends in its first line; the second line names the format."},
        {"ends after the first line", "<!--5793 Kilnyard\r\n",
         Sel20 + "\r\nThe file ends in its first line; the second line names the format."},
        {"cut in its version line", header().left(header().indexOf("1.0.6") + 4), Incompatible + cut},
        {"cut after its version line's first letter", header().left(header().indexOf("Ver") + 1), Incompatible + cut},
        {"cut after its version digit", header().left(header().indexOf("1.0.6") + 5), Sel20 + cut},
        {"UTF-16 LE with a byte-order mark", inUtf16(QStringConverter::Utf16LE, true), Incompatible + utf16},
        {"UTF-16 BE with a byte-order mark", inUtf16(QStringConverter::Utf16BE, true), Incompatible + utf16},
        {"UTF-16 LE", inUtf16(QStringConverter::Utf16LE, false), Incompatible + utf16},
        {"UTF-16 BE", inUtf16(QStringConverter::Utf16BE, false), Incompatible + utf16},
        {"version digit 0", file().replace("Ver: 1.0.6", "Ver: 1.0.0"), version("is \"Ver: 1.0.0\"")},
        {"version digit 1", file().replace("Ver: 1.0.6", "Ver: 1.0.1"), version("is \"Ver: 1.0.1\"")},
        {"version digit 2", file().replace("Ver: 1.0.6", "Ver: 1.0.2"), version("is \"Ver: 1.0.2\"")},
        {"version digit 2 and a blank", file().replace("Ver: 1.0.6", "Ver: 1.0.2 "), version("is \"Ver: 1.0.2 \"")},
        {"version not a digit", file().replace("Ver: 1.0.6", "Ver: 1.0.6a"), version("is \"Ver: 1.0.6a\"")},
        {"empty version line", file().replace("Ver: 1.0.6", ""), version("is empty")},
        {"blank version line", file().replace("Ver: 1.0.6", " \t "), version("is blank")},
        {"a no-break space after the version digit", file().replace("Ver: 1.0.6", "Ver: 1.0.6\xC2\xA0"),
         version("is \"Ver: 1.0.6\\u00A0\", which ends in a no-break space (U+00A0) after its digit")},
        {"a no-break space and blanks after the version digit", file().replace("Ver: 1.0.6", "Ver: 1.0.6\xC2\xA0 \t"),
         version("is \"Ver: 1.0.6\\u00A0 \\x09\", which ends in a no-break space (U+00A0) after its digit and then "
                 "blanks")},
        {"a control character after the version digit", file().replace("Ver: 1.0.6", "Ver: 1.0.6\x01"),
         version("is \"Ver: 1.0.6\\x01\", which ends in a control character (U+0001) after its digit")},
        {"a version line of no-break spaces", file().replace("Ver: 1.0.6", "\xC2\xA0\xC2\xA0"),
         version("is \"\\u00A0\\u00A0\", which ends in a no-break space (U+00A0)")},
        {"XML declaration first", "<?xml version=\"1.0\"?>\r\n" + file(),
         Incompatible
             + "\r\nThe file begins with an XML declaration on a line of its own, so its second line, where a "
               "configuration has its version line, is \"<!--5793 Kilnyard\"; a configuration file begins with its "
               "comment, whose second line is the version line (\"Ver: 1.0.6\")."},
        {"4,096 NUL bytes", QByteArray(4096, '\0'),
         Sel20 + "\r\nThe file holds no text: its 4096 bytes are all NUL bytes."},
        {"2 NUL bytes", QByteArray(2, '\0'), Sel20 + "\r\nThe file holds no text: its 2 bytes are all NUL bytes."},
        {"1 NUL byte", QByteArray(1, '\0'), Sel20 + "\r\nThe file holds no text: its 1 byte is a NUL byte."},
        {"a NUL byte in a module name", file(slots9(QByteArray("<Module Name=\"TCM01\" ModName=\"Zone\0A\"/>", 40))),
         notXml + "a NUL byte, which XML does not allow (line 5, column 44)."},
        {"a NUL byte in the version line", file().replace("Ver: 1.0.6", QByteArray("Ver: 1.0.6\0", 11)),
         notXml + "a NUL byte, which XML does not allow (line 2, column 11)."},
        {"an attribute given twice", file(slots9("<Module Name=\"TCM01\" ModName=\"Dryer\" ModName=\"Kiln\"/>")),
         notXml + "the element <Module> gives its attribute ModName twice (line 5, column 47)."},
        {"an empty monitor list before the file's own", file().replace(monitorList, monitorList + monitorList),
         twoMonitorLists},
        {"a second monitor list after the file's own",
         file().replace(monitorList,
                        monitorList
                            + "<MonitorParameters Name=\"GWBUS\" ModName=\"MonParameters\"><MonParams Name=\"1\">"
                              "<Key>k</Key><Value>v</Value></MonParams></MonitorParameters>"),
         twoMonitorLists},
        {"a second data-assembly list", file().replace(assemblies, secondAssemblies + assemblies),
         Sel20 + "\r\nThe file has 2 data-assembly lists (DataAssemblies); a configuration has 1."},
        {"a second read data assembly", file().replace("<WDA ", "<RDA Name=\"ReadDAssemblies\"/><WDA "),
         Sel20 + "\r\nThe file has 2 read data assemblies (RDA) in its data-assembly list; a configuration has 1."},
        {"a second monitor list in small letters",
         file().replace(monitorList, monitorList + "<monitorparameters Name=\"GWBUS\"/>"),
         Sel20
             + "\r\nThe file has 2 monitor lists (MonitorParameters, one written <monitorparameters>); a "
               "configuration has 1."},
        {"a second data-assembly list inside a slot element",
         file(slots9("<Module Name=\"TCM01\" ModName=\"Zone A\">" + secondAssemblies + "</Module>")),
         Sel20 + "\r\nThe file has 2 data-assembly lists (DataAssemblies); a configuration has 1."},
        {"not XML", header() + "this is not a document\r\n", notXml + "No document element found (line 5, column 23)."},
        {"truncated mid-element", file().left(file().size() / 2),
         notXml + "Error parsing start element tag (line 5, column 208)."},
        {"truncated after an end tag", file().left(file().indexOf("<DataAssemblies")),
         notXml + "Start-end tags mismatch (line 5, column 274)."},
        {"binary bytes", header() + QByteArray("\x00\x01\x02<QRV", 7),
         notXml + "a NUL byte, which XML does not allow (line 5, column 1)."},
        {"a reference to U+0000 in a module name", file(slots9("<Module Name=\"TCM01\" ModName=\"Zone&#0; A\"/>")),
         notXml + "a character reference to U+0000, a character XML does not allow (line 5, column 44)."},
        {"a reference to U+001F on a later line", file(slots9() + "\n\r\n\r<x>\xC3\xA9\xE2\x82\xAC&#x1F;</x>"),
         notXml + "a character reference to U+001F, a character XML does not allow (line 8, column 6)."},
        {"a control character in a module name", file(slots9("<Module Name=\"TCM01\" ModName=\"Zone\001B\"/>")),
         notXml + "a control character (U+0001), which XML does not allow (line 5, column 44)."},
        {"a surrogate's bytes on a later line", file(slots9() + "\n\r\n\r<x>\xC3\xA9\xE2\x82\xAC\xED\xA0\x80</x>"),
         notXml + "a surrogate (U+D800), which XML does not allow (line 8, column 6)."},
        {"elements nested 100,000 deep",
         file(slots9() + QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000)),
         Sel20 + "\r\nThe file is a document whose elements nest more than 256 deep."},
        {"fewer than nine slot elements", eightSlots,
         Sel20
             + "\r\nThe file has 8 module elements (Module) and no bus-module element (BCM-Module); a "
               "configuration has 8 loop-module elements and then the bus module's."},
        {"fitted slot without its display name", noSecondName, Sel20 + "\r\nSlot 1 (TCM01" + noName},
        {"a blank id without its display name", file(slots9("<Module Name=\"\"/>")),
         Sel20 + "\r\nSlot 1 (\"\"" + noName},
        {"\" No Module\" without its display name", file(slots9("<Module Name=\" No Module\"/>")),
         Sel20 + "\r\nSlot 1 (\" No Module\"" + noName},
        {"slot element without attributes", file(slots9("<Module/>")),
         Sel20
             + "\r\nSlot 1: the element names no module; a slot element has the module's id (Name) and its name "
               "(ModName), or \"No Module\"."},
    };
    for (const BadFile& bad : table) {
        // Each content goes through all three entrances, since the refusal and its text must not
        // depend on how the file arrived.
        for (const char* way : {"dialog", "memory", "command line"}) {
            SCOPED_TRACE(std::string(bad.name) + ", " + way);
            prompter.clear();
            calls.clear();
            // Sets a known last status, which the host's statusText hands to the open. The check
            // at the end of the loop then shows whether that text was put back.
            statuses = QStringList {"Configuration loaded."};
            const QString path = put("bad.qrv", bad.content);
            if (way == std::string("dialog")) {
                prompter.answerFile(path);
                OpenExistingRecipeFile();
            } else if (way == std::string("memory")) {
                // The bytes are passed directly; the path serves as the document's name.
                OpenNamedBytes(bad.content, path);
            } else {
                State().file.CommandLineFile = path;
                OpenRecipe();
                // Cleared at once, so the name cannot be taken up by a later row that opens in
                // another way.
                State().file.CommandLineFile.clear();
            }
            expectUnchanged();
            // Joining the texts makes a second box visible: it would add to the string and break
            // the equality.
            EXPECT_EQ(prompter.boxTexts().join('|').toStdString(), bad.message.toStdString());
            // The status bar says what it said: the earlier configuration is
            // what is shown.
            EXPECT_EQ(statuses.last(), "Configuration loaded.");
            // Only the version test's box has its title and style checked; for the other refusals
            // the text alone is compared.
            if (bad.message.startsWith(Incompatible)) {
                EXPECT_EQ(prompter.shown.back().title, "QRV 6827+ Kilnyard");
                EXPECT_EQ(prompter.shown.back().style, Prompt::Exclamation);
            }
        }
    }
    // A file that is not there.
    prompter.clear();
    prompter.answerFile(install.path("data/missing.qrv"));
    OpenExistingRecipeFile();
    expectUnchanged();
    // The reason is the system's own wording for a missing file, so it is asked for here rather
    // than written out, and holds under any language setting.
    EXPECT_EQ(prompter.boxTexts(), QStringList {Sel20 + "\r\nThe file cannot be read ("
                                                + QString::fromLocal8Bit(std::strerror(ENOENT)) + ")."});
}

// The slot elements of a configuration: eight loop-module elements, then the
// bus module's. Any other run of them is refused, and the reason counts
// them or names the one out of place, as the file has it.
TEST_F(Opener, SlotElementsOutOfTheirOrderAreRefusedWithWhatAConfigurationHas)
{
    const QByteArray bus = "<BCM-Module Name=\"GWBUS\" ModName=\"Gateway\"/>";
    const QByteArray empty = "<Module Name=\"No Module\"/>";
    const QByteArray loop = "<Module Name=\"TCM01\" ModName=\"Zone A\"/>";
    struct Row {
        const char* name;
        QByteArray elements;
        QString why;
    };
    // Counting to nine is not enough. One loop element, six empty ones and two bus elements make
    // nine and are still refused, for the second bus element. With one loop element and three
    // empty ones ahead of it, a misplaced element is the fifth, which is the number its message
    // gives.
    const Row rows[] = {
        {"seven loop elements", loop + empty.repeated(6) + bus,
         "The file has 7 loop-module elements (Module); a configuration has 8."},
        {"nine loop elements", loop + empty.repeated(8) + bus,
         "The file has 9 loop-module elements (Module); a configuration has 8."},
        {"the bus slot twice", loop + empty.repeated(7) + bus + bus,
         "The file has 2 bus-module elements (BCM-Module); a configuration has 1."},
        {"the bus slot twice, in place of a loop slot", loop + empty.repeated(6) + bus + bus,
         "The file has 2 bus-module elements (BCM-Module); a configuration has 1."},
        {"the bus element among the loop elements", loop + empty.repeated(3) + bus + empty.repeated(4),
         "The bus module's element (BCM-Module) is slot element 5; a configuration has it after its 8 loop-module "
         "elements (Module)."},
        {"the bus element first", bus + loop + empty.repeated(7),
         "The bus module's element (BCM-Module) is slot element 1; a configuration has it after its 8 loop-module "
         "elements (Module)."},
        {"ten module elements", loop + empty.repeated(9),
         "The file has 10 module elements (Module) and no bus-module element (BCM-Module); a configuration has 8 "
         "loop-module elements and then the bus module's."},
        {"an element that is no slot element",
         loop + empty.repeated(3) + "<Slot Name=\"No Module\"/>" + empty.repeated(3) + bus,
         "Slot element 5 is <Slot>; a configuration has 8 loop-module elements (Module) and then the bus module's "
         "(BCM-Module) ahead of its lists."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        prompter.clear();
        prompter.answerFile(put("bad.qrv", file(r.elements)));
        OpenExistingRecipeFile();
        expectUnchanged();
        EXPECT_EQ(prompter.boxTexts().join('|').toStdString(), (Sel20 + "\r\n" + r.why).toStdString());
        // The stored refusal is the same reason in a form that fits inside another sentence: it
        // starts with a small letter and has no full stop. The test adds the stop and lowers the
        // first letter of its own text to compare.
        EXPECT_EQ((Documents().LastOpenRefusal + '.').toStdString(),
                  (r.why.at(0).toLower() + r.why.mid(1)).toStdString());
    }
    // Eight loop-module elements and the bus module's as a Module element, as
    // older files have it, open.
    prompter.clear();
    // The position, not the element's name, makes the ninth one the bus slot here. Nine Module
    // elements open, while the row with ten is refused.
    prompter.answerFile(
        put("old.qrv", file(loop + empty.repeated(7) + "<Module Name=\"GWBUS\" ModName=\"Gateway\"/>")));
    OpenExistingRecipeFile();
    EXPECT_TRUE(Documents().OpenSucceeded) << prompter.boxTexts().join('|').toStdString();
    // The rows above left a refusal behind, so this shows that a successful open clears it.
    EXPECT_TRUE(Documents().LastOpenRefusal.isEmpty());
}

// A file far larger than any configuration is refused at once, unread: the
// open's usual sentence, then on a line of its own that the file is too
// large and the bound.
// Sparse files past the bound (the configuration at their start, zeros
// after it) through the dialog and the command line, and a document held
// in memory one byte past it.
TEST_F(Opener, AFileLargerThanAnyConfigurationIsRefusedUnread)
{
    const QString tooLarge = Sel20 + "\r\nThe file is larger than any configuration file can be (more than 64 MiB).";
    // The first size is one byte past the bound and tests the edge. The second is 3 GiB, more than
    // a signed 32-bit number can hold, so a size kept in one would no longer compare as too large.
    for (const qint64 size : {qint64(LargestConfigurationFile) + 1, qint64(3) << 30}) {
        for (const bool commandLine : {false, true}) {
            SCOPED_TRACE(testing::Message() << size << (commandLine ? " command line" : " dialog"));
            prompter.clear();
            calls.clear();
            const QString path = put("huge.qrv", file());
            // Growing the file this way writes no data. The start stays a valid configuration, so
            // only the size can be the reason for the refusal.
            ASSERT_TRUE(QFile(path).resize(size));
            if (commandLine) {
                State().file.CommandLineFile = path;
                OpenRecipe();
                // A file that is too large ends the program when it comes from the command line.
                // The list holds nothing else, so no view was touched either.
                EXPECT_EQ(calls, QStringList {"close"});
            } else {
                prompter.answerFile(path);
                OpenExistingRecipeFile();
            }
            expectUnchanged();
            EXPECT_EQ(prompter.boxTexts(), QStringList {tooLarge});
        }
    }
    State().file.CommandLineFile.clear();

    prompter.clear();
    QByteArray held = file();
    // Filled with blanks, which XML allows after the root element. The document would open if it
    // were shorter.
    held.resize(qsizetype(LargestConfigurationFile) + 1, ' ');
    OpenNamedBytes(held, install.path("data/held.qrv"));
    expectUnchanged();
    EXPECT_EQ(prompter.boxTexts(), QStringList {tooLarge});
}

TEST_F(Opener, LoopModulesThatAreNotInstalledAreDropped)
{
    // Five loop slots, each a case of its own: an unknown id, an id that is a path, a known id in
    // small letters, a bus module, and a known id as it is spelled on disk. Three empty slots and
    // an unknown bus module make up the nine.
    QByteArray elements = "<Module Name=\"TCM99\" ModName=\"Zone A\"/>"
                          "<Module Name=\"../../etc\" ModName=\"Zone B\"/>"
                          "<Module Name=\"tcm02\" ModName=\"Zone C\"/>"
                          "<Module Name=\"GWBUS\" ModName=\"Zone D\"/>"
                          "<Module Name=\"TCM02\" ModName=\"Zone E\"/>";
    for (int i = 0; i < 3; ++i)
        elements += "<Module Name=\"No Module\"/>";
    elements += "<BCM-Module Name=\"NOBUS\" ModName=\"Gateway\"/>";
    prompter.answerFile(put("x.qrv", file(elements)));
    OpenExistingRecipeFile();

    // Modules that are not installed do not stop the open; each costs its own slot and one box.
    EXPECT_TRUE(Documents().OpenSucceeded);
    const QString sel21 = "This configuration uses a loop module that is not installed: ";
    // An installed bus module is named as one, not as a loop module that is
    // not installed.
    EXPECT_EQ(prompter.boxTexts(),
              (QStringList {sel21 + "TCM99", sel21 + "../../etc",
                            "slot 4 (GWBUS): a bus module; slots 1 to 8 hold loop modules; the slot is left empty, "
                            "and its stored values and the entries naming it are left out"}));
    const char* names[] = {"Zone A", "Zone B", "Zone C", "Zone D"};
    // Only the type is set to "NULL"; the display name from the file stays. An empty slot in the
    // file differs, as it gets "NULL" for both.
    for (int s : {1, 2, 4}) {
        EXPECT_EQ(Slots().SlotModuleType[s], "NULL");
        EXPECT_EQ(Slots().SlotModuleName[s], names[s - 1]);
    }
    // A name in another letter case is the installed module, in its spelling.
    EXPECT_EQ(Slots().SlotModuleType[3], "TCM02");
    EXPECT_EQ(Slots().SlotModuleName[3], "Zone C");
    // One module may stand in several slots: slot 3 holds it too.
    EXPECT_EQ(Slots().SlotModuleType[5], "TCM02");
    // The bus slot is not tested here; applying the document skips it.
    EXPECT_EQ(Slots().SlotModuleType[9], "NOBUS");
}

TEST_F(Opener, AttributesAreTakenByPosition)
{
    // The two attributes are swapped, so "Zone A" is taken as the id and refused as not installed,
    // and "TCM01" becomes the display name. The root's name is changed in both its tags as well,
    // and the open takes no notice of it.
    prompter.answerFile(
        put("x.qrv", file(slots9("<Module ModName=\"Zone A\" Name=\"TCM01\"/>")).replace("QRV6827", "Other")));
    OpenExistingRecipeFile();
    EXPECT_TRUE(Documents().OpenSucceeded);
    EXPECT_EQ(Slots().SlotModuleType[1], "NULL");
    EXPECT_EQ(Slots().SlotModuleName[1], "TCM01");
    EXPECT_EQ(prompter.boxTexts(), QStringList {"This configuration uses a loop module that is not installed: Zone A"});
}

TEST_F(Opener, CommandLineFile)
{
    const QString path = put("cmd line.qrv", file());
    struct Case {
        QString commandLine;
        bool opens;
    };
    // The file name holds a blank, which is why it may arrive in quotes. The forms tried are the
    // bare path, quotes at both ends, and an opening quote without its partner; all three must
    // lead to the same file.
    for (const Case& c : {Case {path, true}, Case {'"' + path + '"', true}, Case {'"' + path, true}}) {
        SCOPED_TRACE(c.commandLine.toStdString());
        calls.clear();
        statuses.clear();
        State().file.CommandLineFile = c.commandLine;
        OpenRecipe();
        EXPECT_TRUE(Documents().OpenSucceeded);
        EXPECT_EQ(State().file.ConfigurationPath, path);
        // The status shows the command line as it was given, quotes included, while the path
        // stored above is the cleaned one.
        EXPECT_EQ(statuses.value(0), "Loading configuration file " + c.commandLine);
        // A successful open must not end the program.
        EXPECT_FALSE(calls.contains("close"));
    }
    // The list also holds file dialogs, so this covers both: the command line asks nothing and
    // reports nothing when the open succeeds.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(Opener, CommandLineFailuresEndTheProgramExceptANonXmlFile)
{
    struct Case {
        const char* name;
        QByteArray content;
        bool closes;
    };
    // The version test and the wrong number of slots end the program. The document that is never
    // closed fails in the parser, and there the program goes on.
    const Case cases[] = {
        {"rejected version", file().replace("Ver: 1.0.6", "Ver: 1.0.2"), true},
        {"not XML", header() + "<QRV6827>", false},
        {"eight slots",
         header() + "<QRV6827>" + slots9().replace("<BCM-Module Name=\"GWBUS\" ModName=\"Gateway\"/>", "")
             + "</QRV6827>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        State().file.CommandLineFile = put("c.qrv", c.content);
        OpenRecipe();
        expectUnchanged();
        EXPECT_EQ(calls.contains("close"), c.closes);
    }
    calls.clear();
    State().file.CommandLineFile.clear();
    // Without a command-line file, nothing is opened, and that is not a failure: the program is
    // not closed.
    OpenRecipe();
    EXPECT_FALSE(Documents().OpenSucceeded);
    EXPECT_TRUE(calls.isEmpty());
}

// The open lists the drivers folder; the apply of the same document takes
// that list, once. Any other document is listed afresh.
TEST_F(Opener, TheApplyTakesTheOpensListOfDriversOnce)
{
    State().file.CommandLineFile = put("c.qrv", file());
    OpenRecipe();
    ASSERT_TRUE(Documents().OpenSucceeded);
    const auto doc = Documents().ConfigurationDocument;
    // Asking with another document gives nothing and does not use up the list, which the next line
    // still receives. The match is on the document itself, since both a list and an answer of none
    // would look valid to the caller.
    EXPECT_EQ(TakeOpenedLoopDrivers(std::make_shared<pugi::xml_document>()), std::nullopt);
    // GWBUS is installed but not in the list, because the names of loop drivers end in two digits.
    EXPECT_EQ(TakeOpenedLoopDrivers(doc), (QStringList {"TCM01", "TCM02"}));
    EXPECT_EQ(TakeOpenedLoopDrivers(doc), std::nullopt);
    // By now the list is taken. A null document must not match whatever is left in its place.
    EXPECT_EQ(TakeOpenedLoopDrivers(nullptr), std::nullopt);
}

// The open walks the document once: the apply of the same document takes
// that walk, once, and it is the walk the apply would make itself. Any other
// document is walked afresh.
TEST_F(Opener, TheApplyTakesTheOpensWalkOnce)
{
    // Beside the plain parts, the file holds what the walk has to report as unread: a Note and a
    // nameless Parameter in slot 1, and an Extra element after the lists.
    State().file.CommandLineFile =
        put("c.qrv", file(slots9("<Module Name=\"TCM01\" ModName=\"Zone A\"><Parameter Name=\"0-1\"/><Note/>"
                                 "<Parameter/></Module>"))
                         .replace("</QRV6827>", "<Extra/></QRV6827>"));
    OpenRecipe();
    ASSERT_TRUE(Documents().OpenSucceeded);
    const auto doc = Documents().ConfigurationDocument;
    // As with the list of drivers, a question for another document leaves the walk in place for
    // the right one.
    EXPECT_EQ(TakeOpenedWalk(std::make_shared<pugi::xml_document>()), nullptr);
    const std::shared_ptr<const ConfigurationWalk> walk = TakeOpenedWalk(doc);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(TakeOpenedWalk(doc), nullptr);
    EXPECT_EQ(TakeOpenedWalk(nullptr), nullptr);

    // Made over the same document on purpose. pugixml compares nodes by identity, so a walk over
    // an equal copy would differ in every node.
    const ConfigurationWalk own = WalkConfiguration(doc->document_element());
    EXPECT_EQ(walk->listsProblem, std::nullopt);
    EXPECT_EQ(walk->parameters, own.parameters);
    // One entry per element under the root: nine slots, the two lists and Extra make 12. An index
    // in this list is thus a place under the root, not a slot number.
    ASSERT_EQ(walk->parameters.size(), size_t(12));
    // Slot 1 has two Parameter elements, but the one without a name is counted as unread instead.
    EXPECT_EQ(walk->parameters[0].size(), 1);
    EXPECT_EQ(walk->dataAssemblies, own.dataAssemblies);
    EXPECT_EQ(walk->monitorParameters, own.monitorParameters);
    EXPECT_EQ(QString(walk->dataAssemblies.name()), "DataAssemblies");
    EXPECT_EQ(QString(walk->monitorParameters.name()), "MonitorParameters");
    QStringList unread, ownUnread;
    for (const UnreadElement& u : walk->unread)
        unread << QString("%1 %2 %3").arg(int(u.place)).arg(u.rootChild).arg(u.element.name());
    for (const UnreadElement& u : own.unread)
        ownUnread << QString("%1 %2 %3").arg(int(u.place)).arg(u.rootChild).arg(u.element.name());
    // Each text is place, index under the root and element name. The elements inside slot 1 have
    // place 1 and index 0; Extra stands directly under the root with place 0 and index 11, the
    // last of the 12.
    EXPECT_EQ(unread, (QStringList {"1 0 Note", "1 0 Parameter", "0 11 Extra"}));
    EXPECT_EQ(unread, ownUnread);
}

// The walk reads a stored parameter's parts with it where it plainly holds
// them: its Record_Number and Text, in any letter case and any order, each
// once at most and nothing else beside them but a list (read where it
// stands). Any other parameter is not plain, and the apply reads it whole.
TEST(ConfigurationWalkParts, AreTakenWhereTheParameterPlainlyHoldsThem)
{
    struct Case {
        const char* name;
        const char* holds; // what the parameter holds
        bool plain;
        const char* number; // the name of the part taken as its record number, "" for none
        const char* text;   // and as its text
    };
    // Letter case is ignored when parts are counted, so "record_number" after "Record_Number" is a
    // second one and makes the parameter not plain. Having no parts at all is still plain, and so
    // is text between them. One unknown element beside the parts is enough to lose it, while the
    // same element inside a part is not.
    const Case table[] = {
        {"its own parts", "<Record_Number>4</Record_Number><Text>a</Text>", true, "Record_Number", "Text"},
        {"in other letter cases and the other order", "<tEXT>a</tEXT>x<RECORD_NUMBER>4</RECORD_NUMBER>", true,
         "RECORD_NUMBER", "tEXT"},
        {"no Text", "<Record_Number>4</Record_Number>", true, "Record_Number", ""},
        {"no part", "4", true, "", ""},
        {"a list beside them", "<Record_Number>4</Record_Number><monitorparameters/><Text>a</Text>", true,
         "Record_Number", "Text"},
        {"an element inside a part", "<Record_Number>4<Note/></Record_Number><Text>a</Text>", true, "Record_Number",
         "Text"},
        {"another element beside them", "<Record_Number>4</Record_Number><Text>a</Text><Note/>", false, "", ""},
        {"a second record number", "<Record_Number>4</Record_Number><record_number>5</record_number><Text>a</Text>",
         false, "", ""},
        {"a second text", "<Text>a</Text><Record_Number>4</Record_Number><TEXT>b</TEXT>", false, "", ""},
        {"a parameter inside", "<Parameter Name=\"1\"/><Record_Number>4</Record_Number>", false, "", ""},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        // The smallest document that holds a stored parameter: one module under the root, so the
        // result is the first parameter of the first entry.
        const std::string xml = std::string("<QRV6827><Module Name=\"TCM01\"><Parameter Name=\"0-4\">") + c.holds
                                + "</Parameter></Module></QRV6827>";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        const ConfigurationWalk walk = WalkConfiguration(doc.document_element());
        ASSERT_EQ(walk.parameters.size(), size_t(1));
        // At least one, not exactly one, because a row has a further Parameter inside the tested
        // one. The name check below makes sure that the outer one is being looked at.
        ASSERT_GE(walk.parameters[0].size(), size_t(1));
        const StoredParameter& p = walk.parameters[0][0];
        EXPECT_STREQ(p.element.attribute("Name").value(), "0-4");
        EXPECT_EQ(p.plain, c.plain);
        // A node that was not taken is empty, and pugixml gives "" as its name. The comparison
        // therefore covers the rows that expect no part.
        EXPECT_STREQ(p.number.name(), c.number);
        EXPECT_STREQ(p.text.name(), c.text);
        // The part must be a direct child of the parameter. An empty node has no parent to
        // compare, hence the condition.
        if (p.number)
            EXPECT_EQ(p.number.parent(), p.element);
        if (p.text)
            EXPECT_EQ(p.text.parent(), p.element);
    }
}

TEST_F(Opener, InstalledDrivers)
{
    // Three entries that test the filter: a folder ending in two digits, which counts; one that
    // does not end so; and a plain file whose name does, which is passed over.
    install.write("data/Drivers/ZZZ10/x", "x");
    install.write("data/Drivers/A_BUS/x", "x");
    install.write("data/Drivers/file07", "not a folder");
    // The expected list drops GWBUS by mid(1). It is a folder like the others but lacks the two
    // digits at its end.
    EXPECT_EQ(InstalledLoopDrivers(), (QStringList {"GWBUS", "TCM01", "TCM02", "ZZZ10"}).mid(1));
    // As the folder listing of the system gives them: by name with letter
    // case counting, links to folders counted, hidden names, files and
    // broken links passed over, at most 15.
    for (const char* name : {"abc03", "ABD04", "Zed05", "\u00e9te06", "\u00c9TE07", "a b08", ".hid09", "x1", "y2z"})
        install.write(QString("data/Drivers/%1/x").arg(QString::fromUtf8(name)), "x");
    // Ten more folders bring those that qualify to 20: three from before, six from the names
    // above, these ten and the link made below. With a limit of 15, five must be cut off.
    for (int n = 11; n <= 20; ++n)
        install.write(QString("data/Drivers/M%1/x").arg(n), "x");
    const QString drivers = install.path("data/Drivers");
    ASSERT_TRUE(QFile::link(drivers + "/TCM01", drivers + "/link12"));
    ASSERT_TRUE(QFile::link(drivers + "/nowhere", drivers + "/dead13"));
    QStringList listed;
    // Works out the expected names from Qt's own folder listing, so order and letter case follow
    // the system the test runs on. The length is tested first because the last two characters are
    // read by position.
    for (const QString& name : QDir(drivers).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (name.size() >= 2 && name.back() >= u'0' && name.back() <= u'9' && name.at(name.size() - 2) >= u'0'
            && name.at(name.size() - 2) <= u'9')
            listed << name;
    // Checks the expectation itself: the listing must contain the working link and leave out the
    // broken one, or the comparison below would prove less than it seems to.
    EXPECT_TRUE(listed.contains("link12"));
    EXPECT_FALSE(listed.contains("dead13"));
    EXPECT_EQ(InstalledLoopDrivers(), listed.mid(0, 15));
    // This link leads to the data folder, one level above the drivers, and its name has no digits,
    // so it does not disturb the list checked just before.
    ASSERT_TRUE(QFile::link(install.path("data"), drivers + "/OUTBUS"));
    // Kept as a function because the same questions are asked three times: once outside an
    // operation, where nothing is remembered, and twice within one, where the second round may be
    // answered from memory.
    const auto check = [] {
        EXPECT_TRUE(IsInstalledDriver("GWBUS"));
        EXPECT_TRUE(IsInstalledDriver("A_BUS"));
        // A name in other letter case is the folder's; a link counts where it
        // leads inside the drivers folder, never outside it.
        EXPECT_TRUE(IsInstalledDriver("gwbus"));
        EXPECT_TRUE(IsInstalledDriver("link12"));
        EXPECT_FALSE(IsInstalledDriver("OUTBUS"));
        EXPECT_FALSE(IsInstalledDriver("dead13"));
        // An id must be the name of one folder directly under Drivers. "../Drivers/GWBUS" and
        // "GWBUS/En" both lead to folders that exist and are refused all the same, as are the
        // empty id, the dots and a plain file.
        for (const char* id : {"", ".", "..", "../Drivers/GWBUS", "GWBUS/En", "NOBUS", "file07", "/etc"})
            EXPECT_FALSE(IsInstalledDriver(id)) << id;
    };
    check();
    {
        // Within an operation each folder is looked for once: the same
        // answers, asked again.
        const FileScope operation;
        check();
        check();
    }
    // The next operation sees a folder installed since.
    install.write("data/Drivers/NOBUS/x", "x");
    // NOBUS was asked for within the earlier scope and found missing. A new scope must look again
    // instead of handing on that answer.
    const FileScope next;
    EXPECT_TRUE(IsInstalledDriver("NOBUS"));
}

} // namespace
