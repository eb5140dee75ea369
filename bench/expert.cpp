// The Expert View's grid for every instance of the largest class of the full
// sample (the class node with the most rows): the fill as the tree click runs
// it (the parameter-list file read anew, each row's descriptor found and
// tested, the rows handed to the grid's model) and the grid painted, beside
// reading the same descriptors alone (every text the rows show, by position)
// and beside parsing the parameter-list file alone. The rounds are taken in
// turn; the emptying of the grid before each fill is not timed.
//
// Usage: bench_expert [rounds]
#include "support/BenchPaths.h"
#include "BenchStats.h"
#include "ConfigurationSteps.h"

#include "expert/ExpertGrid.h"
#include "expert/ExpertTree.h"
#include "platform/Paths.h"
#include "platform/XmlFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    Paths::setAppPathOverride(QFileInfo(BenchPaths::sourceData()).absolutePath());

    for (const char* sep : {".", ","}) {
        Bench::startProgram(QString::fromLatin1(sep));
        State().LanguageTexts[QStringLiteral("MAIN40")] = QStringLiteral("System");
        Bench::openConfiguration(
            Paths::appFile(sep == QLatin1String(".") ? "\\data\\full-system.qrv" : "\\data\\full-system-eu.qrv"));

        // The class node with the most rows.
        ExpertGridModel model;
        ExpertEditorState state;
        QString largest;
        int most = 0;
        for (const ExpertTreeNode& n : LoadExpertTree().nodes) {
            if (!n.key.contains(QLatin1String("_Cls")))
                continue;
            FillExpertGrid(model, n.key, state);
            if (model.rowCount() > most) {
                most = model.rowCount();
                largest = n.key;
            }
        }
        if (largest.isEmpty()) {
            std::fprintf(stderr, "no class node with rows\n");
            return 1;
        }
        FillExpertGrid(model, largest, state);
        const QVector<ExpertGridRow> rows = model.rows();
        const QString id = Slots().SlotModuleType[largest.left(1).toInt()];
        const QString v = State().locale.NumberFormatFolder;
        const QString listFile = Paths::appFile("\\data\\Drivers\\" + id + "\\" + v + "\\" + id + "_pl_" + v + ".xml");

        QTableView view;
        view.setModel(&model);
        view.resize(900, 700);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        QStringList seen;
        const auto samples =
            Bench::interleave(rounds, {{{},
                                        [&] {
                                            // The texts of the rows, read from their descriptors.
                                            seen.clear();
                                            for (const ExpertGridRow& r : rows)
                                                for (int c = 0; c < ExpertColumnCount; ++c)
                                                    seen << model.cell(int(&r - rows.data()), c);
                                        }},
                                       {{},
                                        [&] {
                                            QFile f(listFile);
                                            f.open(QIODevice::ReadOnly);
                                            const QByteArray bytes = f.readAll();
                                            pugi::xml_document doc;
                                            doc.load_buffer(bytes.constData(), size_t(bytes.size()), Xml::LoadOptions);
                                        }},
                                       {[&] { model.clear(); }, [&] { FillExpertGrid(model, largest, state); }},
                                       {[&] { model.clear(); },
                                        [&] {
                                            FillExpertGrid(model, largest, state);
                                            view.grab();
                                        }}});
        if (model.rowCount() != most) {
            std::fprintf(stderr, "the fill gave %d rows, not %d\n", model.rowCount(), most);
            return 1;
        }
        std::printf("variant %s: class node %s, %d rows; %d rounds taken in turn\n", qPrintable(v), qPrintable(largest),
                    most, rounds);
        Bench::printRow("reading the descriptors alone", samples[0]);
        Bench::printRow("parsing the parameter-list file alone", samples[1]);
        Bench::printRow("grid filled", samples[2]);
        Bench::printRow("grid filled and painted", samples[3]);
        Bench::printRatio("ratio fill / descriptors alone", samples[2], samples[0]);
        Bench::printRatio("ratio fill / list file parse", samples[2], samples[1]);
        Bench::printRatio("ratio fill and paint / descriptors alone", samples[3], samples[0]);
    }
    return 0;
}
