// The loop configuration wizard's Finish over the four loops of the sample
// four-loop module (fitted into slot 3 of the full sample): 4 x 28 items
// copied into the live records, each followed by the recomputation of its
// relations. Two ways of doing it are timed beside pugixml alone reading and
// parsing the module's driver and value-list files once:
//   - every recomputation reading both files again (112 reads of each);
//   - the wizard's Finish, which reads them once per Finish.
// The three steps run in turn within each round (interleaved, the order
// turned every other round); min and median of the rounds and their ratios
// to the parse are printed, for both locale variants.
// Usage: bench_loopwizard [rounds]
#include "support/BenchPaths.h"
#include "BenchStats.h"
#include "ConfigurationSteps.h"

#include "app/Settings.h"
#include "editing/RelationWalk.h"
#include "platform/Paths.h"
#include "wizards/LoopWizardModel.h"

#include <QCoreApplication>

namespace {

const QString Quad = QStringLiteral("TCMWQD400000");
constexpr qint16 QuadSlot = 3;

// Finish as a plain reading of it does it: the copy of each item, then its
// relations recomputed with the slot's files read for that call alone.
int finishReadingPerItem(const LoopWizardModel& wizard)
{
    const qint32 first = Slots().SlotFirstDescriptor[QuadSlot];
    coll_Descriptor& live = LiveDescriptors();
    const qint32 firstRecord = live.Item(first)->Record_number;
    int recomputations = 0;
    for (int k = 1; k <= 4; ++k) {
        if (!wizard.loopTicked[k])
            continue;
        for (int i = 0; i < LoopFieldCount; ++i) {
            const auto f = static_cast<LoopField>(i);
            if (!InfoOf(f).item)
                continue;
            const DescriptorPtr w = wizard.itemOf(f, k);
            if (!w)
                continue;
            const DescriptorPtr l = live.Item(first + w->Record_number - firstRecord);
            l->default_value = w->default_value;
            l->raw_Value = w->raw_Value;
            if (f == LoopField::rangemax || f == LoopField::rangemin) {
                l->maximum_value = w->maximum_value;
                l->minimum_value = w->minimum_value;
            }
            reloadExpGrid(QuadSlot, QString::number(l->Record_number));
            ++recomputations;
        }
    }
    return recomputations;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    Paths::setAppPathOverride(BenchPaths::sourceData() + QStringLiteral("/.."));

    for (const char* sep : {".", ","}) {
        Bench::startProgram(QString::fromLatin1(sep));
        LoadSecondaryConfiguratorDriver();
        const QString v = State().locale.NumberFormatFolder;
        Bench::openConfiguration(
            Paths::appFile(QString::fromLatin1(*sep == '.' ? "data/full-system.qrv" : "data/full-system-eu.qrv")));
        Bench::dropModule(Quad, QuadSlot);
        State().CurrentSlot = QuadSlot;

        LoopWizardModel wizard;
        if (!wizard.Load(Quad + QStringLiteral("_WIZ_LOOPCONFIG-3"))) {
            std::fprintf(stderr, "the wizard did not open\n");
            return 1;
        }
        for (int k = 2; k <= 4; ++k)
            wizard.loopClicked(k, true);

        const QString folder = "data\\Drivers\\" + Quad + "\\" + v + "\\" + Quad;
        const QStringList files = {Paths::appFile(folder + "_drv_" + v + ".xml"),
                                   Paths::appFile(folder + "_prmv_" + v + ".xml")};
        int recomputations = 0;
        bool finished = true;
        const std::vector<Bench::Samples> s =
            Bench::interleave(rounds, {
                                          {{}, [&] { Bench::parseEach(files); }},
                                          {{}, [&] { recomputations = finishReadingPerItem(wizard); }},
                                          {{}, [&] { finished = wizard.Finish() && finished; }},
                                      });
        if (!finished) {
            std::fprintf(stderr, "Finish failed\n");
            return 1;
        }
        std::printf("variant %s: %d rounds, %s in slot %d, 4 loops, %d recomputations per Finish\n", qPrintable(v),
                    rounds, qPrintable(Quad), QuadSlot, recomputations);
        Bench::printRow("pugixml read+parse (2 files, once)", s[0]);
        Bench::printRow("before: files read for every recomputation", s[1]);
        Bench::printRow("after: Finish, files read once", s[2]);
        Bench::printRatio("ratio before/parse", s[1], s[0]);
        Bench::printRatio("ratio after/parse", s[2], s[0]);
        Bench::printRatio("ratio before/after", s[1], s[2]);
    }
    return 0;
}
