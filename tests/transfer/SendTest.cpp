// The whole send against the scripted test device over a pty: the frames of
// a small configuration against a list typed by hand, the full sample
// configuration, every fault of the device's menu at points along the
// sequence, Cancel, parameters that cannot be sent, a wrong bus module, no
// device at all; the writer of one class instance with runs of bits.
#include "assemblies/MonitorParameters.h"
#include "assemblies/MonitorPoll.h"
#include "link/Crc16.h"
#include "link/DeviceCommands.h"
#include "link/LinkState.h"
#include "link/support/LineInMemory.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/WaitSpy.h"
#include "model/Lookups.h"
#include "support/SampleOpenings.h"
#include "transfer/ReadRecipe.h"
#include "transfer/SendInstance.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace DeviceCommands;
using LinkTestSetup::logCount;
using LinkTestSetup::logText;

QString lang(const char* key) { return LangText(QString::fromLatin1(key)); }

// The sixty-four entries of one map block, 0xFFFF where not given.
QVector<quint16> block(std::initializer_list<quint16> first, quint16 last = 0xFFFF)
{
    QVector<quint16> v(first);
    while (v.size() < 63)
        v << 0xFFFF;
    v << last;
    return v;
}

QString oneRegister(quint16 reg, quint16 value) { return WriteRegisters(reg, {value}); }

// A monitor poll that would read slot 1's Input Filter at 0x61 while
// working online with the Monitor Parameters view shown.
struct OnlineHost : MonitorPollHost {
    bool workOnline() const override { return true; }
    bool monitorViewShown() const override { return true; }
    void setLinkStatus(const QString&) override {}
    void stopTimer() override {}
    void startTimer() override {}
    void setTimerInterval(int) override {}
};

class Send : public TransferTest {};

TEST_F(Send, SmallConfigurationGoesOutFrameByFrameAsTypedByHand)
{
    smallConfiguration();
    // A monitored parameter, and a monitor tick at every progress step of
    // the send, as a timer tick during the link's waits would come: it must
    // put no request between the send's.
    EnsureMonitorSlots();
    ASSERT_TRUE(
        DropOnMonitorList(MonitorSlotPosition(1), "1-Par-9-Input-0#T-Input Filter-RW", "Input Filter", false).placed);
    OnlineHost host;
    int ticks = 0;
    progress.changed = [&] {
        ++ticks;
        PollMonitorParameters(host);
        if (statuses.isEmpty() || statuses.last() != progress.status)
            statuses << progress.status;
    };

    const SendResult r = send();
    ASSERT_EQ(r.outcome, SendOutcome::Sent);
    EXPECT_GT(ticks, 40);

    const QStringList expected = {
        Request(0x08, 0x0000, 0x0000),           // loop-back test
        Request(0x03, 0xEF09, 1),                // the bus module's identity
        Request(0x06, 0x0D14, StartSendCommand), // start of the send
        Request(0x06, 0xE4FF, 0x0203),           // bus header: 2 read words, 3 in all
        // Bus module class 0 (EtherNet/IP): address assignment "Fixed" (0),
        // address 192.168 / 1.20, mask 255.255 / 255.0, timeout 1000 ms,
        // watchdog 1 s (code 10; its record stands after class 1's, but the
        // send goes class by class).
        oneRegister(0xE000, 0), oneRegister(0xE001, 0xC0A8), oneRegister(0xE002, 0x0114), oneRegister(0xE003, 0xFFFF),
        oneRegister(0xE004, 0xFF00), oneRegister(0xE005, 1000), oneRegister(0xE006, 10),
        // Class 1: scan time 10.0 ms (the two assembly sizes are read-only).
        oneRegister(0xE102, 100),
        // Word map: Setpoint 0x1201, bit-populated word 0, Range High 0x1002;
        // entry 256 the assembly header word.
        WriteRegisters(0xE400, block({0x1201, 0xAA00, 0x1002})), WriteRegisters(0xE440, block({})),
        WriteRegisters(0xE480, block({})), WriteRegisters(0xE4C0, block({}, 0x0203)),
        // Bit map: bit 00 of the first bit-populated word, Autotune Request
        // (class 2, instance 0, bit 0) of slot 1.
        WriteRegisters(0xE500, block({0x1200})), WriteRegisters(0xE540, block({})), WriteRegisters(0xE580, block({})),
        WriteRegisters(0xE5C0, block({}, 0x0000)), // entry 256: never built
        // Slot 1: its header (the identity), then its classes.
        Request(0x06, 0x1F09, SingleLoopCode),
        // Class 0 in record order: whole degrees (0), sensor Type K (1),
        // range 1370 / -200 (the read-only units between them are not
        // sent), offset 0, filter 0.5 s with one decimal place.
        oneRegister(0x1001, 0), oneRegister(0x1000, 1), oneRegister(0x1002, 1370), oneRegister(0x1003, 0xFF38),
        oneRegister(0x1004, 0), oneRegister(0x1005, 5),
        // Class 1, two outputs, each in record order: function Heat / Cool
        // (1, 2), cycle time 20.0 s, then the output wizard's records: type
        // Relay / Logic (0, 1), usage Heat Power / Cool Power (1, 2), loop 1
        // (0), cycle time 20 s / 1 s (200, 10), four alarm words 0.
        oneRegister(0x1100, 1), oneRegister(0x1101, 200), oneRegister(0x1105, 0), oneRegister(0x1102, 1),
        oneRegister(0x1103, 0), oneRegister(0x1104, 200), oneRegister(0x1106, 0), oneRegister(0x1107, 0),
        oneRegister(0x1108, 0), oneRegister(0x1109, 0), oneRegister(0x1120, 2), oneRegister(0x1121, 200),
        oneRegister(0x1125, 1), oneRegister(0x1122, 2), oneRegister(0x1123, 0), oneRegister(0x1124, 10),
        oneRegister(0x1126, 0), oneRegister(0x1127, 0), oneRegister(0x1128, 0), oneRegister(0x1129, 0),
        // Class 2: heat only (1), setpoint 100, ramp 0.0, band 5.0, 240 s,
        // 60 s, alarm enable word 5; working output and autotune are left out
        // (read-only, volatile).
        oneRegister(0x1200, 1), oneRegister(0x1201, 100), oneRegister(0x1202, 0), oneRegister(0x1203, 50),
        oneRegister(0x1204, 240), oneRegister(0x1205, 60), oneRegister(0x1206, 5),
        // Then the loop wizard's records: the option bits 10 to 15 as coils,
        // their run opened by a zero on the option word (output 1, PID, the
        // rest off), power-fail output 0.0, setpoint 1 chosen, setpoint 2 50,
        // cool band 5.0, bias 0. The fixed units are read-only.
        Request(0x06, 0x120A, 0), Request(0x05, 0x120A, 0), Request(0x05, 0x120B, 0xFF00), Request(0x05, 0x120C, 0),
        Request(0x05, 0x120D, 0), Request(0x05, 0x120E, 0), Request(0x05, 0x120F, 0), oneRegister(0x120B, 0),
        oneRegister(0x120C, 0), oneRegister(0x120D, 50), oneRegister(0x120E, 50), oneRegister(0x120F, 0),
        // Class 4, two alarms: process high at the range high 1370 (the
        // driver's last matching condition), deviation low at 10, hysteresis
        // 2.0, neither inhibited.
        oneRegister(0x1400, 1), oneRegister(0x1401, 1370), oneRegister(0x1402, 20), oneRegister(0x1403, 0),
        oneRegister(0x1420, 4), oneRegister(0x1421, 10), oneRegister(0x1422, 20), oneRegister(0x1423, 0),
        Request(0x06, 0x0D14, EndSendCommand), // end of the send
    };
    EXPECT_EQ(framesWithoutCrc(), expected);

    // What the dialog shows, and the log.
    EXPECT_EQ(statuses, QStringList({lang("DIAG6"), lang("DIAG61"), lang("DIAG62"),
                                     lang("DIAG63") + "1" + lang("DIAG59"), lang("DIAG43")}));
    EXPECT_FALSE(progress.cancelEnabled);
    EXPECT_EQ(progress.overall.maximum, 40);
    EXPECT_EQ(progress.overall.value, 40);
    EXPECT_EQ(progress.step.value, progress.step.maximum);
    const QString log = logText();
    const QStringList order = {lang("DIAG8"),
                               lang("MAIN49"),
                               "Sending: Module -> 9 Class -> 0 Instance -> 0",
                               "Sending : Module -> Bus Module Class -> 4 Instance -> 0",
                               "Sending : Module -> Bus Module Class -> 5 Instance -> 0",
                               lang("DIAG12") + " 1 - TCMSGL100000",
                               "Sending: Module -> 1 Class -> 4 Instance -> 1",
                               lang("MAIN50")};
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype next = log.indexOf(line, at);
        EXPECT_GT(next, at) << line.toStdString();
        at = std::max(at, next);
    }
    EXPECT_EQ(logCount("Sending: Module -> 1 Class -> 6 Instance -> 0"), 1)
        << "an instance without parameters logs only";

    // The device holds what was written, where a read-back looks for it.
    const TransferPhases phases = device.phases();
    EXPECT_EQ(phases.sendsCompleted, 1);
    EXPECT_FALSE(phases.sendOpen);
    EXPECT_EQ(device.reg(0x61, 0x0F09), SingleLoopCode) << "the identity at the module's own address";
    EXPECT_EQ(device.reg(0x60, 0x04FF), 0x0203) << "the assembly header word through module field 0";
    EXPECT_EQ(device.reg(0x60, 0x0400), 0x1201);
    EXPECT_EQ(device.reg(0x61, 0x1201), 100);
    EXPECT_FALSE(SerialLink().TransferRunning);

    // Once the send is over, the same ticks poll (the first one finds where
    // to begin).
    device.clearRequests();
    PollMonitorParameters(host);
    PollMonitorParameters(host);
    EXPECT_TRUE(framesWithoutCrc().contains(Request(0x03, 0x1005, 1).replace(0, 2, "61")));
}

TEST_F(Send, FullSampleConfiguration)
{
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    const SendResult r = send();
    ASSERT_EQ(r.outcome, SendOutcome::Sent) << progress.status.toStdString();
    EXPECT_TRUE(r.skipped.isEmpty());
    EXPECT_EQ(device.commandWords(), QVector<quint16>({StartSendCommand, EndSendCommand}));
    EXPECT_EQ(progress.overall.maximum, 60) << "three loop modules";
    EXPECT_EQ(progress.overall.value, 60);
    // Every module's identity, the maps, values of each module.
    EXPECT_EQ(device.reg(0x60, 0x1F09), 17);
    EXPECT_EQ(device.reg(0x60, 0x2F09), 18);
    EXPECT_EQ(device.reg(0x60, 0x4F09), 19);
    EXPECT_EQ(device.reg(0x60, 0x3F09), 0) << "slot 3 is empty";
    EXPECT_EQ(device.reg(0x60, 0xE4FF), 0x0406);
    EXPECT_EQ(device.reg(0x60, 0xE405), 0x4221);
    EXPECT_EQ(device.reg(0x60, 0xE501), 0x4200);
    EXPECT_EQ(device.reg(0x60, 0xE001), 2560) << "address half 10.0 of the bus module";
    EXPECT_EQ(device.reg(0x60, 0x1000), 0) << "slot 1 sensor Type J";
    EXPECT_EQ(device.reg(0x60, 0x1101), 125) << "slot 1 cycle time 12.5";
    EXPECT_EQ(device.reg(0x60, 0x2140), 3) << "slot 2, third output: Alarm";
    EXPECT_EQ(device.reg(0x60, 0x4005), 5) << "slot 4: input filter 0.5 s with one decimal place";
    EXPECT_EQ(device.reg(0x60, 0x4221), 85) << "slot 4, setpoint of loop 2";

    // The same send on a line in memory, which the tests of what follows a
    // send fill the device with, writes the same frames (a frame tried
    // again over the pty, when a reply came late, counted once).
    ScriptedDevice inMemory;
    inMemory.setRoutesModules(true);
    inMemory.setReg(0x60, 0xEF09, EtherNetIPCode);
    SendResult again;
    ASSERT_TRUE(OverLineInMemory(inMemory, [&] { again = send(); }));
    EXPECT_EQ(again.outcome, SendOutcome::Sent);
    QStringList overPty = framesWithoutCrc();
    overPty.erase(std::unique(overPty.begin(), overPty.end()), overPty.end());
    EXPECT_EQ(FramesWithoutCrc(inMemory), overPty);
    EXPECT_EQ(inMemory.commandWords(), device.commandWords());
}

// Every fault of the device's menu at a point of the sequence: no success,
// the status line and the log say there was no answer, and the end of the
// send is never written.
struct FaultPoint {
    const char* name;
    quint8 function;
    quint16 address;
    int value; // of an 8-byte request; -1: any
    SendOutcome outcome;
};

class SendFaults : public TransferTest, public ::testing::WithParamInterface<FaultPoint> {};

TEST_P(SendFaults, EveryFaultEndsTheSendWithoutSuccess)
{
    smallConfiguration();
    const FaultPoint point = GetParam();
    const DeviceFault faults[] = {
        // Split and Delay: the rest of the answer comes only after the
        // client's last try.
        {DeviceFault::Silent},    {DeviceFault::WrongId, 0x61}, {DeviceFault::Exception, 4}, {DeviceFault::BadCrc},
        {DeviceFault::Truncated}, {DeviceFault::Split, 400},    {DeviceFault::Garbage, 2},   {DeviceFault::Delay, 1000},
    };
    for (const DeviceFault& fault : faults) {
        SCOPED_TRACE(int(fault.kind));
        device.clearRequests();
        State().diagnosticsLog.clearSessionText();
        statuses.clear();
        progress = TransferProgress();
        progress.changed = [this] { statuses << progress.status; };
        const quint8 fn = point.function;
        const quint16 address = point.address;
        const int value = point.value;
        device.faultWhen(
            [fn, address, value](const QByteArray& f) {
                return ScriptedDevice::functionOf(f) == fn && ScriptedDevice::addressOf(f) == address
                       && (value < 0 || (quint8(f.at(4)) << 8 | quint8(f.at(5))) == value);
            },
            fault, 6); // every try, the one after a silent request opened the port again included
        const QVector<quint16> commandsBefore = device.commandWords();

        const SendResult r = send();
        EXPECT_EQ(r.outcome, point.outcome);
        // Stopped after the device took the start of the send: part of the
        // new configuration may be on the device.
        const bool partly = point.value != StartSendCommand && point.outcome == SendOutcome::NoAnswer;
        const QString partlySent =
            QStringLiteral("The device may now hold part of the new configuration; a full send puts it right.");
        EXPECT_EQ(progress.status, partly ? lang("DIAG4") + " " + partlySent : lang("DIAG4"));
        EXPECT_EQ(logCount(partlySent), partly ? 1 : 0);
        EXPECT_FALSE(statuses.contains(lang("DIAG43")));
        EXPECT_TRUE(progress.cancelEnabled);
        EXPECT_GE(logCount(lang("DIAG4")), 5) << "a line for each try";
        // The failed request was the last one: nothing was sent after it.
        const QByteArray last = device.requests().last();
        EXPECT_EQ(ScriptedDevice::functionOf(last), fn);
        EXPECT_EQ(ScriptedDevice::addressOf(last), address);
        // A send that ended early never wrote its end (the device took the
        // end word itself where only its answer went wrong).
        const QVector<quint16> commands = device.commandWords().mid(commandsBefore.size());
        if (point.value != EndSendCommand)
            EXPECT_FALSE(commands.contains(EndSendCommand));
        EXPECT_FALSE(SerialLink().TransferRunning);
        device.waitIdle(2000); // a late answer is not left for the next case
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, SendFaults,
    ::testing::Values(FaultPoint {"IdentityRead", 0x03, 0xEF09, -1, SendOutcome::IdentityNoAnswer},
                      FaultPoint {"StartOfSend", 0x06, CommandRegister, StartSendCommand, SendOutcome::NoAnswer},
                      FaultPoint {"BusHeader", 0x06, 0xE4FF, -1, SendOutcome::NoAnswer},
                      FaultPoint {"SecondWordMapBlock", 0x10, 0xE440, -1, SendOutcome::NoAnswer},
                      FaultPoint {"LoopHeader", 0x06, 0x1F09, -1, SendOutcome::NoAnswer},
                      FaultPoint {"LoopParameter", 0x10, 0x1201, -1, SendOutcome::NoAnswer},
                      FaultPoint {"EndOfSend", 0x06, CommandRegister, EndSendCommand, SendOutcome::NoAnswer}),
    [](const ::testing::TestParamInfo<FaultPoint>& info) { return std::string(info.param.name); });

// A send or a read-back started while the background poll's loop-back is on
// the line (the menu command chosen during that request's wait): it waits
// for the request's reply, then goes out whole, and the poll gets its echo.
TEST_F(Send, ATransferStartedDuringThePollsRequestWaitsForItAndGoesOut)
{
    smallConfiguration();
    const struct {
        const char* name;
        std::function<bool()> run;
    } transfers[] = {
        {"a send", [this] { return send().ok(); }},
        {"a read-back", [this] { return ReadDeviceRecipe(progress).ok(); }},
    };
    for (const auto& t : transfers) {
        SCOPED_TRACE(t.name);
        device.clearRequests();
        bool started = false, done = false;
        WaitSpy clock;
        clock.onWait = [&] {
            if (started || !SerialLink().ExchangeBusy || device.requestCount() == 0)
                return;
            started = true;
            done = t.run();
        };
        EXPECT_TRUE(LoopBackTest()) << "the poll's own echo";
        EXPECT_TRUE(started);
        EXPECT_TRUE(done);
        EXPECT_EQ(FramesWithoutCrc(device).value(0), Request(0x08, 0, 0)) << "the poll's request went first";
    }
    EXPECT_EQ(device.phases().sendsCompleted, 1);
    EXPECT_EQ(device.phases().readsCompleted, 1);
}

TEST_F(Send, OneMissedTryIsRecovered)
{
    smallConfiguration();
    device.faultWhen([](const QByteArray& f) { return ScriptedDevice::addressOf(f) == 0x1201; }, {DeviceFault::BadCrc},
                     1);
    EXPECT_EQ(send().outcome, SendOutcome::Sent);
    EXPECT_EQ(device.reg(0x61, 0x1201), 100);
}

TEST_F(Send, NoDeviceNothingSent)
{
    smallConfiguration();
    device.setAlways({DeviceFault::Silent});
    const SendResult r = send();
    EXPECT_EQ(r.outcome, SendOutcome::LoopBackFailed);
    EXPECT_EQ(progress.status, lang("DIAG4"));
    EXPECT_TRUE(progress.cancelEnabled);
    for (const QString& f : framesWithoutCrc())
        EXPECT_EQ(f, Request(0x08, 0, 0));
}

TEST_F(Send, AnotherBusModuleIsNotWritten)
{
    smallConfiguration();
    device.setReg(0x60, 0xEF09, 34);
    const SendResult r = send();
    EXPECT_EQ(r.outcome, SendOutcome::IdentityMismatch);
    EXPECT_EQ(progress.status, lang("DIAG9"));
    EXPECT_EQ(framesWithoutCrc(), QStringList({Request(0x08, 0, 0), Request(0x03, 0xEF09, 1)}));
    EXPECT_EQ(logCount(lang("DIAG9")), 1);
}

// Cancel stops the send before its next request, and the session log ends
// saying so: after the start of the send that the device holds part of the
// new configuration (its start word written, no end word), before it that
// nothing was written.
TEST_F(Send, CancelStopsBeforeTheNextRequestAndTheLogSaysWhatTheDeviceHolds)
{
    const QString partly = "The send was cancelled after its start was signalled to the device, and its end was "
                           "not signalled. The device may now hold part of the new configuration; a full send puts "
                           "it right.";
    const QString nothing = "The send was cancelled before anything was written to the device.";
    const struct {
        const char* what;
        QString cancelAt; // the status at which Cancel is pressed; empty: before the send
        QVector<quint16> commands;
        QString said;
    } cases[] = {
        {"before the send", "", {}, nothing},
        {"while the maps go out", lang("DIAG62"), {StartSendCommand}, partly},
        {"while a loop module goes out", lang("DIAG63") + "1" + lang("DIAG59"), {StartSendCommand}, partly},
    };
    smallConfiguration();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device.clearRequests();
        const qsizetype wordsBefore = device.commandWords().size();
        State().diagnosticsLog.clearSessionText();
        Transfer().SendCancelled = c.cancelAt.isEmpty();
        int requestsAtCancel = c.cancelAt.isEmpty() ? 0 : -1;
        progress.changed = [&] {
            if (progress.status == c.cancelAt && requestsAtCancel < 0) {
                Transfer().SendCancelled = true;
                requestsAtCancel = device.requestCount();
            }
        };
        const SendResult r = send();
        progress.changed = nullptr;
        Transfer().SendCancelled = false;
        EXPECT_EQ(r.outcome, SendOutcome::Cancelled);
        EXPECT_EQ(device.requestCount(), requestsAtCancel) << "no request after Cancel";
        EXPECT_EQ(device.commandWords().mid(wordsBefore), c.commands);
        EXPECT_EQ(device.phases().sendOpen, !c.commands.isEmpty()) << "the start word written, no end word";
        EXPECT_TRUE(LinkTestSetup::logText().endsWith("\r\n\r\n" + c.said))
            << LinkTestSetup::logText().right(400).toStdString();
    }
}

// Cancel pressed while the device has gone silent: the try on the line is
// the last, the send ends as cancelled (not as a failure of the silence),
// and the session log holds one line for each frame that went out, the
// unanswered try, and what the device holds: nothing, no value (its start
// unanswered), or part of the new configuration (its start taken).
TEST_F(Send, CancelOnASilentDeviceIsLoggedAsCancelledWithTheFramesThatWentOut)
{
    const QString nothing = "The send was cancelled before anything was written to the device.";
    const QString startUnanswered = "The send was cancelled while it waited for the device's answer to its start: the "
                                    "device did not confirm the start of the send, and no value of the new "
                                    "configuration was written to it.";
    const QString partly = "The send was cancelled after its start was signalled to the device, and its end was "
                           "not signalled. The device may now hold part of the new configuration; a full send puts "
                           "it right.";
    const QString endUnanswered = "The send was cancelled while it waited for the device's answer to its end: the "
                                  "device did not confirm the end of the send. The device may now hold part of the "
                                  "new configuration; a full send puts it right.";
    enum Line {
        Single,
        Block,
        LoopBackLine
    };
    const struct {
        const char* what;
        QString silentFrom;
        Line line;
        QString said;
        bool startTaken;
    } cases[] = {
        {"at the loop-back test", Request(0x08, 0, 0), LoopBackLine, nothing, false},
        {"at the start word", Request(0x06, 0x0D14, StartSendCommand), Single, startUnanswered, false},
        {"at a loop module's header", Request(0x06, 0x1F09, SingleLoopCode), Single, partly, true},
        {"at a loop module's value", oneRegister(0x1002, 1370), Block, partly, true},
        {"at the end word", Request(0x06, 0x0D14, EndSendCommand), Single, endUnanswered, true},
    };
    smallConfiguration();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        State().diagnosticsLog.clearSessionText();
        const int sendsStarted = device.phases().sendsStarted;
        SendResult r;
        Transfer().SendCancelled = false;
        const QVector<QByteArray> wire = cancelWhenSilent(
            c.silentFrom,
            [] {
                Transfer().SendCancelled = true;
                SerialLink().CommsFailed = true;
            },
            [&] { r = send(); });
        Transfer().SendCancelled = false;
        EXPECT_EQ(r.outcome, SendOutcome::Cancelled);
        ASSERT_FALSE(wire.isEmpty());
        const QByteArray& last = wire.last();
        EXPECT_EQ(BytesToHex(last.left(last.size() - 2)), c.silentFrom) << "no try after the cancel";
        EXPECT_EQ(wire.count(last), 1) << "the cancelled try went out once";
        EXPECT_EQ(device.phases().sendsStarted - sendsStarted, c.startTaken ? 1 : 0);
        EXPECT_EQ(device.phases().sendOpen, c.startTaken) << "no end word taken";

        // Every frame but the loop-back test's has its one sent line.
        EXPECT_EQ(logCount("Sent:"), wire.size() - 1);
        const QStringList tail =
            c.line == LoopBackLine
                ? QStringList {"Loopback Test   " + c.silentFrom, "Loopback Response   ", c.said}
                : QStringList {(c.line == Single ? "Sent:             " : "Sent:         ") + LoggedBytes(last),
                               lang("DIAG4"), c.said};
        EXPECT_EQ(LogLinesFrom(tail.first()), tail) << logText().right(600).toStdString();
    }
}

TEST_F(Send, ParametersThatCannotBeSentAreNamedAndLeftOut)
{
    smallConfiguration();
    // Stored as an open or an edit stores them: value and raw value alike.
    SlotRecord(1, 15)->default_value = SlotRecord(1, 15)->raw_Value = "abc"; // Setpoint
    SlotRecord(1, 17)->default_value = SlotRecord(1, 17)->raw_Value = "";    // Proportional Band
    const SendResult r = send();
    EXPECT_EQ(r.outcome, SendOutcome::ParametersSkipped);
    ASSERT_EQ(r.skipped.size(), 2);
    EXPECT_EQ(r.skipped[0], "Zone 1 (slot 1), record 15 Setpoint: the value \"abc\" is not a number");
    EXPECT_TRUE(r.skipped[1].startsWith("Zone 1 (slot 1), record 17 Proportional Band")) << r.skipped[1].toStdString();
    EXPECT_TRUE(progress.status.startsWith("The configuration was not completely sent: 2 parameters"));
    EXPECT_TRUE(progress.status.contains(r.skipped[0]));
    EXPECT_TRUE(progress.cancelEnabled);
    EXPECT_EQ(logCount("Not sent: Zone 1 (slot 1), record 15 Setpoint"), 1);
    // The rest went out; the device was not told the send is complete.
    EXPECT_EQ(device.reg(0x61, 0x1202), 0);
    EXPECT_EQ(device.reg(0x61, 0x1204), 240);
    EXPECT_FALSE(framesWithoutCrc().contains(oneRegister(0x1201, 100)));
    EXPECT_EQ(device.commandWords(), QVector<quint16> {StartSendCommand});
}

// A module whose driver file did not load at the open is kept as the file
// stored it, and nothing of it goes to the device: a loop module is named
// with the number of values it stores and every data-assembly word and bit
// left free for it, counted apart from the parameters (not as "1 parameter");
// the rest goes out and the end of the send is not signalled; without the
// bus module's driver nothing goes on the line at all.
TEST_F(Send, AModuleKeptWithoutItsDriverIsNamedAndNothingOfItIsSent)
{
    const QString loopDriver = inst.install.path("data/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml");
    ASSERT_TRUE(QFile::remove(loopDriver));
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    ASSERT_TRUE(SlotModuleKept(1));
    SendResult r = send();
    EXPECT_EQ(r.outcome, SendOutcome::ParametersSkipped) << progress.status.toStdString();
    EXPECT_TRUE(r.skipped.isEmpty()) << "no parameter of a fitted module was left out";
    ASSERT_EQ(r.leftOutModules.size(), 1);
    EXPECT_EQ(r.leftOutModules[0],
              "slot 1 (TCMSGL100000, Furnace Zone 1): the module's driver files did not load; its 27 stored values "
              "are kept as stored and not sent; the data-assembly entries that name it are left free: "
              "read word 1 (Range High<Furnace Zone 1,Input-1>), read word 3 bit 00 (Autotune Request<Furnace "
              "Zone 1,Control-1>), write word 1 (Setpoint<Furnace Zone 1,Control-1>)");
    EXPECT_TRUE(progress.status.startsWith("The configuration was not completely sent: 1 module was left out "
                                           "without its driver files (listed in the session log)"))
        << progress.status.toStdString();
    EXPECT_FALSE(progress.status.contains("parameter")) << progress.status.toStdString();
    EXPECT_TRUE(progress.status.contains(r.leftOutModules[0]));
    EXPECT_GE(logCount(r.leftOutModules[0]), 1) << "in the session log";
    // No request names a register of slot 1.
    for (const QString& f : framesWithoutCrc())
        EXPECT_NE(f.mid(4, 1), "1") << f.toStdString();
    EXPECT_EQ(device.reg(0x60, 0x1F09), 0);
    // Its words and bits are free in the maps; the others' are sent.
    EXPECT_EQ(device.reg(0x60, 0xE400), 0xFFFF) << "read word 1: Range High of slot 1";
    EXPECT_EQ(device.reg(0x60, 0xE402), 0xAA00) << "read word 3: a bit-populated word";
    EXPECT_EQ(device.reg(0x60, 0xE404), 0xFFFF) << "write word 1: Setpoint of slot 1";
    EXPECT_EQ(device.reg(0x60, 0xE405), 0x4221);
    EXPECT_EQ(device.reg(0x60, 0xE500), 0xFFFF) << "bit 00: Autotune Request of slot 1";
    EXPECT_EQ(device.reg(0x60, 0xE501), 0x4200);
    EXPECT_EQ(device.reg(0x60, 0x2F09), 18);
    EXPECT_EQ(device.reg(0x60, 0x4F09), 19);
    EXPECT_EQ(device.commandWords(), QVector<quint16> {StartSendCommand});
    EXPECT_EQ(progress.overall.value, progress.overall.maximum);
    // With a parameter of a fitted module that cannot be sent as well, each
    // is counted as what it is.
    SlotRecord(2, 15)->default_value = "abc";
    SlotRecord(2, 15)->raw_Value = "abc";
    device.clearRequests();
    r = send();
    ASSERT_EQ(r.skipped.size(), 1);
    EXPECT_EQ(r.leftOutModules.size(), 1);
    EXPECT_TRUE(progress.status.startsWith("The configuration was not completely sent: 1 module was left out "
                                           "without its driver files, and 1 parameter could not be sent and was "
                                           "left out (listed in the session log)"))
        << progress.status.toStdString();
    EXPECT_TRUE(progress.status.contains(r.leftOutModules[0] + " " + r.skipped[0]));

    const QString busDriver = inst.install.path("data/Drivers/GWENETIP/En/GWENETIP_drv_En.xml");
    ASSERT_TRUE(
        QFile::copy(TempInstallation::sourceData() + "/Drivers/TCMSGL100000/En/TCMSGL100000_drv_En.xml", loopDriver));
    ASSERT_TRUE(QFile::remove(busDriver));
    ASSERT_TRUE(inst.open(inst.install.path("data/full-system.qrv")));
    ASSERT_TRUE(SlotModuleKept(9));
    device.clearRequests();
    r = send();
    EXPECT_EQ(r.outcome, SendOutcome::NotPrepared);
    EXPECT_EQ(r.detail, "slot 9 (GWENETIP, Line Gateway): the module's driver files did not load; its 12 stored "
                        "values are kept as stored and not sent");
    EXPECT_EQ(framesWithoutCrc(), QStringList {}) << "not even the loop-back test";
}

// A configuration without a bus module (an empty bus slot, as a file may
// store it) has nothing to send through: the send says so before its first
// frame, not that the bus module connected is another.
TEST_F(Send, AConfigurationWithoutABusModuleSaysSoBeforeItsFirstFrame)
{
    QFile sample(inst.install.path("data/full-system.qrv"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray bytes = sample.readAll();
    const qsizetype start = bytes.indexOf("<BCM-Module");
    const qsizetype end = bytes.indexOf("</BCM-Module>");
    ASSERT_TRUE(start >= 0 && end > start);
    bytes.replace(start, end + 13 - start, "<BCM-Module Name=\"No Module\"/>");
    ASSERT_TRUE(inst.open(inst.install.write("data/no-bus.qrv", bytes)));
    ASSERT_EQ(Slots().SlotModuleType[BusSlot], "NULL");
    inst.prompter.clear();
    const SendResult r = send();
    EXPECT_EQ(r.outcome, SendOutcome::NotPrepared);
    const QString why = "the configuration has no bus module, and everything is sent through it";
    EXPECT_EQ(r.detail, why);
    EXPECT_EQ(progress.status, "The configuration was not sent: " + why + ".");
    EXPECT_EQ(framesWithoutCrc(), QStringList {}) << "nothing on the line";
}

// A bus module that is not installed is kept as the file stores it; the send
// stops before its first frame and says why, with no trapped failure.
TEST_F(Send, ABusModuleThatIsNotInstalledStopsTheSendBeforeItsFirstFrame)
{
    ASSERT_TRUE(inst.open(inst.install.write("data/unknown-bus.qrv", UnknownBusModuleSample())));
    ASSERT_TRUE(SlotModuleKept(9));
    inst.prompter.clear();
    const SendResult r = send();
    EXPECT_EQ(r.outcome, SendOutcome::NotPrepared);
    const QString why = "slot 9 (GWZZZZ, Line Profibus Gateway): the module is not installed; its 10 stored values "
                        "are kept as stored and not sent";
    EXPECT_EQ(r.detail, why);
    EXPECT_EQ(progress.status, "The configuration was not sent: " + why + ".");
    EXPECT_GE(logCount(why), 1) << "in the session log";
    EXPECT_EQ(framesWithoutCrc(), QStringList {}) << "nothing on the line";
    EXPECT_TRUE(inst.prompter.shown.isEmpty()) << inst.prompter.boxTexts().join("\n").toStdString();
}

// A loop module named in the bus slot is kept as the file stores it: the
// send stops before its first frame and says what stands in the slot,
// whichever sample and locale.
TEST_F(Send, ALoopModuleInTheBusSlotStopsTheSendBeforeItsFirstFrame)
{
    int samples = 0;
    for (const SampleOpening& sample : SampleOpenings()) {
        const QByteArray source = SampleWithBusModuleNamed(sample.file, "TCMSGL100000");
        if (source.isEmpty())
            continue;
        SCOPED_TRACE((sample.file + " in \"" + sample.separator + "\"").toStdString());
        ++samples;
        const qsizetype start = source.indexOf("<BCM-Module");
        const QByteArray bus = source.mid(start, source.indexOf("</BCM-Module>") - start);
        const qsizetype name = bus.indexOf("ModName=\"") + 9;
        const QString module = QString::fromUtf8(bus.mid(name, bus.indexOf('"', name) - name));
        SetDecimalSeparator(sample.separator);
        ASSERT_TRUE(inst.open(inst.install.write("data/loop-in-bus-slot.qrv", source)));
        ASSERT_TRUE(SlotModuleKept(9));
        inst.prompter.clear();
        device.clearRequests();
        const SendResult r = send();
        EXPECT_EQ(r.outcome, SendOutcome::NotPrepared);
        const QString why = QStringLiteral("slot 9 (TCMSGL100000, %1): the module is a loop module, not a bus module; "
                                           "its %2 stored values are kept as stored and not sent")
                                .arg(module)
                                .arg(bus.count("<Parameter "));
        EXPECT_TRUE(r.detail.startsWith(why)) << r.detail.toStdString();
        EXPECT_EQ(progress.status, "The configuration was not sent: " + r.detail + ".");
        EXPECT_EQ(framesWithoutCrc(), QStringList {}) << "nothing on the line";
        EXPECT_TRUE(inst.prompter.shown.isEmpty()) << inst.prompter.boxTexts().join("\n").toStdString();
    }
    SetDecimalSeparator(".");
    EXPECT_EQ(samples, 10);
}

TEST_F(Send, NothingIsWrittenWhenTheSendCannotBePrepared)
{
    smallConfiguration();
    struct Case {
        const char* why;
        std::function<void()> spoil, mend;
        QString detail;
    };
    const Case cases[] = {
        {"a header value that is not a number", [] { SlotRecord(1, 1)->default_value = "x"; },
         [] { SlotRecord(1, 1)->default_value = "17"; }, "module headers"},
        {"a loop module id without its loop count", [] { Slots().SlotModuleType[2] = "SHORT"; },
         [] { Slots().SlotModuleType[2] = "NULL"; }, "loop count"},
        {"no class list", [this] { QFile::remove(inst.install.path("data/core/En/Class_Lookup.xml")); }, [] {},
         "class list could not be read: " + QDir::toNativeSeparators(ClassLookupFile()) + " does not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        device.clearRequests();
        c.spoil();
        const SendResult r = send();
        EXPECT_EQ(r.outcome, SendOutcome::NotPrepared);
        EXPECT_TRUE(r.detail.contains(c.detail)) << r.detail.toStdString();
        EXPECT_TRUE(progress.status.startsWith("The configuration was not sent: "));
        EXPECT_EQ(framesWithoutCrc(), QStringList {Request(0x08, 0, 0)}) << "the loop-back test only";
        c.mend();
    }
    // The send's own report names the class list: no box besides it.
    EXPECT_EQ(inst.prompter.boxCount("Failed to load xml data from file."), 0);
}

TEST_F(Send, OneTransferAtATime)
{
    smallConfiguration();
    SendResult inner;
    bool tried = false;
    progress.changed = [&] {
        if (!tried) {
            tried = true;
            TransferProgress other;
            inner = SendDeviceRecipe(other);
        }
    };
    EXPECT_EQ(send().outcome, SendOutcome::Sent);
    EXPECT_EQ(inner.outcome, SendOutcome::Busy);
}

// The writer of one class instance, on descriptors made by hand.
class Instance : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        Slots().SlotModuleType[3] = "TCMSGL100000";
        Slots().SlotModuleName[3] = "Three";
    }
    // Descriptors of class 2, instance 1 of slot 3: (record, address, bit
    // offset, "BIT"/"WORD", value and raw value).
    void fit(const QVector<HandRecord>& records, const QStringList& raws)
    {
        FitByHand(3, "TCMSGL100000", "Three", records);
        for (int i = 0; i < raws.size(); ++i)
            SlotRecord(3, records[i].record)->default_value = SlotRecord(3, records[i].record)->raw_Value = raws[i];
    }
};

TEST_F(Instance, RunsOfBitsOpenWithAZeroWrite)
{
    fit({{1, 2, 1, 3, 5, "BIT"},
         {2, 2, 1, 20, 5, "BIT"},
         {3, 2, 1, 4},
         {4, 2, 1, 6, 2, "BIT"},
         {5, 2, 1, 7},
         {6, 2, 1, 8, 1, "BIT"},
         {7, 2, 1, 9, 3, "BIT"},
         {8, 2, 0, 1},
         {9, 3, 1, 1}},
        {"1", "0", "-5", "1", "x", "0", "1", "7", "7"});
    SlotRecord(3, 5)->configuration_wizard_access = "RO"; // left out: neither closes nor opens a run
    SlotRecord(3, 3)->control_type = "TEXT";
    SlotRecord(3, 3)->decimal_points = 1;
    SlotRecord(3, 3)->minimum_value = "-10"; // -5 lies within its limits
    SendSession session(progress);
    const StepResult r = SendCurrentInstance(session, 3, 2, 2);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(framesWithoutCrc(), QStringList({
                                      Request(0x06, 0x3225, 0), // the run opens at coil 5 (address 3 < 16)
                                      Request(0x05, 0x3225, 0xFF00),
                                      Request(0x05, 0x3235, 0x0000), // address 20: bit 5 + 16
                                      oneRegister(0x3224, 0xFFCE),   // -5 with one decimal place closes the run
                                      Request(0x06, 0x3222, 0),      // a new run
                                      Request(0x05, 0x3222, 0xFF00),
                                      Request(0x05, 0x3221, 0x0000), // record 5 left out between them
                                      Request(0x05, 0x3223, 0xFF00),
                                  }));
    EXPECT_EQ(progress.step.value, 7) << "one step per descriptor of the instance, sent or not";
    EXPECT_TRUE(session.skipped.isEmpty());
    EXPECT_EQ(logCount("Sending: Module -> 3 Class -> 2 Instance -> 1"), 1);

    // An instance without parameters logs its line only.
    device.clearRequests();
    EXPECT_TRUE(SendCurrentInstance(session, 3, 5, 1).done());
    EXPECT_EQ(device.requestCount(), 0);
    EXPECT_EQ(logCount("Sending: Module -> 3 Class -> 5 Instance -> 0"), 1);
}

TEST_F(Instance, WhatCannotBeSentIsSkippedAndTheRestGoesOut)
{
    fit({{1, 2, 0, 1}, {2, 2, 0, 2, 0, "BIT"}, {3, 2, 0, 40}, {4, 2, 0, 4}, {5, 2, 0, 5}},
        {"12.5.1", "2", "1", "192.999", "00a3"});
    SlotRecord(3, 4)->control_type = "IP";
    SlotRecord(3, 5)->control_type = "HEX";
    SendSession session(progress);
    ASSERT_TRUE(SendCurrentInstance(session, 3, 2, 1).done());
    EXPECT_EQ(framesWithoutCrc(), QStringList {oneRegister(0x3205, 0x00A3)}) << "the HEX value as its number";
    ASSERT_EQ(session.skipped.size(), 4);
    EXPECT_TRUE(session.skipped[0].endsWith("not a number"));
    EXPECT_TRUE(session.skipped[1].endsWith("the bit value \"2\" is neither 0 nor 1"));
    EXPECT_TRUE(session.skipped[2].contains("do not fit a register number")) << "address 40 would carry into the class";
    EXPECT_TRUE(session.skipped[3].contains("above 255"));
    EXPECT_TRUE(session.skipped[0].startsWith("Three (slot 3), record 1")) << session.skipped[0].toStdString();
}

TEST_F(Instance, TheZeroWriteOfARunIsChecked)
{
    fit({{1, 2, 0, 1, 0, "BIT"}, {2, 2, 0, 2}}, {"1", "5"});
    device.faultWhen([](const QByteArray& f) { return ScriptedDevice::functionOf(f) == 0x06; }, {DeviceFault::Silent},
                     6);
    SendSession session(progress);
    const StepResult r = SendCurrentInstance(session, 3, 2, 1);
    EXPECT_EQ(r.end, StepResult::End::Failed);
    EXPECT_EQ(r.reply.kind, ModbusReply::Kind::NoAnswer);
    EXPECT_EQ(device.requestCount(), 6)
        << "five tries of the zero write and one more on the port opened again, nothing after";
}

} // namespace
