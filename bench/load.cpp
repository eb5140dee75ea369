// Loads all nine slotModules from the sample drivers a number of times and prints
// the time beside the time pugixml alone takes to read and parse the same
// files (driver file and value-list file of each slot).
#include "drivers/DriverDocument.h"
#include "model/Lookups.h"
#include "drivers/DriverLoader.h"
#include "platform/XmlFile.h"
#include "model/ProgramState.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <pugixml.hpp>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const QString home = QFileInfo(QStringLiteral(CONFIGURATOR_SOURCE_DATA)).absolutePath();
    Paths::setAppPathOverride(home);

    const QStringList loops = {"TCMSGL100000", "TCMTRI300000", "TCMPRO100011"};
    QStringList slotModules;
    for (int s = 1; s <= 8; ++s)
        slotModules << loops[(s - 1) % loops.size()];
    slotModules << "GWENETIP";

    for (const char* sep : {".", ","}) {
        ResetProgramState();
        SetDecimalSeparator(sep);
        const QString v = State().locale.NumberFormatFolder;

        QStringList files;
        for (const QString& id : slotModules) {
            files << Paths::appFile("\\data\\Drivers\\" + id + "\\" + v + "\\" + id + "_drv_" + v + ".xml");
            files << Paths::appFile("\\data\\Drivers\\" + id + "\\" + v + "\\" + id + "_prmv_" + v + ".xml");
        }

        // pugixml alone: read each file and parse it, as the loader does.
        QElapsedTimer t;
        t.start();
        size_t nodes = 0;
        for (int r = 0; r < rounds; ++r) {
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
                nodes += doc.document_element() ? 1 : 0;
            }
        }
        const double parseMs = double(t.nsecsElapsed()) / 1e6;

        // The files alone, found and loaded the way the loader finds them.
        t.restart();
        for (int r = 0; r < rounds; ++r) {
            for (const QString& id : slotModules) {
                DriverDocument driver;
                pugi::xml_document lists;
                if (!driver.load(id) || !Xml::load(lists, ValueListFile(id)))
                    return 1;
            }
        }
        const double filesMs = double(t.nsecsElapsed()) / 1e6;

        // The loader: nine slots into an empty live set, every round. The
        // emptying of the previous round's set (a new configuration) is not
        // timed.
        qint64 loadNs = 0;
        qint32 descriptors = 0;
        for (int r = 0; r < rounds; ++r) {
            State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
            t.restart();
            for (int s = 1; s <= 9; ++s) {
                if (!LoadDriverValues(slotModules[s - 1], static_cast<qint16>(s))) {
                    std::fprintf(stderr, "loading %s failed\n", qPrintable(slotModules[s - 1]));
                    return 1;
                }
            }
            loadNs += t.nsecsElapsed();
            descriptors = LiveDescriptors().Count();
        }
        const double loadMs = double(loadNs) / 1e6;

        std::printf("variant %s: %d rounds of 9 slots (%d descriptors, %d files)\n", qPrintable(v), rounds,
                    descriptors, int(files.size()));
        std::printf("  pugixml read+parse: %9.2f ms total, %7.3f ms per round\n", parseMs, parseMs / rounds);
        std::printf("  files found+parsed: %9.2f ms total, %7.3f ms per round\n", filesMs, filesMs / rounds);
        std::printf("  LoadDriverValues:   %9.2f ms total, %7.3f ms per round\n", loadMs, loadMs / rounds);
        std::printf("  ratio load/parse:   %9.2f (goal: within 3)\n", loadMs / parseMs);
        (void)nodes;
    }
    return 0;
}
