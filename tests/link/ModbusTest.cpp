// Single requests and the loop-back test against the scripted device.
#include "link/Crc16.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/PortSettings.h"
#include "link/SerialPort.h"
#include "model/Delay.h"
#include "model/ProgramState.h"
#include "support/DeviceFixture.h"
#include "support/FakeClock.h"
#include "support/MemoryLine.h"
#include "support/LinkTestSetup.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace LinkTestSetup;

namespace {

const QString Diag4 = QStringLiteral("\r\nNo response from the device");

using LinkOnDevice = DeviceFixture;

// The read times of a case. The cases that turn on timing get times far from
// the device's pauses, so that a busy machine's scheduling delays (100 ms and
// more) cannot flip them; the short ones keep the other cases fast.
struct ReadTimes {
    int intervalMs = 40, totalMs = 150;
    void apply() const
    {
        auto& t = SerialLink().timing;
        t.readIntervalMs = t.readIntervalSlowMs = intervalMs;
        t.readTotalMs = totalMs;
    }
};
const ReadTimes WideReadTimes {250, 1000};

TEST_F(LinkOnDevice, WorkedExampleByteForByte)
{
    device.setReg(0x60, 1, 42);
    link().LastReadValue = 7;
    SendModbusGeneral(60, 3, 1, 1, 1, "x");

    ASSERT_EQ(device.requestCount(), 1);
    EXPECT_EQ(BytesToHex(device.requests().at(0)), "600300010001DDBB");
    EXPECT_FALSE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 42);
    EXPECT_EQ(responseBytes(1, 8), "60,03,02,00,2A,84,53,X");
    EXPECT_EQ(logCount(" Sent:             60,03,00,01,00,01,DD,BB"), 1);
    EXPECT_EQ(logCount(" Received:    60,03,02,00,2A,84,53"), 1);
    EXPECT_EQ(logCount(Diag4), 0);

    device.setReg(0x60, 1, 0xFFFE);
    SendModbusGeneral(60, 3, 1, 1, 1, "x");
    EXPECT_EQ(link().LastReadValue, -2);
    EXPECT_EQ(responseBytes(1, 7), "60,03,02,FF,FE,C5,FC");
}

TEST_F(LinkOnDevice, RequestFieldsAndDecodingByFunction)
{
    struct Case {
        qint16 slave, function;
        qint32 reg, value;
        const char* wire; // request bytes 0 to 5
        int lastRead;     // expected LastReadValue
    };
    device.setReg(0x60, 0x0105, 0x7FFF);
    device.setReg(0x61, 0x0020, 0x8000);
    device.setCoil(0x60, 0x4205, true);
    device.setCoil(0x62, 0x0007, false);
    const Case cases[] = {
        {60, 3, 0x0105, 1, "600301050001", 32767},
        {61, 3, 0x0020, 1, "610300200001", -32768},
        {60, 1, 0x4205, 1, "600142050001", 1},
        {62, 1, 0x10007, 1, "620100070001", 0},  // above 0xFFFF: its low 16 bits
        {60, 6, 0x1203, -2, "60061203FFFE", -2}, // two's complement
        {60, 6, 0xE4FF, 0x0A0F, "6006E4FF0A0F", 0x0A0F},
        {60, 5, 0x4215, 0xFF00, "60054215FF00", 255},
        {60, 5, 0x4215, 0, "600542150000", 0},
    };
    for (const Case& c : cases) {
        device.clearRequests();
        link().LastReadValue = 12345;
        SendModbusGeneral(c.slave, c.function, c.reg, 1, c.value, "x");
        ASSERT_EQ(device.requestCount(), 1) << c.wire;
        EXPECT_EQ(BytesToHex(device.requests().at(0)).left(12), c.wire);
        EXPECT_FALSE(link().CommsFailed) << c.wire;
        EXPECT_EQ(link().LastReadValue, c.lastRead) << c.wire;
    }
    EXPECT_EQ(device.reg(0x60, 0x1203), 0xFFFE);
    EXPECT_TRUE(device.coil(0x60, 0x4215) == false);
}

// What each misbehaviour of the device, on every try, leaves behind: the
// typed outcome of a single request, a block write and a loop-back, and the
// link results and log lines of the request.
TEST_F(LinkOnDevice, FaultTableOnEveryTry)
{
    using K = ModbusReply::Kind;
    struct Case {
        const char* name;
        DeviceFault fault;
        K kind; // of the request, the block write and the loop-back alike
        quint8 exceptionCode;
        ReadTimes times = {};
        int tries = 5;     // silence gets one more after the port was opened again
        int onceTries = 1; // of the single loop-back, alike
    };
    const Case cases[] = {
        {"silence", {DeviceFault::Silent, 0}, K::NoAnswer, 0, {}, 6, 2},
        {"other id", {DeviceFault::WrongId, 0x61}, K::NoAnswer, 0},
        {"exception", {DeviceFault::Exception, 2}, K::Exception, 2},
        {"bad crc", {DeviceFault::BadCrc, 0}, K::NoAnswer, 0},
        {"truncated", {DeviceFault::Truncated, 5}, K::NoAnswer, 0},
        {"garbage before", {DeviceFault::Garbage, 3}, K::NoAnswer, 0},
        {"split within the interval", {DeviceFault::Split, 5}, K::Answer, 0, WideReadTimes},
        {"delay within the read time", {DeviceFault::Delay, 60}, K::Answer, 0, WideReadTimes},
    };
    device.setReg(0x60, 0x0D00, 321);
    device.setReg(0x61, 0x0D00, 999); // what a wrong device would give
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.times.apply();
        device.setAlways(c.fault);
        device.clearRequests();
        State().diagnosticsLog.clearSessionText();
        link().LastReadValue = 777;
        link().ResponseBytes[9] = "kept";
        link().ProgressBarCounter = 0;
        const ModbusReply reply = ModbusRequest(60, 3, 0x0D00, 1);
        // The exchange is over when the program gives up its last try; the
        // device may take that try later on a busy machine.
        const bool answers = c.kind == K::Answer;
        EXPECT_TRUE(device.waitForRequestsAnswered(answers ? 1 : c.tries));
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.exceptionCode, c.exceptionCode);
        EXPECT_EQ(link().CommsFailed, !reply.ok());
        if (reply.ok()) {
            EXPECT_EQ(reply.value, 321);
            EXPECT_EQ(reply.registers, QVector<quint16> {321});
            EXPECT_EQ(link().LastReadValue, 321);
            EXPECT_EQ(responseBytes(1, 5), "60,03,02,01,41");
            EXPECT_EQ(logCount(Diag4), 0);
            EXPECT_EQ(logCount(" Received:    60,03,02,01,41,"), 1);
            EXPECT_EQ(device.requestCount(), 1);
        } else {
            EXPECT_TRUE(reply.registers.isEmpty());
            EXPECT_EQ(link().LastReadValue, 777);
            EXPECT_EQ(responseBytes(1, 8), "X,X,X,X,X,X,X,X");
            EXPECT_EQ(link().ResponseBytes[9], "kept");
            // A sent line for each try that went out, and none past the last.
            EXPECT_EQ(logCount(" Sent:             60,03,0D,00,00,01,"), c.tries);
            EXPECT_EQ(logCount(Diag4), c.tries);
            EXPECT_EQ(logCount("Received:"), 0);
            EXPECT_EQ(device.requestCount(), c.tries);
            EXPECT_EQ(link().ProgressBarCounter, 5 * c.tries);
        }

        link().BlockWriteValues[1] = 5;
        device.clearRequests();
        const ModbusReply block = SendModBusString(10, 60, 0x0D10, 1, "temp");
        EXPECT_TRUE(device.waitForRequestsAnswered(answers ? 1 : c.tries)) << "block write";
        EXPECT_EQ(block.kind, c.kind) << "block write";
        EXPECT_EQ(block.exceptionCode, c.exceptionCode) << "block write";
        EXPECT_EQ(link().CommsFailed, !block.ok());

        device.clearRequests();
        const ModbusReply loopBack = LoopBack(LoopBackForm::Once);
        EXPECT_TRUE(device.waitForRequestsAnswered(answers ? 1 : c.onceTries)) << "loop-back";
        EXPECT_EQ(loopBack.kind, c.kind) << "loop-back";
        EXPECT_EQ(loopBack.exceptionCode, c.exceptionCode) << "loop-back";
    }
}

// The outcome after tries that went differently: an answer wins; without
// one, an exception from the addressed device tells more than silence.
TEST_F(LinkOnDevice, MixedTries)
{
    using K = ModbusReply::Kind;
    struct Case {
        const char* name;
        std::initializer_list<DeviceFault> script;
        K kind;
        quint8 exceptionCode;
    };
    const DeviceFault silent {DeviceFault::Silent}, busy {DeviceFault::Exception, 6},
        illegal {DeviceFault::Exception, 2}, normal {};
    const Case cases[] = {
        {"exception, then an answer", {busy, normal}, K::Answer, 0},
        {"exception, then silence", {busy, silent, silent, silent, silent}, K::Exception, 6},
        {"silence, then exceptions: the last code", {silent, busy, illegal, silent, silent}, K::Exception, 2},
    };
    device.setReg(0x60, 3, 33);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.script(c.script);
        const ModbusReply reply = ModbusRequest(60, 3, 3, 1);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.exceptionCode, c.exceptionCode);
        EXPECT_EQ(reply.ok() ? reply.value : 0, c.kind == K::Answer ? 33 : 0);
    }
}

TEST_F(LinkOnDevice, ARegisterReadOfSeveralRegisters)
{
    device.setReg(0x62, 0x0100, 0x0001);
    device.setReg(0x62, 0x0101, 0xFFFE);
    device.setReg(0x62, 0x0102, 0x8000);
    const ModbusReply reply = ModbusRequest(62, 3, 0x0100, 3);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.registers, (QVector<quint16> {0x0001, 0xFFFE, 0x8000}));
    EXPECT_EQ(reply.value, 1);
    EXPECT_EQ(responseBytes(1, 9), "62,03,06,00,01,FF,FE,80,00");

    // A write answer carries no registers; its value is the echoed one.
    const ModbusReply write = ModbusRequest(60, 6, 0x0200, -3);
    ASSERT_TRUE(write.ok());
    EXPECT_EQ(write.value, -3);
    EXPECT_TRUE(write.registers.isEmpty());
}

TEST_F(LinkOnDevice, AnswerAtTheThirdTry)
{
    device.setReg(0x60, 2, 5);
    device.script({{DeviceFault::Silent}, {DeviceFault::BadCrc}});
    SendModbusGeneral(60, 3, 2, 1, 1, "x");
    EXPECT_FALSE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 5);
    EXPECT_EQ(logCount(Diag4), 2);
    EXPECT_EQ(logCount(" Sent:             "), 3);
}

TEST_F(LinkOnDevice, SplitBeyondTheIntervalIsATryWithoutAnswer)
{
    // Margins far beyond a busy machine's scheduling delays: the reader
    // would have to wake over 900 ms late to see both halves as one reply.
    // The total outlasts the pause, so only the interval ends the first
    // read; no try waits the total out, so the test stays fast.
    link().timing.readTotalMs = 2000;
    device.setReg(0x60, 2, 6);
    device.script({{DeviceFault::Split, 1000}});
    SendModbusGeneral(60, 3, 2, 1, 1, "x");
    EXPECT_FALSE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 6);
    EXPECT_EQ(logCount(Diag4), 1);
}

TEST_F(LinkOnDevice, LateRepliesOfAnEarlierRequestAreNeverTaken)
{
    device.setReg(0x60, 1, 11);
    device.setReg(0x60, 2, 22);
    // The answers come after the last try has ended, however slowly.
    device.setAlways({DeviceFault::Held});
    link().LastReadValue = 0;
    SendModbusGeneral(60, 3, 1, 1, 1, "x");
    EXPECT_TRUE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 0);
    // The late answers of all six tries (the last after the port was opened
    // again) arrive and wait in the port's input.
    const int tries = logCount(Diag4);
    EXPECT_EQ(tries, 6);
    ASSERT_TRUE(device.waitForRequests(tries));
    device.setAlways({});
    device.release();
    const int answerBytes = 7;
    ASSERT_TRUE(device.waitForPortInput(tries * answerBytes));
    SendModbusGeneral(60, 3, 2, 1, 1, "x");
    EXPECT_FALSE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 22);
}

TEST_F(LinkOnDevice, ARequestThatCannotBeBuiltWritesNothing)
{
    ScriptedPrompter prompter;
    link().LastReadValue = 3;
    SendModbusGeneral(100, 3, 1, 1, 1, "x");
    EXPECT_TRUE(link().CommsFailed);
    EXPECT_EQ(prompter.boxCount("Error In Passing Data..This Should Never Happen"), 1);
    SendModbusGeneral(60, 100, 1, 1, 1, "x");
    SendModbusGeneral(-1, 3, 1, 1, 1, "x");
    EXPECT_TRUE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 3);
    EXPECT_EQ(responseBytes(1, 8), "X,X,X,X,X,X,X,X");
    EXPECT_FALSE(WritePort("60GG"));
    EXPECT_FALSE(WritePort(QString("00").repeated(257)));
    EXPECT_TRUE(WritePort(QString("00").repeated(256)));
    // The device ends a frame it does not own at a pause in the bytes: on a
    // busy machine a pause may fall inside the 258 bytes.
    ASSERT_TRUE(device.waitForBytes(258));
    QByteArray wire;
    for (const QByteArray& frame : device.requests())
        wire += frame;
    EXPECT_EQ(wire.size(), 258);
    EXPECT_EQ(CRCgen(wire), 0);
}

TEST_F(LinkOnDevice, AFinalOddDigitIsDropped)
{
    EXPECT_TRUE(WritePort("600800000000F"));
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(BytesToHex(device.requests().at(0)), "600800000000E87A");
}

TEST_F(LinkOnDevice, ReadIntervalFollowsTheBaudRate)
{
    // The pause is 380 ms longer than the fast interval (the reader would
    // have to wake that late to see one reply) and 600 ms shorter than the
    // slow one; the slow read ends at its total, 400 ms after the pause.
    auto& t = link().timing;
    t.readTotalMs = 800;
    t.readIntervalMs = 20;
    t.readIntervalSlowMs = 1000;
    const int pauseMs = 400;
    device.setReg(0x60, 4, 44);
    // A pause inside the reply does not end a read below 4800 baud ...
    link().LastReadValue = 0;
    State().comm.BaudRate = 2400;
    device.script({{DeviceFault::Split, pauseMs}});
    SendModbusGeneral(60, 3, 4, 1, 1, "x");
    EXPECT_EQ(logCount(Diag4), 0);
    EXPECT_EQ(link().LastReadValue, 44);
    // ... but does at 57600 baud. (Last: the late half of the first try's
    // reply comes when it comes, and no exchange follows that it could
    // spoil; on a busy machine it may spoil the second try.)
    ASSERT_TRUE(device.waitForRequestsAnswered(1));
    State().diagnosticsLog.clearSessionText();
    link().LastReadValue = 0;
    State().comm.BaudRate = 57600;
    device.script({{DeviceFault::Split, pauseMs}});
    SendModbusGeneral(60, 3, 4, 1, 1, "x");
    EXPECT_GE(logCount(Diag4), 1);
    EXPECT_FALSE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 44);
}

// Every exchange started while another runs is refused, sends nothing and
// shows as no answer in the link results; the running one is not disturbed.
TEST_F(LinkOnDevice, AnExchangeStartedDuringAnExchangeIsRefused)
{
    using K = ModbusReply::Kind;
    LinkTestSetup::awaitAnswers();
    device.setReg(0x60, 1, 10);
    device.setReg(0x60, 2, 20);
    RecipeHeaderTables header;
    header.HeaderParam10Table[1] = {0x1F0A, 1};
    struct Nested {
        const char* name;
        std::function<ModbusReply()> start;
        bool setsCommsFailed; // the loop-back leaves the link results alone
    };
    const Nested nested[] = {
        {"single request", [] { return ModbusRequest(60, 3, 2, 1); }, true},
        {"block write", [] { return SendModBusString(10, 60, 0xE400, 1, "temp"); }, true},
        {"single-register block write", [] { return SendModBusString11(10, 60, 0x1203, 1, "5"); }, true},
        {"loop-back", [] { return LoopBack(LoopBackForm::Test); }, false},
        {"header", [&header] { return SendHeader(1, header); }, true},
    };
    for (const Nested& n : nested) {
        SCOPED_TRACE(n.name);
        device.clearRequests();
        ModbusReply inner;
        bool innerFailed = false;
        QTimer::singleShot(0, [&] {
            link().CommsFailed = false;
            inner = n.start();
            innerFailed = SerialLink().CommsFailed;
        });
        const ModbusReply outer = ModbusRequest(60, 3, 1, 1);
        EXPECT_EQ(inner.kind, K::Refused);
        EXPECT_EQ(innerFailed, n.setsCommsFailed);
        EXPECT_TRUE(outer.ok());
        EXPECT_EQ(outer.value, 10);
        EXPECT_FALSE(link().CommsFailed);
        EXPECT_EQ(link().LastReadValue, 10);
        EXPECT_EQ(device.requestCount(), 1);
    }
    // The untyped forms see the same refusal.
    bool nestedFailed = false;
    bool nestedLoopBack = true;
    QTimer::singleShot(0, [&] {
        SendModbusGeneral(60, 3, 2, 1, 1, "x");
        nestedFailed = SerialLink().CommsFailed;
        nestedLoopBack = LoopBackOnce();
    });
    SendModbusGeneral(60, 3, 1, 1, 1, "x");
    EXPECT_TRUE(nestedFailed);
    EXPECT_FALSE(nestedLoopBack);
    EXPECT_EQ(link().LastReadValue, 10);
}

// A frame that cannot be built is refused: nothing goes on the wire.
TEST_F(LinkOnDevice, AFrameThatCannotBeBuiltIsRefused)
{
    ScriptedPrompter prompter;
    struct Case {
        const char* name;
        std::function<ModbusReply()> start;
    };
    const Case cases[] = {
        {"slave address 100", [] { return ModbusRequest(100, 3, 1, 1); }},
        {"function code -1", [] { return ModbusRequest(60, -1, 1, 1); }},
        {"block of 65 registers", [] { return SendModBusString(10, 60, 0xE400, 65, "temp"); }},
        {"value that is not a number", [] { return SendModBusString11(10, 60, 0x1203, 1, "twelve"); }},
        {"slot 10 header", [] { return SendHeader(10, RecipeHeaderTables()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.start().kind, ModbusReply::Kind::Refused);
    }
    EXPECT_EQ(device.requestCount(), 0);
}

TEST_F(LinkOnDevice, LoopBackOnTheWire)
{
    link().ProgressBarCounter = 25;
    State().comm.DeviceAddress = 5;
    EXPECT_TRUE(LoopBackTest());
    ASSERT_EQ(device.requestCount(), 1);
    EXPECT_EQ(BytesToHex(device.requests().at(0)), "600800000000E87A");
    EXPECT_EQ(State().comm.DeviceAddress, 96);
    EXPECT_EQ(link().ProgressBarCounter, 25);
    EXPECT_EQ(logCount(" Loopback Test   600800000000"), 1);
    EXPECT_EQ(logCount(" Loopback Response   600800000000E87A"), 1);
}

TEST_F(LinkOnDevice, LoopBackFaults)
{
    struct Case {
        const char* name;
        DeviceFault fault;
        bool answered;
        ReadTimes times = {};
        int tries = 5; // silence gets one more after the port was opened again
    };
    const Case cases[] = {
        {"silence", {DeviceFault::Silent}, false, {}, 6}, {"bad crc", {DeviceFault::BadCrc}, false},
        {"wrong id", {DeviceFault::WrongId}, false},      {"exception", {DeviceFault::Exception, 1}, false},
        {"garbage", {DeviceFault::Garbage}, false},       {"split", {DeviceFault::Split, 5}, true, WideReadTimes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.times.apply();
        device.setAlways(c.fault);
        State().diagnosticsLog.clearSessionText();
        link().ProgressBarCounter = 25;
        device.clearRequests();
        EXPECT_EQ(LoopBackTest(), c.answered);
        // Every try reached the device and was answered before the next case.
        EXPECT_TRUE(device.waitForRequestsAnswered(c.answered ? 1 : c.tries));
        EXPECT_EQ(logCount(" Loopback Test   "), c.answered ? 1 : c.tries);
        EXPECT_EQ(logCount(" Loopback Response   "), c.answered ? 1 : c.tries);
        EXPECT_EQ(link().ProgressBarCounter, c.answered ? 25 : 25 + 10 * c.tries);
    }
    ReadTimes {}.apply();
    device.setAlways({DeviceFault::Silent});
    link().ProgressBarCounter = 95;
    EXPECT_FALSE(LoopBackTest());
    EXPECT_EQ(link().ProgressBarCounter, 105);
    EXPECT_EQ(ProgressPercent(), 100);

    State().diagnosticsLog.clearSessionText();
    EXPECT_FALSE(LoopBackOnce());
    EXPECT_EQ(link().ProgressBarCounter, 105);
    EXPECT_TRUE(logText().endsWith(" Loopback Response   "));
    EXPECT_EQ(logCount("\r\n"), 4) << "its try, and one more after the port was opened again";
}

TEST_F(LinkOnDevice, ClosedPortGetsNoAnswerAndCountsProgress)
{
    ClosePort();
    link().ProgressBarCounter = 0;
    link().LastReadValue = 9;
    SendModbusGeneral(60, 3, 1, 1, 1, "x");
    EXPECT_TRUE(link().CommsFailed);
    EXPECT_EQ(link().LastReadValue, 9);
    EXPECT_EQ(link().ProgressBarCounter, 25);
    EXPECT_EQ(logCount(Diag4), 5);
    EXPECT_EQ(device.requestCount(), 0);
    link().ProgressBarCounter = 98;
    SendModbusGeneral(60, 3, 1, 1, 1, "x");
    EXPECT_EQ(link().ProgressBarCounter, 103);
    EXPECT_FALSE(LoopBackOnce());
}

// The line went away and came back under the same path (a new pty pair
// mapped to the port): the next exchange of every kind opens the port again
// once, before it counts as not answered, and is answered by the new line.
// A port closed on purpose is not opened again.
class ReplacedLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        installLanguageTexts();
        SetCommunicationDefaults();
    }
    void TearDown() override
    {
        ClosePort();
        unmapAllPorts();
    }
};

TEST_F(ReplacedLine, EveryExchangeOpensThePortAgainOnceAndIsAnswered)
{
    const struct {
        const char* name;
        std::function<bool()> exchange;
    } exchanges[] = {
        {"a register read", [] { return ModbusRequest(60, 3, 0x0D00, 1).ok(); }},
        {"a block write", [] { return SendModBusString(10, 60, 0x0D10, 1, "temp").ok(); }},
        {"the loop-back test", [] { return LoopBackTest(); }},
        {"a single loop-back", [] { return LoopBackOnce(); }},
    };
    for (const auto& e : exchanges) {
        SCOPED_TRACE(e.name);
        auto first = std::make_unique<ScriptedDevice>();
        ASSERT_TRUE(connect(first->portPath()));
        EXPECT_TRUE(e.exchange());
        first.reset();
        ScriptedDevice second;
        mapPort(3, second.portPath());
        EXPECT_TRUE(e.exchange());
        EXPECT_EQ(second.requestCount(), 1) << "the try after the port was opened again";
        EXPECT_TRUE(SerialLink().PortOpen);

        ClosePort();
        EXPECT_FALSE(e.exchange());
        EXPECT_EQ(second.requestCount(), 1);
        EXPECT_FALSE(SerialLink().PortOpen) << "closed on purpose, it stays closed";
    }
}

// A sequence the user can cancel, on a line that has gone silent: without a
// cancel each exchange makes every try and one more on a port opened again;
// a cancel made while a try waits for its answer makes that try the last,
// and an exchange started after the cancel makes one try. The line is in
// memory and the clock a fake one, so the tries are counted, not timed.
TEST(CancelledSequence, NoTryFollowsTheCancel)
{
    LinkTestSetup::installLanguageTexts();
    SetCommunicationDefaults();
    int frames = 0;
    auto line = std::make_shared<MemoryLine>();
    line->answer = [&](const QByteArray&) {
        ++frames;
        return QByteArray(); // silent
    };
    ASSERT_TRUE(connect(line, Timings::Program));
    RecipeHeaderTables header;
    header.HeaderParam10Table[1] = {0x1D00, 1};
    header.HeaderParam31Table[0] = {0x1D01, 2};
    header.HeaderParam31Table[1] = {0x1D02, 3};
    const struct {
        const char* name;
        std::function<ModbusReply()> exchange;
        bool single; // made of single requests
    } exchanges[] = {
        {"a register read", [] { return ModbusRequest(60, 3, 0x0D00, 1); }, true},
        {"a block write", [] { return SendModBusString(10, 60, 0x0D10, 1, "temp"); }, false},
        {"the loop-back test", [] { return LoopBack(LoopBackForm::Test); }, false},
        {"a module header of three writes", [&] { return SendHeader(1, header); }, true},
    };
    const struct {
        const char* when;
        int cancelAtFrame; // 0: no cancel; -1: before the exchange
        int frames;
    } cancels[] = {
        {"no cancel", 0, 6},
        {"cancelled in the first try's wait", 1, 1},
        {"cancelled in the third try's wait", 3, 3},
        {"cancelled before", -1, 1},
    };
    for (const auto& e : exchanges) {
        for (const auto& c : cancels) {
            SCOPED_TRACE(std::string(e.name) + ", " + c.when);
            const bool header = std::string(e.name).find("header") != std::string::npos;
            bool cancelled = c.cancelAtFrame < 0;
            frames = 0;
            FakeClock clock;
            clock.onWait = [&](quint32) {
                if (c.cancelAtFrame > 0 && frames >= c.cancelAtFrame)
                    cancelled = true;
            };
            const CancellableSequence sequence([&] { return cancelled; });
            State().diagnosticsLog.clearSessionText();
            EXPECT_NE(e.exchange().kind, ModbusReply::Kind::Answer);
            // Not cancelled, each of the header's writes makes its tries.
            EXPECT_EQ(frames, header && c.cancelAtFrame == 0 ? 3 * c.frames : c.frames);
            // A single request logs a sent line for each try that went out
            // (a block write logs its frame once).
            if (e.single)
                EXPECT_EQ(LinkTestSetup::logCount(" Sent:             "), frames);
            EXPECT_TRUE(SerialLink().PortOpen);
        }
    }
    EXPECT_FALSE(static_cast<bool>(SerialLink().userCancelled)) << "the sequence took its predicate away";
    ClosePort();
}

TEST(ErrFormat, PadsAndComplains)
{
    ScriptedPrompter prompter;
    EXPECT_EQ(ErrFormat("5"), "05");
    EXPECT_EQ(ErrFormat(""), "0");
    EXPECT_EQ(ErrFormat("60"), "60");
    EXPECT_EQ(prompter.shown.size(), 0);
    EXPECT_EQ(ErrFormat("100"), "100");
    EXPECT_EQ(prompter.boxCount("Error In Passing Data..This Should Never Happen"), 1);
}

} // namespace
