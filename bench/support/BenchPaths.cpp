/*
 * Returns folder paths fixed at compile time; both macros must expand to string literals.
 */
#include "BenchPaths.h"

namespace BenchPaths {

QString sourceData() { return QStringLiteral(CONFIGURATOR_SOURCE_DATA); }

QString madeUp() { return QStringLiteral(CONFIGURATOR_MADEUP_DIR); }

} // namespace BenchPaths
