// A record's limits are one function of its module's stored values, whatever
// path set them: on the sample with every module, in both locales, an edit
// gives the limits that a save and a reopen give and that a send and a read
// back from the scripted device over a pty give - a Fahrenheit loop's alarm
// limits in Fahrenheit, an output turned off without cycle-time limits (an
// empty limit is no limit) - and neither the open nor the read names a value
// the program itself stored. A driver that writes its control and data types
// in other letter cases gives the same limits, trees and frames.
#include "app/Settings.h"
#include "assemblies/ParameterTree.h"
#include "documents/DocumentCommands.h"
#include "drivers/NumberText.h"
#include "editing/ValueEdit.h"
#include "model/Conversions.h"
#include "model/ProgramState.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr qint16 Dryer = 1, TemperingOven = 4, TunnelKiln = 5;

DescriptorPtr record(qint16 slot, qint32 r)
{
    const qint32 first = Slots().SlotFirstDescriptor[slot], last = Slots().SlotLastDescriptor[slot];
    for (qint32 p = first; p >= 1 && p <= last; ++p)
        if (LiveDescriptors().Item(p)->Record_number == r)
            return LiveDescriptors().Item(p);
    return nullptr;
}

// Every record of the loop slots: its limits and decimal places, and the
// value of one whose attribute the read does not read (Autotune Request,
// Input Zero): it holds the driver's default, as the open gave it in this
// sample.
QStringList limitsPicture()
{
    QStringList out;
    for (qint16 s = FirstSlot; s < BusSlot; ++s)
        for (qint32 p = Slots().SlotFirstDescriptor[s]; p >= 1 && p <= Slots().SlotLastDescriptor[s]; ++p) {
            const clsDescriptor& d = *LiveDescriptors().Item(p);
            QString line = QStringLiteral("%1/%2 max \"%3\" min \"%4\" dp %5")
                               .arg(s)
                               .arg(d.Record_number)
                               .arg(d.maximum_value, d.minimum_value)
                               .arg(d.decimal_points);
            if (!d.attrib.contains(QLatin1Char('R')))
                line += QStringLiteral(" not read: \"%1\"").arg(d.default_value);
            out << line;
        }
    return out;
}

QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

class LimitsThroughReadBack : public TransferTest, public ::testing::WithParamInterface<const char*> {
protected:
    QString sep() const { return QString::fromLatin1(GetParam()); }

    // Opens a file of the installation in the parameter's locale.
    DocumentCommands::OpenResult open(const QString& relative)
    {
        SetDecimalSeparator(sep());
        LoadSecondaryConfiguratorDriver();
        ReDeclareVars();
        return DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(inst.install.path(relative)));
    }

    ValueEditResult edit(qint16 slot, qint32 r, const QString& text)
    {
        ValueEditContext context = ValueEditContext::live(slot);
        return EditParameterValue(context, r, text);
    }

    // Sends the configuration (over a line in memory) and reads it back
    // over the pty.
    ReadResult sendAndReadBack()
    {
        device.setReg(0x60, 0xEF09, quint16(record(BusSlot, 1)->default_value.toUInt()));
        const SendResult sent = fillDevice();
        EXPECT_EQ(sent.outcome, SendOutcome::Sent) << progress.status.toStdString();
        Transfer().ReadCancelled = false;
        return ReadDeviceRecipe(progress);
    }
};

// Tempering Oven (Type K, Degrees Fahrenheit) takes an alarm of 2000 F; the
// Tunnel Kiln's loops switched to Fahrenheit alike. A send and a read give
// every record the limits the edits gave, the read names nothing, and the
// records the read does not read hold the driver's default.
TEST_P(LimitsThroughReadBack, AFahrenheitLoopKeepsItsLimitsThroughSendAndRead)
{
    ASSERT_TRUE(open("data/every-module.qrv").opened());
    ASSERT_EQ(record(TemperingOven, 6)->default_value, "Degrees Fahrenheit");
    ASSERT_TRUE(edit(TemperingOven, 25, "2000").ok());
    EXPECT_EQ(record(TemperingOven, 25)->maximum_value, "2498");
    EXPECT_EQ(record(TemperingOven, 25)->minimum_value, "-328");
    int switched = 0;
    for (qint32 p = Slots().SlotFirstDescriptor[TunnelKiln]; p <= Slots().SlotLastDescriptor[TunnelKiln]; ++p) {
        const clsDescriptor& d = *LiveDescriptors().Item(p);
        if (d.default_value == "Degrees Celsius" && d.attrib == "RW") {
            ASSERT_TRUE(edit(TunnelKiln, d.Record_number, "Degrees Fahrenheit").ok()) << d.Record_number;
            ++switched;
        }
    }
    EXPECT_EQ(switched, 4) << "the four loops of the Tunnel Kiln";
    const QStringList edited = limitsPicture();

    const ReadResult r = sendAndReadBack();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_EQ(r.named, QStringList()) << "values the program stored are named by no report";
    EXPECT_EQ(joined(limitsPicture()), joined(edited));
    EXPECT_EQ(record(TemperingOven, 25)->default_value, "2000");
    EXPECT_TRUE(edit(TemperingOven, 25, "2100").ok()) << "the grid takes a Fahrenheit alarm above 1370";
}

// Dryer's Output Function turned off: no clause of Cycle Time's limit chains
// holds, so it has no limits on any path, and 30 is taken; neither the
// reopen of the saved file nor the read names its value.
TEST_P(LimitsThroughReadBack, AnOutputTurnedOffHasNoCycleTimeLimitsOnEveryPath)
{
    ASSERT_TRUE(open("data/every-module.qrv").opened());
    ASSERT_TRUE(edit(Dryer, 10, "Off").ok());
    const auto cycleTime = [] {
        const DescriptorPtr d = record(Dryer, 11);
        return QStringLiteral("max \"%1\" min \"%2\" dp %3")
            .arg(d->maximum_value, d->minimum_value)
            .arg(d->decimal_points);
    };
    const QString afterEdit = cycleTime();
    EXPECT_EQ(afterEdit, "max \"\" min \"\" dp 1");
    ASSERT_TRUE(edit(Dryer, 11, "30").ok());
    const QStringList edited = limitsPicture();

    const QString saved = inst.install.path("data/saved.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
    const DocumentCommands::OpenResult reopened = open("data/saved.qrv");
    ASSERT_TRUE(reopened.opened());
    EXPECT_EQ(reopened.named, QStringList()) << "a file the program wrote opens without naming its values";
    EXPECT_EQ(cycleTime(), afterEdit) << "after save and reopen";
    EXPECT_EQ(joined(limitsPicture()), joined(edited));
    EXPECT_EQ(record(Dryer, 11)->default_value, "30" + sep() + "0");

    const ReadResult r = sendAndReadBack();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_EQ(r.named, QStringList());
    EXPECT_EQ(cycleTime(), afterEdit) << "after send and read";
    EXPECT_EQ(joined(limitsPicture()), joined(edited));
    EXPECT_TRUE(edit(Dryer, 11, "30").ok());
}

// A value the device holds outside its limits is named as the read stores
// it, with its decimal part.
TEST_P(LimitsThroughReadBack, TheReadNamesAValueAsItStoresIt)
{
    ASSERT_TRUE(open("data/every-module.qrv").opened());
    ASSERT_EQ(record(Dryer, 11)->decimal_points, 1);
    device.setReg(0x60, 0xEF09, quint16(record(BusSlot, 1)->default_value.toUInt()));
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent);
    device.setReg(0x60, quint16(Dryer * 4096 + 0x0101), 9000); // Cycle Time 900.0 s
    Transfer().ReadCancelled = false;
    const ReadResult r = ReadDeviceRecipe(progress);
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_EQ(record(Dryer, 11)->default_value, "900" + sep() + "0");
    ASSERT_EQ(r.named.size(), 1) << joined(r.named).toStdString();
    EXPECT_TRUE(
        r.named.first().contains("the value \"900" + sep() + "0\" lies outside the limits 0" + sep() + "1 to 120"))
        << r.named.first().toStdString();
}

// The device holds the Dryer's output 1 as an analogue output with the
// cycle time code 200 ("20 s"), outside the 1 to 10 an analogue output
// takes: the read stores the entry as the device holds it and names it with
// its code in its one report.
TEST_P(LimitsThroughReadBack, TheReadNamesAListEntryOutsideItsLimits)
{
    ASSERT_TRUE(open("data/every-module.qrv").opened());
    device.setReg(0x60, 0xEF09, quint16(record(BusSlot, 1)->default_value.toUInt()));
    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent);
    const auto registerOf = [](qint32 r) {
        const DescriptorPtr d = record(Dryer, r);
        return quint16(Calc_Address(d->Class, d->Instance, d->parameter_address, Dryer));
    };
    device.setReg(0x60, registerOf(30), 2);   // Output Type Analogue
    device.setReg(0x60, registerOf(33), 200); // Output Cycle Time 20 s
    Transfer().ReadCancelled = false;
    const ReadResult r = ReadDeviceRecipe(progress);
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    EXPECT_EQ(record(Dryer, 30)->default_value, "Analogue");
    EXPECT_EQ(record(Dryer, 33)->default_value, "20 s");
    EXPECT_EQ(record(Dryer, 33)->raw_Value, "200");
    EXPECT_EQ(record(Dryer, 33)->maximum_value, "10");
    // The read names the module as the device gives it.
    EXPECT_EQ(r.named, QStringList {"Zone 1 (slot 1), record 33 Output Cycle Time: the entry \"20 s\" (code 200) lies "
                                    "outside the limits 1 to 10; kept as it is"});
}

// The drivers with their control and data types in lower and mixed case.
void rewriteDriverWords(const TempInstallation& install)
{
    const QVector<std::pair<const char*, const char*>> words = {
        {"Control_Type>TEXT<", "Control_Type>Text<"},   {"Control_Type>COMBO<", "Control_Type>combo<"},
        {"Control_Type>CHECK<", "Control_Type>Check<"}, {"Control_Type>HEX<", "Control_Type>hex<"},
        {"Control_Type>VER<", "Control_Type>Ver<"},     {"Control_Type>IP<", "Control_Type>ip<"},
        {"Data_Type>BIT<", "Data_Type>Bit<"},           {"Data_Type>WORD<", "Data_Type>word<"},
    };
    QDirIterator files(install.path("data/Drivers"), {"*_drv_*.xml"}, QDir::Files, QDirIterator::Subdirectories);
    int rewritten = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        const QByteArray before = text;
        for (const auto& [from, to] : words)
            text.replace(from, to);
        ASSERT_NE(text, before) << f.fileName().toStdString();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        ++rewritten;
    }
    ASSERT_GT(rewritten, 10);
}

void treeLines(const TreeNode& n, QStringList& out)
{
    out << QStringLiteral("%1 %2 %3").arg(n.key, n.text).arg(n.image);
    for (const auto& c : n.children)
        treeLines(*c, out);
}

TEST_P(LimitsThroughReadBack, DriverWordsInAnyLetterCaseGiveTheSameLimitsTreesAndFrames)
{
    struct Picture {
        QStringList limits, tree, frames, readBack;
    };
    const auto take = [&] {
        Picture p;
        const DocumentCommands::OpenResult o = open("data/every-module.qrv");
        EXPECT_TRUE(o.opened());
        EXPECT_EQ(o.named, QStringList());
        // A Fahrenheit loop with its range at the top.
        EXPECT_TRUE(edit(TemperingOven, 7, "2498").ok());
        p.limits = limitsPicture();
        if (const auto tree = LoadParameterTree())
            treeLines(*tree, p.tree);
        device.clearRequests();
        const ReadResult r = sendAndReadBack();
        EXPECT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
        EXPECT_EQ(r.named, QStringList());
        // A frame sent again at once (a late reply on a busy machine)
        // counts once.
        for (const QString& f : framesWithoutCrc())
            if (p.frames.isEmpty() || p.frames.last() != f)
                p.frames << f;
        p.readBack = limitsPicture();
        return p;
    };
    const Picture original = take();
    rewriteDriverWords(inst.install);
    const Picture other = take();
    EXPECT_EQ(joined(other.limits), joined(original.limits));
    EXPECT_EQ(joined(other.tree), joined(original.tree));
    EXPECT_EQ(joined(other.frames), joined(original.frames));
    EXPECT_EQ(joined(other.readBack), joined(original.readBack));
    EXPECT_EQ(joined(original.readBack), joined(original.limits));
}

INSTANTIATE_TEST_SUITE_P(Locales, LimitsThroughReadBack, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "En" : "Eu"); });

} // namespace
