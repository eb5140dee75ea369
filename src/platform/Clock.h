#pragma once
// The program's one clock: a 32-bit millisecond count that wraps to 0 after
// 2^32 ms, and a wait on the event loop. Tests install a fake clock.
#include <QtGlobal>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, modulo 2^32.
    virtual quint32 nowMs() = 0;
    // Waits up to ms milliseconds while processing the events that arrive,
    // without spinning the processor. May return early.
    virtual void waitMs(int ms) = 0;
    // Ends the waits in progress early, as if their time were up; a wait
    // that starts afterwards is not affected. A wait that must end when
    // something arrives (a serial read on readyRead) connects that signal to
    // this and checks what came after every wait.
    virtual void wake() {}
};

// The clock in use; never null.
Clock& programClock();
// Installs c (not owned); nullptr restores the system clock.
void installClock(Clock* c);

// Elapsed milliseconds between two readings of the wrapping clock.
inline quint32 elapsedMs(quint32 start, quint32 now) { return now - start; }
