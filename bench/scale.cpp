// How loading, opening, saving and dropping modules grow with the size of
// the installation: made-up installations of about 400, 2,000, 9,000 and
// 30,000 parameters (written by tools/make_installation.py into the build
// folder), each with every slot filled. For each size, in turn round by
// round: pugixml alone parsing each distinct file once (the baseline), the
// nine slots loaded, the configuration opened (the old one reset first; the
// open's fixed wait for window events left out), saved, and the nine modules
// dropped onto the slots of an empty configuration. Prints the cost per
// parameter and the ratio of the largest installation to the smallest.
//
// Usage: bench_scale [folder with p<size>/ installations] [rounds scale]
#include "support/BenchPaths.h"
#include "BenchStats.h"
#include "ConfigurationSteps.h"

#include "drivers/DriverLoader.h"
#include "model/Lookups.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>

namespace {

struct Size {
    QString name;
    qint32 parameters = 0;
    // Microseconds per parameter of each step, per round.
    Bench::Samples parse, load, open, save, drop;
};

Size measure(const QString& folder, double roundsScale, const QString& scratch)
{
    Size out;
    out.name = QDir(folder).dirName();
    Paths::setAppPathOverride(folder);
    const QString configuration = Paths::appFile(QStringLiteral("data/system.qrv"));

    // The modules of the slots, from the configuration itself.
    Bench::startProgram();
    Bench::openConfiguration(configuration);
    QStringList ids;
    QStringList distinct {configuration};
    for (int s = FirstSlot; s <= BusSlot; ++s) {
        const QString id = Slots().SlotModuleType[s];
        ids << id;
        const QString driver = Paths::appFile("data/Drivers/" + id + "/En/" + id + "_drv_En.xml");
        if (!distinct.contains(driver))
            distinct << driver << ValueListFile(id);
    }
    out.parameters = LiveDescriptors().Count();

    const int rounds = std::clamp(int(roundsScale * 200000 / out.parameters), 3, 40);
    const QString saved = scratch + QStringLiteral("/saved.qrv");
    Bench::CountingClock clock;
    installClock(&clock);
    std::vector<double> openWaits;
    const auto s = Bench::interleave(rounds, {{{}, [&] { Bench::parseEach(distinct); }},
                                              {[] { Bench::resetConfiguration(); },
                                               [&] {
                                                   for (int slot = FirstSlot; slot <= BusSlot; ++slot)
                                                       if (!LoadDriverValues(ids[slot - 1], qint16(slot)))
                                                           std::exit(1);
                                               }},
                                              {[&] { clock.takeWaitedMs(); },
                                               [&] {
                                                   Bench::resetConfiguration();
                                                   Bench::openConfiguration(configuration);
                                                   openWaits.push_back(clock.takeWaitedMs());
                                               }},
                                              {{}, [&] { Bench::saveConfiguration(saved); }},
                                              {[] { Bench::resetConfiguration(); },
                                               [&] {
                                                   for (int slot = BusSlot; slot >= FirstSlot; --slot)
                                                       Bench::dropModule(ids[slot - 1], slot);
                                               }}});
    installClock(nullptr);

    const double perParameter = 1000.0 / out.parameters;
    auto per = [&](const Bench::Samples& ms, Bench::Samples& us, const std::vector<double>* less = nullptr) {
        for (size_t r = 0; r < ms.values().size(); ++r)
            us.add((ms.values()[r] - (less ? (*less)[r + 1] : 0)) * perParameter);
    };
    per(s[0], out.parse);
    per(s[1], out.load);
    per(s[2], out.open, &openWaits);
    per(s[3], out.save);
    per(s[4], out.drop);
    std::fprintf(stderr, "%s: %d parameters, %d rounds\n", qPrintable(out.name), out.parameters, rounds);
    return out;
}

void printTable(const std::vector<Size>& sizes, bool median)
{
    std::printf("\nmicroseconds per parameter, %s of the rounds\n", median ? "median" : "minimum");
    std::printf("  %10s %10s %10s %10s %10s %10s\n", "parameters", "bare parse", "load", "open", "save", "drop");
    auto v = [median](const Bench::Samples& s) { return median ? s.median() : s.min(); };
    for (const Size& z : sizes)
        std::printf("  %10d %10.2f %10.2f %10.2f %10.2f %10.2f\n", z.parameters, v(z.parse), v(z.load), v(z.open),
                    v(z.save), v(z.drop));
    auto ratio = [&](const char* label, const Size& a, const Size& b) {
        std::printf("  %-21s %10.2f %10.2f %10.2f %10.2f %10.2f\n", label, v(a.parse) / v(b.parse),
                    v(a.load) / v(b.load), v(a.open) / v(b.open), v(a.save) / v(b.save), v(a.drop) / v(b.drop));
    };
    ratio("largest / smallest", sizes.back(), sizes.front());
    if (sizes.size() >= 2)
        ratio("largest / second", sizes.back(), sizes[1]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : BenchPaths::madeUp();
    const double roundsScale = argc > 2 ? std::atof(argv[2]) : 1.0;
    QDir dir(root);
    QStringList folders = dir.entryList({QStringLiteral("p*")}, QDir::Dirs, QDir::NoSort);
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.mid(1).toInt() < b.mid(1).toInt(); });
    if (folders.isEmpty()) {
        std::fprintf(stderr,
                     "no made-up installations in %s (python3 tools/make_installation.py %s 400 2000 9000 30000)\n",
                     qPrintable(root), qPrintable(root));
        return 1;
    }
    QTemporaryDir scratch;
    std::vector<Size> sizes;
    for (const QString& f : folders)
        sizes.push_back(measure(dir.filePath(f), roundsScale, scratch.path()));
    std::printf("made-up installations, every slot filled; steps taken in turn round by round\n");
    std::printf("(open: the old configuration reset first, the open's fixed wait for window events left out;\n"
                " drop: nine modules dropped onto an empty configuration; goal: at 30,000 parameters within 1.3\n"
                " times the cost per parameter at 2,000)\n");
    printTable(sizes, true);
    printTable(sizes, false);
    return 0;
}
