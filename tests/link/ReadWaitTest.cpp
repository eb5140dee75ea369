// How a read waits: on the event loop until bytes come, the port closes or
// the time is up, never in polling steps.
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "platform/Clock.h"
#include "support/DeviceFixture.h"
#include "support/LinkTestSetup.h"
#include "support/ScriptedDevice.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using namespace LinkTestSetup;

namespace {

// The system clock, with every wait and wake written down.
class WatchedClock : public Clock {
public:
    WatchedClock() : real_(programClock()) { installClock(this); }
    ~WatchedClock() override { installClock(nullptr); }

    struct Wait {
        int requestedMs;
        qint64 tookMs;
    };
    std::vector<Wait> waits;
    int wakes = 0;

    quint32 nowMs() override { return real_.nowMs(); }
    void waitMs(int ms) override
    {
        QElapsedTimer took;
        took.start();
        real_.waitMs(ms);
        waits.push_back({ms, took.elapsed()});
    }
    void wake() override
    {
        ++wakes;
        real_.wake();
    }

private:
    Clock& real_;
};

using ReadWait = DeviceFixture;

TEST_F(ReadWait, ASilentReadWaitsItsTimeInOneStep)
{
    SerialLink().timing.readTotalMs = 150;
    WatchedClock clock;
    EXPECT_EQ(ReadPort(), "");
    // One wait for the whole time (a second one only if the timer fired a
    // hair early); polling in small steps would make dozens.
    ASSERT_GE(clock.waits.size(), 1u);
    EXPECT_LE(clock.waits.size(), 2u);
    // Less the milliseconds a slow or busy machine (the sanitizer build, a
    // thread put off by the scheduler) spends before the wait begins; steps
    // of a poll would be a few milliseconds each.
    EXPECT_LE(clock.waits.front().requestedMs, 150);
    EXPECT_GE(clock.waits.front().requestedMs, 50);
}

// The read's waits are long; what ends them early is the port itself.
TEST_F(ReadWait, BytesArrivingOrThePortClosingEndTheWait)
{
    auto& t = SerialLink().timing;
    t.readTotalMs = 10000;
    t.readIntervalMs = 40;
    device.setReg(0x60, 1, 42);
    {
        WatchedClock clock;
        device.script({{DeviceFault::Delay, 50}});
        ASSERT_TRUE(WritePort(QStringLiteral("600300010001")));
        EXPECT_EQ(ReadPort(), "600302002A8453");
        EXPECT_GE(clock.wakes, 1);
        ASSERT_FALSE(clock.waits.empty());
        // The whole read time, less what a slow or loaded machine spends
        // before the wait begins (a thread put off by the scheduler may lose
        // tens of milliseconds); a poll's steps would be a few milliseconds.
        EXPECT_LE(clock.waits.front().requestedMs, 10000);
        EXPECT_GE(clock.waits.front().requestedMs, 5000);
        EXPECT_LT(clock.waits.front().tookMs, 5000) << "the arriving reply did not end the wait";
        EXPECT_LE(clock.waits.back().requestedMs, 41); // then only the closing silence
    }
    {
        WatchedClock clock;
        QTimer::singleShot(20, [] { ClosePort(); });
        EXPECT_EQ(ReadPort(), "");
        EXPECT_FALSE(SerialLink().PortOpen);
        ASSERT_EQ(clock.waits.size(), 1u);
        EXPECT_LT(clock.waits.front().tookMs, 5000) << "closing the port did not end the wait";
    }
}

} // namespace
