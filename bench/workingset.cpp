// Builds the loop wizard's working set of the sample three-loop module from
// its driver files, round after round, and prints the time beside the time
// pugixml alone takes to read and parse the same two files (driver file and
// value-list file) once. The two are timed in turn within each round; the
// minimum and the median of the rounds are printed, and their ratios.
#include "support/BenchPaths.h"
#include "drivers/DriverLoader.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "wizards/WorkingSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    Paths::setAppPathOverride(QFileInfo(BenchPaths::sourceData()).absolutePath());
    const QString id = QStringLiteral("TCMTRI300000");

    for (const char* sep : {".", ","}) {
        ResetProgramState();
        SetDecimalSeparator(sep);
        const QString v = State().locale.NumberFormatFolder;
        // The module in slot 1: the build's references read its live records.
        State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
        Slots().SlotModuleType[1] = id;
        if (!LoadDriverValues(id, 1)) {
            std::fprintf(stderr, "loading %s failed\n", qPrintable(id));
            return 1;
        }
        const QStringList files = {
            Paths::appFile("\\data\\Drivers\\" + id + "\\" + v + "\\" + id + "_drv_" + v + ".xml"),
            Paths::appFile("\\data\\Drivers\\" + id + "\\" + v + "\\" + id + "_prmv_" + v + ".xml"),
        };

        std::vector<double> parse, build;
        qint32 count = 0;
        QElapsedTimer t;
        for (int r = 0; r < rounds; ++r) {
            t.start();
            for (const QString& f : files) {
                QFile file(f);
                if (!file.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "cannot read %s\n", qPrintable(f));
                    return 1;
                }
                const QByteArray bytes = file.readAll();
                pugi::xml_document doc;
                doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                pugi::parse_default | pugi::parse_ws_pcdata_single);
                if (!doc.document_element())
                    return 1;
            }
            parse.push_back(double(t.nsecsElapsed()) / 1e3);

            DescriptorCollectionPtr set;
            t.start();
            if (!BuildWorkingSetFromDriver(set, id, 1)) {
                std::fprintf(stderr, "building the working set failed\n");
                return 1;
            }
            build.push_back(double(t.nsecsElapsed()) / 1e3);
            count = set->Count();
        }
        const double parseMin = *std::min_element(parse.begin(), parse.end());
        const double buildMin = *std::min_element(build.begin(), build.end());
        std::printf("variant %s: %d rounds, %s, %d records\n", qPrintable(v), rounds, qPrintable(id), count);
        std::printf("  pugixml read+parse (2 files): min %8.1f us, median %8.1f us\n", parseMin, median(parse));
        std::printf("  working set from the driver:  min %8.1f us, median %8.1f us\n", buildMin, median(build));
        std::printf("  ratio build/parse:            min %8.2f,    median %8.2f\n", buildMin / parseMin,
                    median(build) / median(parse));
    }
    return 0;
}
