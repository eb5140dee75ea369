// Nothing outside its limits goes to the device as sent, over the pty to the
// scripted device: a sample whose file holds values outside their records'
// limits (setpoints, alarm values, ranges; whole degrees and tenths; a
// Fahrenheit loop; both locales) is sent with each such value named and left
// out, every other frame as the unchanged sample's, values at the limits and
// values rounded to their records' places on the device, the end of the send withheld and the values kept as stored. A
// sensor change in the grid that leaves values outside their new limits
// gives the same: the send leaves out what the grid named. A list entry
// whose code lies outside its record's limits (a cycle time an analogue
// output does not take) is named, left out and kept alike.
#include "assemblies/DataAssemblies.h"
#include "documents/DocumentCommands.h"
#include "editing/ValueEdit.h"
#include "expert/ExpertEditing.h"
#include "link/DeviceCommands.h"
#include "model/Conversions.h"
#include "model/ProgramState.h"
#include "transfer/support/TransferFixture.h"

#include <QFile>
#include <QSet>
#include <utility>
#include <gtest/gtest.h>

namespace {

struct Stored {
    const char* module; // ModName in the file
    qint16 slot;
    int record;
    const char* text; // what the file holds
    // The word the device gets; none: the value lies outside its limits,
    // and `named` is the send's line for it.
    int word;
    const char* named;
};
constexpr int Outside = 0x10000;

struct SampleRun {
    const char* file;
    const char* separator;
    std::vector<Stored> values;
};

const SampleRun runs[] = {
    {"full-system.qrv",
     ".",
     {
         // A loop 2 of Type T, -200 to 400, whole degrees.
         {"Quench Tank", 4, 44, "2000", Outside,
          "Quench Tank (slot 4), record 44 Setpoint: the value \"2000\" lies outside the limits -200 to 400"},
         {"Quench Tank", 4, 68, "401", Outside,
          "Quench Tank (slot 4), record 68 Alarm Setpoint: the value \"401\" lies outside the limits -200 to 400"},
         {"Quench Tank", 4, 71, "-201", Outside,
          "Quench Tank (slot 4), record 71 Alarm Setpoint: the value \"-201\" lies outside the limits -200 to 500"},
         {"Quench Tank", 4, 13, "-200", -200, nullptr},
         // Type J in tenths, -210 to 760.
         {"Furnace Zone 1", 1, 6, "760.1", Outside,
          "Furnace Zone 1 (slot 1), record 6 Range High: the value \"760.1\" lies outside the limits -210 to 760"},
         {"Furnace Zone 1", 1, 15, "-210.5", Outside,
          "Furnace Zone 1 (slot 1), record 15 Setpoint: the value \"-210.5\" lies outside the limits -210 to 760"},
         {"Furnace Zone 1", 1, 24, "760.0", 7600, nullptr},
         {"Furnace Zone 1", 1, 7, "-210.0", -2100, nullptr},
         // More places than the record's: the open named it with the value
         // the device gets, rounded to the record's places; it goes out so.
         {"Furnace Zone 1", 1, 9, "1.55", 16, nullptr},
     }},
    {"every-module.qrv",
     ".",
     {
         // Type K in degrees Fahrenheit, -328 to 2498.
         {"Tempering Oven", 4, 7, "2499", Outside,
          "Tempering Oven (slot 4), record 7 Range High: the value \"2499\" lies outside the limits -328 to 2498"},
         {"Tempering Oven", 4, 8, "-329", Outside,
          "Tempering Oven (slot 4), record 8 Range Low: the value \"-329\" lies outside the limits -328 to 2497"},
         {"Tempering Oven", 4, 16, "-328", -328, nullptr},
     }},
    {"full-system-eu.qrv",
     ",",
     {
         {"Furnace Zone 1", 1, 6, "760,1", Outside,
          "Furnace Zone 1 (slot 1), record 6 Range High: the value \"760,1\" lies outside the limits -210 to 760"},
         {"Furnace Zone 1", 1, 24, "760,0", 7600, nullptr},
         {"Furnace Zone 1", 1, 9, "1,45", 14, nullptr},
         {"Quench Tank", 4, 44, "2000", Outside,
          "Quench Tank (slot 4), record 44 Setpoint: the value \"2000\" lies outside the limits -200 to 400"},
     }},
};

class OutsideLimitsSend : public TransferTest {
protected:
    void TearDown() override
    {
        SetDecimalSeparator(".");
        TransferTest::TearDown();
    }

    // The sample with each of the values stored in place of the file's own.
    QString changedSample(const SampleRun& run)
    {
        QFile sample(inst.install.path(QStringLiteral("data/") + run.file));
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        QByteArray text = sample.readAll();
        for (const Stored& v : run.values) {
            const qsizetype module = text.indexOf(QByteArray("ModName=\"") + v.module + '"');
            EXPECT_GE(module, 0) << v.module;
            const QByteArray head = "<Record_Number>" + QByteArray::number(v.record) + "</Record_Number><Text>";
            const qsizetype at = text.indexOf(head, module);
            const qsizetype end = text.indexOf("</Text>", at);
            EXPECT_TRUE(at > module && end > at) << v.module << " record " << v.record;
            text.replace(at + head.size(), end - at - head.size(), v.text);
        }
        const QString changed = QStringLiteral("data/changed-") + run.file;
        inst.install.write(changed, text);
        return inst.install.path(changed);
    }

    static DescriptorPtr record(qint16 slot, int r)
    {
        const qint32 first = Slots().SlotFirstDescriptor[slot];
        return LiveDescriptors().Item(first + r - LiveDescriptors().Item(first)->Record_number);
    }
    static quint16 registerOf(qint16 slot, int r)
    {
        const DescriptorPtr d = record(slot, r);
        return quint16(Calc_Address(d->Class, d->Instance, d->parameter_address, slot));
    }

    // What a send wrote, a frame tried again (a reply that came late)
    // counted once.
    static QStringList withoutRetries(const QStringList& frames)
    {
        QStringList out;
        for (const QString& f : frames)
            if (out.isEmpty() || out.last() != f)
                out << f;
        return out;
    }
    // The frames of the same send on the line in memory: the sample as
    // the device gets it whole.
    QStringList framesInMemory()
    {
        device.clearRequests();
        EXPECT_EQ(fillDevice().outcome, SendOutcome::Sent) << "the unchanged sample goes out whole";
        return framesWithoutCrc();
    }
    static qsizetype frameOf(const QStringList& frames, quint16 reg)
    {
        const QString head = WriteRegisters(reg, {0}).left(12);
        for (qsizetype k = 0; k < frames.size(); ++k)
            if (frames[k].startsWith(head))
                return k;
        return -1;
    }
};

TEST_F(OutsideLimitsSend, ValuesOutsideTheirLimitsAreNamedAndLeftOutTheRestGoesOut)
{
    for (const SampleRun& run : runs) {
        SCOPED_TRACE(run.file);
        SetDecimalSeparator(QString::fromLatin1(run.separator));
        ASSERT_TRUE(inst.open(inst.install.path(QStringLiteral("data/") + run.file)));
        // The device's bus module is the sample's.
        device.setReg(0x60, 0xEF09, record(BusSlot, 1)->default_value.toUShort());
        QStringList expected = framesInMemory();
        ASSERT_EQ(expected.takeLast(), Request(0x06, DeviceCommands::CommandRegister, DeviceCommands::EndSendCommand));

        ASSERT_TRUE(inst.open(changedSample(run)));
        QStringList named;
        for (const Stored& v : run.values) {
            const qsizetype k = frameOf(expected, registerOf(v.slot, v.record));
            ASSERT_GE(k, 0) << "the sample sends record " << v.record;
            if (v.word == Outside) {
                named << QString::fromUtf8(v.named);
                expected.removeAt(k);
            } else {
                expected[k] = WriteRegisters(registerOf(v.slot, v.record), {quint16(v.word)});
            }
        }
        Flags().ConfigurationModified = false;
        device.clearRequests();
        const QVector<quint16> commandsBefore = device.commandWords();

        const SendResult sent = send();
        EXPECT_EQ(sent.outcome, SendOutcome::ParametersSkipped) << progress.status.toStdString();
        EXPECT_EQ(QSet<QString>(sent.skipped.begin(), sent.skipped.end()), QSet<QString>(named.begin(), named.end()));
        EXPECT_EQ(sent.skipped.size(), named.size());
        EXPECT_TRUE(progress.status.startsWith("The configuration was not completely sent: "))
            << progress.status.toStdString();
        EXPECT_EQ(device.commandWords().mid(commandsBefore.size()),
                  QVector<quint16>({DeviceCommands::StartSendCommand}))
            << "the end of the send is withheld";
        const QStringList frames = withoutRetries(framesWithoutCrc());
        qsizetype same = 0;
        while (same < frames.size() && same < expected.size() && frames[same] == expected[same])
            ++same;
        EXPECT_TRUE(same == frames.size() && same == expected.size())
            << "frame " << same << " of " << frames.size() << ": "
            << (same < frames.size() ? frames[same].toStdString() : "none") << ", expected "
            << (same < expected.size() ? expected[same].toStdString() : "none");
        for (const Stored& v : run.values) {
            EXPECT_EQ(record(v.slot, v.record)->default_value, v.text) << "kept as stored";
            if (v.word != Outside)
                EXPECT_EQ(qint16(device.reg(0x60, registerOf(v.slot, v.record))), v.word) << v.record;
        }
        EXPECT_FALSE(Flags().ConfigurationModified);
    }
}

// Quench Tank loop 1 from Type K to Type T in the grid: its alarm value 1370
// stays as it was, outside the new limits, and the grid names it; the next
// send leaves out exactly what the grid named.
TEST_F(OutsideLimitsSend, ASensorChangeInTheGridLeavesOutWhatTheGridNamed)
{
    constexpr qint16 Quench = 4;
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    const OutsideValues before = ValuesOutsideLimits(Quench);
    ASSERT_TRUE(before.isEmpty());
    ValueEditContext context = ValueEditContext::live(Quench);
    ASSERT_TRUE(EditParameterValue(context, 4, "Type T").ok());
    const OutsideValues outside = ValuesOutsideLimits(Quench);
    ASSERT_TRUE(outside.contains(62)) << "the alarm value 1370";
    EXPECT_FALSE(OutsideLimitsMessage(Quench, before).isEmpty());

    device.clearRequests();
    const SendResult sent = send();
    EXPECT_EQ(sent.outcome, SendOutcome::ParametersSkipped) << progress.status.toStdString();
    QSet<qint32> left;
    for (const QString& line : sent.skipped) {
        ASSERT_TRUE(line.startsWith("Quench Tank (slot 4), record ")) << line.toStdString();
        left.insert(line.section(' ', 5, 5).toInt());
    }
    EXPECT_EQ(left, QSet<qint32>(outside.keyBegin(), outside.keyEnd()));
    const QStringList frames = framesWithoutCrc();
    for (qint32 r : left) {
        EXPECT_EQ(frameOf(frames, registerOf(Quench, r)), -1) << "record " << r << " is not written";
        EXPECT_EQ(record(Quench, r)->default_value, record(Quench, r)->raw_Value);
    }
    EXPECT_EQ(record(Quench, 62)->default_value, "1370");
    EXPECT_FALSE(device.commandWords().contains(DeviceCommands::EndSendCommand));
}

// A setpoint typed with a decimal at tenths, then the loop's resolution set
// to whole degrees in the grid: the record takes no places any more. A
// value whose places were zeros is the same whole number and is written so
// ("350.0" becomes "350" and goes out as 350); any other would put ten times
// its value on the device as it stands (3505 for 350.5): the grid names it,
// the send leaves it out, and the open of the saved file names it with the
// word it would give; in both locales.
TEST_F(OutsideLimitsSend, AValueWithPlacesItsRecordNoLongerTakesIsNamedAndNotSent)
{
    constexpr qint16 Zone = 1;
    for (const char* sep : {".", ","}) {
        for (const bool zeros : {false, true}) {
            SCOPED_TRACE(std::string(sep) + (zeros ? " 350.0" : " 350.5"));
            const QString separator = QString::fromLatin1(sep);
            SetDecimalSeparator(separator);
            const QString file = separator == "." ? "data/full-system.qrv" : "data/full-system-eu.qrv";
            ASSERT_TRUE(inst.open(inst.install.path(file)));
            ValueEditContext context = ValueEditContext::live(Zone);
            const QString typed = "350" + separator + (zeros ? "0" : "5");
            ASSERT_TRUE(EditParameterValue(context, 15, typed).ok());
            ASSERT_EQ(record(Zone, 15)->decimal_points, 1);
            const OutsideValues before = ValuesOutsideLimits(Zone);
            ASSERT_TRUE(before.isEmpty());
            ASSERT_TRUE(EditParameterValue(context, 3, "Whole Degrees").ok());
            ASSERT_EQ(record(Zone, 15)->decimal_points, 0);
            const QString kept = zeros ? QString("350") : typed;
            EXPECT_EQ(record(Zone, 15)->default_value, kept);
            EXPECT_EQ(record(Zone, 15)->raw_Value, kept);
            EXPECT_EQ(OutsideLimitsMessage(Zone, before),
                      zeros ? QString()
                            : "After this change these values have decimal places their parameters no longer take; "
                              "the send leaves them out. They were kept as they are; change them before the next "
                              "send.\r\nFurnace Zone 1, Control 1, Setpoint: "
                                  + typed + " (no decimal places)");

            device.clearRequests();
            const qsizetype commandsBefore = device.commandWords().size();
            const SendResult sent = send();
            const QString named = "Furnace Zone 1 (slot 1), record 15 Setpoint: the value \"" + typed
                                  + "\" has decimal places, which the record does not take (sent as it stands, the "
                                    "device would read 3505)";
            EXPECT_EQ(sent.skipped, zeros ? QStringList() : QStringList {named});
            if (zeros) {
                EXPECT_EQ(sent.outcome, SendOutcome::Sent) << progress.status.toStdString();
                EXPECT_EQ(qint16(device.reg(0x60, registerOf(Zone, 15))), 350);
            } else {
                EXPECT_EQ(sent.outcome, SendOutcome::ParametersSkipped) << progress.status.toStdString();
                EXPECT_EQ(frameOf(framesWithoutCrc(), registerOf(Zone, 15)), -1);
                EXPECT_FALSE(device.commandWords().mid(commandsBefore).contains(DeviceCommands::EndSendCommand));
            }

            const QString saved = inst.install.path("data/whole.qrv");
            ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
            const DocumentCommands::OpenResult reopened =
                DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(saved));
            ASSERT_TRUE(reopened.opened());
            EXPECT_EQ(record(Zone, 15)->default_value, kept);
            EXPECT_EQ(reopened.named, zeros ? QStringList() : QStringList {named + "; kept as it is"});
        }
    }
}

// The Dryer's output 1 of type Analogue keeps the cycle time "20 s" (code
// 200), while an analogue output takes codes 1 to 10 only. Opened so from a
// file, or turned from Relay to Analogue in the grid (which names it), the
// entry is named by the open, left out of the send and named there (the end
// of the send withheld; the type goes out), and kept as stored, also
// through a save and a reopen; in both locales.
TEST_F(OutsideLimitsSend, AListEntryOutsideItsLimitsIsNamedLeftOutAndKeptOnEveryPath)
{
    constexpr qint16 Dryer = 1;
    constexpr int Type = 30, Cycle = 33;
    const QString named = "Dryer (slot 1), record 33 Output Cycle Time: the entry \"20 s\" (code 200) lies outside "
                          "the limits 1 to 10";
    // Over the pty once, then on the line in memory.
    bool overPty = true;
    const auto sendLeavesItOut = [&] {
        device.setReg(0x60, 0xEF09, record(BusSlot, 1)->default_value.toUShort());
        device.clearRequests();
        const qsizetype commandsBefore = device.commandWords().size();
        const SendResult sent = std::exchange(overPty, false) ? send() : fillDevice();
        EXPECT_EQ(sent.outcome, SendOutcome::ParametersSkipped) << progress.status.toStdString();
        EXPECT_EQ(sent.skipped, QStringList {named});
        const QStringList frames = framesWithoutCrc();
        EXPECT_EQ(frameOf(frames, registerOf(Dryer, Cycle)), -1) << "the cycle time is not written";
        EXPECT_NE(frameOf(frames, registerOf(Dryer, Type)), -1) << "the output type goes out";
        EXPECT_EQ(device.reg(0x60, registerOf(Dryer, Type)), 2);
        EXPECT_EQ(device.commandWords().mid(commandsBefore), QVector<quint16>({DeviceCommands::StartSendCommand}))
            << "the end of the send is withheld";
        EXPECT_EQ(record(Dryer, Cycle)->default_value, "20 s") << "kept as stored";
        EXPECT_EQ(record(Dryer, Cycle)->raw_Value, "200");
    };
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        SetDecimalSeparator(QString::fromLatin1(sep));
        const SampleRun run {
            "every-module.qrv",
            sep,
            {{"Dryer", Dryer, Type, "Analogue", 2, nullptr}, {"Dryer", Dryer, Cycle, "20 s", Outside, nullptr}}};
        const DocumentCommands::OpenResult opened =
            DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(changedSample(run)));
        ASSERT_TRUE(opened.opened());
        EXPECT_EQ(opened.named, QStringList {named + "; kept as it is"});
        EXPECT_FALSE(Flags().ConfigurationModified);
        ASSERT_EQ(record(Dryer, Cycle)->maximum_value, "10");
        sendLeavesItOut();

        // The sample as it is, its output 1 turned from Relay to Analogue
        // in the grid: the grid names the entry it leaves outside.
        ASSERT_TRUE(inst.open(inst.install.path("data/every-module.qrv")));
        const OutsideValues before = ValuesOutsideLimits(Dryer);
        ASSERT_TRUE(before.isEmpty());
        ValueEditContext context = ValueEditContext::live(Dryer);
        const ValueEditResult edit = EditParameterValue(context, Type, "Analogue");
        ASSERT_TRUE(edit.ok());
        EXPECT_TRUE(edit.replaced.isEmpty()) << "the relations give the usage and cycle time they hold";
        EXPECT_EQ(OutsideLimitsMessage(Dryer, before),
                  "After this change these values lie outside their limits. They were kept as they are; change "
                  "them before the next send.\r\nDryer, Outputs 1, Output Cycle Time: 20 s (code 200, limits 1 "
                  "to 10)");
        sendLeavesItOut();

        const QString saved = inst.install.path("data/analogue.qrv");
        ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
        const DocumentCommands::OpenResult reopened =
            DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(saved));
        ASSERT_TRUE(reopened.opened());
        EXPECT_EQ(reopened.named, QStringList {named + "; kept as it is"});
        sendLeavesItOut();
    }
}

} // namespace
