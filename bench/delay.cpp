// Wall time and processor time of Delay(500) on the real clock. The wait
// sits on the event loop, so the processor time should be a small fraction
// of the wall time (the goal: under 5 %).
#include "model/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

namespace {
double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 4;
    std::printf("Delay(500) on the real clock, %d runs\n", runs);
    std::printf("%6s %12s %12s %8s\n", "run", "wall ms", "cpu ms", "cpu %");
    double totalWall = 0, totalCpu = 0;
    for (int i = 1; i <= runs; ++i) {
        QElapsedTimer wall;
        const double cpu0 = cpuSeconds();
        wall.start();
        Delay(500);
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double cpuMs = (cpuSeconds() - cpu0) * 1000.0;
        totalWall += wallMs;
        totalCpu += cpuMs;
        std::printf("%6d %12.2f %12.3f %7.2f%%\n", i, wallMs, cpuMs, 100.0 * cpuMs / wallMs);
    }
    std::printf("%6s %12.2f %12.3f %7.2f%%\n", "all", totalWall, totalCpu, 100.0 * totalCpu / totalWall);
    return 0;
}
