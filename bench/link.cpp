// Single requests and register block writes over a pseudo-terminal against
// the scripted test device, with the program's own pauses and timeouts.
// Prints the wall time beside the floor that the pauses and the read's
// closing silence set, and the processor time used.
//
// Then a silent read (nothing comes, the read waits its whole time) beside
// Delay for the same time, interleaved: the processor time of the read's
// wait against Delay's, as a ratio (the goal: no more than Delay's).
// Argument: the number of silent-read runs (default 7).
#include "BenchStats.h"
#include "link/LinkState.h"
#include "link/Modbus.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "link/support/ScriptedDevice.h"
#include "model/Delay.h"
#include "model/ProgramState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bench::processCpuMs;
using Bench::threadCpuMs;

// Holds the totals over all exchanges of one run, not times per exchange. `cpuMs` is the calling
// thread alone, while `processCpuMs` also takes in the device's thread.
struct Run {
    const char* name;
    int exchanges;
    double wallMs, cpuMs, processCpuMs;
};

// Calls `body` with 0 to `exchanges` - 1 and times the whole loop at once. The processor clocks
// are read before the wall clock starts and, since a braced list is evaluated left to right, after
// it is read, so printing or storing results never falls inside the wall time.
template <typename F>
Run measure(const char* name, int exchanges, F body)
{
    QElapsedTimer wall;
    const double cpu0 = threadCpuMs(), proc0 = processCpuMs();
    wall.start();
    for (int i = 0; i < exchanges; ++i)
        body(i);
    return {name, exchanges, double(wall.nsecsElapsed()) / 1e6, threadCpuMs() - cpu0, processCpuMs() - proc0};
}

// Takes the vector by value because it sorts it, so the caller's run order survives. It must not
// be empty. For an even count the two middle values are averaged: 1, 2, 3, 10 gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Needs at least one value, as the end iterator of an empty vector must not be dereferenced. The
// lower bound of 1 on `silentRuns` ensures that.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedDevice device;
    if (!device.ok()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    SetCommunicationDefaults();
    State().LanguageTexts.insert("DIAG4", "No response from the device.");
    State().LanguageTexts.insert("DIAG28", "Received:");
    if (!LinkTestSetup::connect(device.portPath(), LinkTestSetup::Timings::Program)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(device.portPath()));
        return 1;
    }
    const LinkTiming& t = SerialLink().timing;
    // One pause before the frame and one after it, hence the factor 2. With a pause of 50 ms and a
    // read interval of 20 ms, for example, the floor of an exchange would be 120 ms.
    const double pauseFloor = 2.0 * t.sendPauseMs;
    const double exchangeFloor = pauseFloor + t.readIntervalMs;

    // Counts failed checks from both the exchanges and the silent reads; it alone decides the exit
    // status.
    int failures = 0;
    // Gives each register its own value, so that a reply from the wrong register shows up: 0x0105
    // holds 15, which is what request 5 expects.
    for (int r = 0; r < 64; ++r)
        device.setReg(0x60, quint16(0x0100 + r), quint16(r * 3));
    // The initializers run in the order written, so the three measurements follow one another on
    // the same open port.
    Run runs[] = {
        measure("single requests (function 3)", 20,
                [&](int i) {
                    SendModbusGeneral(60, 3, 0x0100 + (i % 64), 1, 1, "bench");
                    failures += SerialLink().CommsFailed || SerialLink().LastReadValue != (i % 64) * 3;
                }),
        measure("single requests (function 6)", 10,
                [&](int i) {
                    SendModbusGeneral(60, 6, 0x0200 + i, 1, i, "bench");
                    failures += SerialLink().CommsFailed;
                }),
        measure("block writes of 64 registers", 10,
                [&](int i) {
                    // The values travel through this shared array, filled from index 1, and must
                    // be in place before the send, which is passed only the address and the count.
                    // Block 2 carries 201 to 264, so no two blocks share a value.
                    for (int k = 1; k <= 64; ++k)
                        SerialLink().BlockWriteValues[k] = i * 100 + k;
                    SendModBusString(10, 60, 0xE400, 64, "temp");
                    failures += SerialLink().CommsFailed;
                }),
    };

    // The silent read and Delay, interleaved so that both meet the same load.
    const int silentRuns = std::max(1, argc > 1 ? std::atoi(argv[1]) : 7);
    std::vector<double> readWall, readCpu, delayWall, delayCpu;
    for (int i = 0; i < silentRuns; ++i) {
        // Input left from earlier exchanges would make the read return data and count as a
        // failure.
        FlushPort();
        const Run read = measure("silent read", 1, [&](int) { failures += !ReadPort().isEmpty(); });
        const Run delay = measure("Delay", 1, [&](int) { Delay(static_cast<float>(t.readTotalMs)); });
        // Only the thread's processor time is kept, so the device's thread does not blur the
        // comparison of the two waits.
        readWall.push_back(read.wallMs);
        readCpu.push_back(read.cpuMs);
        delayWall.push_back(delay.wallMs);
        delayCpu.push_back(delay.cpuMs);
    }
    ClosePort();

    std::printf(
        "link over a pseudo-terminal: pause %d ms before and after each frame, read ends %d ms after the last byte\n",
        t.sendPauseMs, t.readIntervalMs);
    std::printf("%-32s %5s %10s %10s %8s %10s %8s %12s\n", "run", "n", "wall ms", "floor ms", "over %", "cpu ms",
                "cpu %", "process cpu");
    double wall = 0, floor = 0, cpu = 0, proc = 0;
    for (const Run& r : runs) {
        // The floor grows with the number of exchanges, and "over %" is the excess relative to it:
        // 2100 ms against a floor of 2000 ms prints 5.00.
        const double f = r.exchanges * exchangeFloor;
        std::printf("%-32s %5d %10.1f %10.1f %8.2f %10.1f %8.2f %12.1f\n", r.name, r.exchanges, r.wallMs, f,
                    100.0 * (r.wallMs - f) / f, r.cpuMs, 100.0 * r.cpuMs / r.wallMs, r.processCpuMs);
        wall += r.wallMs;
        floor += f;
        cpu += r.cpuMs;
        proc += r.processCpuMs;
    }
    // The percentages come from the summed times, so longer runs weigh more than they would in an
    // average of the rows.
    std::printf("%-32s %5s %10.1f %10.1f %8.2f %10.1f %8.2f %12.1f\n", "all", "", wall, floor,
                100.0 * (wall - floor) / floor, cpu, 100.0 * cpu / wall, proc);
    std::printf("floor per exchange: %.0f ms of pauses + %d ms closing silence of the read = %.0f ms\n", pauseFloor,
                t.readIntervalMs, exchangeFloor);
    std::printf("cpu: the client's thread; process cpu includes the test device's thread\n");

    std::printf("\nsilent read (no reply, the whole %d ms) beside Delay(%d), %d interleaved runs each\n", t.readTotalMs,
                t.readTotalMs, silentRuns);
    std::printf("%-12s %12s %12s %12s %12s\n", "wait", "wall min", "wall median", "cpu ms min", "cpu ms median");
    std::printf("%-12s %12.1f %12.1f %12.3f %12.3f\n", "silent read", minimum(readWall), median(readWall),
                minimum(readCpu), median(readCpu));
    std::printf("%-12s %12.1f %12.1f %12.3f %12.3f\n", "Delay", minimum(delayWall), median(delayWall),
                minimum(delayCpu), median(delayCpu));
    // Divides minimum by minimum and median by median over all runs, not pair by pair. The goal is
    // only printed; missing it does not change the exit status.
    std::printf("cpu of the read's wait / Delay's: min %.2f, median %.2f (goal: at most 1)\n",
                minimum(readCpu) / minimum(delayCpu), median(readCpu) / median(delayCpu));
    std::printf("failed exchanges: %d\n", failures);
    return failures ? 1 : 0;
}
