/*
 * Fills the program's global state with a small, fixed set of language texts, slots and data
 * assembly entries, and supplies the stamp and page bytes to compare a summary with. One table of
 * texts serves both the filling and the list of keys. fillSmallFixture writes straight into the
 * shared tables, so tests that want other values set them after it and before they build a page or
 * dialog.
 */
#include "reports/support/ReportFixtures.h"

#include "model/ProgramState.h"
#include "support/TempInstallation.h"

#include <QFile>
#include <QStringList>

namespace ReportFixtures {

namespace {

struct Text {
    const char* key;
    const char* text;
};

// A key added here reaches both setLanguage and usedKeys. Texts such as "Summary & Registers" and
// "No. <n>" are stored unescaped on purpose, since escaping is left to the page that shows them.
const Text Texts[] = {
    {"DASum1", "Summary & Registers"},
    {"DASum3", "Date:"},
    {"DASum4", "Time:"},
    {"DASum5", "Modules"},
    {"DASum6", "Bus module"},
    {"DASum7", "module"},
    {"DASum8", "Read length"},
    {"DASum9", "Read start"},
    {"DASum10", "Decimal:"},
    {"DASum11", "Hex:"},
    {"DASum12", "Write length"},
    {"DASum13", "Write start"},
    {"DASum15", "Read area"},
    {"DASum21", "Write area"},
    {"NewSum1", "Entry"},
    {"NewSum2", "Zone"},
    {"NewSum3", "Word"},
    {"NewSum4", "No. <n>"},
    {"NewSum5", "Hex"},
    {"NewSum6", "Dec"},
    {"OCWZ5", "Loop"},
    {"WZMB6", "Register"},
    {"DD20", "Parameter"},
    {"MAIN44", "Zone"},
    {"MAIN26", "No Module"},
    {"GSD1", "Document"},
    {"GSD3", "Save"},
    {"GSD4", "Print"},
    {"GSD5", "Exit"},
    {"SAVE1", "The file "},
    {"SAVE2", " already exists."},
    {"SAVE3", "Do you want to replace it?"},
    {"PG1", "Page"},
    {"PG2", "Header"},
    {"PG3", "Footer"},
    {"PG4", "Margins"},
    {"PG5", "mm"},
    {"PG6", "Top:"},
    {"PG7", "Bottom:"},
    {"PG8", "Left:"},
    {"PG9", "Right:"},
    {"PG10", "Orientation"},
    {"PG11", "Landscape"},
    {"PG12", "Portrait"},
    {"PG13", "Printer"},
    {"PG14", "Paper"},
    {"PP7", "No paper"},
    {"COMM1", "OK"},
    {"COMM2", "Cancel"},
    {"FRM6", "Preview"},
    {"ME8", "Print"},
    {"PP1", "Next"},
    {"PP2", "Previous"},
    {"PP3", "Zoom In"},
    {"PP4", "Zoom Out"},
    {"PP6", "No printer"},
    {"COMM6", "Close"},
};

} // namespace

// Inserts without clearing first, so texts under other keys stay in the table.
void setLanguage()
{
    for (const Text& t : Texts)
        State().LanguageTexts.insert(QString::fromLatin1(t.key), QString::fromLatin1(t.text));
}

QStringList usedKeys()
{
    QStringList keys;
    for (const Text& t : Texts)
        keys << QString::fromLatin1(t.key);
    return keys;
}

// Writes only the entries named below and does not empty the assembly tables, so entries left at
// other indexes by earlier code would remain.
void fillSmallFixture(const QString& separator)
{
    setLanguage();
    SetDecimalSeparator(separator);
    SlotTables& s = Slots();
    // All nine slots are marked empty first, then three are filled. Slot 9 is the bus module's.
    for (int slot = 1; slot <= 9; ++slot)
        s.SlotModuleType[slot] = s.SlotModuleName[slot] = QStringLiteral("NULL");
    s.SlotModuleType[9] = QStringLiteral("gw-dn");
    s.SlotModuleName[9] = QStringLiteral("Line Gateway");
    s.SlotModuleType[1] = QStringLiteral("TCMSGL100000");
    s.SlotModuleName[1] = QStringLiteral("Furnace Zone 1");
    s.SlotModuleType[4] = QStringLiteral("TCMTRI300000");
    s.SlotModuleName[4] = QStringLiteral("Quench Tank");

    DataAssemblyTables& a = Assemblies();
    // Each length is the highest used offset plus one: read words end at offset 4, write words at
    // 25.
    a.RDALength = 5;
    a.WDALength = 26;
    a.DAWordSlots = 0;
    // Word tables are indexed from 1 while the key ends in the offset from 0, so index 1 goes with
    // ChangedWord000 and index 26 with ChangedWord025. The key's leading number is the slot, here
    // 1, whose name appears in the value.
    a.ReadWordKey[1] = QStringLiteral("1_6-Input-0#T-Hi & Lo <Limit>-RW_ChangedWord000");
    a.ReadWordValue[1] = QStringLiteral("Hi & Lo <Limit><Furnace Zone 1,Input-1>");
    // Offset 4: bit 00 in the word tables, bits 3 and 12 in the bit tables.
    a.ReadWordKey[5] = QStringLiteral("004_4_40-Control-0#F-Run-RW_ChangedBit_00400");
    a.ReadWordValue[5] = QStringLiteral("Run<Quench Tank,Control-1>");
    // Bit tables use the word's index times 100 plus the bit: offset 4 is index 5, so bit 3 lands
    // at 503 and bit 12 at 512. The key spells the same place with the offset, 00403 and 00412.
    a.ReadBitKey[503] = QStringLiteral("004_4_41-Control-0#F-Hold-RW_ChangedBit_00403");
    a.ReadBitValue[503] = QStringLiteral("Hold<Quench Tank,Control-1>");
    a.ReadBitKey[512] = QStringLiteral("004_4_42-Control-1#F-Reset-RW_ChangedBit_00412");
    a.ReadBitValue[512] = QStringLiteral("Reset<Quench Tank,Control-2>");
    a.WriteWordKey[1] = QStringLiteral("1_15-Control-0#T-Setpoint-RW_ChangedWord000");
    a.WriteWordValue[1] = QStringLiteral("Setpoint<Furnace Zone 1,Control-1>");
    a.WriteWordKey[26] = QStringLiteral("3_15-Control-1#T-Setpoint-RW_ChangedWord025");
    // Slot 3 is empty in this fixture, so the value carries "Zone 3" where the others carry a
    // module's name.
    a.WriteWordValue[26] = QStringLiteral("Setpoint<Zone 3,1-2>");
}

// Both variants put the day first, 5 March 2024. Only "," selects the dots; any other separator
// gets the slashes.
SummaryStamp fixtureStamp(const QString& separator)
{
    return separator == QLatin1String(",") ? SummaryStamp {QStringLiteral("05.03.2024"), QStringLiteral("09:07:00")}
                                           : SummaryStamp {QStringLiteral("05/03/2024"), QStringLiteral("09:07:00")};
}

QByteArray goldenPage(const QString& name)
{
    QFile f(TempInstallation::testsFolder(QStringLiteral("reports/golden/") + name));
    // The message is returned in place of the page, so a comparison fails with the missing file's
    // name in its output.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("cannot read golden file ") + name.toLatin1();
    // The first line of the page is added here because blank lines in the golden file are skipped.
    QByteArray out(" \r\n");
    // Lines are joined with nothing between them, and those starting with # are notes. A file of
    // "# note", "<b>" and "{-80}" gives the opening line, then <b> directly followed by 80 dashes.
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.startsWith('#') || line.isEmpty())
            continue;
        line.replace("{-80}", QByteArray(80, '-'));
        line.replace("{-164}", QByteArray(164, '-'));
        out += line;
    }
    return out;
}

} // namespace ReportFixtures
