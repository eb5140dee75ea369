// Opening the full sample configuration (version test, document, slot
// tables, driver loads, stored values, limits, data assemblies, monitor
// list), timed beside pugixml alone parsing the files that open reads.
#include "documents/RecipeApplier.h"
#include "documents/DocumentState.h"
#include "documents/RecipeOpener.h"
#include "drivers/DriverLoader.h"
#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <pugixml.hpp>

namespace {

// A clock whose waits pass at once: the open's short wait for window events
// is not part of the work measured.
class InstantClock : public Clock {
public:
    quint32 nowMs() override { return now_; }
    void waitMs(int ms) override { now_ += quint32(ms > 0 ? ms : 1); }

private:
    quint32 now_ = 0;
};

void prepare()
{
    ResetProgramState();
    SetDecimalSeparator(".");
    auto& t = State().LanguageTexts;
    for (const char* key : {"SAV3", "SBAR29", "SEL20", "SEL21", "MAIN26", "MOP3", "DIAG53", "DIAG54"})
        t.insert(key, key);
    t["MOP3"] = "[ No Value ]";
    t["MAIN26"] = "No Module";
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = Slots().SlotModuleName[s] = "NULL";
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    ReDeclareVars();
}

double parseOnce(const QStringList& files)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "cannot read %s\n", qPrintable(f));
        const QByteArray bytes = file.readAll();
        pugi::xml_document doc;
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), Xml::LoadOptions);
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString home = qEnvironmentVariableIsSet("CONFIGURATOR_HOME") ? qEnvironmentVariable("CONFIGURATOR_HOME")
                                                                         : QStringLiteral(CONFIGURATOR_SOURCE_DATA "/..");
    Paths::setAppPathOverride(home);
    const QString sample = Paths::appFile("data/full-system.qrv");
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    InstantClock clock;
    installClock(&clock);

    // The files one open reads: the configuration, and per fitted module its
    // driver and value-list files, read by the load, again by the limits, and
    // the value list once more for the list codes.
    prepare();
    State().file.CommandLineFile = sample;
    OpenRecipe();
    if (!Documents().OpenSucceeded) {
        std::fprintf(stderr, "the sample did not open\n");
        return 1;
    }
    QStringList distinct{sample}, everyRead{sample};
    for (int s = 1; s <= 9; ++s) {
        const QString id = Slots().SlotModuleType[s];
        if (id == "NULL")
            continue;
        const QString driver = Paths::appFile("data/Drivers/" + id + "/En/" + id + "_drv_En.xml");
        const QString values = ValueListFile(id);
        distinct << driver << values;
        everyRead << driver << values << driver << values << values;
    }

    double open = 0, apply = 0;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        State().file.CommandLineFile = sample;
        QElapsedTimer timer;
        timer.start();
        OpenRecipe();
        const qint64 opened = timer.nsecsElapsed();
        const QStringList skipped = LoadXMLRecipe();
        const qint64 applied = timer.nsecsElapsed();
        if (!Documents().OpenSucceeded || !skipped.isEmpty() || LiveDescriptors().Count() == 0) {
            std::fprintf(stderr, "the sample did not apply cleanly\n");
            return 1;
        }
        open += opened / 1e6;
        apply += (applied - opened) / 1e6;
    }
    // The driver loader's share: the same modules loaded and their limits
    // worked out again, without the configuration file.
    double drivers = 0;
    QStringList ids;
    for (int s = 1; s <= 9; ++s)
        ids << Slots().SlotModuleType[s];
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        for (int s = 1; s <= 9; ++s) {
            if (ids[s - 1] == "NULL")
                continue;
            LoadDriverValues(ids[s - 1], qint16(s));
            ReloadDriverLimits(ids[s - 1], qint16(s));
        }
        drivers += timer.nsecsElapsed() / 1e6;
    }
    drivers /= rounds;
    double bareDistinct = 0, bareEvery = 0;
    for (int i = 0; i < rounds; ++i) {
        bareDistinct += parseOnce(distinct);
        bareEvery += parseOnce(everyRead);
    }
    open /= rounds;
    apply /= rounds;
    bareDistinct /= rounds;
    bareEvery /= rounds;
    std::printf("full sample configuration, %d rounds, %lld descriptors\n", rounds, (long long)LiveDescriptors().Count());
    std::printf("open (version test, document, slot tables, 3 ms event wait not counted):\n                                            %8.3f ms\n", open);
    std::printf("apply (drivers, values, limits, lists):     %8.3f ms\n", apply);
    std::printf("  of which driver loads and limits:         %8.3f ms\n", drivers);
    std::printf("open + apply:                               %8.3f ms\n", open + apply);
    std::printf("bare parse, each file once (%2lld files):     %8.3f ms  ratio %.2f\n", (long long)distinct.size(),
                bareDistinct, (open + apply) / bareDistinct);
    std::printf("bare parse, every read (%2lld reads):         %8.3f ms  ratio %.2f\n", (long long)everyRead.size(),
                bareEvery, (open + apply) / bareEvery);
    return 0;
}
