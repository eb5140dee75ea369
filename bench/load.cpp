// Loading all nine slots from the sample drivers (three loop modules over
// slots 1 to 8, the EtherNet/IP bus module in slot 9), each slot loaded on
// its own as the loader's caller does it, beside pugixml alone reading and
// parsing the files of each slot (driver file and value-list file). The
// rounds of the two are taken in turn; the emptying of the live set before
// each load is not timed.
//
// Usage: bench_load [rounds]
#include "BenchStats.h"

#include "drivers/DriverLoader.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>

namespace {

void parseEach(const QStringList& files)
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    Paths::setAppPathOverride(QFileInfo(QStringLiteral(CONFIGURATOR_SOURCE_DATA)).absolutePath());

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
        const auto samples = Bench::interleave(
            rounds,
            {{{}, [&] { parseEach(everySlot); }},
             {{}, [&] { parseEach(distinct); }},
             {[] { State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>(); },
              [&] {
                  for (int s = 1; s <= 9; ++s) {
                      if (!LoadDriverValues(slotModules[s - 1], qint16(s))) {
                          std::fprintf(stderr, "loading %s failed\n", qPrintable(slotModules[s - 1]));
                          std::exit(1);
                      }
                  }
                  descriptors = LiveDescriptors().Count();
              }}});

        std::printf("variant %s: nine slots, %d descriptors; %d rounds taken in turn\n", qPrintable(v), descriptors,
                    rounds);
        Bench::printRow("bare parse, each slot's files (18 reads)", samples[0]);
        Bench::printRow("bare parse, each distinct file once (8)", samples[1]);
        Bench::printRow("nine slots loaded", samples[2]);
        Bench::printRatio("ratio load / each slot's files", samples[2], samples[0], "at most 2");
        Bench::printRatio("ratio load / each distinct file once", samples[2], samples[1]);
    }
    return 0;
}
