/*
 * Steps a 32-bit millisecond count forward instead of sleeping, tallying each wait before pending
 * Qt events and then the onWait hook run.
 */
#include "support/FakeClock.h"

#include <QCoreApplication>

FakeClock::FakeClock(quint32 start) : now_(start) { installClock(this); }
FakeClock::~FakeClock() { installClock(nullptr); }

void FakeClock::waitMs(int ms)
{
    if (ms > 0) {
        now_ += static_cast<quint32>(ms);
        waited += static_cast<quint64>(ms);
    }
    ++waits;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (onWait)
        onWait(now_);
}
