// Loading all nine slots from the sample drivers (three loop modules over
// slots 1 to 8, the EtherNet/IP bus module in slot 9), beside pugixml alone
// reading and parsing the files of each slot (driver file and value-list
// file), and each distinct file once. The nine slots are loaded twice over:
// each slot on its own (an operation of its own, its files read for it), and
// all nine as one operation, the way an open loads them (each module's files
// read once). The rounds are taken in turn; the emptying of the live set
// before each load is not timed.
//
// Usage: bench_load [rounds]
#include "support/BenchPaths.h"
#include "BenchStats.h"

#include "drivers/DriverLoader.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/FileScope.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    Paths::setAppPathOverride(QFileInfo(BenchPaths::sourceData()).absolutePath());

    const QStringList loops = {"TCMSGL100000", "TCMTRI300000", "TCMPRO100011"};
    QStringList slotModules;
    for (int s = 1; s <= 8; ++s)
        slotModules << loops[(s - 1) % loops.size()];
    slotModules << "GWENETIP";

    for (const char* sep : {".", ","}) {
        ResetProgramState();
        SetDecimalSeparator(QString::fromLatin1(sep));
        const QString v = State().locale.NumberFormatFolder;

        QStringList everySlot, distinct;
        for (const QString& id : slotModules) {
            const QString driver =
                Paths::appFile("\\data\\Drivers\\" + id + "\\" + v + "\\" + id + "_drv_" + v + ".xml");
            const QString values = ValueListFile(id);
            everySlot << driver << values;
            if (!distinct.contains(driver))
                distinct << driver << values;
        }

        qint32 descriptors = 0;
        const auto loadNine = [&] {
            for (int s = 1; s <= 9; ++s) {
                if (!LoadDriverValues(slotModules[s - 1], qint16(s))) {
                    std::fprintf(stderr, "loading %s failed\n", qPrintable(slotModules[s - 1]));
                    std::exit(1);
                }
            }
            descriptors = LiveDescriptors().Count();
        };
        const auto emptyLiveSet = [] { State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>(); };
        const auto samples = Bench::interleave(rounds, {{{}, [&] { Bench::parseEach(everySlot); }},
                                                        {{}, [&] { Bench::parseEach(distinct); }},
                                                        {emptyLiveSet, loadNine},
                                                        {emptyLiveSet, [&] {
                                                             const FileScope operation;
                                                             loadNine();
                                                         }}});

        std::printf("variant %s: nine slots, %d descriptors; %d rounds taken in turn\n", qPrintable(v), descriptors,
                    rounds);
        Bench::printRow("bare parse, each slot's files (18 reads)", samples[0]);
        Bench::printRow("bare parse, each distinct file once (8)", samples[1]);
        Bench::printRow("nine slots loaded, each on its own", samples[2]);
        Bench::printRow("nine slots loaded as one operation", samples[3]);
        Bench::printRatio("ratio each on its own / each slot's files", samples[2], samples[0], "at most 2");
        Bench::printRatio("ratio one operation / each slot's files", samples[3], samples[0], "at most 2");
        Bench::printRatio("ratio one operation / distinct files once", samples[3], samples[1]);
    }
    return 0;
}
