// The data-assembly summary page: its bytes against hand-typed golden pages,
// the rows the area walk gives, the cells taken from a display text, and
// where the page file goes and when it cannot.
#include "model/ProgramState.h"
#include "reports/Summary.h"
#include "reports/support/ReportFixtures.h"
#include "support/TempInstallation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ReportFixtures;

namespace {

// The area rows of a page: "word cell|parameter|module|loop|hex|decimal".
QStringList rowsOf(const QString& page, const char* table)
{
    // The search is cut to one table, from its id to the next closing tag, so rows of the read
    // area do not mix with those of the write area.
    const qsizetype start = page.indexOf(QStringLiteral("id=\"%1\"").arg(QLatin1String(table)));
    const qsizetype end = page.indexOf(QStringLiteral("</table>"), start);
    // Title and heading rows do not have this markup and are passed over, so an area without
    // entries gives an empty list.
    static const QRegularExpression row(QStringLiteral(
        R"(<tr class="style21"><td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td><td bgcolor="#CCCCCC">(.*?)</td>)"
        R"(<td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td><td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td>)"
        R"(<td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td><td bgcolor="#CCCCCC"><div align="center">(.*?)</div></td></tr>)"));
    QStringList out;
    auto it = row.globalMatch(page.mid(start, end - start));
    while (it.hasNext()) {
        const auto m = it.next();
        out << QStringList {m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6)}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// Sets language, separator and the nine slots only. Data-assembly entries stay as they are, so a
// test that needs them cleared calls ResetProgramState first.
void emptyConfiguration()
{
    setLanguage();
    SetDecimalSeparator(QStringLiteral("."));
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = Slots().SlotModuleName[s] = QStringLiteral("NULL");
}

TEST(SummaryPage, MatchesTheHandTypedGoldenPages)
{
    for (const char* sep : {".", ","}) {
        SCOPED_TRACE(sep);
        // Each pass starts from a cleared state, so the second separator's page holds nothing left
        // from the first.
        ResetProgramState();
        fillSmallFixture(QString::fromLatin1(sep));
        const QString page = buildSummaryHtml(fixtureStamp(QString::fromLatin1(sep)));
        const QByteArray bytes = SummaryFileBytes(page);
        // The comparison with QLatin1String is by content; comparing two char pointers would
        // compare addresses.
        EXPECT_EQ(bytes, goldenPage(sep == QLatin1String(".") ? "summary-En.lines" : "summary-Eu.lines"));
        // A blank, CR, LF, then the "<" of the document type declaration.
        EXPECT_EQ(bytes.left(4), QByteArray(" \r\n<"));
    }
}

TEST(SummaryPage, TextsAreEscapedAndOthersKeptByteForByte)
{
    EXPECT_EQ(SummaryEscape(QStringLiteral("Setpoint 2")), QStringLiteral("Setpoint 2"));
    // The ampersand of the entities themselves must not be escaped again: "<" becomes "&lt;", not
    // "&amp;lt;".
    EXPECT_EQ(SummaryEscape(QStringLiteral("A&B <C> \"D\"")), QStringLiteral("A&amp;B &lt;C&gt; &quot;D&quot;"));
    // Latin-1 stays one byte; anything beyond becomes a character reference.
    EXPECT_EQ(SummaryEscape(QStringLiteral("50 \u00B0C")), QStringLiteral("50 \u00B0C"));
    // The reference is decimal: U+20AC is 8364.
    EXPECT_EQ(SummaryEscape(QStringLiteral("5 \u20AC")), QStringLiteral("5 &#8364;"));
    // The file is written as Latin-1, where the degree sign is the single byte B0; UTF-8 would
    // give two bytes.
    EXPECT_EQ(SummaryFileBytes(QStringLiteral("\u00B0")), QByteArray("\xB0"));
}

TEST(SummaryPage, CellsOfADisplayText)
{
    emptyConfiguration();
    // Only slots 4 and 2 are fitted. Their names do not end in a digit, so a module cell of "4" or
    // "2" can come only from finding the slot by its name.
    Slots().SlotModuleType[4] = QStringLiteral("TCMTRI300000");
    Slots().SlotModuleName[4] = QStringLiteral("Quench Tank");
    Slots().SlotModuleType[2] = QStringLiteral("TCMSGL100000");
    Slots().SlotModuleName[2] = QStringLiteral("Zone <A>, left");
    struct Row {
        const char* display;
        const char* parameter;
        const char* module;
        const char* loop;
        const char* why;
    };
    // Without a matching slot the cells are single characters: the module is the one before the
    // ",", the loop the one before the closing ">". "Setpoint<Zone 3,1-2>" therefore gives 3 and
    // 2, and "Odd<Nowhere>", which has no ",", gives no module and the loop "e".
    const Row rows[] = {
        {"Setpoint<Zone 3,1-2>", "Setpoint", "3", "2", "no fitted slot of that name: the name's last character"},
        {"Level<Quench Tank,Control-1>", "Level", "4", "1", "the slot whose name it is, not the name's last letter"},
        {"PV < SP<Quench Tank,Alarm-3>", "PV < SP", "4", "3", "the parameter text keeps its own \"<\""},
        {"Hold<Zone <A>, left,Control-1>", "Hold", "2", "1", "a fitted slot's name holding \"<\" and \",\""},
        {"Furnace Zone 1 Range High", "Furnace Zone 1 Range High", "", "", "no \"<\": all parameter text"},
        {"Odd<Nowhere>", "Odd", "", "e", "no \",\" after the \"<\""},
        {"BitParameter 00", "BitParameter 00", "", "", "a freed bit 00 of a bit-populated word"},
    };
    for (const Row& r : rows) {
        const SummaryCells c = SummaryCellsOf(QString::fromUtf8(r.display));
        EXPECT_EQ(c.parameter, QString::fromUtf8(r.parameter)) << r.why;
        EXPECT_EQ(c.module, QString::fromUtf8(r.module)) << r.why;
        EXPECT_EQ(c.loop, QString::fromUtf8(r.loop)) << r.why;
    }
}

// A row is read by its entry's key and the name of the slot it names: a
// module name is free text, and another slot's name inside it ("b" in
// "a<b") or marks of the text's form ("<", ",", ">") do not move the cells.
// A text that does not end as the key's slot's name gives it is read as
// before.
TEST(SummaryPage, RowsAreReadByTheirKeysWhateverTheNamesHold)
{
    ResetProgramState();
    emptyConfiguration();
    Slots().SlotModuleType[2] = QStringLiteral("TCMSGL100000");
    // The name "b" is also the end of slot 4's "a<b". Read by its text alone,
    // "Setpoint<a<b,Control-1>" could be slot 2 with the parameter "Setpoint<a"; the 4 in its key
    // settles it.
    Slots().SlotModuleName[2] = QStringLiteral("b");
    Slots().SlotModuleType[4] = QStringLiteral("TCMTRI300000");
    Slots().SlotModuleName[4] = QStringLiteral("a<b");
    Slots().SlotModuleType[1] = QStringLiteral("TCMSGL100000");
    // This name itself ends like a display text, so the entry's real ending is the second
    // ",Input-1>" of its value.
    Slots().SlotModuleName[1] = QStringLiteral("Zone,<1>,Input-1>");
    auto& a = Assemblies();
    // Word tables are indexed from 1 while keys count words from 0: index 1 holds word 000.
    a.ReadWordKey[1] = QStringLiteral("4_35-Control-0#T-Setpoint-RW_ChangedWord000");
    a.ReadWordValue[1] = QStringLiteral("Setpoint<a<b,Control-1>");
    a.ReadWordKey[2] = QStringLiteral("1_6-Input-0#T-Range High-RW_ChangedWord001");
    a.ReadWordValue[2] = QStringLiteral("Range High<Zone,<1>,Input-1>,Input-1>");
    // Bit 00 of a word split into bits is kept in the word table, under a key of the bit form. Its
    // slot is the digit after the word number, here 4.
    a.ReadWordKey[3] = QStringLiteral("002_4_42-Control-1#F-Autotune Request-RW_ChangedBit_00200");
    a.ReadWordValue[3] = QStringLiteral("Autotune Request<a<b,Control-2>");
    // The bit tables are indexed by (word + 1) * 100 + bit, so word 2, bit 1 is at 301.
    a.ReadBitKey[301] = QStringLiteral("002_2_22-Control-0#F-Autotune Request-RW_ChangedBit_00201");
    a.ReadBitValue[301] = QStringLiteral("Autotune Request<b,Control-1>");
    // Written under another name: read as a text without a key is.
    a.WriteWordKey[1] = QStringLiteral("4_44-Control-1#T-Setpoint-RW_ChangedWord000");
    // The key names slot 4, whose name is now "a<b", so this ending does not fit. No slot is
    // called "Quench Tank" either, which leaves the last character before the ",": "k".
    a.WriteWordValue[1] = QStringLiteral("Setpoint<Quench Tank,Control-2>");
    a.RDALength = 3;
    a.WDALength = 1;
    const QString page = buildSummaryHtml(SummaryStamp {});
    // Read words start at 0x0600, so word 2 is 0x0602, or 1538. Bits have no address of their own:
    // +2.0 and +2.1 both show their word's.
    EXPECT_EQ(rowsOf(page, "ReadDA"),
              QStringList({"+0|Setpoint|4|1|0x0600|1536", "+1|Range High|1|1|0x0601|1537",
                           "+2.0|Autotune Request|4|2|0x0602|1538", "+2.1|Autotune Request|2|1|0x0602|1538"}));
    // Write words start at 0x0700, which is 1792.
    EXPECT_EQ(rowsOf(page, "WriteDA"), QStringList({"+0|Setpoint|k|2|0x0700|1792"}));
}

TEST(SummaryPage, TheWalkCoversAll256WordsWhateverDAWordSlotsHolds)
{
    // The smallest and a large value of DAWordSlots must give the same rows, so the walk cannot
    // depend on it.
    for (qint16 wordSlots : {qint16(0), qint16(255)}) {
        ResetProgramState();
        emptyConfiguration();
        Assemblies().DAWordSlots = wordSlots;
        auto& a = Assemblies();
        // Index 256 is word 255, the last one of the area: 0x0600 + 255 is 0x06FF.
        a.ReadWordKey[256] = QStringLiteral("1_9-Input-0#T-Trim-RW_ChangedWord255");
        a.ReadWordValue[256] = QStringLiteral("Trim<Zone 1,Input-1>");
        a.ReadWordKey[11] = QStringLiteral("1_9-Input-0#T-Gain-RW_ChangedWord010");
        a.ReadWordValue[11] = QStringLiteral("Gain<Zone 1,Input-1>");
        a.ReadWordKey[17] = a.ReadWordKey[11]; // a key without a value is no word
        a.WriteWordKey[256] = QStringLiteral("1_9-Input-0#T-Trim-RW_ChangedWord255");
        a.WriteWordValue[256] = QStringLiteral("Trim<Zone 1,Input-1>");
        // Index 257 would be word 256, whose address 0x0700 already belongs to the write area.
        a.ReadWordKey[257] = QStringLiteral("1_9-Input-0#T-Past-RW_ChangedWord256");
        a.ReadWordValue[257] = QStringLiteral("Past<Zone 1,Input-1>"); // beyond the walk
        const QString page = buildSummaryHtml(SummaryStamp {});
        EXPECT_EQ(rowsOf(page, "ReadDA"), QStringList({"+10|Gain|1|1|0x060A|1546", "+255|Trim|1|1|0x06FF|1791"}))
            << "DAWordSlots " << wordSlots;
        EXPECT_EQ(rowsOf(page, "WriteDA"), QStringList({"+255|Trim|1|1|0x07FF|2047"}));
    }
}

TEST(SummaryPage, BitRowsFollowTheirWord)
{
    emptyConfiguration();
    auto& a = Assemblies();
    // Word 7 is split into bits, as its key's form shows; its bit 00 stands in the word table at
    // index 8.
    a.ReadWordKey[8] = QStringLiteral("007_1_5-Alarm-0#F-Trip-RW_ChangedBit_00700");
    a.ReadWordValue[8] = QStringLiteral("Trip<Zone 1,Alarm-1>");
    // Bit 00 kept in the bit tables as well: listed once, as the word's row.
    a.ReadBitKey[800] = a.ReadWordKey[8];
    a.ReadBitValue[800] = a.ReadWordValue[8];
    // Entered before bit 5 on purpose of the check: the rows must follow the table's index, not
    // the order of filling.
    a.ReadBitKey[815] = QStringLiteral("007_1_6-Alarm-0#F-Latch-RW_ChangedBit_00715");
    a.ReadBitValue[815] = QStringLiteral("Latch<Zone 1,Alarm-1>");
    a.ReadBitKey[805] = QStringLiteral("007_1_7-Alarm-0#F-Ack-RW_ChangedBit_00705");
    // The loop cell follows the display text: the key says instance 0, yet "Alarm-2" gives loop 2.
    a.ReadBitValue[805] = QStringLiteral("Ack<Zone 1,Alarm-2>");
    // Not both filled: no row.
    a.ReadBitKey[806] = QStringLiteral("007_1_8-Alarm-0#F-Gone-RW_ChangedBit_00706");
    // A value without a key, the reverse of the entry above it.
    a.ReadBitValue[809] = QStringLiteral("Orphan<Zone 1,Alarm-1>");
    // An entry is found by the word its key names, wherever it is kept.
    a.ReadBitKey[25616] = QStringLiteral("007_1_9-Alarm-0#F-Far-RW_ChangedBit_00709");
    // Index 25616 lies far outside word 7's own range of 800 to 815; only the key ties the entry
    // to that word.
    a.ReadBitValue[25616] = QStringLiteral("Far<Zone 1,Alarm-1>");
    // A bit of another word is not this word's.
    a.ReadBitKey[307] = QStringLiteral("002_1_9-Alarm-0#F-Other-RW_ChangedBit_00207");
    a.ReadBitValue[307] = QStringLiteral("Other<Zone 1,Alarm-1>");
    // The separator also stands between word and bit, so bit 5 of word 7 is shown as "+7,5".
    SetDecimalSeparator(QStringLiteral(","));
    // Bit 9 comes after bit 15 because it is kept at the higher index; the rows are not sorted by
    // bit number.
    EXPECT_EQ(rowsOf(buildSummaryHtml(SummaryStamp {}), "ReadDA"),
              QStringList({"+7,0|Trip|1|1|0x0607|1543", "+7,5|Ack|1|2|0x0607|1543", "+7,15|Latch|1|1|0x0607|1543",
                           "+7,9|Far|1|1|0x0607|1543"}));
}

TEST(SummaryPage, AnEmptyConfigurationHasOnlyTheTitleAndHeadingRows)
{
    emptyConfiguration();
    const QString page = buildSummaryHtml(SummaryStamp {});
    EXPECT_TRUE(rowsOf(page, "ReadDA").isEmpty());
    EXPECT_TRUE(rowsOf(page, "WriteDA").isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"style29\"> 0x0</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"style32\">NULL</span>")))
        << "the bus module's row shows its id as it is";
    // Eight for the nine slots: the bus slot shows "NULL" instead.
    EXPECT_EQ(page.count(QStringLiteral("No Module")), 8);
}

// ------------------------------------------------------------------ the page file

class SummaryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its installation.
        ASSERT_TRUE(inst.ok());
        fillSmallFixture();
        // Set after the fixture is filled, so that this bus module is the one in force. Its name
        // selects the driver folder the page goes to.
        Slots().SlotModuleType[9] = QStringLiteral("GWENETIP");
    }
    TempInstallation inst;
};

TEST_F(SummaryFile, GoesIntoTheBusModulesVariantFolder)
{
    for (const char* sep : {".", ","}) {
        // The separator is set before writing because it chooses the variant folder: "." gives En
        // and "," gives Eu.
        SetDecimalSeparator(QString::fromLatin1(sep));
        const QString page = buildSummaryHtml(fixtureStamp());
        const SummaryWrite w = WriteSummaryFile(page);
        ASSERT_TRUE(w.ok) << w.reason.toStdString();
        const QString variant = QString::fromLatin1(sep[0] == '.' ? "En" : "Eu");
        // The path is cleaned first so that doubled separators or "." parts do not make equal
        // paths differ.
        EXPECT_EQ(QDir::cleanPath(w.path), inst.path("data/Drivers/GWENETIP/" + variant + "/Summary.htm"));
        QFile f(w.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), SummaryFileBytes(page));
    }
    // A second opening replaces it.
    Assemblies().RDALength = 7;
    // The separator is still "," from the last pass, so this goes to the Eu folder, where a page
    // already lies. The changed length tells the new page from the old one.
    const SummaryWrite again = WriteSummaryFile(buildSummaryHtml(fixtureStamp()));
    ASSERT_TRUE(again.ok);
    QFile f(again.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<span class=\"style29\">7</span>"));
}

TEST_F(SummaryFile, IsRefusedWithAReasonWhenItCannotBeWritten)
{
    // Built once, since the page's content does not matter here; only the destination changes from
    // case to case.
    const QString page = buildSummaryHtml(fixtureStamp());
    struct Row {
        const char* busModule;
        const char* why;
    };
    // Both a missing folder and an existing but unsuitable one are covered. "../core" and ".."
    // would lead out of the Drivers folder if they were joined to its path unchecked.
    const Row rows[] = {
        {"NULL", "no bus module"},
        {"NOSUCHMODULE", "no driver folder installed"},
        {"../core", "a name that is no plain folder name"},
        {"..", "the folder above"},
        {"TCMSGL100000", "a loop module's folder"},
    };
    for (const Row& r : rows) {
        Slots().SlotModuleType[9] = QString::fromLatin1(r.busModule);
        const SummaryWrite w = WriteSummaryFile(page);
        EXPECT_FALSE(w.ok) << r.why;
        EXPECT_FALSE(w.reason.isEmpty()) << r.why;
    }
    // Seen from data/Drivers, "../core" is data/core; neither that folder nor an En folder below
    // it may have received a page.
    EXPECT_FALSE(QFile::exists(inst.path("data/core/Summary.htm")));
    EXPECT_FALSE(QFile::exists(inst.path("data/core/En/Summary.htm")));
    // Shows that the loop module's variant folder does exist, so its refusal above was not merely
    // for want of a folder.
    ASSERT_TRUE(QFileInfo(inst.path("data/Drivers/TCMSGL100000/En")).isDir());
    EXPECT_FALSE(QFile::exists(inst.path("data/Drivers/TCMSGL100000/En/Summary.htm")));

    // The variant folder missing: nothing is created.
    Slots().SlotModuleType[9] = QStringLiteral("GWENETIP");
    // Only the variant folder is removed; the driver folder above it stays, so the refusal is down
    // to the missing Eu.
    ASSERT_TRUE(QDir(inst.path("data/Drivers/GWENETIP/Eu")).removeRecursively());
    SetDecimalSeparator(QStringLiteral(","));
    EXPECT_FALSE(WriteSummaryFile(page).ok);
    EXPECT_FALSE(QFileInfo::exists(inst.path("data/Drivers/GWENETIP/Eu")));

    // A page file that cannot be replaced (here a folder of that name; the
    // file helper's own tests show protected files and links) stays.
    SetDecimalSeparator(QStringLiteral("."));
    // The folder takes the page file's own name, which makes replacing it fail without relying on
    // file permissions.
    ASSERT_TRUE(QDir().mkpath(inst.path("data/Drivers/GWENETIP/En/Summary.htm")));
    const SummaryWrite w = WriteSummaryFile(page);
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.reason.isEmpty());
    // The failed write must not have removed or replaced what stood under that name.
    EXPECT_TRUE(QFileInfo(inst.path("data/Drivers/GWENETIP/En/Summary.htm")).isDir());
}

TEST_F(SummaryFile, TheDriverFolderIsFoundWithoutRegardToCase)
{
    Slots().SlotModuleType[9] = QStringLiteral("gwenetip");
    const SummaryWrite w = WriteSummaryFile(buildSummaryHtml(fixtureStamp()));
    ASSERT_TRUE(w.ok) << w.reason.toStdString();
    // The path has the folder's spelling as installed, not the lower-case one from the slot.
    EXPECT_EQ(QDir::cleanPath(w.path), inst.path("data/Drivers/GWENETIP/En/Summary.htm"));
}

} // namespace
