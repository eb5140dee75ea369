// Applying an opened configuration: driver loads per slot, stored values,
// limits, data assemblies and the monitor list; the sample files; the round
// trip through the writer; and elements that cannot be applied.
#include "app/Settings.h"
#include "assemblies/ParameterTree.h"
#include "documents/DocumentCommands.h"
#include "documents/RecipeApplier.h"
#include "documents/DocumentState.h"
#include "documents/RecipeOpener.h"
#include "documents/RecipeWriter.h"
#include "model/ProgramRecordLists.h"
#include "model/ProgramState.h"
#include "system/ModuleCommands.h"
#include "system/ModuleDrop.h"
#include "system/SystemSlots.h"
#include "documents/support/DocumentFixtures.h"
#include "expert/ExpertTree.h"
#include "wizards/WizardsTree.h"
#include "transfer/ParameterValue.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace DocumentFixtures;

namespace {

const QDate GoldenDate(2026, 3, 14);
const QString ReportStart = "Parts of the configuration file could not be applied and were skipped:";
const QString DefaultedStart = "Records without a usable value in the configuration file, and what they hold instead:";

// The heading of the part of an open's box that holds `piece`: a record
// whose value the open could not read takes its default and is headed so,
// anything else the file gave that was not applied as skipped.
void ExpectHeadedAsItIs(const QString& box, const QString& piece)
{
    for (const QString& part : box.split("\r\n\r\n")) {
        const QStringList lines = part.split("\r\n");
        for (const QString& line : lines.mid(1))
            if (line.contains(piece)) {
                EXPECT_EQ(lines.first(), line.contains("; it takes its default") ? DefaultedStart : ReportStart)
                    << line.toStdString();
                return;
            }
    }
    ADD_FAILURE() << piece.toStdString() << " is not in\n" << box.toStdString();
}

struct Snapshot {
    QStringList descriptors;
    QStringList assemblies;
    QStringList monitor;
    QStringList slotTables;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot()
{
    Snapshot s;
    for (const auto& d : LiveDescriptors())
        s.descriptors << QStringList {QString::number(d->Module),
                                      QString::number(d->Record_number),
                                      d->default_value,
                                      d->raw_Value,
                                      d->maximum_value,
                                      d->minimum_value,
                                      QString::number(d->decimal_points),
                                      d->control_type}
                             .join('|');
    const auto& a = Assemblies();
    for (int n = 1; n <= 600; ++n)
        s.assemblies << a.ReadWordKey[n] + a.ReadWordValue[n] + a.ReadWordSource[n] + a.WriteWordKey[n]
                            + a.WriteWordValue[n] + a.WriteWordSource[n];
    for (int n = 1; n <= 25616; ++n)
        if (!(a.ReadBitKey[n] + a.ReadBitValue[n] + a.WriteBitKey[n] + a.WriteBitValue[n]).isEmpty())
            s.assemblies << QString::number(n) + a.ReadBitKey[n] + a.ReadBitValue[n] + a.WriteBitKey[n]
                                + a.WriteBitValue[n];
    s.assemblies << QString("%1 %2 %3").arg(a.RDALength).arg(a.WDALength).arg(a.DABitWordCount);
    for (const auto& node : State().trvReadParams->nodes())
        s.monitor << node.key + '|' + node.text;
    for (int slot = 1; slot <= 9; ++slot)
        s.slotTables << QString("%1|%2|%3|%4")
                            .arg(Slots().SlotModuleType[slot], Slots().SlotModuleName[slot])
                            .arg(Slots().SlotFirstDescriptor[slot])
                            .arg(Slots().SlotLastDescriptor[slot]);
    return s;
}

class Applier : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.ok());
        setLanguage();
        newConfiguration();
    }

    // The start dialog's way: reset, open, apply.
    bool openAndApply(const QString& path)
    {
        return DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path)).opened();
    }

    DescriptorPtr record(int slot, int r)
    {
        for (qint32 n = Slots().SlotFirstDescriptor[slot]; n <= Slots().SlotLastDescriptor[slot]; ++n)
            if (LiveDescriptors().Item(n)->Record_number == r)
                return LiveDescriptors().Item(n);
        return nullptr;
    }

    // The number of records in a sample module's driver file.
    int driverRecords(const QString& id)
    {
        return int(readFile(install.path("data/Drivers/" + id + "/En/" + id + "_drv_En.xml")).count("<Record_Number>"));
    }
    // The records of the full sample's four modules.
    int fullSampleRecords()
    {
        return driverRecords("TCMSGL100000") + driverRecords("TCMPRO100011") + driverRecords("TCMTRI300000")
               + driverRecords("GWENETIP");
    }

    // The full sample with one piece of text replaced.
    QString variant(const QByteArray& from, const QByteArray& to)
    {
        QByteArray bytes = readFile(install.path("data/full-system.qrv"));
        EXPECT_TRUE(bytes.contains(from)) << from.constData();
        return install.write("data/variant.qrv", bytes.replace(from, to));
    }

    TempInstallation install;
    ScriptedPrompter prompter;
};

TEST_F(Applier, FullSampleAppliesValuesListCodesLimitsAssembliesAndMonitorList)
{
    ASSERT_TRUE(openAndApply(install.path("data/full-system.qrv")));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join("\n").toStdString();

    // Each slot's range holds its driver's records, slot after slot.
    const int sgl = driverRecords("TCMSGL100000"), pro = driverRecords("TCMPRO100011");
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], 1);
    EXPECT_EQ(Slots().SlotLastDescriptor[1], sgl);
    EXPECT_EQ(Slots().SlotFirstDescriptor[4], sgl + pro + 1);
    EXPECT_EQ(Slots().SlotLastDescriptor[9], fullSampleRecords());
    EXPECT_EQ(LiveDescriptors().Count(), fullSampleRecords());

    // A list value gets its device code; the limits follow the stored values.
    EXPECT_EQ(record(1, 4)->default_value, "Type J");
    EXPECT_EQ(record(1, 4)->raw_Value, "0");
    EXPECT_EQ(record(1, 3)->raw_Value, "1");
    EXPECT_EQ(record(1, 6)->default_value, "760");
    EXPECT_EQ(record(1, 6)->maximum_value, "760");
    EXPECT_EQ(record(1, 6)->minimum_value, "-210");
    EXPECT_EQ(record(1, 6)->decimal_points, 1);
    EXPECT_EQ(record(2, 31)->raw_Value, "3");
    EXPECT_EQ(record(9, 4)->raw_Value, "1");
    EXPECT_EQ(record(9, 5)->raw_Value, "10.0");
    // Identity parameters are stored and applied; read-only ones keep the driver's value.
    EXPECT_EQ(record(1, 46)->default_value, "4C21");
    EXPECT_EQ(record(1, 21)->attrib, "RO");

    const auto& a = Assemblies();
    EXPECT_EQ(a.ReadWordKey[1], "1_6-Input-0#T-Range High-RW_ChangedWord000");
    EXPECT_EQ(a.ReadWordSource[1], a.ReadWordKey[1]);
    EXPECT_EQ(a.ReadWordValue[2], "Setpoint<Furnace Zone 2,Control-1>");
    EXPECT_EQ(a.ReadBitKey[301], "002_4_42-Control-0#F-Autotune Request-RW_ChangedBit_00201");
    EXPECT_EQ(a.WriteWordValue[2], "Setpoint<Quench Tank,Control-2>");
    EXPECT_EQ(a.RDALength, 4);
    EXPECT_EQ(a.WDALength, 2);
    EXPECT_EQ(a.DABitWordCount, 1);

    const auto& nodes = State().trvReadParams->nodes();
    ASSERT_EQ(nodes.size(), 130);
    EXPECT_EQ(nodes[0].key, "Top");
    EXPECT_EQ(nodes[0].text, "GWENETIP Modbus Bus Module");
    EXPECT_EQ(nodes[1].text, "Monitored Parameters");
    EXPECT_EQ(nodes[2].key, "0_ReadParam-1-Par-6-Input-0#T-Range High-RW");
    EXPECT_EQ(nodes[2].text, "Furnace Zone 1 -> Input-1 -> Range High [ No Value ]");
    EXPECT_EQ(nodes[7].key, "5_ReadParam-4-Par-44-Control-1#T-Setpoint-RW");
    EXPECT_EQ(nodes[4].key, "2_MonPar");
    EXPECT_EQ(nodes[4].text, "Monitor Slot 002");
    EXPECT_EQ(nodes[129].text, "Monitor Slot 127");
}

TEST_F(Applier, SavedFullSampleMatchesGoldenFile)
{
    ASSERT_TRUE(openAndApply(install.path("data/full-system.qrv")));
    const QByteArray expected = golden("full-system-saved.qrv");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(QString::fromUtf8(BuildRecipeDocument(GoldenDate)), QString::fromUtf8(expected));
}

TEST_F(Applier, EmptySampleOpensAndSavesAsGoldenFile)
{
    ASSERT_TRUE(openAndApply(install.path("data/empty-system.qrv")));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(LiveDescriptors().Count(), 0);
    EXPECT_EQ(BuildRecipeDocument(GoldenDate), golden("empty-system.qrv"));
}

TEST_F(Applier, RoundTripKeepsEverything)
{
    ASSERT_TRUE(openAndApply(install.path("data/full-system.qrv")));
    const Snapshot first = snapshot();
    const QString saved = install.path("data/saved again.qrv");
    ASSERT_TRUE(SaveRecipe(saved));

    ResetProgramState();
    setLanguage();
    newConfiguration();
    ASSERT_TRUE(openAndApply(saved));
    EXPECT_TRUE(prompter.shown.isEmpty());
    const Snapshot second = snapshot();
    EXPECT_EQ(second.descriptors, first.descriptors);
    EXPECT_EQ(second.assemblies, first.assemblies);
    EXPECT_EQ(second.monitor, first.monitor);
    EXPECT_EQ(second.slotTables, first.slotTables);
}

// What a configuration leaves to be saved and compared: its saved bytes (at
// one date), its tables and the size of its descriptor list.
struct Held {
    QByteArray saved;
    Snapshot tables;
    qint32 descriptors = 0;
};
Held held() { return {BuildRecipeDocument(GoldenDate), snapshot(), LiveDescriptors().Count()}; }
// The slot tables of a snapshot, for a failure's message.
std::string slotsOf(const Snapshot& s) { return s.slotTables.join(" / ").toStdString(); }

// Every open starts the descriptor list afresh: after any run of opens, of
// the same file or of others, by any way into the open, with refused opens
// in between, the configuration is the one a single open of the last file
// gives in a program just started, and so is its save, byte for byte (the
// parameters are named by their positions). A refused open changes nothing.
TEST_F(Applier, EveryOpenStartsTheDescriptorListAfresh)
{
    const QString full = install.path("data/full-system.qrv");
    const QString every = install.path("data/every-module.qrv");
    const QString empty = install.path("data/empty-system.qrv");
    const QString pb = install.path("data/full-system-pb.qrv");
    const QString notXml = install.write("data/not-xml.qrv", "<!--\r\nVer: 1.0.6\r\n-->\r\n<QRV6827><Module");
    const QString oldVersion = install.write("data/old.qrv", readFile(full).replace("Ver: 1.0.6", "Ver: 1.0.2"));
    const QStringList refused {notXml, oldVersion, install.path("data/missing.qrv"), QString()};
    const auto fresh = [this] {
        ResetProgramState();
        setLanguage();
        newConfiguration();
    };
    const auto open = [this](const QString& path, int way) {
        using DocumentCommands::OpenSource;
        switch (way % 3) {
        case 0: return DocumentCommands::OpenConfiguration(OpenSource::file(path));
        case 1: prompter.answerFile(path); return DocumentCommands::OpenConfiguration(OpenSource::chosenByUser());
        default: return DocumentCommands::OpenConfiguration(OpenSource::memory(readFile(path), path));
        }
    };
    const QVector<QStringList> runs {
        {full, full, full},
        {full, full, full, full, full},
        {every, empty, pb, full},
        {full, notXml, every, oldVersion, every},
        {every, full, "", full, install.path("data/missing.qrv"), notXml},
        {pb, every, full, every},
    };
    for (const QStringList& run : runs) {
        const QString last = [&run, &refused] {
            for (auto it = run.rbegin(); it != run.rend(); ++it)
                if (!refused.contains(*it))
                    return *it;
            return QString();
        }();
        SCOPED_TRACE(run.join(" | ").toStdString());
        fresh();
        ASSERT_TRUE(openAndApply(last));
        const Held single = held();
        fresh();
        int way = 0;
        for (const QString& path : run) {
            if (!refused.contains(path)) {
                ASSERT_TRUE(open(path, way++).opened()) << path.toStdString();
                continue;
            }
            const Held before = held();
            const coll_Descriptor* const list = &LiveDescriptors();
            prompter.clear();
            EXPECT_FALSE(open(path, way++).opened());
            EXPECT_EQ(&LiveDescriptors(), list);
            const Held now = held();
            EXPECT_TRUE(now.tables == before.tables) << slotsOf(now.tables) << "\n" << slotsOf(before.tables);
            EXPECT_EQ(QString::fromUtf8(now.saved), QString::fromUtf8(before.saved));
        }
        const Held after = held();
        EXPECT_EQ(after.descriptors, single.descriptors);
        EXPECT_TRUE(after.tables == single.tables) << slotsOf(after.tables) << "\n" << slotsOf(single.tables);
        EXPECT_EQ(QString::fromUtf8(after.saved), QString::fromUtf8(single.saved));
    }
}

// A session that opens many files holds one configuration's descriptors,
// and a module dropped on an empty slot fits however many opens came
// before (the slot tables hold positions in 16 bits).
TEST_F(Applier, AHundredOpensHoldOneConfigurationAndADropStillFits)
{
    const QString path = install.path("data/full-system.qrv");
    const int perOpen = fullSampleRecords();
    State().LanguageTexts.insert("MAIN44", "Loop Module"); // the dropped module's name
    for (int k = 1; k <= 100; ++k) {
        const DocumentCommands::OpenResult r =
            DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
        ASSERT_TRUE(r.whole()) << "open " << k << ": " << r.skipped.join('|').toStdString();
        ASSERT_EQ(LiveDescriptors().Count(), perOpen) << "open " << k;
        if (k < 90)
            continue;
        // Slot 5 of the sample is empty; the next open takes the drop away.
        ASSERT_NO_THROW(EXPECT_TRUE(FitModule("TCMSGL100000", 5, DriverLoop))) << "open " << k;
        EXPECT_EQ(Slots().SlotModuleType[5], "TCMSGL100000");
        EXPECT_EQ(Slots().SlotLastDescriptor[5], perOpen + driverRecords("TCMSGL100000"));
    }
    EXPECT_EQ(Slots().SlotFirstDescriptor[1], 1);
    EXPECT_EQ(record(1, 6)->default_value, "760");
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join('|').toStdString();
}

// A file whose entries name a module by another name than its slot's (saved
// after a rename by an earlier build, or edited by hand) opens with the
// slot's name in every entry of that slot; the others keep theirs.
TEST_F(Applier, EntriesOpenWithTheirSlotsName)
{
    ASSERT_TRUE(openAndApply(variant("ModName=\"Furnace Zone 1\"", "ModName=\"Kiln Entry\"")));
    const DataAssemblyTables& a = Assemblies();
    EXPECT_EQ(a.ReadWordValue[1], "Range High<Kiln Entry,Input-1>");
    EXPECT_EQ(a.ReadWordValue[2], "Setpoint<Furnace Zone 2,Control-1>");
    EXPECT_EQ(a.ReadWordValue[3], "Autotune Request<Kiln Entry,Control-1>");
    EXPECT_EQ(a.ReadBitValue[301], "Autotune Request<Quench Tank,Control-1>");
    EXPECT_EQ(a.WriteWordValue[1], "Setpoint<Kiln Entry,Control-1>");
    const QVector<MonitorEntry> nodes = State().trvReadParams->nodes();
    EXPECT_EQ(nodes[2].text, "Kiln Entry -> Input-1 -> Range High " + LangText("MOP3"));
    EXPECT_EQ(nodes[3].text, "Furnace Zone 2 -> Control-1 -> Setpoint " + LangText("MOP3"));
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(prompter.boxTexts(), QStringList());
}

TEST_F(Applier, StoredTextsGoInUnchanged)
{
    // A list text not in the list is reported and the module's value kept
    // (no list record is left without a code); a blank or empty number is
    // no value: the record takes its default, named; a comma number, and a
    // number outside its limits, stays as written and is named in the report.
    ASSERT_TRUE(openAndApply(variant("<Record_Number>4</Record_Number><Text>Type J</Text>",
                                     "<Record_Number>4</Record_Number><Text>Typ J</Text>")));
    EXPECT_EQ(record(1, 4)->default_value, "Type K");
    EXPECT_EQ(record(1, 4)->raw_Value, "1");
    const QStringList boxes = prompter.boxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("\"Typ J\" is no entry of the record's list")) << boxes[0].toStdString();
    prompter.clear();

    ASSERT_TRUE(openAndApply(variant("<Record_Number>9</Record_Number><Text>1.5</Text>",
                                     "<Record_Number>9</Record_Number><Text>1,5</Text>")));
    EXPECT_EQ(record(1, 9)->default_value, "1,5");
    EXPECT_EQ(record(1, 9)->raw_Value, "1,5");
    EXPECT_EQ(prompter.boxTexts(),
              QStringList({"Values of the configuration file lie outside what their parameters take:\r\n- Furnace "
                           "Zone 1 (slot 1), record 9 Input Filter: the value \"1,5\" is not a number written with "
                           "\".\" as the decimal separator; kept as it is"}));
    prompter.clear();

    for (const QByteArray& blank : {QByteArray("<Text> </Text>"), QByteArray("<Text/>")}) {
        ASSERT_TRUE(openAndApply(
            variant("<Record_Number>15</Record_Number><Text>350</Text>", "<Record_Number>15</Record_Number>" + blank)));
        EXPECT_EQ(record(1, 15)->default_value, "100");
        EXPECT_EQ(record(1, 15)->raw_Value, "100");
        EXPECT_EQ(prompter.boxTexts(),
                  QStringList({"Records without a usable value in the configuration file, and what they hold "
                               "instead:\r\n- Furnace "
                               "Zone 1 (slot 1), record 15 Setpoint: unreadable (parameter \"0-15\": the value is "
                               "blank); it takes its default \"100\""}));
        prompter.clear();
    }
    // Texts near the driver's own default ("100"), the same one among them.
    for (const QString& text : {QString("10"), QString("1000"), QString("100"), QString::fromUtf8("10\u00b0")}) {
        ASSERT_TRUE(openAndApply(variant("<Record_Number>15</Record_Number><Text>350</Text>",
                                         "<Record_Number>15</Record_Number><Text>" + text.toUtf8() + "</Text>")));
        EXPECT_EQ(record(1, 15)->default_value, text);
        EXPECT_EQ(record(1, 15)->raw_Value, text);
    }
    const QStringList named = prompter.boxTexts();
    ASSERT_EQ(named.size(), 2) << named.join('|').toStdString();
    EXPECT_TRUE(named[0].contains("record 15 Setpoint: the value \"1000\" lies outside the limits -210 to 760"))
        << named[0].toStdString();
    EXPECT_TRUE(named[1].contains(QString::fromUtf8("record 15 Setpoint: the value \"10\u00b0\" is not a number")))
        << named[1].toStdString();
}

// A value with more decimal places than its record is kept as stored and
// named with the value the send puts on the device: rounded to the record's
// places, a half to the even neighbour.
TEST_F(Applier, AValueWithMoreDecimalPlacesThanItsRecordIsNamedWithTheValueSent)
{
    const struct {
        const char* stored;
        const char* sent; // as the report writes it; none: not named
        qint64 device;
    } cases[] = {
        {"700.25", "700.2", 7002},  {"700.35", "700.4", 7004}, {"-0.15", "-0.2", -2},
        {"700.251", "700.3", 7003}, {"700.20", nullptr, 7002}, {"700.2", nullptr, 7002},
    };
    for (const QString separator : {".", ","}) {
        for (const auto& c : cases) {
            const QString stored = QString(c.stored).replace(".", separator);
            SCOPED_TRACE(stored.toStdString());
            ResetProgramState();
            setLanguage();
            SetDecimalSeparator(separator);
            newConfiguration();
            prompter.clear();
            // Slot 1's setpoint, at one decimal place (the loop reads tenths).
            QByteArray bytes =
                readFile(install.path(separator == "." ? "data/full-system.qrv" : "data/full-system-eu.qrv"));
            const QByteArray from = "<Record_Number>15</Record_Number><Text>350</Text>";
            ASSERT_TRUE(bytes.contains(from));
            bytes.replace(from, "<Record_Number>15</Record_Number><Text>" + stored.toUtf8() + "</Text>");
            ASSERT_TRUE(openAndApply(install.write("data/places.qrv", bytes)));
            ASSERT_EQ(record(1, 15)->decimal_points, 1);
            EXPECT_EQ(record(1, 15)->default_value, stored);
            const SendValue sent = WordValue(*record(1, 15), separator);
            ASSERT_TRUE(sent.ok) << sent.problem.toStdString();
            EXPECT_EQ(sent.value, c.device);
            if (!c.sent) {
                EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join("\n").toStdString();
                continue;
            }
            EXPECT_EQ(
                prompter.boxTexts(),
                QStringList({"Values of the configuration file have more decimal places than their parameters "
                             "take; they are sent rounded:\r\n- "
                             "Furnace Zone 1 (slot 1), record 15 Setpoint: the value \""
                             + stored + "\" has more decimal places than the record's 1; it goes to the device as "
                             + QString(c.sent).replace(".", separator) + "; kept as it is"}));
        }
    }
}

// An entry with a key and an empty Value takes the text its key gives, as a
// monitor entry does: the text a drop of its parameter gives, naming its
// slot's module by the slot's name; no line names it, as none names a
// monitor entry's. A bit word whose bit 00 is free takes the text a delete
// of that bit's module leaves. A kept module's entries stay as the file
// gave them.
TEST_F(Applier, AnEntryWithAnEmptyValueTakesTheTextItsKeyGives)
{
    // The sample with slot 1 renamed: its texts name "Kiln Entry".
    const QString renamed = variant("ModName=\"Furnace Zone 1\"", "ModName=\"Kiln Entry\"");
    ASSERT_TRUE(openAndApply(renamed));
    const Snapshot withTexts = snapshot();
    const QByteArray savedWithTexts = BuildRecipeDocument(GoldenDate);
    ASSERT_EQ(Assemblies().ReadWordValue[1], "Range High<Kiln Entry,Input-1>");

    // Every word, bit and monitor entry with <Value></Value>.
    const QString emptied =
        install.write("data/emptied.qrv", QString::fromUtf8(readFile(renamed))
                                              .replace(QRegularExpression("<Value>[^<]*</Value>"), "<Value></Value>")
                                              .toUtf8());
    ASSERT_FALSE(readFile(emptied).contains("&lt;"));
    newConfiguration();
    prompter.clear();
    ASSERT_TRUE(openAndApply(emptied));
    EXPECT_EQ(prompter.boxTexts(), QStringList());
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_EQ(snapshot().assemblies, withTexts.assemblies);
    EXPECT_EQ(snapshot().monitor, withTexts.monitor);
    EXPECT_EQ(BuildRecipeDocument(GoldenDate), savedWithTexts);

    // Read word 3's bit 00 free, with an empty Value: what a delete of slot
    // 1, whose parameter bit 00 held, leaves in the sample.
    newConfiguration();
    ASSERT_TRUE(openAndApply(install.path("data/full-system.qrv")));
    FreeSlotEntries(1, LangText("DIAG54"));
    const auto word3 = [] {
        const DataAssemblyTables& a = Assemblies();
        return QStringList {a.ReadWordKey[3], a.ReadWordSource[3], a.ReadWordValue[3]};
    };
    const QStringList deleted = word3();
    ASSERT_EQ(deleted.value(0), "002_0_FreshBit_ChangedBit_00200");
    newConfiguration();
    ASSERT_TRUE(openAndApply(variant("<Key>002_1_22-Control-0#F-Autotune Request-RW_ChangedBit_00200</Key>"
                                     "<Value>Autotune Request&lt;Furnace Zone 1,Control-1&gt;</Value>",
                                     "<Key>002_0_FreshBit_ChangedBit_00200</Key><Value></Value>")));
    EXPECT_EQ(word3(), deleted);

    // Slot 1's driver files do not load: its module is kept, and the
    // entries naming it keep the empty texts the file gives.
    ASSERT_TRUE(QFile::remove(install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml")));
    newConfiguration();
    ASSERT_TRUE(openAndApply(emptied));
    ASSERT_TRUE(SlotModuleKept(1));
    EXPECT_EQ(Assemblies().ReadWordValue[1], "");
    EXPECT_EQ(Assemblies().WriteWordValue[1], "");
    EXPECT_EQ(State().trvReadParams->nodes()[2].text, "");
    EXPECT_EQ(Assemblies().ReadWordValue[2], "Setpoint<Furnace Zone 2,Control-1>");
    EXPECT_EQ(State().trvReadParams->nodes()[3].text, "Furnace Zone 2 -> Control-1 -> Setpoint " + LangText("MOP3"));
}

TEST_F(Applier, EntriesWithEmptyKeysAreNamedOrReadBackAsWritten)
{
    // A word, bit or monitor entry that holds a text but no key names no
    // parameter, so no view shows it and no poll reads it: the open leaves
    // it out and names it rather than keep it unseen. A bit key without a
    // text is read back with the text its key gives.
    ASSERT_TRUE(openAndApply(install.path("data/full-system.qrv")));
    auto& a = Assemblies();
    const qint16 readLength = a.RDALength;
    a.ReadWordKey[9] = "";
    a.ReadWordSource[9] = "";
    a.ReadWordValue[9] = "a word without a key";
    a.WriteBitValue[707] = "a bit without a key";
    a.ReadBitKey[302] = "002_1_22-Control-0#F-Autotune Request-RW_ChangedBit_00202"; // a bit without a value
    a.RDALength = 9;
    MonitorList& monitor = *State().trvReadParams;
    monitor.set(20, {"", "first without a key " + LangText("MOP3")});
    monitor.set(21, {"", "second without a key " + LangText("MOP3")});
    const QString saved = install.path("data/empty keys.qrv");
    ASSERT_TRUE(SaveRecipe(saved));
    ASSERT_TRUE(readFile(saved).contains("<ReadWord Name=\"9\"><Key/><Value>a word without a key</Value></ReadWord>"));
    a.ReadWordValue[9] = "";
    a.WriteBitValue[707] = "";
    a.ReadBitValue[302] = "Autotune Request<Furnace Zone 1,Control-1>";
    a.RDALength = readLength;
    monitor.set(20, {"18_MonPar", LangText("DIAG54") + " 018"});
    monitor.set(21, {"19_MonPar", LangText("DIAG54") + " 019"});
    const Snapshot before = snapshot();

    ResetProgramState();
    setLanguage();
    newConfiguration();
    ASSERT_TRUE(openAndApply(saved));
    ASSERT_EQ(prompter.boxTexts().size(), 1);
    const QString report = prompter.boxTexts()[0];
    EXPECT_TRUE(report.contains("read word 9 \"a word without a key\": it has no key, so it names no parameter; the "
                                "word is left free"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("write word 7 bit 07 \"a bit without a key\": it has no key, so it names no "
                                "parameter; the bit is left free"))
        << report.toStdString();
    for (const char* entry :
         {"monitor entry \"19\" \"first without a key\"", "monitor entry \"20\" \"second without a key\""})
        EXPECT_TRUE(
            report.contains(QString(entry) + ": it has no key, so it names no parameter; the entry is left free"))
            << report.toStdString();
    EXPECT_TRUE(Flags().ConfigurationModified);
    const Snapshot after = snapshot();
    EXPECT_EQ(after.assemblies, before.assemblies);
    EXPECT_EQ(after.monitor, before.monitor);
}

TEST_F(Applier, DuplicateParameterKeepsTheLaterValueAndIsReported)
{
    ASSERT_TRUE(
        openAndApply(variant("<Parameter Name=\"0-15\"><Record_Number>15</Record_Number><Text>350</Text></Parameter>",
                             "<Parameter Name=\"0-15\"><Record_Number>15</Record_Number><Text>350</Text></Parameter>"
                             "<Parameter Name=\"x\"><Record_Number>15</Record_Number><Text>400</Text></Parameter>"
                             "<Parameter><Record_Number>15</Record_Number><Text>500</Text></Parameter>")));
    EXPECT_EQ(record(1, 15)->default_value, "400");
    ASSERT_EQ(prompter.boxTexts().size(), 1);
    EXPECT_EQ(prompter.boxTexts()[0].count("record 15 is given more than once; the last value was applied"), 1)
        << prompter.boxTexts()[0].toStdString();
}

TEST_F(Applier, AMonitorKeyIsFreeOnceItsNodeTookAnotherAndItsOwnNodesKeyIsNoClash)
{
    // Entry 1 (node 3, "0_MonPar") takes k1, after which entry 2 may take
    // "0_MonPar"; entry 3 keeps its own node's "2_MonPar"; entry 4 asks for
    // k1 again: the one clash.
    const auto entry = [](int n, const char* key) {
        return QByteArray("<MonParams Name=\"") + QByteArray::number(n) + "\"><Key>" + key + "</Key><Value>Entry "
               + QByteArray::number(n) + " [ No Value ]</Value></MonParams>";
    };
    QByteArray bytes = readFile(install.path("data/full-system.qrv"));
    const int from = bytes.indexOf("<MonParams");
    const int to = bytes.indexOf("</MonitorParameters>");
    const char* k1 = "0_ReadParam-1-Par-6-Input-0#T-Range High-RW";
    bytes.replace(from, to - from, entry(1, k1) + entry(2, "0_MonPar") + entry(3, "2_MonPar") + entry(4, k1));
    ASSERT_TRUE(openAndApply(install.write("data/monitor keys.qrv", bytes)));
    ASSERT_EQ(prompter.boxTexts().size(), 1);
    EXPECT_TRUE(prompter.boxTexts()[0].contains("monitor entry \"4\": a duplicate key"))
        << prompter.boxTexts()[0].toStdString();
    EXPECT_FALSE(prompter.boxTexts()[0].contains("monitor entry \"2\""));
    const auto& nodes = State().trvReadParams->nodes();
    EXPECT_EQ(nodes[2].key, k1);
    EXPECT_EQ(nodes[3].key, "0_MonPar");
    EXPECT_EQ(nodes[4].key, "2_MonPar");
    EXPECT_EQ(nodes[4].text, "Entry 3 " + LangText("MOP3"));
    EXPECT_EQ(nodes[5].key, "3_MonPar");
}

struct BadElement {
    const char* name;
    QByteArray from, to;
    QString reported; // a piece of the one report
};

TEST_F(Applier, ElementsThatCannotBeAppliedAreSkippedAndReportedOnce)
{
    const QByteArray p15 = "<Parameter Name=\"0-15\"><Record_Number>15</Record_Number><Text>350</Text></Parameter>";
    const QByteArray w2 = "<ReadWord Name=\"2\">";
    const QByteArray m1 = "<MonParams Name=\"1\"><Key>0_ReadParam-1-Par-6-Input-0#T-Range High-RW</Key>"
                          "<Value>Furnace Zone 1 -&gt; Input-1 -&gt; Range High [ No Value ]</Value></MonParams>";
    const BadElement table[] = {
        {"unknown record number", p15,
         "<Parameter Name=\"0-15\"><Record_Number>999</Record_Number><Text>1</Text></Parameter>", "has no record 999"},
        {"huge record number", p15,
         "<Parameter Name=\"0-15\"><Record_Number>99999999999</Record_Number><Text>1</Text></Parameter>",
         "has no record 99999999999"},
        {"record number not a number", p15,
         "<Parameter Name=\"0-15\"><Record_Number>abc</Record_Number><Text>1</Text></Parameter>",
         "\"abc\" is not a number"},
        {"parameter without children", p15, "<Parameter Name=\"0-15\"/>", "no record number"},
        {"parameter without value", p15, "<Parameter Name=\"0-15\"><Record_Number>15</Record_Number></Parameter>",
         "no value"},
        {"word number 0", w2, "<ReadWord Name=\"0\">", "ReadWord \"0\": the number is outside 1 to 600"},
        {"word number 601", w2, "<ReadWord Name=\"601\">", "outside 1 to 600"},
        {"word number not a number", w2, "<ReadWord Name=\"two\">", "ReadWord \"two\""},
        {"duplicate word", w2, "<ReadWord Name=\"1\">", "ReadWord \"1\": a duplicate entry"},
        {"word with neither key nor value",
         "<Key>2_17-Control-0#T-Setpoint-RW_ChangedWord001</Key><Value>Setpoint&lt;Furnace Zone "
         "2,Control-1&gt;</Value>",
         "<Key/><Value/>", "ReadWord \"2\": neither Key nor Value"},
        {"bit number too big", "<ReadBit Name=\"301\">", "<ReadBit Name=\"25617\">", "outside 1 to 25616"},
        {"monitor text without [", m1,
         "<MonParams Name=\"1\"><Key>k1</Key><Value>Furnace Zone 1 -&gt; Input-1 -&gt; Range High</Value></MonParams>",
         "monitor entry \"1\": a text without"},
        {"monitor text starting with [", m1, "<MonParams Name=\"1\"><Key>k1</Key><Value>[ 5 ]</Value></MonParams>",
         "monitor entry \"1\": a text without"},
        {"monitor number 0", m1, "<MonParams Name=\"0\"><Key>k1</Key><Value>a [ b ]</Value></MonParams>",
         "no such monitor slot"},
        {"monitor number 129", m1, "<MonParams Name=\"129\"><Key>k1</Key><Value>a [ b ]</Value></MonParams>",
         "no such monitor slot"},
        {"monitor number not a number", m1, "<MonParams Name=\"one\"><Key>k1</Key><Value>a [ b ]</Value></MonParams>",
         "no such monitor slot"},
        {"monitor key of another node", m1,
         "<MonParams Name=\"1\"><Key>5_MonPar</Key><Value>a [ b ]</Value></MonParams>", "a duplicate key"},
        {"duplicate monitor entry", m1, m1 + m1, "monitor entry \"1\": a duplicate entry"},
        // Numbers at the ends of the 64-bit range and past them are checked
        // before anything is added to them.
        {"monitor number at the 64-bit top", m1,
         "<MonParams Name=\"9223372036854775807\"><Key>k1</Key><Value>a [ b ]</Value></MonParams>",
         "monitor entry \"9223372036854775807\": no such monitor slot"},
        {"monitor number at the 64-bit bottom", m1,
         "<MonParams Name=\"-9223372036854775808\"><Key>k1</Key><Value>a [ b ]</Value></MonParams>",
         "no such monitor slot"},
        {"monitor number past the 64-bit range", m1,
         "<MonParams Name=\"99999999999999999999\"><Key>k1</Key><Value>a [ b ]</Value></MonParams>",
         "no such monitor slot"},
        {"word number at the 64-bit top", w2, "<ReadWord Name=\"9223372036854775807\">", "outside 1 to 600"},
        {"bit number at the 64-bit bottom", "<ReadBit Name=\"301\">", "<ReadBit Name=\"-9223372036854775808\">",
         "outside 1 to 25616"},
        {"record number at the 64-bit top", p15,
         "<Parameter Name=\"0-15\"><Record_Number>9223372036854775807</Record_Number><Text>1</Text></Parameter>",
         "has no record 9223372036854775807"},
    };
    for (const BadElement& bad : table) {
        SCOPED_TRACE(bad.name);
        prompter.clear();
        newConfiguration();
        ASSERT_TRUE(openAndApply(variant(bad.from, bad.to)));
        const QStringList boxes = prompter.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        ExpectHeadedAsItIs(boxes[0], bad.reported);
        // The rest is applied.
        EXPECT_EQ(record(1, 4)->raw_Value, "0");
        EXPECT_EQ(record(9, 4)->raw_Value, "1");
        EXPECT_EQ(Assemblies().ReadWordKey[4], "4_35-Control-0#T-Setpoint-RW_ChangedWord003");
        EXPECT_EQ(Assemblies().WriteWordKey[2], "4_44-Control-1#T-Setpoint-RW_ChangedWord001");
        EXPECT_EQ(State().trvReadParams->nodes()[7].key, "5_ReadParam-4-Par-44-Control-1#T-Setpoint-RW");
        EXPECT_EQ(Assemblies().DABitWordCount, 1);
    }
}

TEST_F(Applier, MissingListsAreReportedAndTheOthersApplied)
{
    QByteArray bytes = readFile(install.path("data/full-system.qrv"));
    const int da = bytes.indexOf("<DataAssemblies");
    const int mp = bytes.indexOf("<MonitorParameters");
    const QString path = install.write("data/no-da.qrv", bytes.left(da) + bytes.mid(mp));
    ASSERT_TRUE(openAndApply(path));
    ASSERT_EQ(prompter.boxTexts().size(), 1);
    EXPECT_TRUE(prompter.boxTexts()[0].contains("no DataAssemblies element"));
    EXPECT_EQ(State().trvReadParams->nodes()[2].key, "0_ReadParam-1-Par-6-Input-0#T-Range High-RW");
    EXPECT_EQ(Assemblies().RDALength, 0);

    prompter.clear();
    newConfiguration();
    const QString noMp = install.write("data/no-mp.qrv", bytes.left(mp) + bytes.mid(bytes.indexOf("</QRV6827>")));
    ASSERT_TRUE(openAndApply(noMp));
    ASSERT_EQ(prompter.boxTexts().size(), 1);
    EXPECT_TRUE(prompter.boxTexts()[0].contains("no MonitorParameters element"));
    EXPECT_EQ(Assemblies().RDALength, 4);
}

// The parameters of a slot are found anywhere below its element, the data
// assemblies and the monitor list anywhere below the root (a file holds
// one of each at most: see DamagedFilesAreRefusedOrReportedInOneBox).
TEST_F(Applier, ElementsAreFoundWhereverTheyStand)
{
    const QByteArray module1 = "<Module Name=\"TCMSGL100000\" ModName=\"Furnace Zone 1\">";
    const QByteArray module2 = "<Module Name=\"TCMPRO100011\"";
    const QByteArray p15 = "<Parameter Name=\"0-15\"><Record_Number>15</Record_Number><Text>350</Text></Parameter>";
    const QByteArray da = "<DataAssemblies Name=\"GWENETIP\"";
    const QByteArray mp = "<MonitorParameters Name=\"GWENETIP\" ModName=\"MonParameters\">";
    // The sample's own lists, as it holds them.
    const QByteArray sample = readFile(install.path("data/full-system.qrv"));
    const qsizetype daAt = sample.indexOf(da), mpAt = sample.indexOf(mp), rootEnd = sample.indexOf("</QRV6827>");
    const QByteArray ownAssemblies = sample.mid(daAt, mpAt - daAt);
    const QByteArray ownMonitorList = sample.mid(mpAt, rootEnd - mpAt);
    struct Case {
        const char* name;
        QByteArray from, to;
        QString value15;  // slot 1, record 15
        qint16 rdaLength; // of the read data assembly taken
        QString monitor2; // the key of the first monitor entry
    };
    const QString key1 = "0_ReadParam-1-Par-6-Input-0#T-Range High-RW";
    const Case cases[] = {
        {"as written", p15, p15, "350", 4, key1},
        {"a parameter inside a further element", p15, "<Group>" + QByteArray(p15).replace("350", "351") + "</Group>",
         "351", 4, key1},
        {"a parameter without a Name is not applied", p15,
         QByteArray(p15).replace("<Parameter Name=\"0-15\">", "<Parameter>").replace("350", "351"), "", 4, key1},
        {"comments and text between the slots", module2, "<!-- x -->text" + module2, "350", 4, key1},
        {"the monitor list before the data assemblies", ownAssemblies + ownMonitorList, ownMonitorList + ownAssemblies,
         "350", 4, key1},
        {"the monitor list inside a further element", ownMonitorList, "<Group>" + ownMonitorList + "</Group>", "350", 4,
         key1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        newConfiguration();
        ASSERT_TRUE(openAndApply(variant(c.from, c.to)));
        if (!c.value15.isEmpty())
            EXPECT_EQ(record(1, 15)->default_value, c.value15);
        else
            EXPECT_NE(record(1, 15)->default_value, "351");
        EXPECT_EQ(Assemblies().RDALength, c.rdaLength);
        EXPECT_EQ(State().trvReadParams->nodes()[2].key, c.monitor2);
        EXPECT_EQ(record(9, 4)->raw_Value, "1");
    }
}

TEST_F(Applier, ModulesThatCannotBeLoadedGetAnEmptyRangeAndNoValues)
{
    // A loop driver folder without its files, a bus module that is not
    // installed, and one named by a path.
    install.write("data/Drivers/TCMBAD000000/En/readme.txt", "no driver files");
    // A copy of a loop driver with a record that cannot be read.
    for (const char* kind : {"drv", "prmv"}) {
        QByteArray bytes =
            readFile(install.path(QString("data/Drivers/TCMSGL100000/En/TCMSGL100000_%1_En.xml").arg(kind)));
        bytes.replace("TCMSGL100000", "TCMBRK100000")
            .replace("<Record_Number>5</Record_Number>", "<Record_Number>five</Record_Number>");
        install.write(QString("data/Drivers/TCMBRK100000/En/TCMBRK100000_%1_En.xml").arg(kind), bytes);
    }
    struct Case {
        const char* name;
        QByteArray from, to;
        int slot;
        QStringList boxes;
        bool kept; // kept as stored: its files do not load, or a bus module not installed
    };
    const Case cases[] = {
        // One report, naming the module and its file that does not load.
        {"loop driver without files",
         "<Module Name=\"TCMPRO100011\"",
         "<Module Name=\"TCMBAD000000\"",
         2,
         {"slot 2 (TCMBAD000000): the driver files did not load ("
          + QDir::toNativeSeparators(install.path("data/Drivers/TCMBAD000000/En/TCMBAD000000_drv_En.xml"))
          + " does not load)"},
         true},
        {"loop driver with a bad record",
         "<Module Name=\"TCMPRO100011\"",
         "<Module Name=\"TCMBRK100000\"",
         2,
         {"slot 2 (TCMBRK100000): the driver files did not load ("},
         true},
        {"bus module not installed",
         "<BCM-Module Name=\"GWENETIP\"",
         "<BCM-Module Name=\"GWNONE\"",
         9,
         {"slot 9 (GWNONE): the module is not installed"},
         true},
        {"bus module named by a path",
         "<BCM-Module Name=\"GWENETIP\"",
         "<BCM-Module Name=\"../Drivers/GWENETIP\"",
         9,
         {"slot 9 (../Drivers/GWENETIP): the module is not installed"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        newConfiguration();
        ASSERT_TRUE(openAndApply(variant(c.from, c.to)));
        const QStringList boxes = prompter.boxTexts();
        ASSERT_EQ(boxes.size(), c.boxes.size()) << boxes.join("\n").toStdString();
        for (int i = 0; i < boxes.size(); ++i)
            EXPECT_TRUE(boxes[i].contains(c.boxes[i])) << boxes[i].toStdString();
        EXPECT_GT(Slots().SlotFirstDescriptor[c.slot], Slots().SlotLastDescriptor[c.slot]);
        for (const auto& d : LiveDescriptors())
            EXPECT_NE(d->Module, c.slot);
        // The other modules have their own values.
        EXPECT_EQ(record(1, 4)->raw_Value, "0");
        EXPECT_EQ(record(4, 35)->default_value, "80");
        // Saving writes the module without values, or, where it is kept,
        // with the values the file stored for it.
        const QByteArray saved = BuildRecipeDocument(GoldenDate);
        EXPECT_EQ(saved.contains(QString("Parameter Name=\"%1-").arg(c.slot - 1).toUtf8()), c.kept);
    }
}

// The element of the module named id in a configuration file's bytes, from
// its start tag to its end tag.
QByteArray moduleElement(const QByteArray& file, const QByteArray& id)
{
    const qsizetype start = file.indexOf("Module Name=\"" + id + "\"") - 1;
    const QByteArray end = file.at(start + 1) == 'B' ? "</BCM-Module>" : "</Module>";
    const qsizetype stop = file.indexOf(end, start);
    return start < 0 || stop < 0 ? QByteArray() : file.mid(start, stop + end.size() - start);
}

// The lists of a configuration file: the data assemblies and the monitor
// list (the line end after the root differs between writers).
QByteArray lists(const QByteArray& file)
{
    const qsizetype start = file.indexOf("<DataAssemblies");
    return file.mid(start, file.indexOf("</QRV6827>") - start);
}

// A module installed but whose driver or value-list file does not load keeps
// what the file stored for it: the save writes its element and the entries
// naming its slot back as read, so once the installation is repaired the
// saved file opens as the original did.
TEST_F(Applier, AModuleWhoseFilesDoNotLoadKeepsItsStoredValuesThroughASave)
{
    LoadSecondaryConfiguratorDriver(); // the save's texts
    prompter.clear();
    const QString sample = install.path("data/full-system.qrv");
    const QByteArray original = readFile(sample);
    ASSERT_TRUE(openAndApply(sample));
    const Snapshot reference = snapshot();
    ASSERT_TRUE(prompter.shown.isEmpty());

    const auto cutShort = [](QByteArray b) { return b.left(b.size() / 2); };
    const auto withDoctype = [](QByteArray b) {
        const qsizetype root = b.indexOf("<dataroot");
        return root < 0 ? QByteArray() : b.insert(root, "<!DOCTYPE dataroot>\n");
    };
    const struct {
        const char* name;
        QByteArray id;
        int slot;
        QString file;                                 // the file damaged, below the module's folder
        std::function<QByteArray(QByteArray)> damage; // empty: the file is removed
    } cases[] = {
        {"driver file missing", "TCMSGL100000", 1, "En/TCMSGL100000_drv_En.xml", {}},
        {"driver file cut short", "TCMSGL100000", 1, "En/TCMSGL100000_drv_En.xml", cutShort},
        {"driver file with a document type declaration", "TCMSGL100000", 1, "En/TCMSGL100000_drv_En.xml", withDoctype},
        {"value-list file damaged", "TCMSGL100000", 1, "En/TCMSGL100000_prmv_En.xml", cutShort},
        {"bus module's driver file missing", "GWENETIP", 9, "En/GWENETIP_drv_En.xml", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = install.path("data/Drivers/" + QString::fromLatin1(c.id) + '/' + c.file);
        const QByteArray intact = readFile(file);
        ASSERT_FALSE(intact.isEmpty());
        if (c.damage) {
            const QByteArray damaged = c.damage(intact);
            ASSERT_FALSE(damaged.isEmpty());
            ASSERT_TRUE(writeFile(file, damaged));
        } else {
            ASSERT_TRUE(QFile::remove(file));
        }

        prompter.clear();
        newConfiguration();
        ASSERT_TRUE(openAndApply(sample));
        // One report: the module is kept, and nothing naming its slot is
        // reported as naming an empty one.
        const QStringList boxes = prompter.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes[0].contains(
            QString("slot %1 (%2): the driver files did not load (").arg(c.slot).arg(QString::fromLatin1(c.id))))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("its stored values and the entries naming its slot are kept and saved as the "
                                      "file stores them, but cannot be shown or sent"))
            << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains("holds no module")) << boxes[0].toStdString();
        EXPECT_EQ(Slots().SlotModuleType[c.slot], QString::fromLatin1(c.id));
        EXPECT_TRUE(SlotModuleKept(c.slot));
        // The system tree says so too: the slot's node tells that the module
        // is kept and why, with the empty slot's picture, not as a fitted
        // module's.
        EXPECT_EQ(SystemSlots::NodeText(c.slot),
                  QString(c.slot == BusSlot ? "Bus Module Kept, Driver Files Did Not Load [ %1 ]"
                                            : "Kept, Driver Files Did Not Load [ %1 ]")
                      .arg(QString::fromLatin1(c.id)));
        EXPECT_EQ(SystemSlots::NodeImage(c.slot), SystemSlots::ImageEmptySlot);
        // And so do the Expert View's and the wizards' trees, with nothing of
        // the module below its node in the Expert View.
        const QString slotKey = QString::number(c.slot) + "_Mod";
        QStringList expertNodes, wizardNodes;
        for (const ExpertTreeNode& n : LoadExpertTree(true).nodes) {
            if (n.key == slotKey)
                expertNodes << n.text;
            EXPECT_NE(n.parentKey, slotKey) << n.text.toStdString();
        }
        EXPECT_EQ(expertNodes, QStringList {SystemSlots::NodeText(c.slot)});
        QVector<WizardNode> wizards;
        BuildWizardNodes(wizards);
        for (const WizardNode& n : wizards)
            if (n.key.startsWith(slotKey + "_"))
                wizardNodes << n.text;
        EXPECT_EQ(wizardNodes, QStringList {SystemSlots::NodeText(c.slot)});
        // And so does the parameter tree of the Data Assemblies and Monitor
        // Parameters views (loop slots), with nothing below the node, and no
        // box.
        const auto parameters = LoadParameterTree();
        if (c.slot != BusSlot) {
            const TreeNode* node = parameters->find(slotKey);
            ASSERT_TRUE(node);
            EXPECT_EQ(node->text, SystemSlots::NodeText(c.slot));
            EXPECT_EQ(node->image, ParameterTreeImages::EmptySlot);
            EXPECT_TRUE(node->children.empty());
        }
        EXPECT_EQ(prompter.boxTexts().size(), 1) << prompter.boxTexts().join("\n").toStdString();

        // The save writes the module and the lists back as the file held them.
        const QString saved = install.path("data/saved.qrv");
        ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
        const QByteArray written = readFile(saved);
        EXPECT_EQ(moduleElement(written, c.id), moduleElement(original, c.id));
        EXPECT_EQ(lists(written).toStdString(), lists(original).toStdString());

        // Repaired, the saved file opens as the original did.
        ASSERT_TRUE(writeFile(file, intact));
        prompter.clear();
        newConfiguration();
        ASSERT_TRUE(openAndApply(saved));
        EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join("\n").toStdString();
        EXPECT_TRUE(snapshot() == reference);
    }
}

// The open's one box heads each kind of line with what it is: a part not
// applied, a record given its default, a module kept without its drivers, a
// module whose parameter-list file does not load (its values are applied and
// sent), a value kept that is not sent, and one sent rounded.
TEST_F(Applier, TheReportHeadsEachKindOfLineWithWhatItIs)
{
    const struct {
        const char* heading;
        const char* line; // a piece of the line, under that heading alone
    } kinds[] = {
        {"Parts of the configuration file could not be applied and were skipped:", "the module has no record 999"},
        {"Records without a usable value in the configuration file, and what they hold instead:",
         "unreadable (parameter \"0-22\": the value \"Perhaps\" is no entry of the record's list); it takes its "
         "default \"No\""},
        {"Modules kept as the configuration file stores them; they are not shown or sent:",
         "slot 4 (TCMTRI300000): the driver files did not load ("},
        {"Files of a module that do not load; its values were applied and are sent:",
         "TCMPRO100011_pl_En.xml does not load"},
        {"Values of the configuration file lie outside what their parameters take:",
         "the value \"800\" lies outside the limits -210 to 760; kept as it is"},
        {"Values of the configuration file have more decimal places than their parameters take; they are sent "
         "rounded:",
         "the value \"1.55\" has more decimal places than the record's 1; it goes to the device as 1.6"},
    };
    ASSERT_TRUE(QFile::remove(install.path("data/Drivers/TCMTRI300000/En/TCMTRI300000_drv_En.xml")));
    ASSERT_TRUE(QFile::remove(install.path("data/Drivers/TCMPRO100011/En/TCMPRO100011_pl_En.xml")));
    QByteArray bytes = readFile(install.path("data/full-system.qrv"));
    for (const auto& [from, to] : QVector<std::pair<QByteArray, QByteArray>> {
             {"<Record_Number>6</Record_Number><Text>760</Text>", "<Record_Number>6</Record_Number><Text>800</Text>"},
             {"<Record_Number>9</Record_Number><Text>1.5</Text>", "<Record_Number>9</Record_Number><Text>1.55</Text>"},
             {"<Record_Number>22</Record_Number><Text>No</Text>",
              "<Record_Number>22</Record_Number><Text>Perhaps</Text>"},
             {"<Record_Number>15</Record_Number><Text>350</Text>",
              "<Record_Number>999</Record_Number><Text>350</Text>"},
         }) {
        const qsizetype at = bytes.indexOf(from);
        ASSERT_GE(at, 0) << from.constData();
        bytes.replace(at, from.size(), to); // Furnace Zone 1's, the first
    }
    ASSERT_TRUE(openAndApply(install.write("data/variant.qrv", bytes)));
    const QStringList boxes = prompter.boxTexts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
    const QStringList sections = boxes[0].split("\r\n\r\n");
    ASSERT_EQ(sections.size(), std::size(kinds)) << boxes[0].toStdString();
    for (qsizetype k = 0; k < sections.size(); ++k) {
        SCOPED_TRACE(kinds[k].heading);
        EXPECT_TRUE(sections[k].startsWith(QString(kinds[k].heading) + "\r\n- ")) << sections[k].toStdString();
        for (qsizetype other = 0; other < sections.size(); ++other)
            EXPECT_EQ(sections[other].contains(kinds[k].line), other == k) << sections[other].toStdString();
    }
}

// A list value the file leaves blank, or gives as no entry of its list,
// takes its default; where the file's other values put that default outside
// the record's limits (an analogue output's cycle time "20 s", code 200,
// where codes 1 to 10 are taken) the one line that names the record says
// so, and no other line names it. The session log holds the box's lines.
TEST_F(Applier, ADefaultOutsideItsLimitsIsNamedOnceWhereTheRecordTakesIt)
{
    const struct {
        const char* why;
        const char* value;
        const char* unreadable;
    } cases[] = {
        {"blank", "", "the value is blank"},
        {"no entry", "Perhaps", "the value \"Perhaps\" is no entry of the record's list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        newConfiguration();
        prompter.clear();
        State().diagnosticsLog.clearSessionText();
        const QByteArray zone1Last = "<Parameter Name=\"0-5\"><Record_Number>46</Record_Number>";
        const QString path = variant(zone1Last, "<Parameter Name=\"0-30\"><Record_Number>30</Record_Number>"
                                                "<Text>Analogue</Text></Parameter>"
                                                "<Parameter Name=\"0-33\"><Record_Number>33</Record_Number><Text>"
                                                    + QByteArray(c.value) + "</Text></Parameter>" + zone1Last);
        ASSERT_TRUE(openAndApply(path));
        EXPECT_EQ(record(1, 30)->default_value, "Analogue");
        EXPECT_EQ(record(1, 33)->default_value, "20 s");
        const QStringList boxes = prompter.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        const QString line = QStringLiteral("record 33 Output Cycle Time: unreadable (parameter \"0-33\": %1); it "
                                            "takes its default \"20 s\", which lies outside its limits (code 200, "
                                            "limits 1 to 10)")
                                 .arg(c.unreadable);
        EXPECT_EQ(boxes[0].count("record 33 Output Cycle Time"), 1) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(line + "\r\n") || boxes[0].endsWith(line)) << boxes[0].toStdString();
        EXPECT_TRUE(State().diagnosticsLog.sessionText().contains(boxes[0])) << "the session log holds the report";
    }
}

// What was kept goes as any module's entries go: when the slot gets another
// module, or none; a new open forgets it.
TEST_F(Applier, AKeptModuleGoesWithADeleteADropOrTheNextOpen)
{
    LoadSecondaryConfiguratorDriver(); // the delete's and the drop's texts
    const QString sample = install.path("data/full-system.qrv");
    const QString driver = install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml");
    const QByteArray intact = readFile(driver);
    ASSERT_TRUE(QFile::remove(driver));
    const QByteArray word1 = "1_6-Input-0#T-Range High-RW_ChangedWord000";
    const QByteArray monitor1 = "ReadParam-1-Par-6";

    const auto openKept = [&] {
        newConfiguration();
        EXPECT_TRUE(openAndApply(sample));
        EXPECT_TRUE(SlotModuleKept(1));
        EXPECT_TRUE(BuildRecipeDocument(GoldenDate).contains(word1));
    };
    // A clone: there is nothing to copy, so no slot is offered, and a clone
    // asked for anyway is refused with nothing changed.
    openKept();
    EXPECT_TRUE(CloneTargets(1).isEmpty());
    const QByteArray beforeClone = BuildRecipeDocument(GoldenDate);
    EXPECT_THROW(CloneModule(1, 3), Failure);
    EXPECT_EQ(BuildRecipeDocument(GoldenDate), beforeClone);
    EXPECT_TRUE(SlotModuleKept(1));

    // A delete: the slot is empty, nothing names it.
    openKept();
    prompter.answer(Prompt::Yes);
    ASSERT_TRUE(DeleteModule(1));
    QByteArray saved = BuildRecipeDocument(GoldenDate);
    EXPECT_FALSE(SlotModuleKept(1));
    EXPECT_EQ(Slots().SlotKeptModule[1], nullptr);
    EXPECT_FALSE(saved.contains("TCMSGL100000"));
    EXPECT_FALSE(saved.contains(word1));
    EXPECT_FALSE(saved.contains(monitor1));
    EXPECT_TRUE(saved.contains("<Module Name=\"No Module\"/><Module Name=\"TCMPRO100011\""));

    // A drop of another module: its own values, nothing naming the slot.
    openKept();
    ASSERT_TRUE(FitModule("TCMPRO100011", 1, DriverLoop));
    saved = BuildRecipeDocument(GoldenDate);
    EXPECT_EQ(Slots().SlotKeptModule[1], nullptr);
    EXPECT_FALSE(saved.contains("<Module Name=\"TCMSGL100000\""));
    EXPECT_FALSE(saved.contains(word1));
    EXPECT_FALSE(saved.contains(monitor1));

    // The module repaired and dropped again: the driver's values, not the
    // file's.
    openKept();
    ASSERT_TRUE(writeFile(driver, intact));
    ASSERT_TRUE(FitModule("TCMSGL100000", 1, DriverLoop));
    EXPECT_EQ(Slots().SlotKeptModule[1], nullptr);
    EXPECT_NE(moduleElement(BuildRecipeDocument(GoldenDate), "TCMSGL100000"),
              moduleElement(readFile(sample), "TCMSGL100000"));
    ASSERT_TRUE(QFile::remove(driver));

    // The next open of a file without it forgets it.
    openKept();
    newConfiguration();
    ASSERT_TRUE(openAndApply(install.path("data/empty-system.qrv")));
    EXPECT_EQ(Slots().SlotKeptModule[1], nullptr);
}

// A damaged file: one that is not a configuration (other than nine slot
// elements ahead of the lists, or one that is not a module element) is
// refused and the configuration in memory stays; in one that is, what cannot
// be applied is left out and named in the one report.
struct DamagedFile {
    const char* name;
    QByteArray from, to;  // the full sample with `from` (its first occurrence) replaced
    QStringList reported; // pieces of the one report; none: the file is refused
    std::function<void()> after = [] {};
};

TEST_F(Applier, DamagedFilesAreRefusedOrReportedInOneBox)
{
    const QByteArray firstEmpty = "<Module Name=\"No Module\"/>";
    const QByteArray lists = "<DataAssemblies Name=\"GWENETIP\"";
    const QByteArray p15 = "<Parameter Name=\"0-15\"><Record_Number>15</Record_Number><Text>350</Text></Parameter>";
    const QByteArray word1 = "<Key>1_6-Input-0#T-Range High-RW_ChangedWord000</Key>";
    const QByteArray bit00 = "<Key>002_1_22-Control-0#F-Autotune Request-RW_ChangedBit_00200</Key>";
    const QByteArray bit01 = "<Key>002_4_42-Control-0#F-Autotune Request-RW_ChangedBit_00201</Key>";
    const QByteArray monitor1 = "<Key>0_ReadParam-1-Par-6-Input-0#T-Range High-RW</Key>";
    const QByteArray word7 =
        "<RDA Name=\"ReadDAssemblies\"><ReadWord Name=\"7\"><Key>k7</Key><Value>v7</Value></ReadWord></RDA>";

    // Record 15 of slot 1 as the module gives it, without a stored value.
    ASSERT_TRUE(openAndApply(variant(p15, "")));
    const QString module15 = record(1, 15)->default_value;
    ASSERT_NE(module15, "350");

    const auto value15 = [this](const QString& expected) {
        return [this, expected] { EXPECT_EQ(record(1, 15)->default_value, expected); };
    };
    const auto wordFree = [](int n) {
        return [n] {
            EXPECT_TRUE(Assemblies().ReadWordKey[n].isEmpty());
            EXPECT_TRUE(Assemblies().ReadWordValue[n].isEmpty());
        };
    };
    const DamagedFile table[] = {
        // Refused: the slots would be read shifted.
        {"a tenth slot element", lists, firstEmpty + lists, {}},
        {"a bus-module element as a tenth", lists, "<BCM-Module Name=\"No Module\"/>" + lists, {}},
        {"only eight slot elements", firstEmpty, "", {}},
        {"a bus-module element in a loop slot", firstEmpty, "<BCM-Module Name=\"No Module\"/>", {}},
        {"an element that is not a module element", firstEmpty, "<Slot Name=\"No Module\"/>", {}},
        {"the lists before the slots",
         "<Module Name=\"TCMSGL100000\"",
         "<MonitorParameters Name=\"x\"/><Module Name=\"TCMSGL100000\"",
         {}},
        // Refused: no XML, and what the parser would make of it is not what
        // the file says.
        {"a reference to U+0000 in a value", "<Text>350</Text>", "<Text>3&#0;50</Text>", {}},
        {"a reference to U+0000 in a module name", "ModName=\"Furnace Zone 1\"", "ModName=\"Furnace&#x0; Zone 1\"", {}},
        {"a second configuration after the first", "</QRV6827>", "</QRV6827><QRV6827/>", {}},
        {"an attribute given twice", "ModName=\"Furnace Zone 1\"", "ModName=\"Furnace Zone 1\" ModName=\"Kiln\"", {}},
        // Refused: a list given twice (an open that took one would save the
        // file without the other), empty or not, wherever it stands.
        {"an empty monitor list before the file's own",
         "<MonitorParameters ",
         "<MonitorParameters Name=\"GWENETIP\" ModName=\"MonParameters\"/><MonitorParameters ",
         {}},
        {"a second data assembly without a Name in a slot element",
         firstEmpty,
         "<Module Name=\"No Module\"><DataAssemblies>" + word7 + "</DataAssemblies></Module>",
         {}},
        {"a second named data assembly in a slot element",
         firstEmpty,
         "<Module Name=\"No Module\"><DataAssemblies Name=\"x\">" + word7 + "</DataAssemblies></Module>",
         {}},
        // Opened, with what could not be applied named.
        {"a parameter given twice",
         p15,
         p15 + QByteArray(p15).replace("350", "351"),
         {"slot 1 (TCMSGL100000), parameter \"0-15\": record 15 is given more than once"},
         value15("351")},
        {"a value past any double",
         "<Text>350</Text>",
         "<Text>1" + QByteArray(309, '0') + "</Text>",
         {"parameter \"0-15\": the value \"10000000000", "...\" is too large for any record"},
         value15(module15)},
        {"a value past the 64-bit range",
         "<Text>350</Text>",
         "<Text>-9999999999999999999</Text>",
         {"the value \"-9999999999999999999\" is too large"},
         value15(module15)},
        {"a value with a comma past the 64-bit range",
         "<Text>350</Text>",
         "<Text>9223372036854775808,5</Text>",
         {"is too large"},
         value15(module15)},
        {"an element inside a value",
         "<Text>350</Text>",
         "<Text>3<b/>51</Text>",
         {"record 15 Setpoint: unreadable (parameter \"0-15\": the value holds an element); it takes its default "
          "\"100\""},
         value15(module15)},
        {"two values in one parameter",
         "<Text>350</Text>",
         "<Text>351</Text><Text>352</Text>",
         {"slot 1 (TCMSGL100000), parameter \"0-15\": it holds 2 Text elements; the first is taken, and the save "
          "leaves the other out"},
         value15("351")},
        {"a data-assembly key holding an element",
         word1,
         "<Key>1_6-Input-0#T-Range High-RW_<b/>ChangedWord000</Key>",
         {"ReadWord \"1\": a Key or Value that holds an element"},
         wordFree(1)},
        {"a value that is not valid UTF-8",
         "<Text>350</Text>",
         "<Text>35\xff</Text>",
         {"parameter \"0-15\": the value is not valid UTF-8 text"},
         value15(module15)},
        {"a list value that is not valid UTF-8",
         "<Text>Type J</Text>",
         "<Text>Type \xc3\x28</Text>",
         {"parameter \"0-4\": the value is not valid UTF-8 text"},
         [this] {
             // The module's own value, with its code.
             EXPECT_FALSE(record(1, 4)->default_value.contains(QChar(0xFFFD)));
             EXPECT_FALSE(record(1, 4)->raw_Value.isEmpty());
         }},
        {"a name that is not valid UTF-8",
         "ModName=\"Furnace Zone 1\"",
         "ModName=\"Furnace \xffZone 1\"",
         {"slot 1 (TCMSGL100000): the name is not valid UTF-8 text"},
         [] { EXPECT_TRUE(Slots().SlotModuleName[1].contains(QChar(0xFFFD))); }},
        {"a data-assembly key that is not valid UTF-8",
         word1,
         "<Key>1_6-Input\xe2\x82-0#T-RW_ChangedWord000</Key>",
         {"ReadWord \"1\": a Key or Value that is not valid UTF-8 text"},
         wordFree(1)},
        {"a monitor value that is not valid UTF-8",
         "Furnace Zone 1 -&gt; Input-1",
         "Furnace \xc0\xaf -&gt; Input-1",
         {"monitor entry \"1\": a Key or Value that is not valid UTF-8"},
         [] { EXPECT_EQ(State().trvReadParams->nodes()[2].key, "0_MonPar"); }},
        // Entries that name a slot without a module, or no slot at all.
        {"a word of slot 0",
         word1,
         "<Key>0_6-Input-0#T-Range High-RW_ChangedWord000</Key>",
         {"read word 1 \"Range High<Furnace Zone 1,Input-1>\": it names slot 0; slots are 1 to 9; the word is left "
          "free"},
         wordFree(1)},
        {"a word of slot 10",
         word1,
         "<Key>10_6-Input-0#T-Range High-RW_ChangedWord000</Key>",
         {"read word 1 \"Range High<Furnace Zone 1,Input-1>\": it names slot 10; slots are 1 to 9; the word is left "
          "free"},
         wordFree(1)},
        {"a word of the empty slot 3",
         word1,
         "<Key>3_6-Input-0#T-Range High-RW_ChangedWord000</Key>",
         {"read word 1 \"Range High<Furnace Zone 1,Input-1>\": it names slot 3, which holds no module; the word is "
          "left free"},
         wordFree(1)},
        {"a monitor entry of the empty slot 5",
         monitor1,
         "<Key>0_ReadParam-5-Par-6-Input-0#T-Range High-RW</Key>",
         {"monitor entry \"1\" \"Furnace Zone 1 -> Input-1 -> Range High\": it names slot 5, which holds no module; "
          "the entry is left free"},
         [] { EXPECT_EQ(State().trvReadParams->nodes()[2].key, "0_MonPar"); }},
        {"a bit of the empty slot 3",
         bit01,
         "<Key>002_3_42-Control-0#F-Autotune Request-RW_ChangedBit_00201</Key>",
         {"read word 3 bit 01 \"Autotune Request<Quench Tank,Control-1>\": it names slot 3, which holds no module; "
          "the bit is left free"},
         [] {
             EXPECT_TRUE(Assemblies().ReadBitKey[301].isEmpty());
             EXPECT_EQ(Assemblies().ReadWordKey[3], "002_1_22-Control-0#F-Autotune Request-RW_ChangedBit_00200");
             EXPECT_EQ(Assemblies().DABitWordCount, 1);
         }},
        // Bit 00 goes, bit 01 stays: the word keeps a free bit 00, as a
        // delete of the module leaves it.
        {"bit 00 of the empty slot 3",
         bit00,
         "<Key>002_3_22-Control-0#F-Autotune Request-RW_ChangedBit_00200</Key>",
         {"read word 3 bit 00 \"Autotune Request<Furnace Zone 1,Control-1>\": it names slot 3, which holds no "
          "module; the bit is left free"},
         [] {
             EXPECT_EQ(Assemblies().ReadWordKey[3], "002_0_FreshBit_ChangedBit_00200");
             EXPECT_EQ(Assemblies().ReadWordSource[3], "002_0_FreshBit_ChangedBit_00200");
             EXPECT_EQ(Assemblies().ReadWordValue[3], "BitParameter 00");
             EXPECT_EQ(Assemblies().ReadBitKey[301], "002_4_42-Control-0#F-Autotune Request-RW_ChangedBit_00201");
         }},
        // A loop module that is not installed: one report names it and what
        // named its slot; nothing of it stays to be saved or sent.
        {"a loop module that is not installed",
         "<Module Name=\"TCMPRO100011\"",
         "<Module Name=\"TCMNOT100011\"",
         {"slot 2: This configuration uses a loop module that is not installed: TCMNOT100011",
          "read word 2 \"Setpoint<Furnace Zone 2,Control-1>\": it names slot 2, which holds no module; the word is "
          "left free",
          "monitor entry \"2\" \"Furnace Zone 2 -> Control-1 -> Setpoint\": it names slot 2, which holds no module; "
          "the entry is left free"},
         [] {
             EXPECT_EQ(Slots().SlotModuleType[2], "NULL");
             EXPECT_TRUE(Assemblies().ReadWordKey[2].isEmpty());
             EXPECT_EQ(Assemblies().RDALength, 4);
             EXPECT_EQ(State().trvReadParams->nodes()[3].key, "1_MonPar");
             const QByteArray saved = BuildRecipeDocument(GoldenDate);
             EXPECT_FALSE(saved.contains("Furnace Zone 2,Control-1")) << saved.constData();
             EXPECT_FALSE(saved.contains("ReadParam-2-")) << saved.constData();
         }},
    };
    for (const DamagedFile& c : table) {
        SCOPED_TRACE(c.name);
        newConfiguration();
        ASSERT_TRUE(openAndApply(install.path("data/full-system.qrv")));
        const Snapshot before = snapshot();
        prompter.clear();
        QByteArray bytes = readFile(install.path("data/full-system.qrv"));
        const qsizetype at = bytes.indexOf(c.from);
        ASSERT_GE(at, 0) << c.from.constData();
        const QString path = install.write("data/damaged.qrv", bytes.replace(at, c.from.size(), c.to));
        const auto result = DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
        const QStringList boxes = prompter.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        if (c.reported.isEmpty()) {
            // Refused as a configuration, or as no XML at all: the same box.
            using Outcome = DocumentCommands::OpenResult::Outcome;
            EXPECT_TRUE(result.outcome == Outcome::Failed || result.outcome == Outcome::NotXml);
            EXPECT_TRUE(boxes[0].startsWith("The configuration file could not be opened.\r\n"))
                << boxes[0].toStdString();
            EXPECT_TRUE(snapshot() == before);
            continue;
        }
        ASSERT_TRUE(result.opened());
        for (const QString& piece : c.reported)
            ExpectHeadedAsItIs(boxes[0], piece);
        EXPECT_TRUE(Flags().ConfigurationModified);
        c.after();
        // The rest is applied.
        EXPECT_EQ(record(4, 35)->default_value, "80");
        EXPECT_EQ(Assemblies().WriteWordKey[2], "4_44-Control-1#T-Setpoint-RW_ChangedWord001");
    }
}

// A value's text is read whole: a comment, an instruction or a section of
// text inside it splits it for the parser, not for the value.
TEST_F(Applier, AValueSplitByACommentIsReadWhole)
{
    const QByteArray p6 = "<Record_Number>6</Record_Number><Text>760</Text>";
    const struct {
        const char* name;
        QByteArray to;
    } cases[] = {
        {"a comment", "<Record_Number>6</Record_Number><Text>7<!-- c -->00</Text>"},
        {"an instruction", "<Record_Number>6</Record_Number><Text>7<?pi x?>00</Text>"},
        {"a section of text", "<Record_Number>6</Record_Number><Text>7<![CDATA[0]]>0</Text>"},
        {"a comment in the record number", "<Record_Number>0<!-- c -->6</Record_Number><Text>700</Text>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newConfiguration();
        prompter.clear();
        ASSERT_TRUE(openAndApply(variant(p6, c.to)));
        EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join("\n").toStdString();
        EXPECT_EQ(record(1, 6)->default_value, "700");
        EXPECT_EQ(record(1, 6)->raw_Value, "700");
    }
}

// A huge module name is cut to what the rename box takes before any view
// shows it, and the cut is reported; no report quotes a huge text whole.
TEST_F(Applier, HugeNamesAreCutAndReported)
{
    const QByteArray huge(1 << 20, 'N');
    const QString path = variant("ModName=\"Furnace Zone 1\"", "ModName=\"" + huge + "\"");
    QByteArray bytes = readFile(path);
    bytes.replace("<BCM-Module Name=\"GWENETIP\"", "<BCM-Module Name=\"" + huge + "\"");
    install.write("data/variant.qrv", bytes);
    ASSERT_TRUE(openAndApply(path));
    EXPECT_EQ(Slots().SlotModuleName[1], QString(ModuleNameMaxLength, 'N'));
    const QStringList boxes = prompter.boxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(
        QString("slot 1 (TCMSGL100000): the name of %1 characters was cut to the 32767 the rename box takes")
            .arg(huge.size())))
        << boxes[0].left(2000).toStdString();
    EXPECT_TRUE(boxes[0].contains("slot 9 (" + QString(80, 'N') + "...): the module is not installed"));
    EXPECT_LT(boxes[0].size(), 4000);
}

TEST_F(Applier, ReloadChangedRecipeShowsTheBusyPointerAndLeavesSystemChanged)
{
    QStringList pointer;
    Documents().host.setBusyPointer = [&](bool busy) { pointer << (busy ? "busy" : "default"); };
    Flags().SystemChanged = true;
    CreateRecordLists();
    const auto recipes = State().recordLists.RecipeList;
    const auto bases = State().recordLists.BaseParameterList;
    ReloadChangedRecipe();
    EXPECT_EQ(pointer, (QStringList {"busy", "default"}));
    EXPECT_TRUE(State().recordLists.RecipeList && State().recordLists.RecipeList != recipes);
    EXPECT_TRUE(State().recordLists.BaseParameterList && State().recordLists.BaseParameterList != bases);
    EXPECT_TRUE(Flags().SystemChanged);
}

TEST_F(Applier, NoDocumentIsATrappedFailure)
{
    Documents().ConfigurationDocument.reset();
    LoadXMLRecipe();
    EXPECT_EQ(prompter.boxTexts(), QStringList {"Error In RecipeLoadXMLRecipeHandler"});
}

} // namespace

namespace {

// A decimal number written with "." in a descriptor's value texts, written
// with "," instead; anything else, and an address half (control type "IP",
// the line's last field), as it is.
QStringList withComma(const QStringList& lines)
{
    QStringList out;
    static const QRegularExpression number("(^|\\|)(-?\\d+)\\.(\\d+)(?=\\||$)");
    for (QString line : lines) {
        if (line.endsWith("|IP")) {
            out << line;
            continue;
        }
        // Twice: adjacent fields share their "|".
        line.replace(number, "\\1\\2,\\3");
        line.replace(number, "\\1\\2,\\3");
        out << line;
    }
    return out;
}

TEST_F(Applier, EuSampleOpensLikeTheEnSampleWithCommas)
{
    ASSERT_TRUE(openAndApply(install.path("data/full-system.qrv")));
    const Snapshot en = snapshot();

    ResetProgramState();
    setLanguage();
    SetDecimalSeparator(",");
    newConfiguration();
    ASSERT_TRUE(openAndApply(install.path("data/full-system-eu.qrv")));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.boxTexts().join("\n").toStdString();
    const Snapshot eu = snapshot();

    EXPECT_EQ(eu.descriptors, withComma(en.descriptors));
    EXPECT_EQ(eu.assemblies, en.assemblies);
    EXPECT_EQ(eu.monitor, en.monitor);
    EXPECT_EQ(eu.slotTables, en.slotTables);
    EXPECT_TRUE(eu.descriptors.join('\n').contains("|12,5|")) << "a stored decimal value";
}

// Every value that a send writes goes out from either sample as it was opened:
// in the comma sample a decimal value is written with a comma, but an
// address half (control type "IP") keeps its point, as the drivers' own
// defaults and the address editor write it.
TEST_F(Applier, EverySampleValueCanBeSent)
{
    for (const QString separator : {".", ","}) {
        SCOPED_TRACE(separator.toStdString());
        ResetProgramState();
        setLanguage();
        SetDecimalSeparator(separator);
        newConfiguration();
        ASSERT_TRUE(openAndApply(install.path(separator == "." ? "data/full-system.qrv" : "data/full-system-eu.qrv")));
        int sent = 0;
        for (const auto& d : LiveDescriptors()) {
            if (!IsSentParameter(*d))
                continue;
            ++sent;
            const SendValue v = IsBitParameter(*d) ? CoilValue(*d, separator) : WordValue(*d, separator);
            EXPECT_TRUE(v.ok) << "slot " << d->Module << " record " << d->Record_number << ": "
                              << v.problem.toStdString();
        }
        EXPECT_GT(sent, 100);
    }
}

} // namespace
