// A value goes to the device only as one its register carries, over the pty
// to the scripted device: on Furnace Zone 1 of the full sample switched to
// the 4 to 20 mA input with tenths, whose driver limits reach beyond what a
// word carries at their decimal places, the largest (smallest) value an edit
// takes goes out and reads back equal, and the next one is refused where it
// is typed; from a file it is named by the open, kept as stored, and left
// out and named by the send.
#include "assemblies/DataAssemblies.h"
#include "documents/DocumentCommands.h"
#include "editing/ValueEdit.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

constexpr qint16 Zone1 = 1;
constexpr quint8 Zone1Slave = 0x61;

class RegisterWidth : public TransferTest {
protected:
    // The full sample with Furnace Zone 1 on the 4 to 20 mA input (its range
    // limits 9999 and -1999 with one decimal place) and the given range high,
    // opened whole; the stored values the open named.
    QStringList openLinear(const QString& rangeHigh)
    {
        QFile sample(inst.install.path("data/full-system.qrv"));
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        QByteArray text = sample.readAll();
        const QByteArray zone1 = "<Module Name=\"TCMSGL100000\"";
        const qsizetype at = text.indexOf(zone1);
        EXPECT_GE(at, 0);
        const auto replaceOnce = [&](const QByteArray& from, const QByteArray& to) {
            const qsizetype i = text.indexOf(from, at);
            EXPECT_GE(i, 0) << from.toStdString();
            text.replace(i, from.size(), to);
        };
        replaceOnce("<Record_Number>4</Record_Number><Text>Type J</Text>",
                    "<Record_Number>4</Record_Number><Text>Linear 4 to 20 mA</Text>");
        replaceOnce("<Record_Number>6</Record_Number><Text>760</Text>",
                    "<Record_Number>6</Record_Number><Text>" + rangeHigh.toUtf8() + "</Text>");
        inst.install.write("data/linear.qrv", text);
        const DocumentCommands::OpenResult r = DocumentCommands::OpenConfiguration(
            DocumentCommands::OpenSource::file(inst.install.path("data/linear.qrv")));
        EXPECT_TRUE(r.opened());
        EXPECT_TRUE(r.whole()) << r.skipped.join('\n').toStdString();
        BuildDataAssemblyTrees();
        return r.named;
    }
    static DescriptorPtr record(int r) { return SlotRecord(Zone1, r); }
    ValueEditResult edit(int r, const QString& text)
    {
        ValueEditContext context = ValueEditContext::live(Zone1);
        return EditParameterValue(context, r, text);
    }

    static DescriptorPtr SlotRecord(qint16 slot, int r)
    {
        const qint32 first = Slots().SlotFirstDescriptor[slot];
        return LiveDescriptors().Item(first + r - LiveDescriptors().Item(first)->Record_number);
    }
};

struct Row {
    int record;
    const char* what;
    const char* minimum;
    const char* maximum;
    const char* taken;   // the farthest value an edit takes
    const char* refused; // one step beyond it
    quint16 reg;
    qint16 word; // what the device holds after the send
};

// Zero, one and two decimal places; a positive and a negative end.
const Row rows[] = {
    {18, "Integral Time, no places", "0", "9999", "9999", "10000", 0x1204, 9999},
    {6, "Range High, one place", "-1999", "3276.7", "3276.7", "3276.8", 0x1002, 32767},
    {7, "Range Low, one place, the low end", "-1999", "3275.7", "-1999.0", "-1999.1", 0x1003, -19990},
    // Its limits (0 to the setpoint's 3276.7) are never negative and reach
    // above 32767 at two places: an unsigned word, 0xFFFF its highest.
    {16, "Setpoint Ramp Rate, two places, an unsigned word", "0", "655.35", "655.35", "655.36", 0x1202, -1},
};

TEST_F(RegisterWidth, TheFarthestValueTakenGoesOutAndReadsBackEqualTheNextIsRefused)
{
    EXPECT_EQ(openLinear("760"), QStringList()) << "every stored value lies within its limits";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(record(row.record)->minimum_value, row.minimum);
        EXPECT_EQ(record(row.record)->maximum_value, row.maximum);
        const ValueEditResult refused = edit(row.record, row.refused);
        EXPECT_EQ(refused.status, ValueEditStatus::OutOfRange);
        EXPECT_EQ(
            ValueEditMessage(refused),
            QStringLiteral("The value must lie between %1 and %2: nothing was changed.").arg(row.minimum, row.maximum));
        const ValueEditResult taken = edit(row.record, row.taken);
        ASSERT_TRUE(taken.ok()) << ValueEditMessage(taken).toStdString();
        EXPECT_EQ(record(row.record)->default_value, row.taken);
    }

    const SendResult sent = send();
    ASSERT_EQ(sent.outcome, SendOutcome::Sent) << progress.status.toStdString();
    for (const Row& row : rows)
        EXPECT_EQ(qint16(device.reg(Zone1Slave, row.reg)), row.word) << row.what;

    // Read back into a new configuration: each value as it was stored.
    device.clearRequests();
    Transfer().ReadCancelled = false;
    const ReadResult back = ReadDeviceRecipe(progress);
    ASSERT_TRUE(back.ok()) << back.detail.toStdString();
    EXPECT_EQ(back.named, QStringList());
    for (const Row& row : rows) {
        EXPECT_EQ(record(row.record)->default_value, row.taken) << row.what;
        EXPECT_EQ(record(row.record)->maximum_value, row.maximum) << row.what;
    }

    // A device value below the range's limits is read, kept and named.
    device.setReg(Zone1Slave, 0x1002, 0x8000);
    Transfer().ReadCancelled = false;
    const ReadResult again = ReadDeviceRecipe(progress);
    ASSERT_TRUE(again.ok()) << again.detail.toStdString();
    EXPECT_EQ(record(6)->default_value, "-3276.8");
    ASSERT_EQ(again.named.size(), 1);
    EXPECT_TRUE(again.named[0].contains("record 6 Range High: the value \"-3276.8\" lies outside the limits -1999 to "
                                        "3276.7; kept as it is"))
        << again.named[0].toStdString();
}

TEST_F(RegisterWidth, AValueFromAFileBeyondTheRegisterIsNamedKeptAndLeftOut)
{
    for (const char* stored : {"99999", "3276.8"}) {
        SCOPED_TRACE(stored);
        const QStringList named = openLinear(QString::fromLatin1(stored));
        EXPECT_EQ(named, QStringList({QStringLiteral("Furnace Zone 1 (slot 1), record 6 Range High: the value \"%1\" "
                                                     "lies outside the limits -1999 to 3276.7; kept as it is")
                                          .arg(stored)}));
        EXPECT_FALSE(Flags().ConfigurationModified) << "the configuration is the file's";
        EXPECT_EQ(record(6)->default_value, stored);

        device.clearRequests();
        const SendResult sent = send();
        EXPECT_EQ(sent.outcome, SendOutcome::ParametersSkipped);
        EXPECT_EQ(sent.skipped, QStringList({QStringLiteral("Furnace Zone 1 (slot 1), record 6 Range High: the value "
                                                            "\"%1\" does not fit its register (-3276.8 to 3276.7)")
                                                 .arg(stored)}));
        for (const QString& frame : framesWithoutCrc())
            EXPECT_FALSE(frame.startsWith("601010020001")) << "no write of register 0x1002: " << frame.toStdString();
    }
}

// The relation walk of a sensor change works the range out from the
// sensor: on the 4 to 20 mA input with tenths the driver gives 9999.0, which
// the register cannot carry; the walk stores the farthest value it carries,
// so the loop holds no value outside its limits and the send carries it
// whole (before, 9999.0 went out as 34454 and read back as -3108.2).
TEST_F(RegisterWidth, TheRangeASensorChangeWorksOutLiesWithinTheRegister)
{
    const DocumentCommands::OpenResult r = DocumentCommands::OpenConfiguration(
        DocumentCommands::OpenSource::file(inst.install.path("data/full-system.qrv")));
    ASSERT_TRUE(r.whole()) << r.skipped.join('\n').toStdString();
    BuildDataAssemblyTrees();
    ASSERT_TRUE(edit(4, "Linear 4 to 20 mA").ok());
    EXPECT_EQ(record(6)->default_value, "3276.7");
    EXPECT_EQ(record(6)->raw_Value, "3276.7");
    EXPECT_EQ(record(6)->maximum_value, "3276.7");
    const SendResult sent = send();
    ASSERT_EQ(sent.outcome, SendOutcome::Sent) << sent.skipped.join('\n').toStdString();
    EXPECT_EQ(device.reg(Zone1Slave, 0x1002), 32767);
}

} // namespace
