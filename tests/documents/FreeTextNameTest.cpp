// A module name is free text: whatever marks it holds ("[", " -> ", "<",
// ",", ">"), the data-assembly and monitor entries naming its slot name it
// whole, through a rename, saves and opens, a read from the device, a drop
// of a module of the same type and a rename back. An entry's text is read by
// its key and its slot's name, never by searching it for the marks a name
// may hold. A bus module the installation does not hold keeps its lists as
// the file stores them, byte for byte.
#include "assemblies/MonitorParameters.h"
#include "documents/DocumentCommands.h"
#include "documents/EntryTexts.h"
#include "documents/StoredEntries.h"
#include "documents/support/DocumentFixtures.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "system/ModuleCommands.h"
#include "system/ModuleDrop.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

// A text as the save writes it: in an element's text, or in an attribute.
QByteArray escaped(const QString& text, bool attribute = false)
{
    QByteArray out = text.toUtf8();
    out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    if (attribute)
        out.replace('"', "&quot;");
    return out;
}

// A saved file from its root element on (the date in the comment before it
// is the day's).
QByteArray body(const QByteArray& file) { return file.mid(file.indexOf("<QRV6827")); }

// The data assemblies and the monitor list of a saved file.
QByteArray lists(const QByteArray& file)
{
    const qsizetype start = file.indexOf("<DataAssemblies");
    const qsizetype end = file.indexOf("</MonitorParameters>");
    return start < 0 || end < 0 ? QByteArray() : file.mid(start, end + 20 - start);
}

// The saved file with the module named `from` named `to`: in its slot
// element, and in the texts of the entries naming it, typed from the forms a
// drop gives ("Setpoint<name,Control-1>", "name -> Control-1 -> Setpoint
// [ No Value ]").
QByteArray renamed(QByteArray saved, const QString& from, const QString& to)
{
    return saved.replace("ModName=\"" + escaped(from, true) + '"', "ModName=\"" + escaped(to, true) + '"')
        .replace("<Value>" + escaped(from) + " -&gt; ", "<Value>" + escaped(to) + " -&gt; ")
        .replace("&lt;" + escaped(from) + ',', "&lt;" + escaped(to) + ',');
}

class FreeTextName : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(install.ok()); }

    // Opens a file below data/, whole: nothing left out, nothing named, not
    // modified.
    void openWhole(const QString& file)
    {
        ResetProgramState();
        prompts.clear();
        const DocumentCommands::OpenResult opened = OpenSample(install, {file, "."});
        ASSERT_TRUE(opened.whole()) << opened.skipped.join('|').toStdString();
        EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
        EXPECT_FALSE(Flags().ConfigurationModified);
    }

    // The configuration saved below data/ and read back.
    QByteArray save(const QString& file)
    {
        if (!DocumentCommands::SaveAs(install.path("data/" + file)).saved())
            return {};
        return readFile(install.path("data/" + file));
    }

    TempInstallation install;
    ScriptedPrompter prompts;
};

// Each name, given to a module of the sample: the save writes every entry
// naming its slot with the name whole, as a drop names it; each open and
// save after gives the same file; a monitor entry dropped afresh reads as the
// stored one; a module of the same type dropped over it relabels them all;
// the name given back gives the original file again.
TEST_F(FreeTextName, EntryTextsNameTheModuleWholeThroughSavesAndOpens)
{
    openWhole("full-system.qrv");
    const QByteArray original = body(save("original.qrv"));
    ASSERT_FALSE(original.isEmpty());
    const struct {
        int slot;
        const char* name;
    } rows[] = {
        {1, "Zone [1]"},     {4, "[A] Zone"},          {2, "Zone -> X"},
        {1, "a<b,c>"},       {4, "Tank, <Control-2>"}, {2, "Zone 2 -> Control-1 -> Setpoint [ 5 ]"},
        {1, "[ No Value ]"}, {4, "-> ] [ <"},
    };
    for (const auto& r : rows) {
        const QString name = QString::fromUtf8(r.name);
        SCOPED_TRACE(r.name);
        openWhole("full-system.qrv");
        const QString before = Slots().SlotModuleName[r.slot];
        const QString type = Slots().SlotModuleType[r.slot];
        const QByteArray expected = renamed(original, before, name);
        ASSERT_NE(expected, original);
        RenameModule(r.slot, name);
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(body(save("renamed.qrv")).toStdString(), expected.toStdString());
            openWhole("renamed.qrv");
            EXPECT_EQ(Slots().SlotModuleName[r.slot], name);
        }

        // The parameter of the first monitor entry naming the slot, dropped
        // afresh onto a free entry, reads as the stored one.
        const MonitorList& monitor = *State().trvReadParams;
        int stored = 0;
        for (int p = MonitorSlotPosition(0); p <= monitor.count() && !stored; ++p)
            if (const auto key = ParseMonitorKey(monitor.nodes()[p - 1].key); key && key->parameter.slot == r.slot)
                stored = p;
        ASSERT_GT(stored, 0);
        const MonitorKeyParts parts = *ParseMonitorKey(monitor.nodes()[stored - 1].key);
        const int fresh = MonitorSlotPosition(100);
        ASSERT_TRUE(DropOnMonitorList(fresh, parts.parameterKey, parts.parameter.screenText, false).placed);
        EXPECT_EQ(monitor.nodes()[fresh - 1].text, monitor.nodes()[stored - 1].text);
        EXPECT_TRUE(monitor.nodes()[fresh - 1].text.startsWith(name + " -> "))
            << monitor.nodes()[fresh - 1].text.toStdString();

        // The name given back: the original file, and so it stays.
        openWhole("renamed.qrv");
        RenameModule(r.slot, before);
        EXPECT_EQ(body(save("back.qrv")).toStdString(), original.toStdString());
        openWhole("back.qrv");
        EXPECT_EQ(body(save("back.qrv")).toStdString(), original.toStdString());

        // A module of the same type dropped over the renamed one keeps the
        // entries, which take its name.
        openWhole("renamed.qrv");
        ASSERT_TRUE(FitModule(type, r.slot, DriverLoop));
        const QString dropped = Slots().SlotModuleName[r.slot];
        ASSERT_NE(dropped, name);
        EXPECT_EQ(lists(save("dropped.qrv")).toStdString(), lists(renamed(original, before, dropped)).toStdString());
    }
}

// A read from the device keeps the monitor list, held against the modules
// read: an entry left out is named with its text up to its value, the
// module's name whole; those kept take the names read, whatever marks the
// names held before and hold now.
TEST_F(FreeTextName, AReadKeepsTheMonitorListWhateverTheNamesHold)
{
    openWhole("full-system.qrv");
    const QByteArray original = lists(save("original.qrv"));
    RenameModule(1, "Zone [1]");
    RenameModule(2, "Zone -> X");
    RenameModule(4, "[A] <Zone>");
    MonitorList& monitor = *State().trvReadParams;
    // Entry 4 names record 6 of slot 1 as another parameter than the module
    // has there.
    const int other = MonitorSlotPosition(3);
    monitor.set(other - 1,
                {"3_ReadParam-1-Par-6-Input-0#T-Range Top-RW", "Zone [1] -> Input-1 -> Range Top [ 12.5 ] "});

    // What the read brought: the modules under the names they had.
    Slots().SlotModuleName[1] = "Furnace Zone 1";
    Slots().SlotModuleName[2] = "Furnace Zone 2";
    Slots().SlotModuleName[4] = "Quench Tank";
    StoredEntryCheck check;
    for (int s : {1, 2, 4, 9})
        check.loaded(s);
    const QStringList lines = HoldMonitorList(monitor, check);
    RelabelEntries();
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].startsWith("monitor entry \"4\" \"Zone [1] -> Input-1 -> Range Top\": slot 1 ("))
        << lines[0].toStdString();
    EXPECT_TRUE(IsFreeMonitorKey(monitor.nodes()[other - 1].key));
    EXPECT_EQ(lists(save("read.qrv")).toStdString(), original.toStdString());
}

// A loop module whose driver files do not load is kept as the file stores
// it, and so are the entries naming its slot, with their texts as written (a
// monitor entry's value too): at the open, and at every relabel after it
// (the one Work Online's switch makes).
TEST_F(FreeTextName, AKeptLoopModulesEntriesKeepTheirTexts)
{
    QByteArray source = SampleBytes("full-system.qrv");
    const struct {
        const char* stored;
        const char* written;
    } changes[] = {
        {"<Value>Range High&lt;Furnace Zone 1,Input-1&gt;</Value>",
         "<Value>Range High&lt;Zone [1],Input-1&gt;</Value>"},
        {"<Value>Furnace Zone 1 -&gt; Input-1 -&gt; Range High [ No Value ]</Value>",
         "<Value>Zone -&gt; 1 -&gt; Input-1 -&gt; Range High [ 760 ] </Value>"},
    };
    for (const auto& c : changes) {
        ASSERT_EQ(source.count(c.stored), 1) << c.stored;
        source.replace(c.stored, c.written);
    }
    install.write("data/kept-loop.qrv", source);
    ASSERT_TRUE(QFile::remove(install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml")));
    ResetProgramState();
    ASSERT_TRUE(OpenSample(install, {"kept-loop.qrv", "."}).opened());
    ASSERT_TRUE(SlotModuleKept(1));
    EXPECT_EQ(lists(save("kept-loop-saved.qrv")).toStdString(), lists(source).toStdString());
    RelabelMonitorList();
    EXPECT_EQ(lists(save("kept-loop-saved.qrv")).toStdString(), lists(source).toStdString());
}

// A bus module the installation does not hold keeps its lists as the file
// stores them, whatever the entries' texts and keys say: texts naming the
// modules otherwise than their slots, a monitor entry with a value, keys in
// another letter case are written back byte for byte. With its bus module
// installed, the same file's entries take the slots' names and the
// installation's spelling.
TEST_F(FreeTextName, AKeptBusModulesListsAreSavedByteForByte)
{
    const QByteArray kept = UnknownBusModuleSample();
    ASSERT_FALSE(kept.isEmpty());
    const struct {
        const char* stored;
        const char* written;
    } changes[] = {
        {"<Value>Setpoint&lt;Tunnel Kiln,Control-1&gt;</Value>", "<Value>Setpoint&lt;Kiln [1],Control-1&gt;</Value>"},
        {"<Key>3_44-Control-1#T-Setpoint-RW_ChangedWord002</Key>",
         "<Key>3_44-control-1#t-SETPOINT-rw_ChangedWord002</Key>"},
        {"<Value>Tunnel Kiln -&gt; Control-1 -&gt; Setpoint [ No Value ]</Value>",
         "<Value>Kiln -&gt; 1 -&gt; Control-1 -&gt; Setpoint [ 23.5 ] </Value>"},
        {"<Key>1_ReadParam-4-Par-7-Input-0#T-Range High-RW</Key>",
         "<Key>1_readparam-4-par-7-INPUT-0#t-range high-rw</Key>"},
    };
    QByteArray source = kept;
    for (const auto& c : changes) {
        ASSERT_EQ(source.count(c.stored), 1) << c.stored;
        source.replace(c.stored, c.written);
    }
    install.write("data/kept-lists.qrv", source);
    ResetProgramState();
    const DocumentCommands::OpenResult opened = OpenSample(install, {"kept-lists.qrv", "."});
    ASSERT_TRUE(opened.whole()) << opened.skipped.join('|').toStdString();
    ASSERT_TRUE(SlotModuleNotInstalled(BusSlot));
    EXPECT_FALSE(Flags().ConfigurationModified);
    const QByteArray saved = save("kept-lists-saved.qrv");
    ASSERT_FALSE(lists(source).isEmpty());
    EXPECT_EQ(lists(saved).toStdString(), lists(source).toStdString());

    // The bus module installed: the entries are the installation's.
    install.write("data/installed-lists.qrv", QByteArray(source).replace("Name=\"GWZZZZ\"", "Name=\"GWPROFIB\""));
    ResetProgramState();
    ASSERT_TRUE(OpenSample(install, {"installed-lists.qrv", "."}).whole());
    const QByteArray installed = lists(save("installed-lists-saved.qrv"));
    for (const auto& c : changes) {
        EXPECT_TRUE(installed.contains(c.stored)) << c.stored;
        EXPECT_FALSE(installed.contains(c.written)) << c.written;
    }
}

} // namespace
