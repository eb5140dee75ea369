/*
 * Waits in slices of at most DelayStepMs and measures the elapsed time from the start before each
 * one, so slices that run long do not add up.
 */
#include "model/Delay.h"

#include "model/ErrorReporting.h"
#include "platform/Clock.h"

#include <cmath>
#include <exception>

void Delay(float DelayInMilliSeconds)
{
    try {
        // Negated so that NaN returns at once too.
        if (!(DelayInMilliSeconds > 0))
            return;
        Clock& c = programClock();
        const quint32 start = c.nowMs();
        for (;;) {
            const double elapsed = elapsedMs(start, c.nowMs());
            if (elapsed >= DelayInMilliSeconds)
                return;
            // Rounded up: 0.4 ms left waits 1 ms instead of looping on waits of 0.
            const double remaining = std::ceil(double(DelayInMilliSeconds) - elapsed);
            c.waitMs(static_cast<int>(std::min<double>(remaining, DelayStepMs)));
        }
    } catch (const std::exception&) {
        ShowTrappedError(QStringLiteral("Error In GlobalsDelayHandler"));
    }
}
