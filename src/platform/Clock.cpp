#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

class SystemClock : public Clock {
public:
    quint32 nowMs() override
    {
        // Monotonic milliseconds; only the low 32 bits are kept, like the
        // system tick count.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        return static_cast<quint32>(static_cast<quint64>(ms) & 0xFFFFFFFFull);
    }

    void waitMs(int ms) override
    {
        if (ms <= 0) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
            return;
        }
        if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
            QThread::msleep(static_cast<unsigned long>(ms));
            return;
        }
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(ms);
        waiting_.push_back(&loop);
        loop.exec(QEventLoop::AllEvents);
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &loop));
    }

    void wake() override
    {
        // Waits nest when a handler run during one waits itself: each ends,
        // the outer ones as soon as the inner ones have returned.
        for (QEventLoop* loop : waiting_)
            loop->quit();
    }

private:
    std::vector<QEventLoop*> waiting_;
};

SystemClock g_system;
Clock* g_clock = nullptr;

} // namespace

Clock& programClock() { return g_clock ? *g_clock : g_system; }
void installClock(Clock* c) { g_clock = c; }
