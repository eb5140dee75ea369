// Reading the configuration back from the scripted test device over a pty:
// the full sample configuration sent, the program's configuration reset and
// read back, compared with what was sent (and a second send against the
// first); faults along the read, each leaving the configuration as it was
// and the device's read phase ended; the decoding of values by control type.
#include "assemblies/RegisterMaps.h"
#include "drivers/EntryKey.h"
#include "drivers/NumberText.h"
#include "link/Crc16.h"
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/support/LinkTestSetup.h"
#include "system/ModuleCommands.h"
#include "transfer/ParameterValue.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include "model/Conversions.h"
#include "model/Lookups.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace DeviceCommands;

QString lang(const char* key) { return LangText(QString::fromLatin1(key)); }

// What a configuration holds, as texts to compare.
struct Picture {
    QStringList modules;
    QStringList values;     // one line per descriptor: slot, record, what the device gets
    QStringList shown;      // the same descriptors: the value as the user sees it
    QStringList limits;     // one line per descriptor: maximum, minimum
    QStringList decimals;   // one line per descriptor: decimal places
    QStringList assemblies; // keys and sources (display texts hold the user's module names)
    qint16 readLength = 0, writeLength = 0;
    QVector<qint32> wordMap, bitMap;
};

Picture picture(bool sentOnly)
{
    Picture p;
    for (int s = 1; s <= 9; ++s)
        p.modules << Slots().SlotModuleType[s];
    const coll_Descriptor& live = LiveDescriptors();
    for (int i = 1; i <= live.Count(); ++i) {
        const clsDescriptor& d = *live.Item(i);
        const QString who = QStringLiteral("%1/%2").arg(d.Module).arg(d.Record_number);
        p.limits << who + QStringLiteral(" max %1 min %2").arg(d.maximum_value, d.minimum_value);
        p.decimals << who + QStringLiteral(" dp %1").arg(d.decimal_points);
        // What is sent is what a read-back must bring back: compared as the
        // device gets it ("760" and "760.0" with one decimal place are 7600).
        if (!sentOnly || (IsSentParameter(d) && d.attrib.contains(QLatin1Char('R')))) {
            const SendValue v = IsBitParameter(d) ? CoilValue(d, LocaleSeparator()) : WordValue(d, LocaleSeparator());
            p.values << who
                            + (v.ok ? QStringLiteral(" -> %1").arg(v.value)
                                    : QStringLiteral(" unsendable ") + d.raw_Value);
            // A number as its value ("12.5" and "12.50" are one value), a
            // list entry or any other text as it stands.
            const bool number = d.control_type == QLatin1String("TEXT") && IsNumber(d.default_value);
            p.shown << who + QLatin1Char(' ') + (number ? WriteNumber(ToDouble(d.default_value)) : d.default_value);
        }
    }
    p.values.sort();
    p.shown.sort();
    p.limits.sort();
    p.decimals.sort();
    const DataAssemblyTables& a = Assemblies();
    for (int n = 1; n <= 255; ++n) {
        for (const auto* t : {&a.ReadWordKey, &a.ReadWordSource, &a.WriteWordKey, &a.WriteWordSource})
            if (!(*t)[n].isEmpty())
                p.assemblies << QStringLiteral("%1: %2").arg(n).arg((*t)[n]);
        for (int b = 1; b <= 15; ++b)
            for (const auto* t : {&a.ReadBitKey, &a.WriteBitKey})
                if (!(*t)[n * 100 + b].isEmpty())
                    p.assemblies << QStringLiteral("%1.%2: %3").arg(n).arg(b).arg((*t)[n * 100 + b]);
    }
    p.readLength = a.RDALength;
    p.writeLength = a.WDALength;
    if (SaveDataAssemblies().ok)
        for (int k = 1; k <= 255; ++k)
            p.wordMap << a.DAWordMap[k], p.bitMap << a.DABitMap[k];
    return p;
}

// A new configuration: nothing fitted, nothing mapped.
void NewConfiguration()
{
    ReDeclareVars();
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = QStringLiteral("NULL");
        Slots().SlotModuleName[s] = QStringLiteral("NULL");
        Slots().SlotFirstDescriptor[s] = 0;
        Slots().SlotLastDescriptor[s] = 0;
    }
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    Transfer().headers = RecipeHeaderTables();
    Flags().ConfigurationModified = false;
    Flags().SystemChanged = false;
}

class ReadBack : public TransferTest {
protected:
    ReadResult read()
    {
        Transfer().ReadCancelled = false;
        return ReadDeviceRecipe(progress);
    }
    // The full sample configuration sent to the device (on a line in
    // memory: the send over the pty has tests of its own).
    void sendFullSample()
    {
        ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
        ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    }
};

// The frames a send wrote, a retry of a frame (the same frame again at
// once, when a reply came late on a busy machine) counted once.
static QStringList withoutRetries(const QStringList& frames)
{
    QStringList out;
    for (const QString& f : frames)
        if (out.isEmpty() || out.last() != f)
            out << f;
    return out;
}

TEST_F(ReadBack, FullSampleComesBackAsItWasSent)
{
    sendFullSample();
    const QStringList firstSend = withoutRetries(framesWithoutCrc());
    const Picture sent = picture(true);
    const Picture sentWhole = picture(false);
    ASSERT_FALSE(sent.wordMap.isEmpty());

    NewConfiguration();
    device.clearRequests();
    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << progress.status.toStdString() << " " << r.detail.toStdString();
    EXPECT_TRUE(r.endAcknowledged);
    EXPECT_TRUE(Transfer().ReadCompleted);
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_TRUE(Flags().SystemChanged);
    EXPECT_EQ(progress.status, lang("DIAG44"));
    EXPECT_EQ(progress.overall.value, progress.overall.maximum);
    EXPECT_FALSE(progress.cancelEnabled);
    EXPECT_EQ(device.commandWords().mid(2), QVector<quint16>({StartReadCommand, EndReadCommand}));
    EXPECT_FALSE(device.phases().readOpen);
    EXPECT_FALSE(SerialLink().TransferRunning);

    const Picture back = picture(true);
    EXPECT_EQ(back.modules, sent.modules);
    EXPECT_EQ(back.values, sent.values);
    EXPECT_EQ(back.shown, sent.shown) << "every value read shows as it was sent";
    EXPECT_EQ(back.limits, sentWhole.limits) << "limits worked out as at the open";
    EXPECT_EQ(back.decimals, sentWhole.decimals) << "decimal places worked out as at the open";
    EXPECT_EQ(back.assemblies, sent.assemblies);
    EXPECT_EQ(back.readLength, sent.readLength);
    EXPECT_EQ(back.writeLength, sent.writeLength);
    EXPECT_EQ(back.wordMap, sent.wordMap);
    EXPECT_EQ(back.bitMap, sent.bitMap);
    for (int s = 1; s <= 8; ++s)
        if (Slots().SlotModuleType[s] != "NULL")
            EXPECT_EQ(Slots().SlotModuleName[s], lang("MAIN44") + " " + QString::number(s));

    // The configuration read goes out again frame for frame.
    device.clearRequests();
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    EXPECT_EQ(withoutRetries(framesWithoutCrc()), firstSend);
}

// A module's driver folder installed in another letter case than the
// installation names the module is that module: the configuration opened
// goes out frame for frame as with the folder in its usual case, and the
// read brings the module back as the installation names it, with every
// record.
TEST_F(ReadBack, AModuleFolderInAnotherCaseSendsAndComesBackWhole)
{
    sendFullSample();
    const QStringList firstSend = withoutRetries(framesWithoutCrc());
    const Picture sent = picture(true);
    const Picture sentWhole = picture(false);
    ASSERT_TRUE(QDir(inst.install.path("data/Drivers")).rename("TCMSGL100000", "tcmsgl100000"));

    NewConfiguration();
    device.clearRequests();
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
    EXPECT_EQ(withoutRetries(framesWithoutCrc()), firstSend);

    NewConfiguration();
    device.clearRequests();
    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << progress.status.toStdString() << " " << r.detail.toStdString();
    const Picture back = picture(true);
    EXPECT_EQ(back.modules, sent.modules);
    EXPECT_EQ(back.values, sent.values);
    EXPECT_EQ(back.limits, sentWhole.limits);
    EXPECT_EQ(back.assemblies, sent.assemblies);
    EXPECT_EQ(back.wordMap, sent.wordMap);
    EXPECT_EQ(back.bitMap, sent.bitMap);
}

// A fault at a point of the read: the read fails, the configuration is the
// one held before, and a read phase once opened is closed.
struct ReadFault {
    const char* name;
    quint8 function;
    quint16 address;
    int value; // of an 8-byte request; -1: any
    ReadOutcome outcome;
    bool startAnswered;
};

class ReadBackFaults : public ReadBack, public ::testing::WithParamInterface<ReadFault> {};

TEST_P(ReadBackFaults, NothingIsHalfApplied)
{
    sendFullSample();
    const Picture held = picture(false);
    const QString heldPath = State().file.ConfigurationPath;
    Flags().ConfigurationModified = false;
    const ReadFault point = GetParam();
    device.faultWhen(
        [point](const QByteArray& f) {
            return ScriptedDevice::functionOf(f) == point.function && ScriptedDevice::addressOf(f) == point.address
                   && (point.value < 0 || (quint8(f.at(4)) << 8 | quint8(f.at(5))) == point.value);
        },
        {DeviceFault::Silent}, 6); // every try, the one on the port opened again included
    const int commandsBefore = device.commandWords().size();

    const ReadResult r = read();
    EXPECT_EQ(r.outcome, point.outcome) << ReadOutcomeName(r.outcome);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(Transfer().ReadCompleted);
    EXPECT_FALSE(Flags().ConfigurationModified);
    EXPECT_TRUE(progress.status.contains(lang("DIAG4"))) << progress.status.toStdString();
    const Picture now = picture(false);
    EXPECT_EQ(now.modules, held.modules);
    EXPECT_EQ(now.values, held.values);
    EXPECT_EQ(now.assemblies, held.assemblies);
    EXPECT_EQ(now.wordMap, held.wordMap);
    const QVector<quint16> commands = device.commandWords().mid(commandsBefore);
    if (point.startAnswered)
        EXPECT_EQ(commands, QVector<quint16>({StartReadCommand, EndReadCommand}));
    else
        EXPECT_FALSE(commands.contains(EndReadCommand));
    EXPECT_FALSE(SerialLink().TransferRunning);
}

INSTANTIATE_TEST_SUITE_P(Points, ReadBackFaults,
                         ::testing::Values(ReadFault {"LoopBack", 0x08, 0, -1, ReadOutcome::LoopBackFailed, false},
                                           ReadFault {"StartOfRead", 0x06, CommandRegister, StartReadCommand,
                                                      ReadOutcome::NoAnswer, false},
                                           ReadFault {"LoopIdentity", 0x03, 0x2F09, -1, ReadOutcome::NoAnswer, true},
                                           ReadFault {"BusIdentity", 0x03, 0xEF09, -1, ReadOutcome::NoAnswer, true},
                                           ReadFault {"BusValue", 0x03, 0xE001, -1, ReadOutcome::NoAnswer, true},
                                           ReadFault {"LoopValue", 0x03, 0x1101, -1, ReadOutcome::NoAnswer, true},
                                           ReadFault {"AssemblyHeader", 0x03, 0x04FF, -1, ReadOutcome::NoAnswer, true},
                                           ReadFault {"WordMapEntry", 0x03, 0x0402, -1, ReadOutcome::NoAnswer, true},
                                           ReadFault {"BitMapEntry", 0x03, 0x0501, -1, ReadOutcome::NoAnswer, true}),
                         [](const ::testing::TestParamInfo<ReadFault>& info) { return std::string(info.param.name); });

TEST_F(ReadBack, AModuleWithoutDriverOrOfTheOtherKindFailsTheRead)
{
    sendFullSample();
    const Picture held = picture(false);

    // A module type the installation does not know.
    device.setReg(0x60, 0x3F09, 77);
    ReadResult r = read();
    EXPECT_EQ(r.outcome, ReadOutcome::UnknownModule);
    EXPECT_TRUE(progress.status.contains("77")) << progress.status.toStdString();
    EXPECT_EQ(picture(false).values, held.values);
    EXPECT_EQ(device.commandWords().last(), EndReadCommand);
    device.setReg(0x60, 0x3F09, 0);

    // A module of the kind the other slots take: the read says which module
    // the type is, not that no driver is installed for it.
    const struct {
        const char* what;
        quint16 identityRegister;
        quint16 code;
        const char* why;
    } otherKind[] = {
        {"a loop module in the bus slot", 0xEF09, SingleLoopCode,
         "The bus module is of type 17, which is the loop module TCMSGL100000; a loop module goes in slots 1 to 8."},
        {"the bus module in a loop slot", 0x3F09, EtherNetIPCode,
         "Slot 3 holds a module of type 33, which is the bus module GWENETIP; the bus module goes in slot 9."},
    };
    for (const auto& c : otherKind) {
        SCOPED_TRACE(c.what);
        const quint16 before = device.reg(0x60, c.identityRegister);
        device.setReg(0x60, c.identityRegister, c.code);
        r = read();
        EXPECT_EQ(r.outcome, ReadOutcome::UnknownModule) << ReadOutcomeName(r.outcome);
        EXPECT_EQ(progress.status, lang("DIAG55") + " " + c.why);
        EXPECT_EQ(picture(false).values, held.values);
        EXPECT_EQ(device.commandWords().last(), EndReadCommand);
        device.setReg(0x60, c.identityRegister, before);
    }

    // The driver lookup that does not load: the read says so, not that no
    // driver is installed.
    {
        QFile lookup(DriverLookupFile());
        ASSERT_TRUE(lookup.open(QIODevice::ReadOnly));
        const QByteArray intact = lookup.readAll();
        lookup.close();
        ASSERT_TRUE(lookup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lookup.write(intact.left(intact.size() / 2));
        lookup.close();
        r = read();
        EXPECT_EQ(r.outcome, ReadOutcome::UnknownModule);
        EXPECT_TRUE(progress.status.contains("whose driver cannot be found: the driver lookup file "))
            << progress.status.toStdString();
        EXPECT_EQ(picture(false).values, held.values);
        ASSERT_TRUE(lookup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lookup.write(intact);
        lookup.close();
    }

    // A driver lookup that gives a loop module's id for the bus module's
    // type: the installation holds it as a loop module, so nothing is read,
    // and the read says what the id is.
    {
        QFile lookup(DriverLookupFile());
        ASSERT_TRUE(lookup.open(QIODevice::ReadOnly));
        const QByteArray intact = lookup.readAll();
        lookup.close();
        ASSERT_EQ(intact.count("<Module_Name>GWENETIP</Module_Name>"), 1);
        ASSERT_TRUE(lookup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lookup.write(QByteArray(intact).replace("<Module_Name>GWENETIP</Module_Name>",
                                                "<Module_Name>TCMSGL100000</Module_Name>"));
        lookup.close();
        r = read();
        EXPECT_EQ(r.outcome, ReadOutcome::UnknownModule);
        EXPECT_TRUE(progress.status.contains("The bus module is of type 33, which is the loop module TCMSGL100000; "
                                             "a loop module goes in slots 1 to 8."))
            << progress.status.toStdString();
        EXPECT_EQ(picture(false).values, held.values);
        EXPECT_EQ(device.commandWords().last(), EndReadCommand);
        ASSERT_TRUE(lookup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lookup.write(intact);
        lookup.close();
    }
}

// The data-assembly words of both areas, each by the slots its parameters
// name: "R3 bits 00:1 01:4" (a bit-populated word whose bit 00 names slot 1
// and bit 01 slot 4), "R3 bits 00:free 01:4", "W2 slot 4".
QStringList mapBySlots()
{
    QStringList out;
    const DataAssemblyTables& a = Assemblies();
    const auto area = [&](const char* side, const auto& keys, const auto& bitKeys) {
        for (int n = 1; n <= 255; ++n) {
            const std::optional<AssemblyKeyParts> word = ReadAssemblyKey(keys[n]);
            if (!word)
                continue;
            QString line = QStringLiteral("%1%2 ").arg(side).arg(n);
            if (!word->bit) {
                out << line + QStringLiteral("slot %1").arg(word->slotNumber());
                continue;
            }
            line += word->takenBit() ? QStringLiteral("bits 00:%1").arg(word->slotNumber()) : "bits 00:free";
            for (int b = 1; b <= 15; ++b)
                if (const auto bit = ReadAssemblyKey(bitKeys[n * 100 + b]); bit && bit->takenBit())
                    line += QStringLiteral(" %1:%2").arg(b, 2, 10, QLatin1Char('0')).arg(bit->slotNumber());
            out << line;
        }
    };
    area("R", a.ReadWordKey, a.ReadBitKey);
    area("W", a.WriteWordKey, a.WriteBitKey);
    return out;
}

// A device whose map still names a module that is gone from its slot, or a
// parameter the module in its slot lacks: the read completes, each such
// entry is left out of the tables read and named on its own line in the
// read's one report and in the session log, the entries that name the
// modules read stay in their places, and the configuration is marked
// modified. A bit-populated word keeps a free bit 00 where only bit 00 went,
// and goes where every bit that named a parameter went. What the read holds
// goes out and comes back as it is.
TEST_F(ReadBack, MapEntriesNamingNoParameterOfTheModulesReadAreLeftOutAndNamed)
{
    const QString module1 = lang("MAIN44") + " 1";
    // The entries of the full sample's map that name slot 1 and slot 4, as
    // the report names them where the slot holds no module.
    const auto gone = [](const char* entry, int slot) {
        return QStringLiteral("%1: it names slot %2, which holds no module; the %3 is left free")
            .arg(QString::fromLatin1(entry))
            .arg(slot)
            .arg(QString::fromLatin1(entry).contains(" bit ") ? "bit" : "word");
    };
    const QString read1 = gone("read word 1, map entry 1002 (slot 1, class 0, instance 0, parameter 2)", 1);
    const QString read3bit0 = gone("read word 3 bit 0, map entry 1200 (slot 1, class 2, instance 0, bit 0)", 1);
    const QString write1 = gone("write word 1, map entry 1201 (slot 1, class 2, instance 0, parameter 1)", 1);
    const QString read3bit1 = gone("read word 3 bit 1, map entry 4200 (slot 4, class 2, instance 0, bit 0)", 4);
    const QString read4 = gone("read word 4, map entry 4201 (slot 4, class 2, instance 0, parameter 1)", 4);
    const QString write2 = gone("write word 2, map entry 4221 (slot 4, class 2, instance 1, parameter 1)", 4);
    const struct {
        const char* what;
        std::vector<std::pair<quint16, quint16>> registers; // set on the device after the full sample's send
        QStringList leftOut;
        QStringList map; // mapBySlots() after the read
        qint16 readLength, writeLength;
    } cases[] = {
        {"slot 4's module gone",
         {{0x4F09, 0}},
         {read3bit1, read4, write2},
         {"R1 slot 1", "R2 slot 2", "R3 bits 00:1", "W1 slot 1"},
         3,
         1},
        {"slot 1's module gone",
         {{0x1F09, 0}},
         {read1, read3bit0, write1},
         {"R2 slot 2", "R3 bits 00:free 01:4", "R4 slot 4", "W2 slot 4"},
         4,
         2},
        {"slots 1 and 4 emptied",
         {{0x1F09, 0}, {0x4F09, 0}},
         {read1, read3bit0, read3bit1, read4, write1, write2},
         {"R2 slot 2"},
         2,
         0},
        {"parameters slot 1's module lacks",
         {{0xE401, 0x1F1E}, {0xE402, 0x1F1F}},
         {"read word 2, map entry 1F1E: slot 1 (TCMSGL100000, " + module1
              + ") has no parameter at class 15, instance 0, parameter 30; the word is left free",
          "read word 3, map entry 1F1F: slot 1 (TCMSGL100000, " + module1
              + ") has no parameter at class 15, instance 0, parameter 31; the word is left free"},
         {"R1 slot 1", "R4 slot 4", "W1 slot 1", "W2 slot 4"},
         4,
         2},
        {"a read-only parameter in the write data assembly",
         {{0xE404, 0x1207}},
         {"write word 1, map entry 1207: it names the read-only parameter \"Working Output\", which the write data "
          "assembly cannot hold; the word is left free"},
         {"R1 slot 1", "R2 slot 2", "R3 bits 00:1 01:4", "R4 slot 4", "W2 slot 4"},
         4,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sendFullSample();
        ASSERT_EQ(mapBySlots(),
                  QStringList({"R1 slot 1", "R2 slot 2", "R3 bits 00:1 01:4", "R4 slot 4", "W1 slot 1", "W2 slot 4"}));
        std::vector<std::pair<quint16, quint16>> restore;
        for (const auto& [address, value] : c.registers) {
            restore.emplace_back(address, device.reg(0x60, address));
            device.setReg(0x60, address, value);
        }
        Flags().ConfigurationModified = false;
        State().diagnosticsLog.clearSessionText();

        const ReadResult r = read();
        ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
        EXPECT_TRUE(Flags().ConfigurationModified);
        EXPECT_EQ(device.commandWords().last(), EndReadCommand);
        EXPECT_EQ(r.mapEntriesLeftOut, c.leftOut);
        const QStringList skipped = r.report.lines(ValuesReport::Kind::Skipped);
        EXPECT_EQ(skipped, r.mapEntriesLeftOut);
        EXPECT_FALSE(skipped.isEmpty());
        const QString report = r.report.text();
        const QString log = LinkTestSetup::logText();
        for (const QString& line : skipped) {
            EXPECT_TRUE(report.contains("- " + line)) << line.toStdString();
            EXPECT_TRUE(log.contains(line)) << "the session log: " << line.toStdString();
        }
        EXPECT_EQ(mapBySlots(), c.map);
        EXPECT_EQ(Assemblies().RDALength, c.readLength);
        EXPECT_EQ(Assemblies().WDALength, c.writeLength);

        // The maps the read holds go to the device and come back as they
        // were, with nothing left out, and go out again frame for frame.
        const Picture afterRead = picture(true);
        device.clearRequests();
        ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
        const QStringList firstSend = withoutRetries(framesWithoutCrc());
        const ReadResult again = read();
        ASSERT_EQ(again.outcome, ReadOutcome::Completed) << again.detail.toStdString();
        EXPECT_TRUE(again.mapEntriesLeftOut.isEmpty()) << again.mapEntriesLeftOut.join("\n").toStdString();
        EXPECT_EQ(mapBySlots(), c.map);
        EXPECT_EQ(picture(true).assemblies, afterRead.assemblies);
        device.clearRequests();
        ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent) << progress.status.toStdString();
        EXPECT_EQ(withoutRetries(framesWithoutCrc()), firstSend);

        for (const auto& [address, value] : restore)
            device.setReg(0x60, address, value);
    }
}

// Slot 1's module pulled from the device: read word 3 keeps its bit 01 (slot
// 4) with bit 00 free, as a delete of slot 1's module leaves it, its text
// too (the save and the summary write the word by it); every other entry
// has the text a drop of its parameter gives.
TEST_F(ReadBack, AWordWhoseBit00TheReadLeavesFreeIsTheOneADeleteLeaves)
{
    sendFullSample();
    FreeSlotEntries(1, lang("DIAG54"));
    const auto word3 = [] {
        const DataAssemblyTables& a = Assemblies();
        return QStringList {a.ReadWordKey[3], a.ReadWordSource[3], a.ReadWordValue[3]};
    };
    const QStringList deleted = word3();
    ASSERT_EQ(deleted.value(0), FreeBitZeroKey(3));
    device.setReg(0x60, 0x1F09, 0);

    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_EQ(word3(), deleted);
    const DataAssemblyTables& a = Assemblies();
    EXPECT_EQ(a.ReadBitValue[301], "Autotune Request<" + Slots().SlotModuleName[4] + ",Control-1>");
    EXPECT_EQ(a.ReadWordValue[2], "Setpoint<" + Slots().SlotModuleName[2] + ",Control-1>");
}

TEST_F(ReadBack, CancelEndsTheReadPhaseAndKeepsTheConfiguration)
{
    sendFullSample();
    const Picture held = picture(false);
    progress.changed = [&] {
        if (progress.status == lang("DIAG45"))
            Transfer().ReadCancelled = true;
    };
    Transfer().ReadCancelled = false;
    const ReadResult r = ReadDeviceRecipe(progress);
    EXPECT_EQ(r.outcome, ReadOutcome::Cancelled);
    EXPECT_EQ(picture(false).values, held.values);
    EXPECT_EQ(device.commandWords().last(), EndReadCommand);
    EXPECT_FALSE(device.phases().readOpen);
    Transfer().ReadCancelled = false;
}

// Cancel pressed while the device has gone silent: the read is logged as
// cancelled, the try on the line is the last, the end command goes out once
// the device has taken the start of the read (once, silent as the device
// is), and the session log holds one sent line for each frame that went out.
TEST_F(ReadBack, CancelOnASilentDeviceLogsOnlyTheFramesThatWentOut)
{
    const QString cancelled = lang("DIAG55") + " The read was cancelled.";
    const QString endFrame = Request(0x06, 0x0D14, EndReadCommand);
    const struct {
        const char* what;
        QString silentFrom;
        bool startTaken; // the end command follows
    } cases[] = {
        {"at the start of the read", Request(0x06, 0x0D14, StartReadCommand), false},
        {"at slot 1's identity", Request(0x03, 0x1F09, 1), true},
    };
    const auto sentLine = [](const QByteArray& frame) { return "Sent:             " + LoggedBytes(frame); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        State().diagnosticsLog.clearSessionText();
        ReadResult r;
        const QVector<QByteArray> wire = cancelWhenSilent(
            c.silentFrom, [] { Transfer().ReadCancelled = true; }, [&] { r = read(); });
        Transfer().ReadCancelled = false;
        EXPECT_EQ(r.outcome, ReadOutcome::Cancelled);
        QStringList frames;
        for (const QByteArray& f : wire)
            frames << BytesToHex(f.left(f.size() - 2));
        ASSERT_GE(frames.size(), 2);
        EXPECT_EQ(frames.count(c.silentFrom), 1) << "no try after the cancel";
        EXPECT_EQ(frames.count(endFrame), c.startTaken ? 1 : 0);
        EXPECT_EQ(frames.last(), c.startTaken ? endFrame : c.silentFrom);

        // Every frame but the loop-back test's has its one sent line.
        EXPECT_EQ(LinkTestSetup::logCount("Sent:"), wire.size() - 1);
        QStringList tail = {sentLine(wire[frames.indexOf(c.silentFrom)]), lang("DIAG4"), cancelled};
        if (c.startTaken)
            tail << sentLine(wire.last()) << lang("DIAG4");
        EXPECT_EQ(LogLinesFrom(tail.first()), tail) << LinkTestSetup::logText().right(600).toStdString();
    }
}

// A device that reports no bus module (identity 0 in the bus slot) has no
// configuration the program can hold: the read fails and says why, the
// configuration stays as it was, in a window that held one and in a new one
// alike, and the device's read phase is ended.
TEST_F(ReadBack, ADeviceWithoutABusModuleFailsTheRead)
{
    sendFullSample();
    const quint16 busCode = device.reg(0x60, 0xEF09);
    QVector<quint16> loopCodes; // slots 1 to 8
    for (int s = 1; s <= 8; ++s)
        loopCodes << device.reg(0x60, quint16(s * 4096 + 0x0F09));
    const auto setLoopCodes = [&](bool fitted) {
        for (int s = 1; s <= 8; ++s)
            device.setReg(0x60, quint16(s * 4096 + 0x0F09), fitted ? loopCodes[s - 1] : 0);
    };
    ASSERT_NE(loopCodes.first(), 0);
    const QString why = "The device reports no bus module in slot 9: without one there is no configuration to read.";
    const struct {
        const char* what;
        bool loopModules; // fitted in the device, else every identity reads 0
        bool newConfiguration;
    } cases[] = {
        {"loop modules, no bus module, over the configuration sent", true, false},
        {"nothing fitted, over the configuration sent", false, false},
        {"nothing fitted, over a new configuration", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
        if (c.newConfiguration)
            NewConfiguration();
        const Picture held = picture(false);
        device.setReg(0x60, 0xEF09, 0);
        setLoopCodes(c.loopModules);
        Flags().ConfigurationModified = false;
        State().diagnosticsLog.clearSessionText();
        const int commandsBefore = device.commandWords().size();

        const ReadResult r = read();
        EXPECT_EQ(r.outcome, ReadOutcome::NoBusModule) << ReadOutcomeName(r.outcome);
        EXPECT_EQ(progress.status, lang("DIAG55") + " " + why);
        EXPECT_TRUE(LinkTestSetup::logText().contains(progress.status)) << LinkTestSetup::logText().toStdString();
        EXPECT_TRUE(progress.cancelEnabled) << "Cancel closes the dialog";
        EXPECT_FALSE(Transfer().ReadCompleted);
        EXPECT_FALSE(Flags().ConfigurationModified);
        const Picture now = picture(false);
        EXPECT_EQ(now.modules, held.modules);
        EXPECT_EQ(now.values, held.values);
        EXPECT_EQ(now.assemblies, held.assemblies);
        EXPECT_EQ(device.commandWords().mid(commandsBefore), QVector<quint16>({StartReadCommand, EndReadCommand}));
        EXPECT_FALSE(device.phases().readOpen);
    }
    device.setReg(0x60, 0xEF09, busCode);
    setLoopCodes(true);
}

} // namespace
