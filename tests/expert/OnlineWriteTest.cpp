// The online write of one value against the scripted test device over a pty:
// what the device gets, what is stored, and what the status bar shows.
#include "expert/OnlineWrite.h"

#include "assemblies/MonitorPoll.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/ScriptedDevice.h"
#include "link/support/WaitSpy.h"
#include "link/Crc16.h"
#include "model/ProgramState.h"
#include "editing/support/ExpertFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

const QString Module = QStringLiteral("ONLINE");
constexpr qint16 Loop = 3;
constexpr quint8 LoopSlave = 0x63;
constexpr quint16 LoopIdentity = 0x3F09; // module field 3, class 15, instance 0, parameter 9

QVector<FixtureRecord> records()
{
    FixtureRecord identity;
    identity.number = 1;
    identity.cls = 15;
    identity.address = 9;
    identity.def = "42";
    identity.max = "65535";
    FixtureRecord value;
    value.number = 2;
    value.dp = "1";
    value.max = "500";
    FixtureRecord other;
    other.number = 3;
    return {identity, value, other};
}

class OnlineWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.ok());
        LinkTestSetup::installLanguageTexts();
        State().LanguageTexts.insert("SBAR3", "Online");
        State().LanguageTexts.insert("MOP2", "Another module answers");
        SetCommunicationDefaults();
        ASSERT_TRUE(LinkTestSetup::connect(device.portPath()));
        fixture.writeModule(Module, records());
        fixture.writeAddressLookup();
        ExpertInstallation::place(Loop, Module, records());
        ExpertInstallation::place(9, Module, records());
        device.setReg(LoopSlave, LoopIdentity, 42);
        device.setReg(0x60, 0x0F09, 42);
        Flags().ConfigurationModified = false;
    }
    void TearDown() override
    {
        ClosePort();
        LinkTestSetup::unmapAllPorts();
    }

    // Edits record 2 of the slot online, as the expert view's editors do.
    ValueEditResult editOnline(qint16 slot, const QString& text, OnlineWriteOutcome* outcome)
    {
        ValueEditContext context = ValueEditContext::live(slot, [&](const DeviceWrite& w) {
            *outcome = SendExpertValue(slot, w, [&](int panel, const QString& t) { status[panel] = t; });
            return *outcome == OnlineWriteOutcome::Written;
        });
        return EditParameterValue(context, 2, text);
    }

    // The function codes and slave ids of the requests the device got.
    QStringList requestHeads() const
    {
        QStringList out;
        for (const QByteArray& r : device.requests())
            out << BytesToHex(r.left(2));
        return out;
    }

    ExpertInstallation fixture;
    ScriptedDevice device;
    QString status[3];
};

using O = OnlineWriteOutcome;

// The main window as the poll's tick sees it: online, the monitor view not
// shown (each tick is then the loop-back test alone).
struct PollHost : MonitorPollHost {
    QString status;
    bool workOnline() const override { return true; }
    bool monitorViewShown() const override { return false; }
    void setLinkStatus(const QString& text) override { status = text; }
    void stopTimer() override {}
    void startTimer() override {}
    void setTimerInterval(int) override {}
};

TEST_F(OnlineWrite, TheDeviceTakesTheValue)
{
    OnlineWriteOutcome outcome {};
    const ValueEditResult r = editOnline(Loop, "12.5", &outcome);
    EXPECT_EQ(outcome, O::Written);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(device.reg(LoopSlave, Loop * 4096 + 2), 125) << "12.5 with one decimal place";
    EXPECT_EQ(requestHeads(), QStringList({"6008", "6303", "6306"}))
        << "loop-back at 0x60, then identity and write at the loop's own address";
    EXPECT_EQ(SlotRecord(Loop, 2)->default_value, "12.5");
    EXPECT_TRUE(Flags().ConfigurationModified);
    EXPECT_EQ(status[2], "Online");
    EXPECT_EQ(SerialLink().ProgressBarCounter, 0);
}

TEST_F(OnlineWrite, BusModuleRequestsGoToTheBusAddressWithModuleField0ForTheIdentity)
{
    OnlineWriteOutcome outcome {};
    EXPECT_TRUE(editOnline(9, "7", &outcome).ok());
    EXPECT_EQ(requestHeads(), QStringList({"6008", "6003", "6006"}));
    const QByteArray identityRead = device.requests().at(1);
    EXPECT_EQ(BytesToHex(identityRead.mid(2, 2)), "0F09");
    EXPECT_EQ(device.reg(0x60, 14 * 4096 + 2), 70) << "the write register carries module field 14";
}

TEST_F(OnlineWrite, NothingIsStoredUnlessTheDeviceTookIt)
{
    struct Case {
        const char* why;
        int answered;     // requests answered normally first (loop-back, identity read)
        DeviceFault then; // what every later request gets
        quint16 identity;
        OnlineWriteOutcome outcome;
        const char* panel1;
        const char* windowKey;
    } cases[] = {
        {"the device refuses the write (exception reply)",
         2,
         {DeviceFault::Exception, 3},
         42,
         O::NoWriteAnswer,
         "",
         "WOLABLE3"},
        {"no answer at all", 0, {DeviceFault::Silent}, 42, O::LoopBackFailed, "", "WOLABLE4"},
        {"no answer to the identity read", 1, {DeviceFault::Silent}, 42, O::NoIdentityAnswer, "", "WOLABLE3"},
        {"another module type answers", 3, {}, 43, O::IdentityMismatch, "Another module answers", "WOLABLE3"},
        {"the identity comes from another slave",
         1,
         {DeviceFault::WrongId, 0x64},
         42,
         O::NoIdentityAnswer,
         "",
         "WOLABLE3"},
        {"the write's echo comes from another slave",
         2,
         {DeviceFault::WrongId, 0x64},
         42,
         O::NoWriteAnswer,
         "",
         "WOLABLE3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        device.clearRequests();
        device.setReg(LoopSlave, LoopIdentity, c.identity);
        device.setReg(LoopSlave, Loop * 4096 + 2, 0);
        switch (c.answered) {
        case 0: device.script({}); break;
        case 1: device.script({DeviceFault {}}); break;
        case 2: device.script({DeviceFault {}, DeviceFault {}}); break;
        default: device.script({DeviceFault {}, DeviceFault {}, DeviceFault {}}); break;
        }
        device.setAlways(c.then);
        status[1].clear();
        Flags().ConfigurationModified = false;
        OnlineWriteOutcome outcome {};
        const ValueEditResult r = editOnline(Loop, "33", &outcome);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(r.status, ValueEditStatus::NotWritten);
        EXPECT_EQ(SlotRecord(Loop, 2)->default_value, "0");
        EXPECT_FALSE(Flags().ConfigurationModified);
        EXPECT_EQ(status[1], QString::fromUtf8(c.panel1));
        EXPECT_EQ(OnlineWriteFailureKey(outcome), c.windowKey);
        EXPECT_EQ(SerialLink().ProgressBarCounter, 100);
        if (c.outcome == O::IdentityMismatch || c.outcome == O::LoopBackFailed)
            EXPECT_EQ(device.reg(LoopSlave, Loop * 4096 + 2), 0) << "no write was sent";
        device.setAlways({});
        device.script({});
    }
}

// A module whose driver limits reach beyond a word at their decimal places,
// fitted by the loader: the farthest value at each end the limits take goes
// to the device as the word that reads back as it; one step beyond is
// refused with the range message and nothing is written.
TEST_F(OnlineWrite, TheLimitsTakeNoValueBeyondWhatTheRegisterCarries)
{
    const QString wide = QStringLiteral("WIDE");
    constexpr qint16 slot = 5;
    constexpr quint8 slave = 0x65;
    struct Row {
        int decimals;
        const char *max, *min;                         // the driver's limits
        const char *highest, *beyond, *lowest, *under; // the ends taken, one step beyond them
    };
    const Row rows[] = {
        {0, "99999", "-99999", "32767", "32768", "-32768", "-32769"},
        {1, "9999", "-9999", "3276.7", "3276.8", "-3276.8", "-3276.9"},
        {2, "1370", "-1370", "327.67", "327.68", "-327.68", "-327.69"},
    };
    QVector<FixtureRecord> fitted = {records().first()};
    for (const Row& row : rows) {
        FixtureRecord r;
        r.number = fitted.size() + 1;
        r.dp = QString::number(row.decimals);
        r.max = row.max;
        r.min = row.min;
        fitted << r;
    }
    fixture.writeModule(wide, fitted);
    ASSERT_TRUE(fixture.fit(slot, wide));
    device.setReg(slave, slot * 4096 + 0x0F09, 42);
    const auto editOnlineAt = [&](int record, const char* text, OnlineWriteOutcome& outcome) {
        ValueEditContext context = ValueEditContext::live(slot, [&](const DeviceWrite& w) {
            outcome = SendExpertValue(slot, w, [&](int panel, const QString& t) { status[panel] = t; });
            return outcome == OnlineWriteOutcome::Written;
        });
        return EditParameterValue(context, record, QString::fromLatin1(text));
    };
    for (int k = 0; k < int(std::size(rows)); ++k) {
        const Row& row = rows[k];
        const int record = k + 2;
        SCOPED_TRACE(QStringLiteral("%1 decimal places").arg(row.decimals).toStdString());
        const quint16 reg = quint16(slot * 4096 + record);
        for (const auto& [taken, beyond, word] : {std::tuple {row.highest, row.beyond, quint16(0x7FFF)},
                                                  std::tuple {row.lowest, row.under, quint16(0x8000)}}) {
            device.setReg(slave, reg, 1);
            device.clearRequests();
            OnlineWriteOutcome outcome = O::Error;
            const ValueEditResult refused = editOnlineAt(record, beyond, outcome);
            EXPECT_EQ(refused.status, ValueEditStatus::OutOfRange) << beyond;
            EXPECT_EQ(ValueEditMessage(refused),
                      QStringLiteral("The value must lie between %1 and %2: nothing was changed.")
                          .arg(row.lowest, row.highest));
            EXPECT_TRUE(device.requests().isEmpty()) << "nothing goes to the device";
            const ValueEditResult r = editOnlineAt(record, taken, outcome);
            EXPECT_TRUE(r.ok()) << taken;
            EXPECT_EQ(outcome, O::Written);
            EXPECT_EQ(device.reg(slave, reg), word) << taken;
            EXPECT_EQ(SlotRecord(slot, record)->default_value, taken);
        }
    }
}

TEST_F(OnlineWrite, ASlotWithoutIdentityRecordNeverGetsTheValue)
{
    fixture.writeAddressLookup("15.0.10");
    OnlineWriteOutcome outcome {};
    EXPECT_FALSE(editOnline(Loop, "33", &outcome).ok());
    EXPECT_EQ(outcome, O::IdentityMismatch);
    EXPECT_EQ(status[1], "Another module answers");
}

TEST_F(OnlineWrite, ALookupWithoutTheIdentityItemIsAnErrorNotAWrite)
{
    fixture.install.write("data/core/En/wizard_address_lookup.xml", "<dataroot/>");
    OnlineWriteOutcome outcome {};
    EXPECT_FALSE(editOnline(Loop, "33", &outcome).ok());
    EXPECT_EQ(outcome, O::Error);
    EXPECT_EQ(requestHeads(), QStringList({"6008"})) << "nothing beyond the loop-back test";
}

// The lookup file gone (or not loading): the box names it with its path, as
// the wizards' does, nothing goes out beyond the loop-back test, and the
// outcome says why the module could not be identified - no error box, no
// word of another module.
TEST_F(OnlineWrite, AMissingAddressLookupIsNamedWithItsPath)
{
    const QString lookup = fixture.install.path("data/core/En/wizard_address_lookup.xml");
    for (const char* how : {"missing", "cut short"}) {
        SCOPED_TRACE(how);
        if (QByteArray(how) == "missing")
            ASSERT_TRUE(QFile::remove(lookup));
        else
            fixture.install.write("data/core/En/wizard_address_lookup.xml", "<dataroot><wizard_address_lookup>");
        fixture.prompter.clear();
        device.clearRequests();
        status[1].clear();
        OnlineWriteOutcome outcome {};
        EXPECT_FALSE(editOnline(Loop, "33", &outcome).ok());
        EXPECT_EQ(outcome, O::AddressLookupMissing);
        EXPECT_EQ(requestHeads(), QStringList({"6008"})) << "nothing beyond the loop-back test";
        const QStringList boxes = fixture.prompter.boxTexts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes[0].contains("\r\n" + QDir::toNativeSeparators(lookup) + "\r\n")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains("no value is written to the device online")) << boxes[0].toStdString();
        EXPECT_TRUE(AddressLookupMissingText().contains(QDir::toNativeSeparators(lookup)));
        EXPECT_NE(status[1], "Another module answers");
        EXPECT_EQ(SlotRecord(Loop, 2)->default_value, "0") << "nothing stored";
    }
}

// A value typed while the background poll's exchange is on the line: the
// write waits for that exchange's reply and then goes out, and the poll gets
// its own echo all the same. Typed in the pause before the poll's frame goes
// out, the write goes first. The requests of a transfer follow one another
// with nothing between them: there the write is refused and sends nothing.
TEST_F(OnlineWrite, AWriteTypedDuringThePollsExchangeWaitsForItAndGoesOut)
{
    struct Case {
        const char* when;
        bool frameOut; // typed once the device has the poll's request
        bool transfer; // the exchange on the line belongs to a transfer
        OnlineWriteOutcome outcome;
        QStringList heads;
    } cases[] = {
        {"before the poll's frame goes out", false, false, O::Written, {"6008", "6303", "6306", "6008"}},
        {"while the poll's reply is awaited", true, false, O::Written, {"6008", "6008", "6303", "6306"}},
        {"while a transfer's reply is awaited", true, true, O::Busy, {"6008"}},
    };
    int typed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        device.clearRequests();
        device.setReg(LoopSlave, Loop * 4096 + 2, 0);
        SlotRecord(Loop, 2)->default_value = "0";
        const QString value = QString::number(++typed) + ".5";
        bool exchangeOnTheLine = false;
        OnlineWriteOutcome outcome = O::Error;
        ValueEditResult result;
        WaitSpy clock;
        clock.onWait = [&] {
            if (exchangeOnTheLine || !SerialLink().ExchangeBusy || (c.frameOut && device.requestCount() == 0))
                return;
            exchangeOnTheLine = true;
            result = editOnline(Loop, value, &outcome);
        };
        PollHost host;
        bool echoed = false;
        if (c.transfer) {
            SerialLink().TransferRunning = true;
            echoed = LoopBackTest();
            SerialLink().TransferRunning = false;
        } else {
            PollMonitorParameters(host);
            echoed = host.status == "Online";
        }
        EXPECT_TRUE(exchangeOnTheLine);
        EXPECT_TRUE(echoed) << "the interrupted exchange got its own reply";
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(requestHeads(), c.heads);
        if (c.outcome == O::Written) {
            EXPECT_TRUE(result.ok());
            EXPECT_EQ(device.reg(LoopSlave, Loop * 4096 + 2), typed * 10 + 5);
            EXPECT_EQ(SlotRecord(Loop, 2)->default_value, value);
        } else {
            EXPECT_EQ(result.status, ValueEditStatus::NotWritten);
            EXPECT_EQ(SlotRecord(Loop, 2)->default_value, "0");
        }
        EXPECT_FALSE(SerialLink().ExchangeBusy);
    }
}

// The device's line went away and came back under the same path (an adapter
// pulled and plugged in again; here a new pty pair): the next write opens
// the port again and goes out, whether the path is a link that now points
// at the new line or the port map.
TEST_F(OnlineWrite, AWriteAfterTheLineWasReplacedOpensThePortAgainAndGoesOut)
{
    const auto identify = [](ScriptedDevice& d) { d.setReg(LoopSlave, LoopIdentity, 42); };
    for (const bool throughLink : {true, false}) {
        SCOPED_TRACE(throughLink ? "a link to the line" : "the port map");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString link = dir.filePath(QFileInfo(dir.path()).fileName());
        const auto pointAt = [&](const QString& line) {
            if (!throughLink) {
                LinkTestSetup::mapPort(3, line);
                return;
            }
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(line, link));
            LinkTestSetup::mapPort(3, link);
        };
        auto first = std::make_unique<ScriptedDevice>();
        ASSERT_TRUE(first->ok());
        identify(*first);
        pointAt(first->portPath());
        ASSERT_TRUE(OpenPort(PortName(3), QStringLiteral("57600,N,8,1")));
        OnlineWriteOutcome outcome {};
        EXPECT_TRUE(editOnline(Loop, "12.5", &outcome).ok());
        EXPECT_EQ(first->reg(LoopSlave, Loop * 4096 + 2), 125);

        first.reset();
        ScriptedDevice second;
        ASSERT_TRUE(second.ok());
        identify(second);
        pointAt(second.portPath());
        const ValueEditResult r = editOnline(Loop, "20.5", &outcome);
        EXPECT_EQ(outcome, O::Written);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(second.reg(LoopSlave, Loop * 4096 + 2), 205);
        EXPECT_EQ(SlotRecord(Loop, 2)->default_value, "20.5");
        EXPECT_TRUE(SerialLink().PortOpen);
        ClosePort();
    }
}

TEST_F(OnlineWrite, OneOnlineWriteAtATime)
{
    DeviceWrite w;
    w.registerAddress = Loop * 4096 + 2;
    w.functionCode = 6;
    w.value = 9;
    w.valid = true;
    OnlineWriteOutcome nested {};
    const OnlineWriteOutcome outer = SendExpertValue(Loop, w, [&](int, const QString&) {
        // A handler run during the wait starts a second write.
        nested = SendExpertValue(Loop, w);
    });
    EXPECT_EQ(outer, O::Written);
    EXPECT_EQ(nested, O::Busy);
    EXPECT_EQ(requestHeads(), QStringList({"6008", "6303", "6306"}));
}

} // namespace
