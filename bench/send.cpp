// The send of the full sample configuration to the scripted test device over
// a pseudo-terminal, with the program's own pauses and timeouts: the wall
// time beside the floor that the pauses set (the pause before and after
// every frame, the silence that ends each read, the 1 ms wait before each
// class of a loop module, the 2 ms as the send starts), and the processor
// time used, through the operation the send dialog runs. Goals: wall time
// within 5 % of the floor, processor time under 5 % of the wall time.
//
// Usage: bench_send [rounds]   (one round takes about half a minute)
#include "BenchStats.h"
#include "SampleOnDevice.h"

#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "transfer/SendRecipe.h"
#include "transfer/TransferProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

using Bench::processCpuMs;
using Bench::threadCpuMs;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 1);
    ScriptedDevice device;
    const int usedLoops = Bench::startSampleOnDevice(device);
    if (usedLoops < 0)
        return 1;
    const int loopClassesPerModule = 6; // "LCM" rows of the sample Class_Lookup.xml

    const LinkTiming& t = SerialLink().timing;
    const double perExchange = 2.0 * t.sendPauseMs + t.readIntervalMs;
    std::printf("send of the full sample configuration (%d loop modules) over a pseudo-terminal\n", usedLoops);
    std::printf("pause %d ms before and after each frame, read ends %d ms after the last byte, 2 ms as the send "
                "starts, 1 ms before each loop class\n",
                t.sendPauseMs, t.readIntervalMs);
    std::printf("%-6s %9s %10s %10s %8s %10s %8s %12s %10s\n", "round", "requests", "wall ms", "floor ms", "over %",
                "cpu ms", "cpu %", "process cpu", "outcome");
    int failures = 0;
    for (int r = 1; r <= rounds; ++r) {
        device.clearRequests();
        TransferProgress progress;
        QElapsedTimer wall;
        const double cpu0 = threadCpuMs(), proc0 = processCpuMs();
        wall.start();
        const TransferScreenResult screen = SendConfiguration(progress, Bench::onlineHost());
        const SendResult& result = screen.send;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs() - cpu0, proc = processCpuMs() - proc0;
        const int requests = device.requestCount();
        const double floor = 2.0 + requests * perExchange + usedLoops * loopClassesPerModule * 1.0;
        failures += !screen.completed;
        std::printf("%-6d %9d %10.1f %10.1f %8.2f %10.1f %8.2f %12.1f %10s\n", r, requests, wallMs, floor,
                    100.0 * (wallMs - floor) / floor, cpu, 100.0 * cpu / wallMs, proc, SendOutcomeName(result.outcome));
    }
    ClosePort();
    std::printf(
        "floor: requests x (%.0f ms of pauses + %d ms closing silence) + 2 ms + the waits before loop classes\n",
        2.0 * t.sendPauseMs, t.readIntervalMs);
    std::printf("cpu: the sending thread; process cpu includes the test device's thread\n");
    return failures ? 1 : 0;
}
