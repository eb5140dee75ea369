// Writes each device description file of the sample system (read 10, write
// 5 words) round after round, and the CANopen file for read areas of 10,
// 64, 128 and 255 words, and prints each file's size, its time, and its
// time per kilobyte beside that of the 10-word CANopen file. A writer that
// appends each line to its buffer keeps that ratio near 1; one that copies
// the whole text again for every line makes it grow with the file.
#include "BenchStats.h"

#include "devicefiles/DeviceFileWriters.h"
#include "model/ProgramState.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    SetDecimalSeparator(QStringLiteral("."));

    // Every word of both areas holds a parameter, every fifth a
    // bit-populated word, every seventh is free.
    auto tables = std::make_unique<DataAssemblyTables>();
    for (int w = 1; w <= 255; ++w) {
        if (w % 7 == 0)
            continue;
        const QString text = QStringLiteral("Furnace Zone %1 Setpoint").arg(w);
        const QString source =
            w % 5 ? QStringLiteral("1_15-Control-0#T-Setpoint-RW") : QStringLiteral("1_22-Control-0#F-Bit-RW");
        tables->ReadWordValue[w] = tables->WriteWordValue[w] = text;
        tables->ReadWordSource[w] = tables->WriteWordSource[w] = source;
    }
    const CanopenWords words = CanopenWordsOf(*tables, QStringLiteral("12"));

    DeviceFileInputs in;
    in.vendor = {QStringLiteral("0x00000264"), QStringLiteral("Northwind Automation"),
                 QStringLiteral("NW-500 Controller"), QStringLiteral("NW-500-BUS")};
    in.now = QDateTime(QDate(2024, 3, 7), QTime(14, 7, 9));

    struct Case {
        const char* label;
        qint16 read, write;
        std::function<void(const DeviceFileInputs&, QString&)> writer;
    };
    auto canopen = [&](const DeviceFileInputs& i, QString& t) { MakeCANopenEDS(i, words, t); };
    const std::vector<Case> cases = {
        {"DeviceNet EDS, sample (10, 5)", 10, 5, &MakeDeviceNetEDS},
        {"EtherNet/IP EDS, sample (10, 5)", 10, 5, &MakeEtherNetIPEDS},
        {"Profibus GSD, sample (10, 5)", 10, 5, &MakeProfibusGSD},
        {"CANopen EDS, sample (10, 5)", 10, 5, canopen},
        {"CANopen EDS, read 64 words", 64, 0, canopen},
        {"CANopen EDS, read 128 words", 128, 0, canopen},
        {"CANopen EDS, read 255 words", 255, 0, canopen},
    };

    std::vector<Bench::Step> steps;
    std::vector<QString> texts(cases.size());
    for (size_t c = 0; c < cases.size(); ++c)
        steps.push_back({{}, [&, c] {
                             DeviceFileInputs i = in;
                             i.RDALength = cases[c].read;
                             i.WDALength = cases[c].write;
                             cases[c].writer(i, texts[c]);
                         }});
    const std::vector<Bench::Samples> samples = Bench::interleave(rounds, steps);

    std::printf("Device description writers, %d rounds (times per file)\n", rounds);
    const double baseline = samples[3].median() / (texts[3].size() / 1024.0);
    for (size_t c = 0; c < cases.size(); ++c) {
        const double kb = texts[c].size() / 1024.0;
        const double perKb = samples[c].median() / kb;
        std::printf("  %-34s %7.1f kB  min %8.3f ms  median %8.3f ms  %7.4f ms/kB", cases[c].label, kb,
                    samples[c].min(), samples[c].median(), perKb);
        if (c >= 3)
            std::printf("  x%.2f of the 10-word CANopen file per kB", perKb / baseline);
        std::printf("\n");
    }
    return 0;
}
