// The monitor list is not on the device, so a read from the device keeps it;
// but what it keeps must name what the modules read have. A read that puts
// other modules under the list holds each entry against them as the open
// holds a file's entries: an entry naming another parameter under its record
// number, or a slot the read left empty, is left out and named in the read's
// one report; the entries kept are labelled with the modules read, and the
// list's top names the bus module read. Nothing the poll would read (and
// the save would write) names a parameter the module does not have.
#include "app/Settings.h"
#include "documents/DocumentCommands.h"
#include "documents/RecipeWriter.h"
#include "drivers/ParameterKey.h"
#include "drivers/ParameterListDocument.h"
#include "model/MonitorList.h"
#include "model/ProgramState.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

DescriptorPtr record(qint16 slot, qint32 r)
{
    for (qint32 p = Slots().SlotFirstDescriptor[slot]; p >= 1 && p <= Slots().SlotLastDescriptor[slot]; ++p)
        if (LiveDescriptors().Item(p)->Record_number == r)
            return LiveDescriptors().Item(p);
    return nullptr;
}

// The filled entries of the monitor list: number (1 to 128), key and text.
struct Filled {
    int number;
    QString key;
    QString text;
};
std::vector<Filled> filledEntries()
{
    std::vector<Filled> out;
    const QVector<MonitorEntry>& nodes = State().trvReadParams->nodes();
    for (int i = 2; i < nodes.size(); ++i)
        if (!nodes[i].key.contains("MonPar"))
            out.push_back({i - 1, nodes[i].key, nodes[i].text});
    return out;
}

// "" when every filled entry names, by its screen text and instance, a
// parameter the module now in its slot has under its record number, and is
// labelled with that module's name; else what is wrong with the first that
// does not. Worked out from the parameter-list file and the descriptors,
// apart from the check the program makes.
QString firstEntryNotNamingItsModule()
{
    for (const Filled& f : filledEntries()) {
        const QString parameterKey = f.key.mid(f.key.indexOf('-') + 1);
        const std::optional<ParameterKeyParts> p = ParseParameterKey(parameterKey);
        if (!p)
            return "entry " + QString::number(f.number) + " names no parameter: " + f.key;
        const QString id = Slots().SlotModuleType[p->slot];
        if (id.isEmpty() || id == "NULL")
            return "entry " + QString::number(f.number) + " names an empty slot: " + f.key;
        const DescriptorPtr d = record(qint16(p->slot), p->recordNumber.toInt());
        const auto texts = ParameterListDocument::open(id);
        const ParameterListDocument::Entry* e = texts->byValue(p->recordNumber);
        const QString text = e && e->screenText ? *e->screenText : QString();
        if (!d || text != p->screenText || d->Instance != p->instance)
            return "entry " + QString::number(f.number) + " names \"" + p->screenText + "\", but " + id + " has \""
                   + text + "\" as record " + p->recordNumber;
        if (!f.text.startsWith(Slots().SlotModuleName[p->slot] + " -> "))
            return "entry " + QString::number(f.number) + " is labelled \"" + f.text + "\"";
    }
    return {};
}

class ReadBackMonitorList : public TransferTest, public ::testing::WithParamInterface<const char*> {
protected:
    QString sep() const { return QString::fromLatin1(GetParam()); }
    // The full sample as the locale's users have it.
    QString fullSample() const { return sep() == "." ? "full-system.qrv" : "full-system-eu.qrv"; }

    bool open(const QString& file)
    {
        SetDecimalSeparator(sep());
        LoadSecondaryConfiguratorDriver();
        ReDeclareVars();
        return DocumentCommands::OpenConfiguration(
                   DocumentCommands::OpenSource::file(inst.install.path("data/" + file)))
            .opened();
    }

    // The device holds what a send of `file` leaves.
    void deviceHolds(const QString& file)
    {
        ASSERT_TRUE(open(file));
        device.setReg(0x60, 0xEF09, quint16(record(BusSlot, 1)->default_value.toUInt()));
        ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    }

    ReadResult read()
    {
        Transfer().ReadCancelled = false;
        Flags().ConfigurationModified = false;
        return ReadDeviceRecipe(progress);
    }
};

// The device holds the sample with every module (slot 4 a module with
// selectable units, bus GWPROFIB); the full sample open (slot 4 the Quench
// Tank, monitor entry 6 its loop 2 setpoint, record 44). Record 44 of the
// module read is "Output Alarms Loop 1": entry 6 goes, named; entries 1
// and 2 name modules of the same type and stay, labelled anew.
TEST_P(ReadBackMonitorList, AnEntryNamingAnotherParameterOfTheModuleReadIsLeftOutAndNamed)
{
    deviceHolds("every-module.qrv");
    ASSERT_TRUE(open(fullSample()));
    ASSERT_EQ(filledEntries().size(), 3u);
    ASSERT_EQ(State().trvReadParams->nodes()[0].text, "GWENETIP Modbus Bus Module");

    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_EQ(r.monitorEntriesLeftOut,
              QStringList {"monitor entry \"6\" \"Quench Tank -> Control-2 -> Setpoint\": slot 4 (TCMUNT100001, "
                           + Slots().SlotModuleName[4]
                           + ") has \"Output Alarms Loop 1\" as record 44; the entry is "
                             "left free"});
    EXPECT_EQ(r.report.lines(ValuesReport::Kind::EntriesLeftOut), r.monitorEntriesLeftOut);
    EXPECT_TRUE(r.report.text().contains("- " + r.monitorEntriesLeftOut.value(0)));
    EXPECT_TRUE(Flags().ConfigurationModified);

    const std::vector<Filled> kept = filledEntries();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].number, 1);
    EXPECT_EQ(kept[0].key, "0_ReadParam-1-Par-6-Input-0#T-Range High-RW");
    EXPECT_EQ(kept[1].number, 2);
    EXPECT_EQ(kept[1].key, "1_ReadParam-2-Par-17-Control-0#T-Setpoint-RW");
    EXPECT_EQ(firstEntryNotNamingItsModule(), QString());
    EXPECT_EQ(State().trvReadParams->nodes()[7].key, "5_MonPar") << "entry 6 is free";
    EXPECT_EQ(State().trvReadParams->nodes()[7].text, LangText("DIAG54") + " 005");
    EXPECT_EQ(State().trvReadParams->nodes()[0].text, "GWPROFIB Modbus Bus Module");

    // What the save writes is what the list holds.
    const QString saved = inst.install.path("data/read.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("4-Par-44-Control-1")) << "the entry left out is not saved";
    EXPECT_TRUE(bytes.contains("<MonitorParameters Name=\"GWPROFIB\""));
}

// The read's line quotes the entry's text as the open's lines do: a
// character a box would hide (a control character in the module name the
// text carries) shows by its code.
TEST_P(ReadBackMonitorList, TheLineShowsTheCharactersABoxWouldHideByTheirCodes)
{
    deviceHolds("every-module.qrv");
    QFile sample(inst.install.path("data/" + fullSample()));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    ASSERT_EQ(bytes.count("ModName=\"Quench Tank\""), 1);
    inst.install.write("data/hidden.qrv", bytes.replace("ModName=\"Quench Tank\"", "ModName=\"Quench\x7FTank\""));
    ASSERT_TRUE(open("hidden.qrv"));

    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_EQ(r.monitorEntriesLeftOut,
              QStringList {"monitor entry \"6\" \"Quench\\x7FTank -> Control-2 -> Setpoint\": slot 4 (TCMUNT100001, "
                           + Slots().SlotModuleName[4]
                           + ") has \"Output Alarms Loop 1\" as record 44; the entry is left free"});
}

// The other way round: the device holds the full sample (slots 3 and 5
// empty, slot 4 the Quench Tank), the sample with every module is open.
// Entries naming the slots the read left empty go, and every entry kept
// names what its slot's module has, labelled with the modules read; a second
// read of the same device changes nothing.
TEST_P(ReadBackMonitorList, EntriesNamingASlotTheReadLeftEmptyAreLeftOut)
{
    deviceHolds(fullSample());
    ASSERT_TRUE(open("every-module.qrv"));
    ASSERT_EQ(filledEntries().size(), 3u);

    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    // Each line quotes the entry's text: nothing else still says which
    // parameter went.
    EXPECT_TRUE(r.monitorEntriesLeftOut.contains("monitor entry \"1\" \"Tunnel Kiln -> Control-1 -> Setpoint\": it "
                                                 "names slot 5, which holds no module; the entry is left free"))
        << r.monitorEntriesLeftOut.join("\n").toStdString();
    EXPECT_TRUE(r.monitorEntriesLeftOut.contains("monitor entry \"3\" \"Quench Tank -> Control-2 -> Setpoint\": it "
                                                 "names slot 3, which holds no module; the entry is left free"))
        << r.monitorEntriesLeftOut.join("\n").toStdString();
    EXPECT_EQ(firstEntryNotNamingItsModule(), QString());
    EXPECT_EQ(State().trvReadParams->nodes()[0].text, "GWENETIP Modbus Bus Module");
    const auto afterFirst = State().trvReadParams->nodes();

    const ReadResult again = read();
    ASSERT_EQ(again.outcome, ReadOutcome::Completed) << again.detail.toStdString();
    EXPECT_EQ(again.monitorEntriesLeftOut, QStringList());
    EXPECT_EQ(State().trvReadParams->nodes().size(), afterFirst.size());
    for (int i = 0; i < afterFirst.size(); ++i) {
        EXPECT_EQ(State().trvReadParams->nodes()[i].key, afterFirst[i].key) << i;
        EXPECT_EQ(State().trvReadParams->nodes()[i].text, afterFirst[i].text) << i;
    }
}

// A read that does not complete leaves the list as it was.
TEST_P(ReadBackMonitorList, AReadThatFailsLeavesTheListAsItWas)
{
    deviceHolds("every-module.qrv");
    ASSERT_TRUE(open(fullSample()));
    const auto before = State().trvReadParams->nodes();
    device.setReg(0x60, 0x5F09, 999); // slot 5 reports a type no driver is installed for
    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::UnknownModule) << r.detail.toStdString();
    EXPECT_EQ(r.monitorEntriesLeftOut, QStringList());
    ASSERT_EQ(State().trvReadParams->nodes().size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(State().trvReadParams->nodes()[i].key, before[i].key) << i;
}

// The program runs on an installation whose driver of the single-loop
// module is found in another letter case; while the full sample is open,
// an update puts the driver under its exact name beside it, in both
// variants, with record 6 (the Range High of monitor entry 1) in no data
// assembly. The read holds the list against the driver a reader opens now:
// entry 1 goes, named, as the open of a program started now would leave it
// out.
TEST_P(ReadBackMonitorList, AReadHoldsTheListAgainstTheFileTheNameFindsNow)
{
    ASSERT_TRUE(inst.install.linkFilesToSamples());
    std::vector<std::pair<QString, QByteArray>> update;
    for (const QString v : {"En", "Eu"}) {
        const QString file = inst.install.path("data/Drivers/TCMSGL100000/" + v + "/TCMSGL100000_drv_" + v + ".xml");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray changed = f.readAll();
        const QByteArray access = "<Data_Assembly_Access>RW<";
        const qsizetype at = changed.indexOf(access, changed.indexOf("<Record_Number>6</Record_Number>"));
        ASSERT_GT(at, 0);
        update.push_back({file, changed.replace(at, access.size(), "<Data_Assembly_Access>NA<")});
        ASSERT_TRUE(QFile::rename(file, file.left(file.size() - 6) + v.toLower() + ".xml"));
    }
    deviceHolds("every-module.qrv");
    ASSERT_TRUE(open(fullSample()));
    ASSERT_EQ(filledEntries().size(), 3u);
    ASSERT_EQ(filledEntries()[0].key, "0_ReadParam-1-Par-6-Input-0#T-Range High-RW");
    for (const auto& [path, bytes] : update)
        ASSERT_TRUE(inst.install.write(path.mid(inst.install.root().size() + 1), bytes) == path);

    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_TRUE(r.monitorEntriesLeftOut.contains(
        "monitor entry \"1\" \"Furnace Zone 1 -> Input-1 -> Range High\": slot 1 "
        "(TCMSGL100000, "
        + Slots().SlotModuleName[1]
        + ") has no record 6 that a data assembly or the monitor list can hold; the entry is left free"))
        << r.monitorEntriesLeftOut.join("\n").toStdString();
    ASSERT_FALSE(filledEntries().empty());
    EXPECT_NE(filledEntries()[0].number, 1) << "entry 1 is free";
    EXPECT_EQ(firstEntryNotNamingItsModule(), QString());
}

INSTANTIATE_TEST_SUITE_P(BothLocales, ReadBackMonitorList, ::testing::Values(".", ","));

} // namespace
