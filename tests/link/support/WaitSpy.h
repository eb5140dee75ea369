#pragma once
// The system clock, with a look into every wait the program makes: a test
// acts there as a handler run during that wait would (a value typed, a menu
// command chosen while a request waits for its reply).
#include "platform/Clock.h"

#include <functional>

class WaitSpy : public Clock {
public:
    WaitSpy() : real_(programClock()) { installClock(this); }
    ~WaitSpy() override { installClock(nullptr); }
    WaitSpy(const WaitSpy&) = delete;
    WaitSpy& operator=(const WaitSpy&) = delete;

    quint32 nowMs() override { return real_.nowMs(); }
    void waitMs(int ms) override
    {
        if (onWait)
            onWait();
        real_.waitMs(ms);
    }
    void wake() override { real_.wake(); }

    // Called at the start of every wait; it runs inside the waiting code.
    std::function<void()> onWait;

private:
    Clock& real_;
};
