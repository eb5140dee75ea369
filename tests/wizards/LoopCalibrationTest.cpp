// The loop calibration sequence against the scripted test device over a pty,
// and the wizard's screens and endings.
#include "wizards/LoopCalibration.h"

#include "link/Crc16.h"
#include "link/LinkHold.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "model/ProgramState.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/ScriptedDevice.h"
#include "link/support/WaitSpy.h"
#include "editing/WizardSupport.h"
#include "wizards/support/WizardFixtures.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace LinkTestSetup;

void PrintTo(CalibrationEnding e, std::ostream* os)
{
    static const char* names[] = {"None",     "Success",  "DeviceFailure", "EchoMismatch", "Failure",
                                  "LinkDown", "TimedOut", "Cancelled",     "Offline"};
    *os << names[int(e)];
}

namespace {

constexpr int Slot = 2;         // TCMPRO100011, module type code 18
constexpr quint8 Module = 0x62; // its own slave address
const QString Key = "TCMPRO100011_WIZ_LOOPCALIB-2";

class Calibration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sample.open("full-system.qrv"));
        Flags().ConfigurationModified = false;
        ASSERT_TRUE(device.ok());
        ASSERT_TRUE(OpenDeviceLink(device.portPath()));
        device.setReg(Module, IdentityRegister(Slot), 18);
        LoadWizardAddressBuffer(); // as the wizard's opening does
        State().diagnosticsLog.clearSessionText();
    }
    void TearDown() override { CloseDeviceLink(); }

    CalibrationRun run(const QString& loop = "Loop 1", const QString& phase = "Input Zero",
                       const QString& code = "1A2B")
    {
        return CalibrationRun {Slot, "TCMPRO100011", loop, phase, code};
    }

    // The requests the device got, as hex, without their CRC.
    QStringList requests()
    {
        QStringList out;
        for (const QByteArray& r : device.requests())
            out << QString::fromLatin1(r.left(r.size() - 2).toHex().toUpper());
        return out;
    }

    // The same without the link tests (function 8), which the link tries
    // again when a reply is late on a loaded machine.
    QStringList requestsPastTheLinkTest()
    {
        QStringList out = requests();
        out.removeIf([](const QString& q) { return q.mid(2, 2) == "08"; });
        return out;
    }

    // The session log's lines with the time of day masked.
    QStringList logLines()
    {
        QString text = logText();
        text.replace(QRegularExpression("\\d\\d:\\d\\d:\\d\\d"), "hh:mm:ss");
        QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
        // Only the wizard's own lines: the link's "Sent:"/"Received:" and
        // loop-back lines are the link's business.
        QStringList own;
        for (const QString& l : lines)
            if (!l.contains("Sent:") && !l.contains("Received:") && !l.contains("Loopback"))
                own << l;
        return own;
    }

    SampleConfiguration sample;
    ScriptedDevice device;
};

TEST_F(Calibration, SuccessAfterBusyPolls)
{
    device.scriptReads(Module, CodeRegister(1), {0xCAFE, 0xCAFE, 0xCAFE, 0xFFFF});
    const QStringList before = [] {
        QStringList v;
        for (const auto& d : LiveDescriptors())
            v << d->default_value + "/" + d->raw_Value;
        return v;
    }();
    EXPECT_EQ(RunCalibration(run()), CalibrationEnding::Success);
    EXPECT_EQ(requests().value(0), "600800000000"); // link test at the bus module
    EXPECT_EQ(requestsPastTheLinkTest(),
              (QStringList {
                  "62032F090001", // identity, at the module's own address
                  "62060E180001", // phase "Input Zero" = 1, loop 1
                  "62060E191A2B", // access code
                  "62030E190001", "62030E190001", "62030E190001", "62030E190001", // status polls
              }));
    EXPECT_EQ(logLines(), (QStringList {
                              "Loop calibration",
                              "Loop Calibration  STARTED hh:mm:ss",
                              "Loop Calibration  STARTED hh:mm:ss",
                              "Calibration in progress hh:mm:ss",
                              "Calibration in progress hh:mm:ss",
                              "Calibration in progress hh:mm:ss",
                              "Calibration completed successfully. hh:mm:ss",
                          }));
    // The configuration is untouched.
    QStringList after;
    for (const auto& d : LiveDescriptors())
        after << d->default_value + "/" + d->raw_Value;
    EXPECT_EQ(after, before);
    EXPECT_FALSE(Flags().ConfigurationModified);
}

// Started while the background poll's loop-back is on the line (the
// wizard's Start pressed during that request's wait): the calibration waits
// for the request's reply and then runs through.
TEST_F(Calibration, StartedDuringThePollsRequestItWaitsForItAndRuns)
{
    device.scriptReads(Module, CodeRegister(1), {0xFFFF});
    CalibrationEnding ending = CalibrationEnding::None;
    bool started = false;
    WaitSpy clock;
    clock.onWait = [&] {
        if (started || !SerialLink().ExchangeBusy || device.requestCount() == 0)
            return;
        started = true;
        ending = RunCalibration(run());
    };
    EXPECT_TRUE(LoopBackTest()) << "the poll's own echo";
    EXPECT_TRUE(started);
    EXPECT_EQ(ending, CalibrationEnding::Success);
    EXPECT_EQ(requestsPastTheLinkTest().value(1), "62060E180001") << "the phase went out";
}

TEST_F(Calibration, DeviceReportsFailure)
{
    device.scriptReads(Module, CodeRegister(1), {0x1234, 0x0000}); // another status polls on silently
    EXPECT_EQ(RunCalibration(run()), CalibrationEnding::DeviceFailure);
    EXPECT_EQ(requests().count("62030E190001"), 2);
    EXPECT_EQ(logLines().last(), "Calibration failed. hh:mm:ss");
    EXPECT_EQ(logLines().count("Calibration in progress hh:mm:ss"), 0);
}

TEST_F(Calibration, ADeviceStuckInProgressEndsAtTheTimeBound)
{
    CalibrationTimes().pollBoundMs = 300;
    device.scriptReads(Module, CodeRegister(1), {0xCAFE}); // forever
    EXPECT_EQ(RunCalibration(run()), CalibrationEnding::TimedOut);
    EXPECT_GE(requests().count("62030E190001"), 2);
    EXPECT_EQ(logLines().last(),
              "The device did not finish the calibration in time. It may still be calibrating: check the module "
              "before you try again. hh:mm:ss");
    EXPECT_FALSE(LinkHeld());
}

TEST_F(Calibration, CancelStopsThePollingAndHoldsTheLinkUntilThen)
{
    device.scriptReads(Module, CodeRegister(1), {0xCAFE});
    int asked = 0;
    bool heldWhileRunning = true;
    const auto cancelled = [&] {
        heldWhileRunning = heldWhileRunning && LinkHeld(); // the monitor tick skips meanwhile
        return device.requests().size() >= 6 && ++asked > 0;
    };
    EXPECT_EQ(RunCalibration(run(), cancelled), CalibrationEnding::Cancelled);
    EXPECT_TRUE(heldWhileRunning);
    EXPECT_FALSE(LinkHeld());
    EXPECT_EQ(requests().size(), 6); // nothing is sent after the cancel
    EXPECT_EQ(logLines().last(), "Calibration cancelled. The device was not told to stop. hh:mm:ss");
}

TEST_F(Calibration, EndingsBeforeAndAfterTheFirstWrite)
{
    struct Row {
        const char* why;
        std::function<void()> arrange;
        CalibrationRun run;
        CalibrationEnding ending;
        QStringList writes; // the function-6 requests the device got
        QString lastLog;
    };
    const QString failed = "hh:mm:ss No response from the device.";
    const Row rows[] = {
        {"identity differs from DBID: nothing written",
         [&] { device.setReg(Module, IdentityRegister(Slot), 17); },
         run(),
         CalibrationEnding::Failure,
         {},
         failed},
        {"no identity answer",
         [&] {
             // Five tries and one more on the port opened again.
             device.script({{},
                            {DeviceFault::Silent},
                            {DeviceFault::Silent},
                            {DeviceFault::Silent},
                            {DeviceFault::Silent},
                            {DeviceFault::Silent},
                            {DeviceFault::Silent}});
         },
         run(),
         CalibrationEnding::Failure,
         {},
         failed},
        {"link test fails",
         [&] { device.setAlways({DeviceFault::Silent}); },
         run(),
         CalibrationEnding::LinkDown,
         {},
         failed},
        {"phase without a code", [] {}, run("Loop 1", "No Such Phase"), CalibrationEnding::Failure, {}, failed},
        {"loop beyond the four", [] {}, run("Loop 5"), CalibrationEnding::Failure, {}, failed},
        {"access code no hex number: after the phase",
         [] {},
         run("Loop 1", "Input Span", "12G4"),
         CalibrationEnding::Failure,
         {"62060E180002"},
         failed},
        {"access code of five digits",
         [] {},
         run("Loop 1", "Input Span", "12345"),
         CalibrationEnding::Failure,
         {"62060E180002"},
         failed},
        {"phase echo altered",
         [&] {
             device.script({{}, {}, {DeviceFault::Altered}});
         },
         run(),
         CalibrationEnding::EchoMismatch,
         {"62060E180001"},
         "Calibration failed. hh:mm:ss"},
        {"phase write refused with exceptions",
         [&] {
             device.script({{}, {}});
             device.setAlways({DeviceFault::Exception});
         },
         run(),
         CalibrationEnding::Failure,
         {"62060E180001"},
         failed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        device.setAlways({});
        device.script({});
        device.setReg(Module, IdentityRegister(Slot), 18);
        device.clearRequests();
        State().diagnosticsLog.clearSessionText();
        r.arrange();
        EXPECT_EQ(RunCalibration(r.run), r.ending);
        QStringList writes;
        for (const QString& q : requests())
            if (q.mid(2, 2) == "06" && !writes.contains(q))
                writes << q;
        EXPECT_EQ(writes, r.writes);
        EXPECT_EQ(logLines().last(), r.lastLog);
    }
}

TEST_F(Calibration, RegistersOfLoopTwoInSlotFourAndHowCodesAreSent)
{
    // Slot 4, loop 2: identity 0x4F09 of slave 0x64, phase 0x0E38, code 0x0E39.
    device.setReg(0x64, IdentityRegister(4), 19);
    device.scriptReads(0x64, CodeRegister(2), {0xFFFF});
    const CalibrationRun r {4, "TCMTRI300000", "Loop 2", "Output Trim", "beef"};
    EXPECT_EQ(RunCalibration(r), CalibrationEnding::Success);
    EXPECT_EQ(requestsPastTheLinkTest(), (QStringList {"64034F090001", "64060E380010", // "10" is hex: 0x0010
                                                       "64060E39BEEF", "64030E390001"}));
    EXPECT_EQ(PhaseRegister(4), 0x0E78);
    EXPECT_EQ(CodeRegister(3), 0x0E59);
    quint16 v = 0;
    EXPECT_TRUE(HexWord("8000", v));
    EXPECT_EQ(v, 0x8000);
    EXPECT_FALSE(HexWord("", v));
    EXPECT_FALSE(HexWord("-1", v));
}

// ---------------------------------------------------------------- screens

QString buttons(const LoopCalibrationModel& m)
{
    return QString("%1 B%2 N%3 F%4 C%5 %6")
        .arg(m.screenCounter())
        .arg(m.back)
        .arg(m.next)
        .arg(m.finish)
        .arg(m.cancel)
        .arg(m.statusKey);
}

TEST_F(Calibration, ScreensListsAndBackAfterEachEnding)
{
    sample.record(4, 100)->default_value = "Input Span";
    LoopCalibrationModel m;
    m.open("TCMTRI300000_WIZ_LOOPCALIB-4", 4);
    EXPECT_EQ(m.loops, (QStringList {"Loop 1", "Loop 2", "Loop 3"}));
    EXPECT_EQ(m.loop, "Loop 1");
    EXPECT_EQ(m.phases, (QStringList {"Input Zero", "Input Span", "Cold Junction", "Output Trim"}));
    EXPECT_EQ(m.phase, "Input Span");
    EXPECT_EQ(buttons(m), "1 B0 N1 F0 C1 ");

    m.loop = "Loop 3";
    ASSERT_TRUE(m.nextScreen());
    EXPECT_EQ(buttons(m), "2 B1 N1 F0 C1 ");
    EXPECT_FALSE(m.nextScreen()); // no access code: screen 2 stays
    EXPECT_EQ(m.screenCounter(), 2);
    m.backScreen();
    EXPECT_EQ(m.loop, "Loop 3"); // the choices stay
    m.accessCode = "1";
    m.nextScreen();
    m.nextScreen();
    EXPECT_EQ(buttons(m), "3 B0 N0 F0 C1 LCBWZ9"); // running: only Cancel

    // Device failure: Back and Finish, no Cancel; Back goes to screen 1.
    device.setReg(0x64, IdentityRegister(4), 19);
    device.scriptReads(0x64, CodeRegister(3), {0x0000});
    m.runCalibration();
    EXPECT_EQ(buttons(m), "3 B1 N0 F1 C0 LCBWZ11");
    m.backScreen();
    EXPECT_EQ(buttons(m), "1 B0 N1 F0 C0 LCBWZ11"); // Cancel stays off
    EXPECT_EQ(m.loop, "Loop 3");

    // Link down: Back goes to screen 2, the code still typed.
    m.nextScreen();
    m.nextScreen();
    device.setAlways({DeviceFault::Silent});
    m.runCalibration();
    device.setAlways({});
    EXPECT_EQ(buttons(m), "3 B1 N0 F0 C1 DIAG4");
    m.backScreen();
    EXPECT_EQ(buttons(m), "2 B1 N1 F0 C1 DIAG4");
    EXPECT_EQ(m.accessCode, "1");

    // Not working online (the port closed): nothing is sent, the status
    // says Work Online is needed, and Back goes to screen 2 as well.
    ClosePort();
    const int sent = device.requestCount();
    m.nextScreen();
    m.runCalibration();
    EXPECT_EQ(m.ending, CalibrationEnding::Offline);
    EXPECT_EQ(buttons(m), "3 B1 N0 F0 C1 LCBWZ40");
    EXPECT_EQ(device.requestCount(), sent);
    m.backScreen();
    EXPECT_EQ(buttons(m), "2 B1 N1 F0 C1 LCBWZ40");
    ASSERT_TRUE(OpenPort("Com3:", "57600,N,8,1"));

    // Success: only Finish leaves.
    device.scriptReads(0x64, CodeRegister(3), {0xFFFF});
    m.nextScreen();
    m.runCalibration();
    EXPECT_EQ(buttons(m), "3 B0 N0 F1 C0 LCBWZ10");
}

TEST_F(Calibration, ABadLoopCountCharacterEndsScreenOneInTheFailureEnding)
{
    LoopCalibrationModel m;
    m.open("TCMXYZX00000_WIZ_LOOPCALIB-2", Slot);
    EXPECT_EQ(buttons(m), "1 B1 N0 F0 C1 LCBWZ11");
    EXPECT_EQ(logLines().last(), "hh:mm:ss No response from the device.");
}

} // namespace
