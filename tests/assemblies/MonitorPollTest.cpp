// Monitor polling: the value texts by control type as a table, then ticks
// against the scripted test device over a pseudo-terminal: the order of the
// reads, values with their decimal places, the link lost and back, the timer
// intervals by view and online state, and what makes a tick skip.
#include "assemblies/MonitorParameters.h"
#include "assemblies/MonitorPoll.h"
#include "assemblies/support/AssemblyFixture.h"
#include "drivers/ParameterListDocument.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/ScriptedDevice.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

TEST(MonitorValueText, ByControlAndDataType)
{
    AssemblyInstallation inst; // the sample value lists
    struct Case {
        const char* control;
        const char* dataType;
        int decimals;
        int bitOffset;
        quint16 word;
        const char* separator;
        const char* shown;
        const char* why;
    };
    const Case cases[] = {
        {"HEX", "WORD", 0, 0, 0x00FF, ".", "255", "a HEX word in decimal"},
        {"HEX", "WORD", 0, 0, 0xFFFF, ".", "-1", "signed"},
        {"VER", "WORD", 0, 0, 0x0106, ".", "1.0.6", "the hex digits, a leading 0 left out, as the read-back shows"},
        {"VER", "WORD", 0, 0, 0x0106, ",", "1.0.6", "a version keeps its dots in a comma locale"},
        {"VER", "WORD", 0, 0, 0x1A2F, ",", "1.A.2.F", "four digits"},
        {"TEXT", "WORD", 1, 0, 0x00EB, ".", "23.5", "one decimal place"},
        {"TEXT", "WORD", 2, 0, 0x04D2, ".", "12.34", "two decimal places shown as two"},
        {"TEXT", "WORD", 1, 0, 0xFF9C, ".", "-10.0", "negative"},
        {"TEXT", "WORD", 1, 0, 0x00EB, ",", "23,5", "the locale's separator"},
        {"TEXT", "WORD", 0, 0, 0x8000, ".", "-32768", "no decimal places"},
        {"TEXT", "BIT", 0, 3, 0x0008, ".", "1", "the bit at its offset"},
        {"TEXT", "BIT", 0, 3, 0x0007, ".", "0", "the bit clear"},
        {"TEXT", "BIT", 0, 3, 0xFFF7, ".", "0", "a negative word's bit from the unsigned word"},
        {"TEXT", "BIT", 0, 15, 0x8000, ".", "1", "the top bit"},
        {"COMBO", "WORD", 0, 0, 0x0001, ".", "Type K", "the value list's description"},
        {"COMBO", "WORD", 0, 0, 0x0009, ".", "", "a code the list lacks"},
        {"COMBO", "BIT", 0, 2, 0x0006, ".", "Type K", "the bit looked up as the code"},
        {"CHECK", "WORD", 0, 0, 0x8001, ".", "32769", "the unsigned word"},
        {"IP", "WORD", 0, 0, 0x1234, ".", "", "no value for other types"},
    };
    for (const Case& c : cases) {
        SetDecimalSeparator(c.separator);
        clsDescriptor d;
        d.Record_number = 4; // Sensor Type of the single-loop sample: 0 Type J, 1 Type K, ...
        d.control_type = c.control;
        d.data_type = c.dataType;
        d.decimal_points = qint16(c.decimals);
        d.bit_offset = qint16(c.bitOffset);
        EXPECT_EQ(MonitorValueText(d, c.word, Samples::SingleLoop), c.shown) << c.why;
    }
}

// A number record whose limits are never negative and reach above 32767 is
// shown as the unsigned word it is; every other number record signed.
TEST(MonitorValueText, AnUnsignedWordByItsLimits)
{
    AssemblyInstallation inst;
    struct Case {
        int decimals;
        const char* minimum;
        const char* maximum;
        quint16 word;
        const char* shown; // "." stands for the locale's separator
        const char* why;
    };
    const Case cases[] = {
        {0, "1", "65535", 0xC350, "50000", "a TCP port of 50000"},
        {0, "1", "65535", 0xFFFF, "65535", "the highest port"},
        {0, "100", "60000", 0x8000, "32768", "a gateway's port"},
        {1, "0", "6553.5", 0xFFFF, "6553.5", "one place"},
        {0, "-1", "65535", 0xFFFF, "-1", "a negative limit: signed"},
        {1, "-210", "760", 0xFFFF, "-0.1", "a setpoint in tenths: signed"},
        {0, "0", "32767", 0xFFFF, "-1", "limits within the signed word"},
        {0, "", "65535", 0xFFFF, "-1", "an empty limit: signed"},
    };
    for (const QString& separator : {QStringLiteral("."), QStringLiteral(",")}) {
        SetDecimalSeparator(separator);
        for (const Case& c : cases) {
            clsDescriptor d;
            d.control_type = "TEXT";
            d.data_type = "WORD";
            d.decimal_points = qint16(c.decimals);
            d.minimum_value = QString::fromLatin1(c.minimum).replace('.', separator);
            d.maximum_value = QString::fromLatin1(c.maximum).replace('.', separator);
            EXPECT_EQ(MonitorValueText(d, c.word, Samples::SingleLoop), QString(c.shown).replace('.', separator))
                << c.why << " [" << separator.toStdString() << "]";
        }
    }
    SetDecimalSeparator(".");
}

// The window whose timer drives the ticks, recorded. The device's thread
// may leave the view (see TimerByViewAndOnlineState).
struct FakeHost : MonitorPollHost {
    bool online = true;
    std::atomic<bool> shown = true;
    bool running = false;
    int interval = 10;
    QString status;
    bool workOnline() const override { return online; }
    bool monitorViewShown() const override { return shown; }
    void setLinkStatus(const QString& text) override { status = text; }
    void stopTimer() override { running = false; }
    void startTimer() override { running = true; }
    void setTimerInterval(int ms) override { interval = ms; }
};

class Polling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(inst.install.ok());
        ASSERT_TRUE(device.ok());
        LinkTestSetup::installLanguageTexts();
        ASSERT_TRUE(LinkTestSetup::connect(device.portPath()));
        Slots().SlotModuleType[9] = Samples::EtherNetIP;
        ASSERT_TRUE(Fit(Samples::SingleLoop, 1));
        Slots().SlotModuleName[1] = "Zone 1";
        ASSERT_TRUE(Fit(Samples::ThreeLoop, 3));
        Slots().SlotModuleName[3] = "Quench";
        EnsureMonitorSlots();
        // Slot 4: Input Filter of slot 1 (record 9: class 0, address 5, one
        // decimal place) at register 0x1005 of 0x61; slot 9: Setpoint of loop
        // 2 of slot 3 (record 44: class 2, instance 1, address 1), given two
        // decimal places, at 0x3221 of 0x63.
        ASSERT_TRUE(
            DropOnMonitorList(MonitorSlotPosition(4), "1-Par-9-Input-0#T-Input Filter-RW", "Input Filter", false)
                .placed);
        ASSERT_TRUE(
            DropOnMonitorList(MonitorSlotPosition(9), "3-Par-44-Control-1#T-Setpoint-RW", "Setpoint", false).placed);
        SlotRecord(3, 44)->decimal_points = 2;
        device.setReg(0x61, 0x1005, 0x00EB);
        device.setReg(0x63, 0x3221, 0x04D2);
        awaitAnswers();
    }
    // A device that answers is waited for, however long a busy machine
    // keeps its answer: a slow answer never makes the poll try a request
    // again, and the requests a tick makes are the same on any machine.
    static void awaitAnswers() { SerialLink().timing.readTotalMs = 60000; }
    // A silent device is silent on any machine: each try ends after the
    // short wait of the link's tests.
    static void expectSilence() { SerialLink().timing.readTotalMs = 150; }
    void TearDown() override
    {
        ClosePort();
        LinkTestSetup::unmapAllPorts();
    }
    QString slotText(int n) { return State().trvReadParams->nodes()[MonitorSlotPosition(n) - 1].text; }
    // The register reads the device got since the last call, as "id:register".
    QStringList reads()
    {
        QStringList out;
        for (const QByteArray& r : device.requests())
            if (r.size() >= 4 && quint8(r.at(1)) == 0x03)
                out << QString("%1:%2")
                           .arg(quint8(r.at(0)), 2, 16)
                           .arg(quint16((quint8(r.at(2)) << 8) | quint8(r.at(3))), 4, 16, QChar('0'));
        device.clearRequests();
        return out;
    }
    QStringList tick(int n = 1)
    {
        QStringList all;
        for (int i = 0; i < n; ++i) {
            PollMonitorParameters(host);
            all << reads().join(',');
        }
        return all;
    }

    AssemblyInstallation inst;
    ScriptedDevice device;
    FakeHost host;
};

TEST_F(Polling, OneFilledSlotPerTickInSlotOrder)
{
    EXPECT_EQ(tick(7), QStringList({"", "61:1005", "63:3221", "", "61:1005", "63:3221", ""}))
        << "the first tick only sets the start; after the last slot one tick reads nothing";
    EXPECT_EQ(slotText(4), "Zone 1 -> Input-1 -> Input Filter [ 23.5 ] ");
    EXPECT_EQ(slotText(9), "Quench -> Control-2 -> Setpoint [ 12.34 ] ");
    EXPECT_EQ(host.status, LangText("SBAR3"));
    EXPECT_EQ(host.interval, MonitorIntervalShownMs);
    EXPECT_TRUE(host.running);
}

TEST_F(Polling, LinkLostAndBack)
{
    tick(3);
    ASSERT_TRUE(slotText(4).contains("[ 23.5 ]"));
    ASSERT_TRUE(slotText(9).contains("[ 12.34 ]"));
    device.setAlways({DeviceFault::Silent});
    expectSilence();
    EXPECT_EQ(tick(), QStringList({""}));
    EXPECT_EQ(host.status, LangText("SBAR3") + " (no answer)") << "still online: the poll keeps testing";
    EXPECT_EQ(slotText(4), "Zone 1 -> Input-1 -> Input Filter " + LangText("MOP3"));
    EXPECT_EQ(slotText(9), "Quench -> Control-2 -> Setpoint " + LangText("MOP3"))
        << "a failed link check takes every value off";
    EXPECT_EQ(tick(), QStringList({"61:1005,61:1005,61:1005,61:1005,61:1005,61:1005"}))
        << "the read is still tried, at the module itself, five times and once more on the port opened again";
    EXPECT_EQ(slotText(4), "Zone 1 -> Input-1 -> Input Filter " + LangText("MOP3"));
    EXPECT_FALSE(SerialLink().CommsFailed);
    EXPECT_TRUE(host.running);

    device.setAlways({});
    awaitAnswers();
    EXPECT_EQ(tick(2), QStringList({"63:3221", ""}));
    EXPECT_EQ(host.status, LangText("SBAR3"));
    EXPECT_EQ(slotText(9), "Quench -> Control-2 -> Setpoint [ 12.34 ] ");
    device.setReg(0x61, 0x1005, 0xFF9C);
    tick();
    EXPECT_EQ(slotText(4), "Zone 1 -> Input-1 -> Input Filter [ -10.0 ] ");
}

TEST_F(Polling, TimerByViewAndOnlineState)
{
    tick();
    // Another view: link checks every 3 s, no reads, the place is kept.
    host.shown = false;
    EXPECT_EQ(tick(2), QStringList({"", ""}));
    EXPECT_EQ(host.interval, MonitorIntervalHiddenMs);
    host.shown = true;
    EXPECT_EQ(tick(), QStringList({"61:1005"}));
    EXPECT_EQ(host.interval, MonitorIntervalShownMs);

    // Leaving the view while a read waits: the value is dropped, the slot is
    // read first when the view is back. The device leaves the view as it
    // takes the read, before it answers, so that nothing but the order of
    // the exchange decides, on any machine.
    device.faultWhen(
        [this](const QByteArray& frame) {
            const bool read = quint8(frame.at(0)) == 0x63 && ScriptedDevice::functionOf(frame) == 3
                              && ScriptedDevice::addressOf(frame) == 0x3221;
            if (read)
                host.shown = false;
            return read;
        },
        {}, 1);
    EXPECT_EQ(tick(), QStringList({"63:3221"}));
    EXPECT_EQ(host.interval, MonitorIntervalHiddenMs);
    EXPECT_EQ(slotText(9), "Quench -> Control-2 -> Setpoint " + LangText("MOP3"));
    host.shown = true;
    EXPECT_EQ(tick(), QStringList({"63:3221"}));
    EXPECT_TRUE(slotText(9).contains("[ 12.34 ]"));

    // Work Online off: the timer stops and the link shows offline.
    host.online = false;
    EXPECT_EQ(tick(), QStringList({""}));
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.status, LangText("SBAR17"));
    EXPECT_EQ(device.requestCount(), 0);
}

TEST_F(Polling, ATickSkipsWhileAnotherExchangeRuns)
{
    tick();
    host.running = true;
    SerialLink().ExchangeBusy = true;
    EXPECT_EQ(tick(), QStringList({""}));
    EXPECT_EQ(device.requestCount(), 0);
    EXPECT_TRUE(host.running) << "the timer keeps running for the next tick";
    SerialLink().ExchangeBusy = false;
    EXPECT_EQ(tick(), QStringList({"61:1005"}));
}

TEST_F(Polling, AnUnreadableParameterListSkipsItsSlotAndPollingGoesOn)
{
    ASSERT_TRUE(QFile::remove(ParameterListFile(Samples::ThreeLoop)));
    EXPECT_EQ(tick(6), QStringList({"", "61:1005", "", "", "61:1005", ""}));
    EXPECT_EQ(inst.prompter.boxTexts(), QStringList({"Failed to load xml data from file."})) << "shown once";
    EXPECT_TRUE(host.running);
    // A record the module lacks is skipped the same way, without a message.
    State().trvReadParams->set(MonitorSlotPosition(4) - 1,
                               {"4_ReadParam-1-Par-99-Input-0#T-Ghost-RW", "Zone 1 -> Input-1 -> Ghost [ x ]"});
    EXPECT_EQ(tick(3), QStringList({"", "", ""}));
    EXPECT_EQ(slotText(4), "Zone 1 -> Input-1 -> Ghost [ x ]");
}

// A module the open kept as the file stored it (its driver files did not
// load) has no descriptors: its monitored parameters are not read, not even
// once another module's descriptors begin where its empty range points.
TEST_F(Polling, AModuleKeptWithoutItsDriverIsNotRead)
{
    const qint32 count = LiveDescriptors().Count();
    Slots().SlotFirstDescriptor[1] = qint16(count + 1);
    Slots().SlotLastDescriptor[1] = qint16(count);
    Slots().SlotKeptModule[1] = std::make_shared<pugi::xml_document>();
    ASSERT_TRUE(SlotModuleKept(1));
    ASSERT_TRUE(Fit(Samples::SingleLoop, 5));
    ASSERT_EQ(Slots().SlotFirstDescriptor[5], count + 1);
    const QString text4 = slotText(4);
    const QString reads = tick(6).join(',');
    EXPECT_FALSE(reads.contains("61:")) << reads.toStdString();
    EXPECT_TRUE(reads.contains("63:3221")) << "the other slot is read";
    EXPECT_TRUE(inst.prompter.boxTexts().isEmpty());
    EXPECT_EQ(slotText(4), text4);
}

} // namespace
