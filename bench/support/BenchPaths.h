// Where the benchmarks find the sample installation and the made-up ones.
// The folders are compiled into one source alone, so that the benchmarks'
// own sources compile alike in every checkout.
#pragma once

#include <QString>

namespace BenchPaths {

// The repository's sample installation folder (data/).
QString sourceData();
// The folder the build writes the made-up installations into.
QString madeUp();

} // namespace BenchPaths
