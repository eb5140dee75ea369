// Building the data-assembly summary page: the page of the sample
// configuration (full-system.qrv: a few words and one bit-populated word)
// beside the page of full data assemblies (255 words, 8 of them
// bit-populated with all 16 bits taken), as a ratio. The bit entries are
// grouped by word in one pass over each area's bit tables; for comparison,
// the scan that looks through all 25616 bit entries once for every
// bit-populated word, alone, on the full tables.
//
// Usage: bench_summary [rounds]
#include "support/BenchPaths.h"
#include "BenchStats.h"
#include "ConfigurationSteps.h"

#include "platform/Paths.h"
#include "reports/Summary.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void reportTexts()
{
    for (const char* key :
         {"DASum1",  "DASum3",  "DASum4",  "DASum5",  "DASum6",  "DASum7",  "DASum8",  "DASum9",  "DASum10",
          "DASum11", "DASum12", "DASum13", "DASum15", "DASum21", "NewSum1", "NewSum2", "NewSum3", "NewSum4",
          "NewSum5", "NewSum6", "OCWZ5",   "WZMB6",   "DD20",    "MAIN44",  "MAIN26"})
        State().LanguageTexts.insert(QString::fromLatin1(key), QString::fromLatin1(key));
}

QString three(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// One area with `words` words from offset 0, the last `bitWords` of them
// bit-populated with all 16 bits taken.
template <typename WK, typename WV, typename BK, typename BV>
void fillArea(WK& wordKeys, WV& wordValues, BK& bitKeys, BV& bitValues, int words, int bitWords)
{
    for (int n = 0; n < words; ++n) {
        const QString display = QStringLiteral("Parameter %1<Zone 1,Control-1>").arg(n);
        if (n < words - bitWords) {
            wordKeys[n + 1] = QStringLiteral("1_15-Control-0#T-P%1-RW_ChangedWord%2").arg(n).arg(three(n));
            wordValues[n + 1] = display;
            continue;
        }
        for (int b = 0; b < 16; ++b) {
            const QString key = QStringLiteral("%1_1_22-Control-0#F-B%2-RW_ChangedBit_%1%3")
                                    .arg(three(n))
                                    .arg(b)
                                    .arg(b, 2, 10, QLatin1Char('0'));
            bitKeys[(n + 1) * 100 + b] = key;
            bitValues[(n + 1) * 100 + b] = QStringLiteral("Bit %1<Zone 1,Control-1>").arg(b);
            if (b == 0) {
                wordKeys[n + 1] = key;
                wordValues[n + 1] = bitValues[(n + 1) * 100];
            }
        }
    }
}

void fillFullAssemblies()
{
    DataAssemblyTables& a = Assemblies();
    fillArea(a.ReadWordKey, a.ReadWordValue, a.ReadBitKey, a.ReadBitValue, 128, 4);
    fillArea(a.WriteWordKey, a.WriteWordValue, a.WriteBitKey, a.WriteBitValue, 127, 4);
    a.RDALength = 128;
    a.WDALength = 127;
}

// The scan through every bit entry once per bit-populated word.
int scanPerWord()
{
    const DataAssemblyTables& a = Assemblies();
    int found = 0;
    for (int k = 1; k <= 256; ++k) {
        const QString& key = a.ReadWordKey[k];
        if (a.ReadWordValue[k].isEmpty() || key.contains(QLatin1String("ChangedWord")))
            continue;
        const QString wanted = QStringLiteral("ChangedBit_") + three(k - 1);
        for (int j = 1; j <= 25616; ++j) {
            if (!a.ReadBitKey[j].isEmpty() && !a.ReadBitValue[j].isEmpty() && a.ReadBitKey[j].contains(wanted))
                ++found;
        }
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    Paths::setAppPathOverride(BenchPaths::sourceData() + QStringLiteral("/.."));
    const SummaryStamp stamp {QStringLiteral("05/03/2024"), QStringLiteral("09:07:00")};

    Bench::startProgram();
    reportTexts();
    Bench::openConfiguration(Paths::appFile(QStringLiteral("data/full-system.qrv")));
    const QString samplePage = buildSummaryHtml(stamp);
    // Keep the sample's tables for its rounds: the full tables replace them
    // in a copy that the rounds swap in.
    const DataAssemblyTables sampleTables = Assemblies();
    fillFullAssemblies();
    const DataAssemblyTables fullTables = Assemblies();
    const QString fullPage = buildSummaryHtml(stamp);

    int scanned = 0;
    const std::vector<Bench::Samples> s =
        Bench::interleave(rounds, {
                                      {[&] { Assemblies() = sampleTables; }, [&] { buildSummaryHtml(stamp); }},
                                      {[&] { Assemblies() = fullTables; }, [&] { buildSummaryHtml(stamp); }},
                                      {[&] { Assemblies() = fullTables; }, [&] { scanned = scanPerWord(); }},
                                  });

    std::printf("Summary page, %d rounds\n", rounds);
    std::printf("  sample page: %lld characters; full page: %lld characters, %d bit entries found by the scan\n",
                static_cast<long long>(samplePage.size()), static_cast<long long>(fullPage.size()), scanned);
    Bench::printRow("sample configuration's page", s[0]);
    Bench::printRow("full data assemblies' page (255 words)", s[1]);
    Bench::printRatio("full / sample", s[1], s[0]);
    Bench::printRow("bit scan once per bit word (read area only)", s[2]);
    Bench::printRatio("that scan / the whole full page", s[2], s[1]);
    return 0;
}
