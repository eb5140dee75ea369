// A value read back from the scripted device over a pty that its record
// cannot hold - a list code that no entry of the module's value list names -
// is named in the read's one report with the device's code, and the record
// takes the default the driver gives for the values read, in both locales:
// no record is left blank, and a save, a reopen and a send put on the
// device the value the report named.
#include "app/Settings.h"
#include "documents/DocumentCommands.h"
#include "drivers/ScaledNumber.h"
#include "model/ProgramState.h"
#include "transfer/ReadRecipe.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr qint16 FurnaceZone1 = 1;

DescriptorPtr record(qint16 slot, qint32 r)
{
    const qint32 first = Slots().SlotFirstDescriptor[slot], last = Slots().SlotLastDescriptor[slot];
    for (qint32 p = first; p >= 1 && p <= last; ++p)
        if (LiveDescriptors().Item(p)->Record_number == r)
            return LiveDescriptors().Item(p);
    return nullptr;
}

// Every record of the fitted modules whose value is empty, but a text
// record's.
QStringList blankRecords()
{
    QStringList out;
    for (qint16 s = FirstSlot; s <= BusSlot; ++s)
        for (qint32 p = Slots().SlotFirstDescriptor[s]; p >= 1 && p <= Slots().SlotLastDescriptor[s]; ++p) {
            const clsDescriptor& d = *LiveDescriptors().Item(p);
            if (d.default_value.trimmed().isEmpty()
                && (IsListControl(d.control_type) || IsNumberControl(d.control_type)))
                out << QStringLiteral("%1/%2").arg(s).arg(d.Record_number);
        }
    return out;
}

class ReadBackUnheldValues : public TransferTest, public ::testing::WithParamInterface<const char*> {
protected:
    DocumentCommands::OpenResult open(const QString& path)
    {
        SetDecimalSeparator(QString::fromLatin1(GetParam()));
        LoadSecondaryConfiguratorDriver();
        ReDeclareVars();
        return DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
    }

    void SetUp() override
    {
        TransferTest::SetUp();
        // The full sample as written for the locale.
        const bool point = QString::fromLatin1(GetParam()) == ".";
        ASSERT_TRUE(open(inst.install.path(point ? "data/full-system.qrv" : "data/full-system-eu.qrv")).opened());
        device.setReg(0x60, 0xEF09, quint16(record(BusSlot, 1)->default_value.toUInt()));
        ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent);
    }

    ReadResult read()
    {
        Transfer().ReadCancelled = false;
        return ReadDeviceRecipe(progress);
    }
};

// Furnace Zone 1 (Type J, Tenths): its Sensor (codes 0 to 4) and its
// Resolution (codes 0 and 1) each read as a code their list lacks.
TEST_P(ReadBackUnheldValues, ACodeNoEntryNamesTakesTheDefaultAndIsNamed)
{
    const struct {
        qint32 record;
        const char* name;
        quint16 address;
        quint16 code;
        const char* takes; // the driver's default
        const char* takesCode;
    } cases[] = {
        {4, "Sensor Type", 0x1000, 5, "Type K", "1"},
        {3, "Display Resolution", 0x1001, 0xFFFF, "Whole Degrees", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const quint16 held = device.reg(0x60, c.address);
        device.setReg(0x60, c.address, c.code);
        const ReadResult r = read();
        device.setReg(0x60, c.address, held);
        ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();

        const clsDescriptor& d = *record(FurnaceZone1, c.record);
        EXPECT_EQ(d.default_value, c.takes);
        EXPECT_EQ(d.raw_Value, c.takesCode);
        EXPECT_EQ(blankRecords(), QStringList()) << "a read leaves no record blank";
        const QString line = QStringLiteral("Zone 1 (slot 1), record %1 %2: the device's code %3 is no entry of the "
                                            "record's list; it takes its default \"%4\"")
                                 .arg(c.record)
                                 .arg(c.name)
                                 .arg(c.code)
                                 .arg(c.takes);
        EXPECT_EQ(r.defaulted, QStringList {line});
        const QString box = r.report.text();
        EXPECT_TRUE(box.startsWith("Records that cannot hold the value read from the device, and what they hold "
                                   "instead:\r\n- "
                                   + line))
            << box.toStdString();
    }
}

// The Sensor read as code 5 takes Type K: Save As writes it, the reopen
// applies it without a word, and the send writes Type K's code, the value
// the report named, to the register.
TEST_P(ReadBackUnheldValues, TheSendAfterSaveAndReopenWritesTheValueNamed)
{
    device.setReg(0x60, 0x1000, 5);
    const ReadResult r = read();
    ASSERT_EQ(r.outcome, ReadOutcome::Completed) << r.detail.toStdString();
    ASSERT_EQ(r.defaulted.size(), 1);
    ASSERT_TRUE(r.defaulted.first().contains("\"Type K\""));

    const QString saved = inst.install.path("data/read-back.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(saved).saved());
    const DocumentCommands::OpenResult reopened = open(saved);
    ASSERT_TRUE(reopened.opened());
    EXPECT_EQ(reopened.skipped, QStringList()) << "the file holds the value the report named";
    EXPECT_EQ(record(FurnaceZone1, 4)->default_value, "Type K");

    ASSERT_EQ(fillDevice().outcome, SendOutcome::Sent);
    EXPECT_EQ(device.reg(0x60, 0x1000), 1) << "Type K's code";
}

INSTANTIATE_TEST_SUITE_P(Locales, ReadBackUnheldValues, ::testing::Values(".", ","),
                         [](const auto& info) { return std::string(info.param[0] == '.' ? "Point" : "Comma"); });

} // namespace
