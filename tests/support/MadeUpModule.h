#pragma once
// Made-up modules for tests: driver, value-list and parameter-list files written into a
// throw-away installation for the current locale variant.
#include "support/TempInstallation.h"

#include <QString>

namespace MadeUpModule {

// Writes the driver file, the value-list file and an empty parameter list
// of moduleId.
void write(const TempInstallation& install, const QString& moduleId, const QString& records, const QString& valueLists);

// One driver record with the value fields given and the rest filled in; the
// class text and any extra children are put in as given.
QString record(const QString& moduleId, int number, const QString& decimalPoints, const QString& defaultValue,
               const QString& maximum, const QString& minimum, const QString& controlType,
               const QString& classText = QStringLiteral("0"), const QString& extra = QString());

// One value-list record.
QString valueList(const QString& moduleId, int number, const QString& descriptions, const QString& codes);

} // namespace MadeUpModule
