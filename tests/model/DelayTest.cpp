/*
 * Checks that Delay waits by the program clock, lets Qt events run meanwhile and handles its own
 * failures. Most tests install a FakeClock, so the time passed can be read exactly without really
 * waiting; one runs on the real clock to see a timer fire.
 */
#include "model/Delay.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "support/FakeClock.h"
#include "support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Delay, WaitsTheFullTimeAcrossTheClockWrap)
{
    struct Case {
        const char* what;
        quint32 start;
        float ms;
        quint32 end;
    };
    // Clock readings are unsigned 32-bit and wrap: 0xFFFFFFFF - 49 plus 100 ends at 50. A part of
    // a millisecond counts as a whole one, so 500 plus 0.5 ends at 501.
    const Case cases[] = {
        {"ordinary", 1000, 100, 1100},
        {"passes 2^31", 0x7FFFFFFFu - 10, 100, 0x7FFFFFFFu + 90},
        {"wraps to 0", 0xFFFFFFFFu - 49, 100, 50},
        {"weeks of uptime", 0xE0000000u, 2500, 0xE0000000u + 2500},
        {"half a millisecond", 500, 0.5f, 501},
    };
    for (const auto& c : cases) {
        FakeClock fake(c.start);
        Delay(c.ms);
        EXPECT_EQ(fake.nowMs(), c.end) << c.what;
        EXPECT_GE(fake.waits, 1) << c.what;
    }
}

TEST(Delay, ZeroOrLessReturnsAtOnceWithoutProcessingEvents)
{
    for (float ms : {0.0f, -5.0f}) {
        FakeClock fake(123);
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        Delay(ms);
        EXPECT_EQ(fake.waits, 0);
        EXPECT_EQ(fake.nowMs(), 123u);
        EXPECT_FALSE(ran) << ms;
        // Shows that the timer was pending all along, and fires it while the variable it refers to
        // still exists.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

TEST(Delay, ATimerDueDuringTheWaitFiresOnTheRealClock)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    QElapsedTimer wall;
    wall.start();
    Delay(100);
    // One millisecond of slack for the rounding of two separate clocks.
    EXPECT_GE(wall.elapsed(), 99);
    EXPECT_TRUE(fired);
}

TEST(Delay, AHandlerMayDelayInsideTheWait)
{
    FakeClock fake(0);
    int nested = 0;
    QTimer::singleShot(0, [&] {
        Delay(30);
        ++nested;
    });
    // The zero timer fires inside this wait, so the handler's Delay(30) runs nested in it; the
    // outer wait must still reach its full 100.
    Delay(100);
    EXPECT_EQ(nested, 1);
    EXPECT_GE(fake.nowMs(), 100u);
}

// Time stands still on this clock, so a Delay on it can end only through the exception from
// waitMs.
class FailingClock : public Clock {
public:
    quint32 nowMs() override { return 0; }
    void waitMs(int) override { throw Failure::overflow(); }
};

TEST(Delay, AFailureEndsTheWaitAndIsShown)
{
    ScriptedPrompter prompts;
    Flags().ShowErrorMessages = 1;
    FailingClock failing;
    installClock(&failing);
    Delay(100);
    // The clock is a local object and must be taken out before it is destroyed. This line is
    // reached because Delay does not let the failure out.
    installClock(nullptr);
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In GlobalsDelayHandler"});
}

} // namespace
