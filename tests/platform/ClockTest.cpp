// The system clock's wait: it processes events and ends early when woken.
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(SystemClock, WakeEndsTheWaitsInProgressAndNoLaterOne)
{
    Clock& clock = programClock();
    QElapsedTimer took;

    // A handler run during the wait wakes it.
    took.start();
    QTimer::singleShot(10, [&clock] { clock.wake(); });
    clock.waitMs(10000);
    EXPECT_LT(took.elapsed(), 5000);

    // A handler that waits itself: one wake ends both waits.
    bool innerEnded = false;
    took.restart();
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(10, [&clock] { clock.wake(); });
        clock.waitMs(10000);
        innerEnded = true;
    });
    clock.waitMs(10000);
    EXPECT_TRUE(innerEnded);
    EXPECT_LT(took.elapsed(), 5000);

    // A wake with no wait in progress is not kept for the next wait.
    clock.wake();
    took.restart();
    clock.waitMs(30);
    EXPECT_GE(took.elapsed(), 25);
}

} // namespace
