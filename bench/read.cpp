// The read-back of the full sample configuration from the scripted test
// device over a pseudo-terminal, with the program's own pauses and timeouts:
// the configuration is sent once, then each round empties the program's
// configuration (as the start dialog does before a read) and reads it back,
// each through the operation the send and read dialogs run.
// Printed: the wall time beside the floor that the pauses set (the pause
// before and after every frame, the silence that ends each read, the 1 ms
// wait before the slots are walked and before each slot, the 2 ms as the
// read starts), and the processor time used. Goals: wall time within 5 % of
// the floor, processor time under 5 % of the wall time.
//
// Usage: bench_read [rounds]   (the send that fills the device and each round
// take about a minute)
#include "BenchStats.h"
#include "SampleOnDevice.h"

#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "transfer/ReadRecipe.h"
#include "transfer/SendRecipe.h"
#include "transfer/TransferProgress.h"
#include "transfer/TransferState.h"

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
    const int descriptors = LiveDescriptors().Count();

    std::printf("read-back of the full sample configuration (%d loop modules, %d parameters) over a "
                "pseudo-terminal\n",
                usedLoops, descriptors);
    {
        TransferProgress progress;
        const TransferScreenResult sent = SendConfiguration(progress, Bench::onlineHost());
        if (!sent.completed) {
            std::fprintf(stderr, "the send that fills the device failed: %s\n", SendOutcomeName(sent.send.outcome));
            return 1;
        }
    }

    const LinkTiming& t = SerialLink().timing;
    const double perExchange = 2.0 * t.sendPauseMs + t.readIntervalMs;
    const int slotWaits = 2 + 1 + 9; // 2 ms as the transfer starts, before the walk, before each of the nine slots
    std::printf("pause %d ms before and after each frame, read ends %d ms after the last byte, 2 ms as the read "
                "starts, 1 ms before the walk and before each slot\n",
                t.sendPauseMs, t.readIntervalMs);
    std::printf("%-6s %9s %10s %10s %8s %10s %8s %12s %12s\n", "round", "requests", "wall ms", "floor ms", "over %",
                "cpu ms", "cpu %", "process cpu", "outcome");
    int failures = 0;
    for (int r = 1; r <= rounds; ++r) {
        Bench::resetConfiguration();
        Transfer().ReadCancelled = false;
        device.clearRequests();
        TransferProgress progress;
        QElapsedTimer wall;
        const double cpu0 = threadCpuMs(), proc0 = processCpuMs();
        wall.start();
        const TransferScreenResult screen = ReadBackConfiguration(progress, Bench::onlineHost());
        const ReadResult& result = screen.read;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs() - cpu0, proc = processCpuMs() - proc0;
        const int requests = device.requestCount();
        const double floor = requests * perExchange + slotWaits * 1.0;
        const bool whole = screen.completed && LiveDescriptors().Count() == descriptors;
        failures += !whole;
        std::printf("%-6d %9d %10.1f %10.1f %8.2f %10.1f %8.2f %12.1f %12s\n", r, requests, wallMs, floor,
                    100.0 * (wallMs - floor) / floor, cpu, 100.0 * cpu / wallMs, proc,
                    whole ? ReadOutcomeName(result.outcome) : "incomplete");
    }
    ClosePort();
    std::printf("floor: requests x (%.0f ms of pauses + %d ms closing silence) + %d ms of waits\n", 2.0 * t.sendPauseMs,
                t.readIntervalMs, slotWaits);
    std::printf("cpu: the reading thread; process cpu includes the test device's thread\n");
    return failures ? 1 : 0;
}
