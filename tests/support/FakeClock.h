#pragma once
// A clock for tests: time moves only when something waits on it (or the test
// moves it), so waits are instant and exact.
#include "platform/Clock.h"

#include <functional>

class FakeClock : public Clock {
public:
    explicit FakeClock(quint32 start = 0);
    ~FakeClock() override;

    quint32 nowMs() override { return now_; }
    void waitMs(int ms) override;

    void set(quint32 t) { now_ = t; }
    void advance(quint32 ms) { now_ += ms; }

    // Total of every wait, and the number of waits.
    quint64 waited = 0;
    int waits = 0;
    // Called after every wait with the new time (a test can act "during" a wait).
    std::function<void(quint32)> onWait;

private:
    quint32 now_;
};
