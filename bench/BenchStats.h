#pragma once
// Shared by the benchmark programs: rounds of a measured step and of its
// baseline taken in turn (so a machine whose speed drifts slows both alike),
// and the minimum and median of each.
#include "platform/Clock.h"
#include "platform/XmlFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <vector>

namespace Bench {

// Processor time of the calling thread, and of the whole process (every
// thread), in milliseconds.
inline double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double processCpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The times of one step, in milliseconds, one per round.
class Samples {
public:
    void add(double ms) { ms_.push_back(ms); }
    bool empty() const { return ms_.empty(); }
    const std::vector<double>& values() const { return ms_; }
    double min() const { return ms_.empty() ? 0 : *std::min_element(ms_.begin(), ms_.end()); }
    double median() const
    {
        if (ms_.empty())
            return 0;
        std::vector<double> v = ms_;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    std::vector<double> ms_;
};

// Milliseconds that `step` takes.
inline double timeMs(const std::function<void()>& step)
{
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e6;
}

// A step with its own untimed preparation (emptying the configuration of the
// round before, say): returns the time of `step` alone.
struct Step {
    std::function<void()> prepare; // untimed; may be empty
    std::function<void()> step;    // timed
};

// Runs `rounds` rounds of every step in turn, the order turned round every
// other round, after one warm-up round that is not counted.
inline std::vector<Samples> interleave(int rounds, const std::vector<Step>& steps)
{
    std::vector<Samples> out(steps.size());
    for (int r = -1; r < rounds; ++r) {
        for (size_t k = 0; k < steps.size(); ++k) {
            const size_t i = r % 2 ? steps.size() - 1 - k : k;
            if (steps[i].prepare)
                steps[i].prepare();
            const double ms = timeMs(steps[i].step);
            if (r >= 0)
                out[i].add(ms);
        }
    }
    return out;
}

// The baseline: pugixml alone reading and parsing each file, with the
// program's options.
inline void parseEach(const QStringList& files)
{
    for (const QString& f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f));
            std::exit(1);
        }
        const QByteArray bytes = file.readAll();
        pugi::xml_document doc;
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), Xml::LoadOptions);
    }
}

// The system clock, counting the time spent in waits (the fixed pauses the
// program makes).
class CountingClock : public Clock {
public:
    CountingClock() : system_(programClock()) {}
    quint32 nowMs() override { return system_.nowMs(); }
    void waitMs(int ms) override
    {
        QElapsedTimer t;
        t.start();
        system_.waitMs(ms);
        waitedNs_ += t.nsecsElapsed();
    }
    double waitedMs() const { return double(waitedNs_) / 1e6; }
    double takeWaitedMs()
    {
        const double ms = waitedMs();
        waitedNs_ = 0;
        return ms;
    }

private:
    Clock& system_;
    qint64 waitedNs_ = 0;
};

inline void printRow(const char* label, const Samples& s)
{
    std::printf("  %-44s min %9.3f ms   median %9.3f ms\n", label, s.min(), s.median());
}

inline void printRatio(const char* label, const Samples& measured, const Samples& baseline, const char* goal = nullptr)
{
    std::printf("  %-44s min %9.2f      median %9.2f%s%s\n", label, measured.min() / baseline.min(),
                measured.median() / baseline.median(), goal ? "      goal: " : "", goal ? goal : "");
}

} // namespace Bench
