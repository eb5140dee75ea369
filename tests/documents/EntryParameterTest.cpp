// A data-assembly or monitor entry is used only where its key names the
// parameter the fitted module has under that record number. A file saved
// before a module was swapped by hand keeps entries whose record numbers
// mean other parameters in the module now fitted: the open leaves each out,
// names it with what the module has there, and marks the configuration
// modified, so the send never maps a word to a parameter the view does not
// show.
#include "assemblies/DataAssemblies.h"
#include "assemblies/RegisterMaps.h"
#include "documents/DocumentCommands.h"
#include "documents/support/DocumentFixtures.h"
#include "drivers/ParameterKey.h"
#include "drivers/ParameterListDocument.h"
#include "model/Descriptor.h"
#include "model/MonitorList.h"
#include "model/ProgramState.h"
#include "support/SampleOpenings.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"
#include "support/TimesOnlyFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

QString installedScreenText(const QString& moduleId, const QString& record)
{
    const auto texts = ParameterListDocument::open(moduleId);
    const ParameterListDocument::Entry* e = texts->byValue(record);
    return e && e->screenText ? *e->screenText : QString();
}

// The descriptor the send maps for record r of slot s.
DescriptorPtr descriptorOf(int s, int r)
{
    for (qint32 n = Slots().SlotFirstDescriptor[s]; n <= Slots().SlotLastDescriptor[s]; ++n)
        if (LiveDescriptors().Item(n)->Record_number == r)
            return LiveDescriptors().Item(n);
    return nullptr;
}

// Every entry left in the tables that names a loop slot names, by its screen
// text and instance, the parameter the send maps for it: the descriptor of
// its slot and record. "" when each does; else the first that does not.
QString firstEntryNamingAnotherParameter()
{
    const auto holds = [](const QString& where, int s, const QString& parameterKey) -> QString {
        const std::optional<ParameterKeyParts> p = ParseParameterKey(parameterKey);
        if (!p)
            return where + " names no parameter: " + parameterKey;
        if (s != p->slot)
            return where + " names two slots: " + parameterKey;
        const DescriptorPtr d = descriptorOf(s, p->recordNumber.toInt());
        if (!d)
            return where + " names a record the module lacks: " + parameterKey;
        const QString text = installedScreenText(Slots().SlotModuleType[s], p->recordNumber);
        if (text != p->screenText || d->Instance != p->instance)
            return where + " names \"" + p->screenText + "\" instance " + QString::number(p->instance)
                   + ", but the module has \"" + text + "\" instance " + QString::number(d->Instance);
        return {};
    };
    const auto checkWords = [&](const char* side, const auto& keys, const auto& bitKeys) -> QString {
        for (int n = 1; n <= 255; ++n) {
            const QString key = keys[n];
            int s = 0, r = 0;
            if (key.contains("_ChangedWord") && KeySlotAndRecord(key, false, s, r) && s <= 8) {
                const QString id = key.mid(key.indexOf('_') + 1);
                const QString parameter = QString::number(s) + "-Par-" + id.left(id.lastIndexOf("_ChangedWord"));
                if (QString why = holds(QString(side) + " word " + QString::number(n), s, parameter); !why.isEmpty())
                    return why;
            }
            for (int b = 0; b <= 15; ++b) {
                const QString bit = bitKeys[n * 100 + b];
                if (!bit.contains("_ChangedBit_") || bit.contains("FreshBit") || !KeySlotAndRecord(bit, true, s, r))
                    continue;
                const QString rest = bit.mid(bit.indexOf('_', bit.indexOf('_') + 1) + 1);
                const QString parameter = QString::number(s) + "-Par-" + rest.left(rest.lastIndexOf("_ChangedBit_"));
                if (QString why = holds(QString(side) + " bit " + QString::number(n * 100 + b), s, parameter);
                    !why.isEmpty())
                    return why;
            }
        }
        return {};
    };
    const DataAssemblyTables& a = Assemblies();
    if (QString why = checkWords("read", a.ReadWordKey, a.ReadBitKey); !why.isEmpty())
        return why;
    if (QString why = checkWords("write", a.WriteWordKey, a.WriteBitKey); !why.isEmpty())
        return why;
    for (const MonitorEntry& m : State().trvReadParams->nodes()) {
        const qsizetype dash = m.key.indexOf('-');
        if (!m.key.contains("ReadParam-") || dash < 0)
            continue;
        const QString parameter = m.key.mid(dash + 1);
        const std::optional<ParameterKeyParts> p = ParseParameterKey(parameter);
        if (QString why = holds("monitor entry " + m.key, p ? p->slot : 0, parameter); !why.isEmpty())
            return why;
    }
    return {};
}

QStringList linesLeavingFree(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.contains(" is left free"))
            out << l;
    return out;
}

// The case the fault was found on: the tunnel kiln (four loops) in slot 5
// swapped by hand for the single-loop furnace zone, the data assemblies and
// the monitor list left as they were.
TEST(EntryParameter, EntriesNamingAnotherParameterOfASwappedModuleAreLeftOutAndNamed)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray furnace = LoopSlotElement(SampleBytes("full-system.qrv"), "TCMSGL100000");
    ASSERT_TRUE(furnace.contains("ModName=\"Furnace Zone 1\""));
    const QByteArray swapped = WithLoopSlotElement(SampleBytes("every-module.qrv"), 5, furnace);
    ASSERT_FALSE(swapped.isEmpty());
    install.write("data/swapped.qrv", swapped);
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        SCOPED_TRACE(separator.toStdString());
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"swapped.qrv", separator});
        ASSERT_TRUE(opened.opened());
        const QString module = "slot 5 (TCMSGL100000, Furnace Zone 1)";
        const QStringList expected {
            "read word 1 \"Setpoint<Tunnel Kiln,Control-1>\": " + module
                + " has \"Output Alarms Loop 4\" as record 45; the word is left free",
            "read word 2 \"Setpoint<Tunnel Kiln,Control-4>\": " + module
                + " has no record 105 that a data assembly or the monitor list can hold; the word is left free",
            "read word 3 bit 00 \"Autotune Request<Tunnel Kiln,Control-2>\": " + module
                + " has no record 72 that a data assembly or the monitor list can hold; the bit is left free",
            "write word 1 \"Setpoint<Tunnel Kiln,Control-3>\": " + module
                + " has no record 85 that a data assembly or the monitor list can hold; the word is left free",
            "monitor entry \"1\" \"Tunnel Kiln -> Control-1 -> Setpoint\": " + module
                + " has \"Output Alarms Loop 4\" as record 45; the entry is left free",
        };
        EXPECT_EQ(linesLeavingFree(opened.skipped), expected);
        ASSERT_EQ(prompts.boxTexts().size(), 1);
        for (const QString& line : expected)
            EXPECT_TRUE(prompts.boxTexts()[0].contains("- " + line)) << line.toStdString();
        EXPECT_TRUE(Flags().ConfigurationModified) << "the open left entries of the file out";

        // What stays: the words of other slots, and the bit word's other
        // bits with its bit 00 free.
        const DataAssemblyTables& a = Assemblies();
        EXPECT_TRUE(a.ReadWordKey[1].isEmpty());
        EXPECT_TRUE(a.ReadWordKey[2].isEmpty());
        EXPECT_EQ(a.ReadWordKey[3], FreeBitZeroKey(3));
        EXPECT_EQ(a.ReadBitKey[301], "002_4_23-Control-0#F-Autotune Request-RW_ChangedBit_00201");
        EXPECT_EQ(a.ReadWordKey[7], "1_15-Control-0#T-Setpoint-RW_ChangedWord006");
        EXPECT_TRUE(a.WriteWordKey[1].isEmpty());
        EXPECT_FALSE(State().trvReadParams->nodes()[2].key.contains("ReadParam")) << "the monitor's first entry goes";
        EXPECT_EQ(State().trvReadParams->nodes()[3].key, "1_ReadParam-4-Par-7-Input-0#T-Range High-RW")
            << "its second stays";
        EXPECT_EQ(firstEntryNamingAnotherParameter(), QString());

        // The maps the send writes hold no register of slot 5's record 45.
        const RegisterMapResult maps = SaveDataAssemblies();
        ASSERT_TRUE(maps.ok) << maps.failure.toStdString();
        const qint32 alarms = Calc_Address(descriptorOf(5, 45)->Class, descriptorOf(5, 45)->Instance,
                                           descriptorOf(5, 45)->parameter_address, 5);
        for (int n = 1; n <= 255; ++n)
            EXPECT_NE(Assemblies().DAWordMap[n], alarms) << "map entry " << n;
    }
}

// Entries that name the parameters the fitted module has under their
// numbers are used, silently: the same swap with the words pointed at the
// furnace zone's own setpoint and autotune request.
TEST(EntryParameter, EntriesNamingTheFittedModulesParametersAreUsedSilently)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    QByteArray file = WithLoopSlotElement(SampleBytes("every-module.qrv"), 5,
                                          LoopSlotElement(SampleBytes("full-system.qrv"), "TCMSGL100000"));
    const auto replace = [&file](const QByteArray& from, const QByteArray& to) {
        ASSERT_TRUE(file.contains(from)) << from.toStdString();
        file.replace(from, to);
    };
    replace("5_45-Control-0#T-Setpoint-RW_ChangedWord000", "5_15-Control-0#T-Setpoint-RW_ChangedWord000");
    replace("<ReadWord Name=\"2\"><Key>5_105-Control-3#T-Setpoint-RW_ChangedWord001</Key><Value>Setpoint&lt;Tunnel "
            "Kiln,Control-4&gt;</Value></ReadWord>",
            "");
    replace("002_5_72-Control-1#F-Autotune Request-RW_ChangedBit_00200",
            "002_5_22-Control-0#F-Autotune Request-RW_ChangedBit_00200");
    replace("5_85-Control-2#T-Setpoint-RW_ChangedWord000", "5_15-Control-0#T-Setpoint-RW_ChangedWord000");
    replace("0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW", "0_ReadParam-5-Par-15-Control-0#T-Setpoint-RW");
    install.write("data/pointed.qrv", file);
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        SCOPED_TRACE(separator.toStdString());
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"pointed.qrv", separator});
        ASSERT_TRUE(opened.opened());
        EXPECT_EQ(linesLeavingFree(opened.skipped), QStringList());
        EXPECT_EQ(Assemblies().ReadWordKey[1], "5_15-Control-0#T-Setpoint-RW_ChangedWord000");
        EXPECT_EQ(Assemblies().ReadWordKey[3], "002_5_22-Control-0#F-Autotune Request-RW_ChangedBit_00200");
        EXPECT_EQ(Assemblies().WriteWordKey[1], "5_15-Control-0#T-Setpoint-RW_ChangedWord000");
        EXPECT_EQ(firstEntryNamingAnotherParameter(), QString());
    }
}

// A key can name the module's parameter to the letter and still hold it
// where no drop puts it: a bit parameter on a whole word, a word parameter on
// a bit, a read-only parameter in the write data assembly. Each is left out
// and named; a read-only parameter in the read data assembly is used.
TEST(EntryParameter, AParameterWhereNoDropPutsItIsLeftOutAndNamed)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray readWord7 =
        "<Key>1_15-Control-0#T-Setpoint-RW_ChangedWord006</Key><Value>Setpoint&lt;Dryer,Control-1&gt;";
    const QByteArray writeWord2 =
        "<Key>4_16-Control-0#T-Setpoint-RW_ChangedWord001</Key><Value>Setpoint&lt;Tempering Oven,Control-1&gt;";
    const QByteArray readBit302 =
        "<Key>002_3_60-Control-2#F-Autotune Request-RW_ChangedBit_00202</Key><Value>Autotune Request&lt;Quench "
        "Tank,Control-3&gt;";
    const struct {
        const char* what;
        QByteArray from, to;
        QStringList lines;
    } cases[] = {
        {"a bit parameter on a whole word",
         readWord7,
         "<Key>1_22-Control-0#F-Autotune Request-RW_ChangedWord006</Key><Value>Autotune Request&lt;Dryer,Control-1&gt;",
         {"read word 7 \"Autotune Request<Dryer,Control-1>\": it names the bit parameter \"Autotune Request\", which "
          "only a bit of a bit-populated word holds; the word is left free"}},
        {"a word parameter on a bit",
         readBit302,
         "<Key>002_1_15-Control-0#T-Setpoint-RW_ChangedBit_00202</Key><Value>Setpoint&lt;Dryer,Control-1&gt;",
         {"read word 3 bit 02 \"Setpoint<Dryer,Control-1>\": it names the word parameter \"Setpoint\", which a bit "
          "cannot hold; the bit is left free"}},
        {"a read-only parameter in the write data assembly",
         writeWord2,
         "<Key>1_21-Control-0#T-Working Output-RO_ChangedWord001</Key><Value>Working Output&lt;Dryer,Control-1&gt;",
         {"write word 2 \"Working Output<Dryer,Control-1>\": it names the read-only parameter \"Working Output\", "
          "which the write data assembly cannot hold; the word is left free"}},
        {"a read-only parameter in the read data assembly",
         readWord7,
         "<Key>1_21-Control-0#T-Working Output-RO_ChangedWord006</Key><Value>Working Output&lt;Dryer,Control-1&gt;",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray file = SampleBytes("every-module.qrv");
        ASSERT_TRUE(file.contains(c.from));
        install.write("data/placed.qrv", file.replace(c.from, c.to));
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"placed.qrv", "."});
        ASSERT_TRUE(opened.opened());
        EXPECT_EQ(linesLeavingFree(opened.skipped), c.lines);
        const QString key = QString::fromUtf8(c.to.mid(5, c.to.indexOf('<', 5) - 5));
        const DataAssemblyTables& a = Assemblies();
        bool held = false;
        for (int n = 1; n <= 255; ++n)
            held = held || a.ReadWordKey[n] == key || a.WriteWordKey[n] == key;
        for (int e = 100; e <= 25515; ++e)
            held = held || a.ReadBitKey[e] == key;
        EXPECT_EQ(held, c.lines.isEmpty()) << key.toStdString();
    }
}

// A text of the file that a line quotes shows every character a box would
// show as nothing, or as a plain blank, by its code: a control character,
// a no-break space.
TEST(EntryParameter, ALineWritesTheCharactersABoxWouldHideByTheirCodes)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray every = SampleBytes("every-module.qrv");
    const QByteArray word = "<Key>1_15-Control-0#T-Setpoint-RW_ChangedWord006</Key><Value>Setpoint&lt;Dryer";
    ASSERT_TRUE(every.contains(word));
    const QString end = "<Dryer,Control-1>\": slot 1 (TCMSGL100000, Dryer) has no record 999 that a data assembly or "
                        "the monitor list can hold; the word is left free";
    struct Case {
        QByteArray text; // the word's text up to its module name, as the file writes it
        QString line;
    } cases[] = {
        {"Set\x7F\xC2\x85\xC2\x9B"
         "point",
         "read word 7 \"Set\\x7F\\u0085\\u009Bpoint" + end},
        {"Setpoint\xC2\xA0", "read word 7 \"Setpoint\\u00A0" + end},
        {"Setpoint\t&#10;", "read word 7 \"Setpoint\\x09\\x0A" + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QByteArray file = every;
        install.write("data/text.qrv",
                      file.replace(word, "<Key>1_999-Control-0#T-Setpoint-RW_ChangedWord006</Key><Value>" + c.text
                                             + "&lt;Dryer"));
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"text.qrv", "."});
        ASSERT_TRUE(opened.opened());
        EXPECT_EQ(linesLeavingFree(opened.skipped), QStringList {c.line});
    }
}

// How an entry's key is held against the module's parameter under its
// number: to the letter, as a drop names it, in either number-format
// variant's files; a key that differs anywhere is left out, and the line says
// what the module has there.
TEST(EntryParameter, AKeyIsTheOneADropOfTheRecordGivesInEitherVariant)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    // The Eu variant's files call record 15 otherwise.
    const QString euTexts = "data/Drivers/TCMSGL100000/Eu/TCMSGL100000_pl_Eu.xml";
    QByteArray texts = readFile(install.path(euTexts));
    ASSERT_EQ(texts.count("<Param_Screen_Text>Setpoint</Param_Screen_Text>"), 1);
    install.write(euTexts, texts.replace("<Param_Screen_Text>Setpoint</Param_Screen_Text>",
                                         "<Param_Screen_Text>Sollwert</Param_Screen_Text>"));
    const QByteArray every = SampleBytes("every-module.qrv");
    const QByteArray word = "1_15-Control-0#T-Setpoint-RW_ChangedWord006";
    ASSERT_TRUE(every.contains(word));
    const QString line = "read word 7 \"Setpoint<Dryer,Control-1>\": ";
    const QString module = "slot 1 (TCMSGL100000, Dryer)";
    struct Case {
        const char* key;
        const char* separator;
        QString left; // the open's line, or "" when the entry is used
        const char* why;
    } cases[] = {
        {"1_15-Control-0#T-Setpoint-RW", ".", "", "the key a drop gives"},
        {"1_15-Control-0#T-Sollwert-RW", ".", "", "the other variant's name for it"},
        {"1_15-Control-0#T-Sollwert-RW", ",", "", "this variant's own name"},
        {"1_15-Control-0#T-Setpoint-RW", ",", "", "the other variant's name, seen from the comma locale"},
        {"1_15-Control-0#T-Bogus-RW", ".", module + " has \"Setpoint\" as record 15; the key names \"Bogus\"",
         "another text, which the word's text does not show"},
        {"1_15-Control-0#T-setpoint-rw", ".", "", "another letter case names the same parameter"},
        {"1_15-control-0#t-SETPOINT-Rw", ",", "", "so in the other locale"},
        {"1_15-Control-1#T-Setpoint-RW", ".",
         module + " has \"Setpoint\" as record 15, named \"15-Control-0#T-Setpoint-RW\"", "another instance"},
        {"1_15-Control-0#T-Setpoint-R", ".",
         module + " has \"Setpoint\" as record 15, named \"15-Control-0#T-Setpoint-RW\"", "another access"},
        {"1_015-Control-0#T-Setpoint-RW", ".",
         module + " has \"Setpoint\" as record 015, named \"15-Control-0#T-Setpoint-RW\"",
         "the number written otherwise than a drop writes it"},
        {"1_15-Input-0#T-SETPOINT-RW", ".",
         module + " has \"Setpoint\" as record 15, named \"15-Control-0#T-Setpoint-RW\"",
         "another class, the text in another letter case, which the reader does not tell apart"},
        {"1_15-control-1#t-setpoint-rw", ".",
         module + " has \"Setpoint\" as record 15, named \"15-Control-0#T-Setpoint-RW\"",
         "another instance, all in another letter case"},
        {"1_15-control-1#t-setpoint-rw", ",", module + " has \"Sollwert\" as record 15",
         "so in the other locale, whose name for it the word's text shows in another letter case"},
        {"1_15-Control-0#T-Set\x7F\xC2\x85\xC2\x9B"
         "point-RW",
         ".", module + " has \"Setpoint\" as record 15; the key names \"Set\\x7F\\u0085\\u009Bpoint\"",
         "control characters in the key's text, shown by their codes"},
        {"1_999-Control-0#T-Setpoint-RW", ".",
         module + " has no record 999 that a data assembly or the monitor list can hold", "a record the module lacks"},
        {"1_2-Identity-0#T-Firmware Version-NA", ".",
         module + " has no record 2 that a data assembly or the monitor list can hold",
         "a record the module has but offers for no data assembly"},
        {"1_x-Control-0#T-Setpoint-RW", ".", "it names no record of " + module, "no record number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in \"" + c.separator + "\": " + c.why);
        QByteArray file = every;
        install.write("data/key.qrv", file.replace(word, QByteArray(c.key) + "_ChangedWord006"));
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"key.qrv", c.separator});
        ASSERT_TRUE(opened.opened());
        if (c.left.isEmpty()) {
            EXPECT_EQ(linesLeavingFree(opened.skipped), QStringList());
            // The installation's spelling, which the save writes.
            const QString spelled = QString(c.key).compare("1_15-Control-0#T-Setpoint-RW", Qt::CaseInsensitive) == 0
                                        ? "1_15-Control-0#T-Setpoint-RW"
                                        : c.key;
            EXPECT_EQ(Assemblies().ReadWordKey[7], spelled + "_ChangedWord006");
        } else {
            EXPECT_EQ(linesLeavingFree(opened.skipped), QStringList {line + c.left + "; the word is left free"})
                << linesLeavingFree(opened.skipped).join("\n").toStdString();
            EXPECT_TRUE(Assemblies().ReadWordKey[7].isEmpty());
        }
    }
}

// A monitor entry is held as a data-assembly entry is: by the key a drop
// gives, in any letter case (the save then writes the installation's
// spelling); a key that names no loop slot's parameter is left out, as it is
// never read; each line quotes the entry's Name as the other lines do, and
// says what the key names where the entry's text does not.
TEST(EntryParameter, AMonitorEntryIsHeldByItsKeyAndNamedWithItsNameQuoted)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray every = SampleBytes("every-module.qrv");
    const QByteArray entry = "<MonParams Name=\"1\"><Key>0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW</Key>";
    ASSERT_TRUE(every.contains(entry));
    const QString kiln = "slot 5 (TCMWQD400000, Tunnel Kiln)";
    struct Case {
        const char* name;
        const char* key;
        QString left;       // the open's line, or "" when the entry is used
        const char* keptAs; // the key the list holds and the save writes
        const char* why;
    } cases[] = {
        {"1", "0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW", "", "0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW",
         "the key a drop gives"},
        {"1", "0_ReadParam-5-Par-45-control-0#t-setpoint-rw", "", "0_ReadParam-5-Par-45-Control-0#T-Setpoint-RW",
         "another letter case"},
        {"1", "0_ReadParam--1-Par-45-Control-0#T-Setpoint-RW",
         "monitor entry \"1\" \"Tunnel Kiln -> Control-1 -> Setpoint\": it names no module slot; the entry is left "
         "free",
         "", "no readable slot"},
        {"1", "0_ReadParam-9-Par-1-Control-0#T-Setpoint-RW",
         "monitor entry \"1\" \"Tunnel Kiln -> Control-1 -> Setpoint\": it names slot 9, the bus module's; only loop "
         "modules' parameters are read; the entry is left free",
         "", "the bus slot"},
        {" 1 ", "0_ReadParam-5-Par-45-Control-0#T-Bogus-RW",
         "monitor entry \" 1 \" \"Tunnel Kiln -> Control-1 -> Setpoint\": " + kiln
             + " has \"Setpoint\" as record 45; the key names \"Bogus\"; the entry is left free",
         "", "a Name with blanks, and a key whose text the entry does not show"},
        {"1", "0_ReadParam-5-Par-45-Input-0#T-SETPOINT-RW",
         "monitor entry \"1\" \"Tunnel Kiln -> Control-1 -> Setpoint\": " + kiln
             + " has \"Setpoint\" as record 45, named \"45-Control-0#T-Setpoint-RW\"; the entry is left free",
         "", "another class, the text in another letter case, which the reader does not tell apart"},
        {"1&#9;",
         "0_ReadParam-5-Par-45-Control-0#T-Set\x7F\xC2\x85\xC2\x9B"
         "point-RW",
         "monitor entry \"1\\x09\" \"Tunnel Kiln -> Control-1 -> Setpoint\": " + kiln
             + " has \"Setpoint\" as record 45; the key names \"Set\\x7F\\u0085\\u009Bpoint\"; the entry is left free",
         "", "control characters in the Name and the key, shown by their codes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ": " + c.why);
        QByteArray file = every;
        file.replace(entry, "<MonParams Name=\"" + QByteArray(c.name) + "\"><Key>" + c.key + "</Key>");
        install.write("data/monitor.qrv", file);
        ResetProgramState();
        ScriptedPrompter prompts;
        const DocumentCommands::OpenResult opened = OpenSample(install, {"monitor.qrv", "."});
        ASSERT_TRUE(opened.opened());
        const QStringList lines = opened.skipped.filter("monitor entry");
        EXPECT_EQ(lines, c.left.isEmpty() ? QStringList() : QStringList {c.left}) << lines.join("\n").toStdString();
        EXPECT_EQ(State().trvReadParams->nodes()[2].key, *c.keptAs ? QString(c.keptAs) : QString("0_MonPar"));
        const QString saved = install.path("data/saved.qrv");
        ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
        const QByteArray written = readFile(saved);
        EXPECT_EQ(written.contains("<MonParams Name=\"1\">"), *c.keptAs != 0);
        if (*c.keptAs)
            EXPECT_TRUE(written.contains("<Key>" + QByteArray(c.keptAs) + "</Key>"));
        EXPECT_FALSE(written.contains(QByteArray("<Key>") + c.key + "</Key>") && QByteArray(c.key) != c.keptAs);
    }
}

// Every sample, in each locale it opens in, as it is and with each fitted
// loop module swapped for each other loop module type: what the open keeps
// names what the send maps, and the samples as they are lose nothing.
TEST(EntryParameter, NoEntryTheSendMapsNamesAnotherParameterThanTheViewShows)
{
    TempInstallation install;
    ASSERT_TRUE(install.ok());
    const QByteArray every = SampleBytes("every-module.qrv");
    const QList<QByteArray> types {"TCMSGL100000", "TCMPRO100011", "TCMTRI300000", "TCMUNT100001", "TCMWQD400000"};
    int swaps = 0, leftOut = 0;
    for (const SampleOpening& sample : SampleOpenings()) {
        const QByteArray source = SampleBytes(sample.file);
        {
            SCOPED_TRACE((sample.file + " as it is, \"" + sample.separator + "\"").toStdString());
            ResetProgramState();
            ScriptedPrompter prompts;
            const DocumentCommands::OpenResult opened = OpenSample(install, sample);
            ASSERT_TRUE(opened.opened());
            EXPECT_EQ(linesLeavingFree(opened.skipped), QStringList());
            EXPECT_EQ(firstEntryNamingAnotherParameter(), QString());
        }
        for (int slot = 1; slot <= 8; ++slot) {
            const auto [at, length] = LoopSlotElementAt(source, slot);
            if (at < 0 || source.mid(at, length).contains("No Module"))
                continue;
            for (const QByteArray& type : types) {
                if (source.mid(at, length).startsWith("<Module Name=\"" + type + '"'))
                    continue;
                SCOPED_TRACE((sample.file + " \"" + sample.separator + "\", slot " + QString::number(slot) + " as "
                              + QString::fromUtf8(type))
                                 .toStdString());
                install.write("data/swapped.qrv", WithLoopSlotElement(source, slot, LoopSlotElement(every, type)));
                ResetProgramState();
                ScriptedPrompter prompts;
                const DocumentCommands::OpenResult opened = OpenSample(install, {"swapped.qrv", sample.separator});
                ASSERT_TRUE(opened.opened());
                ++swaps;
                leftOut += int(linesLeavingFree(opened.skipped).size());
                EXPECT_EQ(firstEntryNamingAnotherParameter(), QString());
                for (const QString& line : linesLeavingFree(opened.skipped))
                    EXPECT_TRUE(line.contains(QRegularExpression(": slot " + QString::number(slot) + " \\(")))
                        << line.toStdString();
                ASSERT_TRUE(SaveDataAssemblies().ok);
            }
        }
    }
    EXPECT_GT(swaps, 50);
    EXPECT_GT(leftOut, 0);
}

// What an open left out, and what the send maps of what it kept.
struct OpenOutcome {
    QStringList leftFree;
    QString readWord7;
    quint16 header = 0;
    QVector<qint32> readMap;
    bool operator==(const OpenOutcome&) const = default;
};

OpenOutcome openEveryModule(const TempInstallation& install, const QString& separator)
{
    ResetProgramState();
    ScriptedPrompter prompts;
    OpenOutcome out;
    const DocumentCommands::OpenResult opened = OpenSample(install, {"every-module.qrv", separator});
    EXPECT_TRUE(opened.opened());
    out.leftFree = linesLeavingFree(opened.skipped);
    out.readWord7 = Assemblies().ReadWordKey[7];
    EXPECT_TRUE(SaveDataAssemblies().ok);
    out.header = AssemblyHeaderWordValue();
    for (int n = 1; n <= 8; ++n)
        out.readMap << Assemblies().DAWordMap[n];
    return out;
}

// An update of a file of the installation in each variant: the file's path
// ("<v>" in `file`, below data/, stands for the variant) and its bytes with
// the first `from` after `after` (the file's start when empty) made `to`.
// Empty where a file lacks them.
struct VariantUpdate {
    QString variant, path;
    QByteArray bytes;
};
std::vector<VariantUpdate> updateInBothVariants(const TempInstallation& install, const char* file,
                                                const QByteArray& after, const QByteArray& from, const QByteArray& to)
{
    std::vector<VariantUpdate> update;
    for (const QString v : {"En", "Eu"}) {
        const QString path = install.path("data/" + QString(file).replace("<v>", v));
        QByteArray changed = readFile(path);
        const qsizetype at = changed.indexOf(from, changed.indexOf(after));
        if (at <= 0)
            return {};
        update.push_back({v, path, changed.replace(at, from.size(), to)});
    }
    return update;
}

// The program is running on an installation whose file for the Dryer's
// module (slot 1) or the class lookup is found in another letter case; an
// update puts the file beside it under its exact name, in both variants. An
// open after that holds the entries against the files a reader opens now,
// as an open by a program started now does: an entry the new file takes
// away is left out and named, one it gives is kept.
TEST(EntryParameter, AnOpenHoldsEntriesAgainstTheFilesTheNamesFindNow)
{
    const QByteArray word7 = "1_15-Control-0#T-Setpoint-RW_ChangedWord006";
    const QString line = "read word 7 \"Setpoint<Dryer,Control-1>\": slot 1 (TCMSGL100000, Dryer) has ";
    struct Case {
        const char* file; // below data/, "<v>" for the variant
        const char* otherCase;
        QByteArray after, from, to; // the update's change of the sample's file
        const char* separator;
        QByteArray key; // word 7's key in the file opened
        QString line;   // for word 7 in the open after the update, or "" when it keeps the word
        const char* why;
    } cases[] = {
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_drv_<v>.xml", "TCMSGL100000_drv_<lv>.xml",
         "<Record_Number>15</Record_Number>", "<Data_Assembly_Access>RW<", "<Data_Assembly_Access>NA<", ".", word7,
         line + "no record 15 that a data assembly or the monitor list can hold; the word is left free",
         "record 15 no longer in the data assemblies"},
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_drv_<v>.xml", "TCMSGL100000_drv_<lv>.xml",
         "<Record_Number>15</Record_Number>", "<Class>2<", "<Class>0<", ",", word7,
         line + "\"Setpoint\" as record 15, named \"15-Input-0#T-Setpoint-RW\"; the word is left free",
         "record 15 in another class"},
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_drv_<v>.xml", "TCMSGL100000_drv_<lv>.xml",
         "<Record_Number>15</Record_Number>", "<Instance>0<", "<Instance>1<", ".", word7,
         line + "no record 15 that a data assembly or the monitor list can hold; the word is left free",
         "record 15 in an instance the module lacks"},
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_drv_<v>.xml", "TCMSGL100000_drv_<lv>.xml",
         "<Record_Number>15</Record_Number>", "<Record_Number>15<", "<Record_Number>16<", ".",
         "1_16-Control-0#T-Setpoint-RW_ChangedWord006", "", "the setpoint renumbered, as the file's key names it"},
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_pl_<v>.xml", "TCMSGL100000_pl_<lv>.xml", "",
         "<Param_Screen_Text>Setpoint<", "<Param_Screen_Text>Sollwert<", ".", word7,
         line + "\"Sollwert\" as record 15; the word is left free", "record 15 called otherwise"},
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_pl_<v>.xml", "TCMSGL100000_pl_<lv>.xml", "",
         "<Param_Screen_Text>Setpoint<", "<Param_Screen_Text>Sollwert<", ",",
         "1_15-Control-0#T-Sollwert-RW_ChangedWord006", "", "record 15 called as the file's key calls it"},
        {"core/<v>/Class_Lookup.xml", "class_lookup.xml", "", "<Class_Name>Control<", "<Class_Name>Regler<", ",", word7,
         line + "\"Setpoint\" as record 15, named \"15-Regler-0#T-Setpoint-RW\"; the word is left free",
         "the control class named otherwise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + " in \"" + c.separator + "\"");
        TempInstallation install;
        ASSERT_TRUE(install.ok());
        ASSERT_TRUE(install.linkFilesToSamples());
        QByteArray every = SampleBytes("every-module.qrv");
        install.write("data/every-module.qrv", every.replace(word7, c.key));
        // A program started after the update: the same files in another
        // installation folder, which nothing has been kept for.
        TempInstallation later(false);
        ASSERT_TRUE(QFile::link(install.path("data"), later.path("data")));
        const auto home = [](const TempInstallation& at) { qputenv("CONFIGURATOR_HOME", at.root().toLocal8Bit()); };
        home(install);
        const std::vector<VariantUpdate> update = updateInBothVariants(install, c.file, c.after, c.from, c.to);
        ASSERT_FALSE(update.empty());
        for (const VariantUpdate& u : update)
            ASSERT_TRUE(QFile::rename(u.path, QFileInfo(u.path).path() + "/"
                                                  + QString(c.otherCase).replace("<lv>", u.variant.toLower())));

        const OpenOutcome before = openEveryModule(install, c.separator);
        EXPECT_EQ(before.readWord7.isEmpty(), c.line.isEmpty()) << "the sample's files take it the other way";
        for (const VariantUpdate& u : update)
            ASSERT_TRUE(writeFile(u.path, u.bytes));
        const OpenOutcome after = openEveryModule(install, c.separator);
        EXPECT_EQ(after.leftFree.filter("read word 7 ").join('\n').toStdString(), c.line.toStdString());
        EXPECT_EQ(after.readWord7, c.line.isEmpty() ? QString(c.key) : QString());
        home(later);
        const OpenOutcome fresh = openEveryModule(later, c.separator);
        home(install);
        EXPECT_EQ(after, fresh) << "as a program started now takes it";
    }
}

// Where the file system keeps no change time of its own, an update that
// writes a module's file again in place under its old size and modification
// time (as cp -p or rsync -t do), in both variants, looks unchanged by all a
// stat tells; an open after it holds the entries against what the file
// holds now.
TEST(EntryParameter, AnOpenHoldsEntriesAgainstWhatTheFilesHoldNow)
{
    const QString line = "read word 7 \"Setpoint<Dryer,Control-1>\": slot 1 (TCMSGL100000, Dryer) has ";
    const struct Case {
        const char* file; // below data/, "<v>" for the variant
        QByteArray after, from, to;
        QString line;
        const char* why;
    } cases[] = {
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_drv_<v>.xml", "<Record_Number>15</Record_Number>",
         "<Data_Assembly_Access>RW<", "<Data_Assembly_Access>NA<",
         line + "no record 15 that a data assembly or the monitor list can hold; the word is left free",
         "the driver: record 15 no longer in the data assemblies"},
        {"Drivers/TCMSGL100000/<v>/TCMSGL100000_pl_<v>.xml", "", "<Param_Screen_Text>Setpoint<",
         "<Param_Screen_Text>Sollwert<", line + "\"Sollwert\" as record 15; the word is left free",
         "the parameter list: record 15 called otherwise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempInstallation install;
        ASSERT_TRUE(install.ok());
        const std::vector<VariantUpdate> update = updateInBothVariants(install, c.file, c.after, c.from, c.to);
        ASSERT_FALSE(update.empty());
        for (const VariantUpdate& u : update)
            ASSERT_TRUE(TimesOnlyFileSystem::ageFile(u.path));
        const TimesOnlyFileSystem timesOnly;

        EXPECT_FALSE(openEveryModule(install, ".").readWord7.isEmpty()) << "the installed files take it";
        for (const VariantUpdate& u : update)
            ASSERT_TRUE(TimesOnlyFileSystem::rewriteKeepingTimes(u.path, u.bytes));
        const OpenOutcome after = openEveryModule(install, ".");
        EXPECT_EQ(after.leftFree.filter("read word 7 ").join('\n').toStdString(), c.line.toStdString());
        EXPECT_TRUE(after.readWord7.isEmpty());
    }
}

} // namespace
