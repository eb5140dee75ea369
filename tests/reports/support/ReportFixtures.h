#pragma once
// Shared by the report tests: the language texts the summary, the page
// setup and the preview look up, the small summary fixture (its golden page
// is tests/reports/golden/summary-<En|Eu>.lines), and reading a golden page.
#include "reports/Summary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ReportFixtures {

// Every language key the reports use, with short texts of the tests' own
// (some holding "&" and "<" to show the escaping).
void setLanguage();
// The keys the reports look up (for the language-file test).
QStringList usedKeys();

// The small fixture: bus module "gw-dn" ("Line Gateway"), slot 1
// TCMSGL100000 ("Furnace Zone 1"), slot 4 TCMTRI300000 ("Quench Tank"), the
// other slots empty; a read word parameter at offset 0 whose text holds "&"
// and "<"; a bit-populated read word at offset 4 with bits 3 and 12; write
// words at offsets 0 and 25; lengths 5 and 26; DAWordSlots left at 0.
// separator "." or "," chooses the locale variant.
void fillSmallFixture(const QString& separator = QStringLiteral("."));
SummaryStamp fixtureStamp(const QString& separator = QStringLiteral("."));

// The expected page bytes from a golden ".lines" file.
QByteArray goldenPage(const QString& name);

} // namespace ReportFixtures
