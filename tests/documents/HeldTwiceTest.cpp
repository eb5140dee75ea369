// A part a configuration holds once, held twice inside its lists, and an
// element the open does not read: never dropped unseen. A part held twice
// whose choice cannot be told (a second read or write data assembly, a
// second list in another letter case) is refused with the reason on a line
// of its own; an entry's second Key or Value is left out, the first taken,
// and named; an element the program does not read is named where it stands,
// and the save leaves it out (a kept module's element is saved whole).
#include "documents/DocumentCommands.h"
#include "documents/support/DocumentFixtures.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QFile>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace DocumentFixtures;

namespace {

const QString Sel20 = "The configuration file could not be opened.";
const QString NotRead = ": the program does not read it; the save leaves it out";

struct Variant {
    const char* name;
    QByteArray from, to; // every-module.qrv with `from` (its first occurrence) replaced
    QString refusal;     // the reason's line of a refused open
    QStringList lines;   // or the open's report, line by line
    // What the save writes: the sample's own save with `savedFrom` replaced.
    QByteArray savedFrom = {}, savedTo = {};
};

class HeldTwice : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(install.ok()); }

    DocumentCommands::OpenResult open(const QByteArray& bytes, const QString& separator = ".")
    {
        install.write("data/variant.qrv", bytes);
        ResetProgramState();
        prompter.clear();
        return OpenSample(install, {"variant.qrv", separator});
    }

    QByteArray save()
    {
        const QString saved = install.path("data/saved.qrv");
        EXPECT_TRUE(DocumentCommands::SaveAs(saved).saved());
        return readFile(saved);
    }

    TempInstallation install;
    ScriptedPrompter prompter;
};

TEST_F(HeldTwice, EachPartIsRefusedWithItsReasonOrNamedAndTheSaveWritesWhatTheOpenTook)
{
    const QByteArray every = SampleBytes("every-module.qrv");
    ASSERT_TRUE(open(every).whole());
    const QByteArray own = save();

    const QByteArray word8 = "<ReadWord Name=\"8\"><Key>3_44-Control-1#T-Setpoint-RW_ChangedWord007</Key>"
                             "<Value>Setpoint&lt;Quench Tank,Control-2&gt;</Value></ReadWord>";
    const QByteArray key7 = "<Key>1_15-Control-0#T-Setpoint-RW_ChangedWord006</Key>";
    const QByteArray value7 = "<Value>Setpoint&lt;Dryer,Control-1&gt;</Value>";
    const QByteArray monitor1 = "<Key>0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW</Key>";
    const QByteArray monitorValue1 = "<Value>Tunnel Kiln -&gt; Control-1 -&gt; Setpoint [ No Value ]</Value>";
    const QByteArray monitorList = "<MonitorParameters Name=\"GWPROFIB\" ModName=\"MonParameters\">";
    const QByteArray entries =
        every.mid(every.indexOf(monitorList) + monitorList.size(),
                  every.indexOf("</MonitorParameters>") - every.indexOf(monitorList) - monitorList.size());
    const qsizetype entry1At = own.indexOf("<MonParams Name=\"1\">");
    const QByteArray savedEntry1 = own.mid(entry1At, own.indexOf("</MonParams>", entry1At) + 12 - entry1At);
    const Variant variants[] = {
        // Refused: which of the two is meant cannot be told.
        {"a second read data assembly holding read word 8", "</RDA>",
         "</RDA><RDA Name=\"ReadDAssemblies\">" + word8 + "</RDA>",
         "The file has 2 read data assemblies (RDA) in its data-assembly list; a configuration has 1."},
        {"a second write data assembly, empty", "</WDA>", "</WDA><WDA Name=\"WriteDAssemblies\"/>",
         "The file has 2 write data assemblies (WDA) in its data-assembly list; a configuration has 1."},
        {"a second read data assembly in small letters", "</RDA>",
         "</RDA><rda Name=\"ReadDAssemblies\">" + word8 + "</rda>",
         "The file has 2 read data assemblies (RDA, one written <rda>) in its data-assembly list; a configuration "
         "has 1."},
        {"a second monitor list in small letters after the list", "</QRV6827>",
         "<monitorparameters Name=\"GWPROFIB\" ModName=\"MonParameters\"/></QRV6827>",
         "The file has 2 monitor lists (MonitorParameters, one written <monitorparameters>); a configuration has 1."},
        {"a second data-assembly list in capitals", "</QRV6827>",
         "<DATAASSEMBLIES Name=\"GWPROFIB\"><RDA Name=\"ReadDAssemblies\">" + word8
             + "</RDA></DATAASSEMBLIES></QRV6827>",
         "The file has 2 data-assembly lists (DataAssemblies, one written <DATAASSEMBLIES>); a configuration has 1."},
        // Opened: the first taken and the rest named.
        {"a read word holding two keys",
         key7,
         key7 + "<Key>3_44-Control-1#T-Setpoint-RW_ChangedWord006</Key>",
         {},
         {"ReadWord \"7\": it holds 2 Key elements; the first is taken, and the save leaves the other out"}},
        {"a monitor entry holding three values",
         monitorValue1,
         monitorValue1 + "<Value>a [ b ]</Value><Value/>",
         {},
         {"monitor entry \"1\": it holds 3 Value elements; the first is taken, and the save leaves the others out"}},
        // Opened: what the program does not read named where it stands.
        {"an element in a read word",
         value7,
         value7 + "<Note>checked</Note>",
         {},
         {"ReadWord \"7\", element <Note>" + NotRead}},
        {"an element in the read data assembly",
         "</RDA>",
         "<Comment/></RDA>",
         {},
         {"the read data assembly, element <Comment>" + NotRead}},
        {"a write word in the read data assembly",
         "</RDA>",
         "<WriteWord Name=\"4\"/></RDA>",
         {},
         {"the read data assembly, element <WriteWord>" + NotRead}},
        {"an element in the data-assembly list",
         "<WDA ",
         "<Extra><ReadWord Name=\"9\"/></Extra><WDA ",
         {},
         {"the data assemblies, element <Extra>" + NotRead}},
        {"an element in the monitor list",
         "</MonitorParameters>",
         "<Note/></MonitorParameters>",
         {},
         {"the monitor list, element <Note>" + NotRead}},
        {"an element after the lists",
         "</QRV6827>",
         "<Extra>x</Extra></QRV6827>",
         {},
         {"the configuration, element <Extra>" + NotRead}},
        {"an element in a slot element",
         "<Parameter Name=\"0-1\">",
         "<Note/><Parameter Name=\"0-1\">",
         {},
         {"slot 1 (TCMSGL100000), element <Note>" + NotRead}},
        {"a parameter without a Name",
         "<Parameter Name=\"0-1\">",
         "<Parameter><Record_Number>1</Record_Number><Text>17</Text></Parameter><Parameter Name=\"0-1\">",
         {},
         {"slot 1 (TCMSGL100000), element <Parameter> without a Name" + NotRead}},
        {"an element in an empty slot",
         "<Module Name=\"No Module\"/>",
         "<Module Name=\"No Module\"><Note/></Module>",
         {},
         {"slot 6, element <Note>" + NotRead}},
        // A lone list in another letter case is the list.
        {"the only monitor list in small letters",
         monitorList + entries + "</MonitorParameters>",
         "<monitorparameters Name=\"GWPROFIB\" ModName=\"MonParameters\">" + entries + "</monitorparameters>",
         {},
         {}},
        // A monitor text without a key is never polled: left out and named.
        {"a monitor entry without a key",
         monitor1,
         "<Key/>",
         {},
         {"monitor entry \"1\" \"Tunnel Kiln -> Control-1 -> Setpoint\": it has no key, so it names no parameter; "
          "the entry is left free"},
         savedEntry1,
         ""},
        // Read by name: an entry's Value before its Key is the same entry.
        {"an entry's Value before its Key", key7 + value7, value7 + key7, {}, {}},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        ASSERT_TRUE(every.contains(v.from));
        const DocumentCommands::OpenResult opened =
            open(QByteArray(every).replace(every.indexOf(v.from), v.from.size(), v.to));
        if (!v.refusal.isEmpty()) {
            EXPECT_FALSE(opened.opened());
            EXPECT_EQ(prompter.boxTexts().join('|').toStdString(), (Sel20 + "\r\n" + v.refusal).toStdString());
            continue;
        }
        ASSERT_TRUE(opened.opened());
        EXPECT_EQ(opened.skipped.join('\n').toStdString(), v.lines.join('\n').toStdString());
        EXPECT_EQ(Flags().ConfigurationModified, !v.lines.isEmpty());
        QByteArray expected = own;
        if (!v.savedFrom.isEmpty()) {
            ASSERT_TRUE(own.contains(v.savedFrom));
            expected.replace(v.savedFrom, v.savedTo);
        }
        EXPECT_EQ(save(), expected);
    }
}

// A module kept as the file stores it (its driver files do not load) is
// saved whole, what the program does not read in it too: nothing of it is
// named but the module.
TEST_F(HeldTwice, AKeptModulesElementIsSavedWholeAndNotNamed)
{
    ASSERT_TRUE(QFile::remove(install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml")));
    const QByteArray note = "<Note>by hand</Note>";
    const QByteArray from = "<Parameter Name=\"0-1\">";
    const DocumentCommands::OpenResult opened = open(SampleBytes("every-module.qrv").replace(from, note + from));
    ASSERT_TRUE(opened.opened());
    ASSERT_TRUE(SlotModuleKept(1));
    EXPECT_TRUE(opened.skipped.isEmpty()) << opened.skipped.join('\n').toStdString();
    EXPECT_TRUE(save().contains("ModName=\"Dryer\">" + note + from));
}

// A list of the configuration file (the data-assembly list, its read and
// write data assembly, the monitor list) is found by its element name in any
// letter case, whatever its Name attribute says or whether it has one, by the
// one rule the open's finder, its count of each list and its test of the slot
// elements share. A list that stands inside another is read where it stands
// and named as read; the save writes every list in its own place, in the
// program's spelling, as it saves the sample.

using Replacements = std::vector<std::pair<QByteArray, QByteArray>>;

struct Case {
    const char* name;
    Replacements changes; // made in every-module.qrv, each of its first occurrence
    QStringList lines;    // the open's report, line by line
    QString refusal = {}; // or the reason's line of a refused open
};

const QString ReadInPlace = ": it is read as the %1, and the save writes it in its own place";
const QString HoldsRead = ": the program reads the %1 it holds, and the save writes %2 in %3 own place; the save "
                          "leaves out the element itself and anything else it holds";

// The lists found by the one rule, in files changed in several places.
class ListFinding : public HeldTwice {
protected:
    static QByteArray changed(QByteArray bytes, const Replacements& changes)
    {
        for (const auto& [from, to] : changes) {
            const qsizetype at = bytes.indexOf(from);
            EXPECT_GE(at, 0) << from.toStdString();
            if (at >= 0)
                bytes.replace(at, from.size(), to);
        }
        return bytes;
    }
};

// The sample's lists, spelled otherwise or moved inside one another: each
// opens with every entry (7 read words, 2 read bits, 3 write words, 3
// monitor entries), its report says what the open did, and the save is the
// sample's own, in both number-format variants.
TEST_F(ListFinding, AListIsFoundByItsElementNameInAnyLetterCaseWhateverItsName)
{
    const QByteArray every = SampleBytes("every-module.qrv");
    const QByteArray rdaOpen = "<RDA Name=\"ReadDAssemblies\">";
    const QByteArray wdaOpen = "<WDA Name=\"WriteDAssemblies\">";
    const QByteArray daOpen = "<DataAssemblies Name=\"GWPROFIB\" ModName=\"DAssemblies\">";
    const QByteArray mpOpen = "<MonitorParameters Name=\"GWPROFIB\" ModName=\"MonParameters\">";
    const qsizetype rdaAt = every.indexOf(rdaOpen);
    const QByteArray rda = every.mid(rdaAt, every.indexOf("</RDA>") + 6 - rdaAt);
    const QByteArray rdaInside = rda.mid(rdaOpen.size(), rda.size() - rdaOpen.size() - 6);
    const qsizetype wdaAt = every.indexOf(wdaOpen);
    const QByteArray wda = every.mid(wdaAt, every.indexOf("</WDA>") + 6 - wdaAt);
    const qsizetype mpAt = every.indexOf(mpOpen);
    const QByteArray mp = every.mid(mpAt, every.indexOf("</MonitorParameters>") + 20 - mpAt);
    const QByteArray word7End = "Setpoint&lt;Dryer,Control-1&gt;</Value>";
    const qsizetype word1At = every.indexOf("<ReadWord Name=\"1\">");
    const QByteArray word1 = every.mid(word1At, every.indexOf("</ReadWord>", word1At) + 11 - word1At);
    const qsizetype monitor1At = every.indexOf("<MonParams Name=\"1\">");
    const qsizetype monitor2At = every.indexOf("<MonParams Name=\"2\">");
    const QByteArray monitor12 = every.mid(monitor1At, every.indexOf("</MonParams>", monitor2At) + 12 - monitor1At);
    ASSERT_FALSE(rda.isEmpty());
    ASSERT_FALSE(wda.isEmpty());
    ASSERT_FALSE(mp.isEmpty());

    const Case cases[] = {
        // A Name in another letter case, or none.
        {"the read data assembly's Name in another letter case", {{rdaOpen, "<RDA Name=\"readDAssemblies\">"}}, {}},
        {"the write data assembly's Name in capitals", {{wdaOpen, "<WDA Name=\"WRITEDASSEMBLIES\">"}}, {}},
        {"a read data assembly without a Name", {{rdaOpen, "<RDA>"}}, {}},
        {"a write data assembly without a Name", {{wdaOpen, "<WDA>"}}, {}},
        {"a data-assembly list without a Name", {{daOpen, "<DataAssemblies ModName=\"DAssemblies\">"}}, {}},
        {"a monitor list without a Name", {{mpOpen, "<MonitorParameters>"}}, {}},
        // The element names in another letter case.
        {"<Rda>", {{rdaOpen, "<Rda Name=\"ReadDAssemblies\">"}, {"</RDA>", "</Rda>"}}, {}},
        {"<wDa> without a Name", {{wdaOpen, "<wDa>"}, {"</WDA>", "</wDa>"}}, {}},
        {"<dataAssemblies>",
         {{"<DataAssemblies ", "<dataAssemblies "}, {"</DataAssemblies>", "</dataAssemblies>"}},
         {}},
        {"<monitorParameters>",
         {{"<MonitorParameters ", "<monitorParameters "}, {"</MonitorParameters>", "</monitorParameters>"}},
         {}},
        {"every list in capitals without a Name",
         {{daOpen, "<DATAASSEMBLIES>"},
          {rdaOpen, "<RDA>"},
          {wdaOpen, "<WDA>"},
          {"</DataAssemblies>", "</DATAASSEMBLIES>"},
          {mpOpen, "<MONITORPARAMETERS>"},
          {"</MonitorParameters>", "</MONITORPARAMETERS>"}},
         {}},
        // The element name decides, not the Name: the save writes the usual
        // Name, and says so.
        {"a read data assembly named as the write data assembly",
         {{rdaOpen, "<RDA Name=\"WriteDAssemblies\">"}},
         {"the read data assembly, element <RDA>: its Name is \"WriteDAssemblies\"; it is read as the read data "
          "assembly, as its element name says, and the save writes its Name as \"ReadDAssemblies\""}},
        {"the two data assemblies' Names crossed, in small letters",
         {{rdaOpen, "<rda Name=\"writedassemblies\">"},
          {"</RDA>", "</rda>"},
          {wdaOpen, "<WDA Name=\"ReadDAssemblies\">"}},
         {"the read data assembly, element <rda>: its Name is \"writedassemblies\"; it is read as the read data "
          "assembly, as its element name says, and the save writes its Name as \"ReadDAssemblies\"",
          "the write data assembly, element <WDA>: its Name is \"ReadDAssemblies\"; it is read as the write data "
          "assembly, as its element name says, and the save writes its Name as \"WriteDAssemblies\""}},
        // A list inside another is read where it stands, and named so.
        {"the read data assembly inside the write data assembly",
         {{rda, ""}, {"</WDA>", rda + "</WDA>"}},
         {"the write data assembly, element <RDA>" + ReadInPlace.arg("read data assembly")}},
        {"the write data assembly inside the read data assembly",
         {{wda, ""}, {"</RDA>", wda + "</RDA>"}},
         {"the read data assembly, element <WDA>" + ReadInPlace.arg("write data assembly")}},
        {"a nameless <rda> inside the write data assembly",
         {{rda, ""}, {"</WDA>", "<rda>" + rdaInside + "</rda></WDA>"}},
         {"the write data assembly, element <rda>" + ReadInPlace.arg("read data assembly")}},
        {"the write data assembly inside a read word",
         {{wda, ""}, {word7End, word7End + wda}},
         {"the read data assembly, element <WDA>" + ReadInPlace.arg("write data assembly")}},
        {"the monitor list inside the data-assembly list",
         {{mp, ""}, {"</DataAssemblies>", mp + "</DataAssemblies>"}},
         {"the data assemblies, element <MonitorParameters>" + ReadInPlace.arg("monitor list")}},
        {"the monitor list inside an element the program does not read",
         {{mp, "<Extra>" + mp + "</Extra>"}},
         {"the configuration, element <Extra>" + HoldsRead.arg("1 list", "it", "its"),
          "the configuration, element <MonitorParameters>" + ReadInPlace.arg("monitor list")}},
        // An entry inside an element the program does not read is read as
        // an entry of the list around it, and the line says so.
        {"a read word inside an element the program does not read",
         {{word1, "<Comment>" + word1 + "</Comment>"}},
         {"the read data assembly, element <Comment>" + HoldsRead.arg("1 entry", "it", "its")}},
        {"two monitor entries two elements deep, beside an element the program does not read",
         {{monitor12, "<Group><Note>x</Note><Inner>" + monitor12 + "</Inner></Group>"}},
         {"the monitor list, element <Group>" + HoldsRead.arg("2 entries", "them", "their")}},
        {"a read word and the write data assembly inside an element in the read data assembly",
         {{wda, ""}, {word1, "<Comment>" + word1 + wda + "</Comment>"}},
         {"the read data assembly, element <Comment>" + HoldsRead.arg("1 entry and 1 list", "them", "their"),
          "the read data assembly, element <WDA>" + ReadInPlace.arg("write data assembly")}},
        // A nested second list is as much a list as the first.
        {"a second read data assembly inside the write data assembly",
         {{"</WDA>", "<rda/></WDA>"}},
         {},
         "The file has 2 read data assemblies (RDA, one written <rda>) in its data-assembly list; a configuration "
         "has 1."},
    };
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        ASSERT_TRUE(open(every, separator).whole());
        const QByteArray own = save();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in \"" + separator.toStdString() + "\"");
            const DocumentCommands::OpenResult opened = open(changed(every, c.changes), separator);
            if (!c.refusal.isEmpty()) {
                EXPECT_FALSE(opened.opened());
                EXPECT_EQ(prompter.boxTexts().join('|').toStdString(), (Sel20 + "\r\n" + c.refusal).toStdString());
                continue;
            }
            ASSERT_TRUE(opened.opened()) << prompter.boxTexts().join('|').toStdString();
            EXPECT_EQ(opened.skipped.join('\n').toStdString(), c.lines.join('\n').toStdString());
            EXPECT_EQ(Flags().ConfigurationModified, !c.lines.isEmpty());
            EXPECT_EQ(save(), own);
        }
    }
}

// The start dialog, File > Open and the command line share the open: a
// data-assembly list in another letter case ends the slot elements on each,
// and a list inside another is named the same way.
TEST_F(ListFinding, EveryWayIntoTheOpenFindsTheListsAlike)
{
    const QByteArray every = SampleBytes("every-module.qrv");
    ASSERT_TRUE(open(every, ".").whole());
    const QByteArray own = save();
    const qsizetype rdaAt = every.indexOf("<RDA ");
    const QByteArray rda = every.mid(rdaAt, every.indexOf("</RDA>") + 6 - rdaAt);
    const QByteArray file = changed(every, {{"<DataAssemblies ", "<dataAssemblies "},
                                            {"</DataAssemblies>", "</dataAssemblies>"},
                                            {rda, ""},
                                            {"</WDA>", rda + "</WDA>"}});
    const QString path = install.write("data/variant.qrv", file);
    using Source = DocumentCommands::OpenSource;
    for (const Source& source : {Source::file(path), Source::commandLine(), Source::chosenByUser()}) {
        SCOPED_TRACE(int(source.kind));
        ResetProgramState();
        prompter.clear();
        State().file.CommandLineFile = path;
        prompter.answerFile(path);
        SetDecimalSeparator(".");
        Flags().ShowErrorMessages = 1;
        LoadSecondaryConfiguratorDriver();
        ReDeclareVars();
        const DocumentCommands::OpenResult opened = DocumentCommands::OpenConfiguration(source);
        ASSERT_TRUE(opened.opened()) << prompter.boxTexts().join('|').toStdString();
        EXPECT_EQ(opened.skipped.join('\n').toStdString(),
                  ("the write data assembly, element <RDA>" + ReadInPlace.arg("read data assembly")).toStdString());
        EXPECT_EQ(save(), own);
    }
}

// A list inside the element of a module kept as the file stores it is read
// as that list; the element is saved as read but for the list, which the
// save writes once, in its own place: the saved file opens again.
TEST_F(ListFinding, AListInsideAKeptModulesElementIsSavedOnceInItsOwnPlace)
{
    ASSERT_TRUE(QFile::remove(install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml")));
    const QByteArray every = SampleBytes("every-module.qrv");
    ASSERT_TRUE(open(every, ".").opened());
    ASSERT_TRUE(SlotModuleKept(1));
    const QByteArray own = save();
    const QByteArray mpOpen = "<MonitorParameters ";
    const qsizetype mpAt = every.indexOf(mpOpen);
    const QByteArray mp = every.mid(mpAt, every.indexOf("</MonitorParameters>") + 20 - mpAt);
    const QByteArray from = "<Parameter Name=\"0-1\">";

    const DocumentCommands::OpenResult opened = open(changed(every, {{mp, ""}, {from, mp + from}}), ".");
    ASSERT_TRUE(opened.opened()) << prompter.boxTexts().join('|').toStdString();
    EXPECT_TRUE(
        opened.skipped.contains("slot 1 (TCMSGL100000), element <MonitorParameters>" + ReadInPlace.arg("monitor list")))
        << opened.skipped.join('\n').toStdString();
    const QByteArray saved = save();
    EXPECT_EQ(saved, own);
    EXPECT_TRUE(open(saved, ".").opened()) << prompter.boxTexts().join('|').toStdString();
}

} // namespace
