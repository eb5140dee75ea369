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

    DocumentCommands::OpenResult open(const QByteArray& bytes)
    {
        install.write("data/variant.qrv", bytes);
        ResetProgramState();
        prompter.clear();
        return OpenSample(install, {"variant.qrv", "."});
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
    const QByteArray savedMonitorList =
        own.mid(own.indexOf(monitorList), own.indexOf("</QRV6827>") - own.indexOf(monitorList));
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
        {"the only monitor list in small letters",
         monitorList + entries + "</MonitorParameters>",
         "<monitorparameters Name=\"GWPROFIB\" ModName=\"MonParameters\">" + entries + "</monitorparameters>",
         {},
         {"the monitor list: no MonitorParameters element", "the configuration, element <monitorparameters>" + NotRead},
         savedMonitorList,
         monitorList.left(monitorList.size() - 1) + "/>"},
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

} // namespace
