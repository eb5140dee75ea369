// Opening a configuration with every slot filled, from the sample drivers:
// what the user waits for between choosing the file and seeing it, that is
// the reset of the old configuration, the version test, the document, the
// slot tables, the 3 ms wait for window events inside the open, the driver
// loads, the stored values, the limits, the data assemblies and the monitor
// list. Beside it, pugixml alone reading and parsing each distinct file the
// open needs, once (the configuration file and each module type's driver and
// value-list files). The rounds of the two are taken in turn.
//
// The configuration is written first into a temporary folder: the sample
// configuration full-system.qrv with its empty loop slots filled by further
// sample modules at their driver defaults.
//
// Usage: bench_open [rounds]
//        bench_open --write FILE   writes the configuration to FILE, and ends
//        bench_open --open FILE    opens FILE once in a fresh program, and
//                                  ends: the first open of a run, for an
//                                  instruction count under callgrind
#include "support/BenchPaths.h"
#include "BenchStats.h"
#include "ConfigurationSteps.h"

#include "drivers/DriverLoader.h"
#include "model/Lookups.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <pugixml.hpp>

namespace {

// The sample configuration with every slot filled; returns its path.
QString writeFullConfiguration(const QString& folder)
{
    Bench::startProgram();
    Bench::openConfiguration(Paths::appFile(QStringLiteral("data/full-system.qrv")));
    const QStringList loops = {"TCMSGL100000", "TCMTRI300000", "TCMPRO100011"};
    for (int s = FirstSlot; s <= LastLoopSlot; ++s) {
        if (Slots().SlotModuleType[s] != QLatin1String("NULL"))
            continue;
        const QString id = loops[s % loops.size()];
        if (!LoadDriverValues(id, qint16(s)))
            std::exit(1);
        Slots().SlotModuleType[s] = id;
        Slots().SlotModuleName[s] = QStringLiteral("Zone %1").arg(s);
    }
    const QString path = folder + QStringLiteral("/every-slot.qrv");
    Bench::saveConfiguration(path);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString option = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int rounds = argc > 1 && option.isEmpty() ? std::atoi(argv[1]) : 100;
    Paths::setAppPathOverride(BenchPaths::sourceData() + QStringLiteral("/.."));
    if (option == QLatin1String("--open")) {
        Bench::startProgram();
        Bench::openConfiguration(file);
        return 0;
    }
    QTemporaryDir folder;
    const QString configuration = writeFullConfiguration(folder.path());
    if (option == QLatin1String("--write")) {
        QFile::remove(file);
        return QFile::copy(configuration, file) ? 0 : 1;
    }

    // The files one open needs: the configuration and each module type's
    // driver and value-list files.
    QStringList distinct {configuration};
    for (int s = FirstSlot; s <= BusSlot; ++s) {
        const QString id = Slots().SlotModuleType[s];
        const QString driver = Paths::appFile("data/Drivers/" + id + "/En/" + id + "_drv_En.xml");
        if (id != QLatin1String("NULL") && !distinct.contains(driver))
            distinct << driver << ValueListFile(id);
    }

    Bench::CountingClock clock;
    installClock(&clock);
    std::vector<double> waits; // of every round, the warm-up's first
    qint32 descriptors = 0;
    Bench::startProgram();
    const auto samples = Bench::interleave(rounds, {{{}, [&] { Bench::parseEach(distinct); }},
                                                    {[&] { clock.takeWaitedMs(); },
                                                     [&] {
                                                         Bench::resetConfiguration();
                                                         Bench::openConfiguration(configuration);
                                                         descriptors = LiveDescriptors().Count();
                                                         waits.push_back(clock.takeWaitedMs());
                                                     }}});
    installClock(nullptr);
    Bench::Samples waited, lessWait;
    for (size_t r = 0; r < samples[1].values().size(); ++r) {
        waited.add(waits[r + 1]);
        lessWait.add(samples[1].values()[r] - waits[r + 1]);
    }

    std::printf("opening a configuration with every slot filled (sample drivers, %d descriptors), %d rounds\n",
                descriptors, rounds);
    Bench::printRow("bare parse, each distinct file once", samples[0]);
    std::printf("    (%lld files: the configuration, %lld driver and value-list files)\n", (long long)distinct.size(),
                (long long)distinct.size() - 1);
    Bench::printRow("open, reset of the old configuration included", samples[1]);
    Bench::printRow("  of which the wait for window events", waited);
    Bench::printRow("open less that wait", lessWait);
    Bench::printRatio("ratio open / bare parse", samples[1], samples[0]);
    Bench::printRatio("ratio open less the wait / bare parse", lessWait, samples[0], "at most 2");
    return 0;
}
