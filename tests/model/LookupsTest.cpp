#include "model/Lookups.h"
#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "platform/FileScope.h"
#include "support/ScriptedPrompter.h"
#include "support/TempInstallation.h"

#include <gtest/gtest.h>

namespace {

const char* const kLoadFailure = "Failed to load xml data from file.";

QByteArray lookupRecord(const char* id, const char* type, const char* name, const char* fileType = "")
{
    return QByteArray("<driver_lookup><DatabaseID>") + id + "</DatabaseID><Module_Type>" + type
           + "</Module_Type><Module_Name>" + name + "</Module_Name><File_Type>" + fileType
           + "</File_Type><Wizard_FileName>wizModbus</Wizard_FileName></driver_lookup>";
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(".");
        Flags().ShowErrorMessages = 1;
    }
    void writeLookup(const QByteArray& records)
    {
        install.write("data/core/En/driver_lookup.xml", "<root>" + records + "</root>");
    }
    void writeValueList(const QByteArray& records, const char* id = "LM1101")
    {
        install.write(QString("data/Drivers/%1/En/%1_prmv_En.xml").arg(id),
                      "<data><list>" + records + "</list></data>");
    }
    static QByteArray valueRecord(const char* number, const char* descriptions, const char* codes)
    {
        return QByteArray("<LM1101_prmv_en><CM_Record_Number>") + number + "</CM_Record_Number><Value_Description>"
               + descriptions + "</Value_Description><Value_List>" + codes + "</Value_List></LM1101_prmv_en>";
    }
    TempInstallation install {false};
    ScriptedPrompter prompts;
};

TEST_F(Lookups, ModuleNameFromTypeCode)
{
    writeLookup(lookupRecord("20", "Bus Module", "BUSMB") + lookupRecord(" 07 ", "Loop Module", "LM1101")
                + lookupRecord("7", "Loop Module", "LM2201") + lookupRecord("8", "loop module", "LM3301")
                + lookupRecord("9", "Bus Module", "BUSDN"));
    struct Case {
        qint16 code;
        bool bus;
        const char* expected;
    };
    const Case cases[] = {
        {7, false, "LM1101"},                      // leading zeros and blanks do not matter; first match wins
        {20, true, "BUSMB"},  {20, false, "NULL"}, // role mismatch
        {9, false, "NULL"},   {8, false, "NULL"},  // lower-case role never matches
        {99, true, "NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetModuleNameFromLookup(c.code, c.bus), c.expected) << c.code << (c.bus ? " bus" : " loop");
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(Lookups, ModuleNameFailuresReachTheCaller)
{
    writeLookup(lookupRecord("", "Loop Module", "BAD") + lookupRecord("7", "Loop Module", "LM1101"));
    EXPECT_THROW(GetModuleNameFromLookup(7, false), Failure);
    writeLookup(lookupRecord("7", "Loop Module", "LM1101") + lookupRecord("", "Loop Module", "BAD"));
    EXPECT_EQ(GetModuleNameFromLookup(7, false), "LM1101"); // after the match: no effect
    writeLookup("<driver_lookup><DatabaseID>7</DatabaseID></driver_lookup>");
    EXPECT_THROW(GetModuleNameFromLookup(7, false), Failure);
    // A number past the 64-bit range is an overflow, found before it is
    // rounded; one inside it simply does not match.
    for (const char* huge : {"1e300", "-9.3e18", "9223372036854775808"}) {
        writeLookup(lookupRecord(huge, "Loop Module", "BAD") + lookupRecord("7", "Loop Module", "LM1101"));
        try {
            GetModuleNameFromLookup(7, false);
            ADD_FAILURE() << huge;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), Failure::Overflow) << huge;
        }
    }
    writeLookup(lookupRecord("9.1e18", "Loop Module", "BIG") + lookupRecord("7", "Loop Module", "LM1101"));
    EXPECT_EQ(GetModuleNameFromLookup(7, false), "LM1101");
}

TEST_F(Lookups, DriverLookupFieldsLastMatchWins)
{
    writeLookup(lookupRecord("20", "Bus Module", "BUSDN", "eds") + lookupRecord("21", "Bus Module", "BUSDN", "")
                + lookupRecord("22", "Bus Module", "BUSPB", "gsd"));
    EXPECT_EQ(Load_Driver_Lookup("BUSDN", "File_Type"), "");
    EXPECT_EQ(Load_Driver_Lookup("BUSPB", "File_Type"), "gsd");
    EXPECT_EQ(Load_Driver_Lookup("BUSPB", "Wizard_FileName"), "wizModbus");
    EXPECT_EQ(Load_Driver_Lookup("buspb", "File_Type"), ""); // case differs: no match
    EXPECT_EQ(Load_Driver_Lookup("NULL", "File_Type"), "");
    EXPECT_TRUE(prompts.shown.isEmpty());

    EXPECT_EQ(Load_Driver_Lookup("BUSPB", "Module_Title"), "");
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrLoad_Driver_Lookup"});
}

TEST_F(Lookups, DriverLookupFailureKeepsWhatWasFound)
{
    writeLookup(lookupRecord("22", "Bus Module", "BUSPB", "gsd")
                + "<driver_lookup><DatabaseID>1</DatabaseID></driver_lookup>");
    EXPECT_EQ(Load_Driver_Lookup("BUSPB", "File_Type"), "gsd");
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrLoad_Driver_Lookup"});
}

TEST_F(Lookups, MissingOrBrokenFilesShowTheLoadMessageEveryCall)
{
    // The driver lookup's message names the file.
    const QString lookupFailure = Xml::loadFailureTextNaming(DriverLookupFile());
    EXPECT_EQ(GetModuleNameFromLookup(7, false), "NULL");
    EXPECT_EQ(Load_Driver_Lookup("BUSPB", "File_Type"), "");
    EXPECT_EQ(GetComboValue("LM1101", "7", "1"), "");
    EXPECT_EQ(GetComboRaw("LM1101", "7", "On"), "");
    EXPECT_EQ(prompts.boxCount(lookupFailure), 2);
    EXPECT_EQ(prompts.boxCount(kLoadFailure), 2);
    // The message shows whatever the error switch holds.
    Flags().ShowErrorMessages = 0;
    install.write("data/core/En/driver_lookup.xml", "<root><driver_lookup>");
    EXPECT_EQ(Load_Driver_Lookup("BUSPB", "File_Type"), "");
    EXPECT_EQ(prompts.boxCount(lookupFailure), 3);

    // A file the last open named in its one report is not named again.
    State().file.LookupsNamedByOpen = LookupFilesThatDoNotLoad();
    EXPECT_EQ(State().file.LookupsNamedByOpen, QStringList({DriverLookupFile(), ClassLookupFile()}));
    prompts.clear();
    EXPECT_EQ(Load_Driver_Lookup("BUSPB", "File_Type"), "");
    EXPECT_EQ(GetModuleNameFromLookup(7, false), "NULL");
    EXPECT_TRUE(prompts.boxTexts().isEmpty()) << prompts.boxTexts().join('|').toStdString();
}

// A driver folder's module as the installation names it: the look-up's
// Module_Name spelt as the folder is, else the first in another letter case,
// else the folder's own name; nothing where no folder has the name.
TEST_F(Lookups, InstalledModuleNameIsTheLookupsSpellingOfTheFolder)
{
    for (const char* folder : {"LM1101", "lm1102", "LM1103", "\xC3\x84Q1104", "LM1105"})
        install.write(QStringLiteral("data/Drivers/%1/En/x.xml").arg(QString::fromUtf8(folder)), "<d/>");
    writeLookup(lookupRecord("1", "Loop Module", "lm1101") + lookupRecord("2", "Loop Module", "LM1101")
                + lookupRecord("3", "Loop Module", "LM1102") + lookupRecord("4", "Loop Module", "Lm1102")
                + lookupRecord("5", "Loop Module", "LM110") + lookupRecord("6", "Loop Module", "\xC3\xA4q1104")
                + "<driver_lookup><DatabaseID>7</DatabaseID></driver_lookup><group>"
                + lookupRecord("8", "Loop Module", "lm1105") + "</group>");
    const struct {
        const char* asked;
        const char* named;
    } rows[] = {
        {"LM1101", "LM1101"}, // spelt as the folder, after one in another case
        {"lm1101", "LM1101"}, // the folder found in another case
        {"lm1102", "LM1102"}, // the first of two in another case
        {"LM1102", "LM1102"},
        {"LM1103", "LM1103"},               // not listed: the folder's name
        {"\xC3\xA4Q1104", "\xC3\xA4q1104"}, // beyond ASCII
        {"LM1105", "lm1105"},               // a record below another element counts
        {"LM1106", ""},                     // no such folder
        {"../Drivers/LM1101", ""},
    };
    const auto check = [&](const char* when) {
        for (const auto& r : rows)
            EXPECT_EQ(InstalledModuleName(QString::fromUtf8(r.asked)), QString::fromUtf8(r.named))
                << when << ": " << r.asked;
    };
    check("outside an operation");
    {
        const FileScope operation;
        check("within an operation");
        check("asked again within it");
    }
    // A look-up file that does not load gives each folder its own name.
    install.write("data/core/En/driver_lookup.xml", "<root><driver_lookup>");
    EXPECT_EQ(InstalledModuleName("lm1101"), "LM1101");
    EXPECT_EQ(InstalledModuleName("LM1105"), "LM1105");
    EXPECT_TRUE(prompts.shown.isEmpty());
}

// Within an operation the look-up file is read once; the next operation
// reads it again.
TEST_F(Lookups, InstalledModuleNameReadsTheLookupAnewEachOperation)
{
    install.write("data/Drivers/LM1101/En/x.xml", "<d/>");
    writeLookup(lookupRecord("1", "Loop Module", "lm1101"));
    {
        const FileScope operation;
        EXPECT_EQ(InstalledModuleName("LM1101"), "lm1101");
        writeLookup(lookupRecord("1", "Loop Module", "Lm1101"));
        EXPECT_EQ(InstalledModuleName("LM1101"), "lm1101");
    }
    EXPECT_EQ(InstalledModuleName("LM1101"), "Lm1101");
    const FileScope next;
    EXPECT_EQ(InstalledModuleName("LM1101"), "Lm1101");
}

TEST_F(Lookups, ValueListWalks)
{
    writeValueList(valueRecord("7", "Off;On;#", "0;1;#") + valueRecord("07", "Zero;#", "0;#")
                   + valueRecord("7", "Low;High;#", "0;2;#") + valueRecord("8", "A;;C;#", "1;2;3;#")
                   + valueRecord("9", "Off;#", "0;1;#") + valueRecord("10", "Off;On", "0;1")
                   + valueRecord("11", "#", "#") + valueRecord("12", "Dup;Dup;#", "4;5;#"));
    struct Case {
        const char* what;
        bool byCode;
        const char* record;
        const char* wanted;
        const char* expected;
        bool reported;
    };
    const Case cases[] = {
        {"code to text", true, "7", "1", "On", false},
        {"text to code", false, "7", "On", "1", false},
        {"exact case", false, "7", "on", "", false},
        {"code not in list", true, "7", "2", "", false}, // the later record 7 is not looked at
        {"record number as text", true, " 7", "0", "", false},
        {"empty entry matches the empty text", false, "8", "", "2", false},
        {"first duplicate wins", false, "12", "Dup", "4", false},
        {"empty list", true, "11", "0", "", false},
        {"returned list runs out", true, "9", "1", "", true},
        {"unclosed list, found first", true, "10", "0", "Off", false},
        {"unclosed list, walk runs out", true, "10", "5", "", true},
        {"no such record", true, "99", "1", "", false},
    };
    for (const auto& c : cases) {
        prompts.clear();
        const QString got =
            c.byCode ? GetComboValue("LM1101", c.record, c.wanted) : GetComboRaw("LM1101", c.record, c.wanted);
        EXPECT_EQ(got, c.expected) << c.what;
        const QString location = c.byCode ? "Error In ErrGetComboValueHandler" : "Error In ErrGetComboRawHandler";
        EXPECT_EQ(prompts.boxTexts(), c.reported ? QStringList {location} : QStringList {}) << c.what;
    }
}

TEST_F(Lookups, ValueListRecordWithoutNumberBeforeTheMatchIsReported)
{
    writeValueList("<LM1101_prmv_en><Value_List>0;#</Value_List></LM1101_prmv_en>"
                   + valueRecord("7", "Off;On;#", "0;1;#"));
    EXPECT_EQ(GetComboValue("LM1101", "7", "1"), "");
    EXPECT_EQ(prompts.boxTexts(), QStringList {"Error In ErrGetComboValueHandler"});
}

TEST_F(Lookups, FilesAreFoundWithoutRegardToCaseAndReadAnewEachCall)
{
    install.write("DATA/drivers/LM1101/en/lm1101_PRMV_en.XML", "<d>" + valueRecord("7", "Off;On;#", "0;1;#") + "</d>");
    EXPECT_EQ(GetComboValue("LM1101", "7", "1"), "On");
    install.write("DATA/drivers/LM1101/en/lm1101_PRMV_en.XML", "<d>" + valueRecord("7", "Aus;Ein;#", "0;1;#") + "</d>");
    EXPECT_EQ(GetComboValue("LM1101", "7", "1"), "Ein");
}

TEST_F(Lookups, EuVariantReadsItsOwnFiles)
{
    SetDecimalSeparator(",");
    install.write("data/Drivers/LM1101/Eu/LM1101_prmv_Eu.xml",
                  "<d><LM1101_prmv_eu><CM_Record_Number>7</CM_Record_Number><Value_Description>Aus;Ein;#"
                  "</Value_Description><Value_List>0;1;#</Value_List></LM1101_prmv_eu></d>");
    EXPECT_EQ(GetComboRaw("LM1101", "7", "Ein"), "1");
}

TEST_F(Lookups, AModuleIdThatIsNotAPlainNameReadsNothing)
{
    install.write("data/Drivers/x/En/x_prmv_En.xml", "<d/>");
    EXPECT_EQ(GetComboValue("../Drivers/x", "7", "1"), "");
    EXPECT_EQ(prompts.boxCount(kLoadFailure), 1);
}

// A module id as the reports and the views name it: as the file has it,
// unless a space would not show (blank, or a space at its start or end):
// then in double quotes; a long one cut to its start.
TEST(ModuleIdForReport, QuotesWhatASpaceWouldHide)
{
    const QString long90 = QString(90, QLatin1Char('G'));
    const struct {
        QString id, shown;
    } rows[] = {
        {"TCMSGL100000", "TCMSGL100000"},
        {"GW PROFIB", "GW PROFIB"},
        {"", "\"\""},
        {"   ", "\"   \""},
        {"GWPROFIB ", "\"GWPROFIB \""},
        {" GWPROFIB", "\" GWPROFIB\""},
        {"GWPROFIB\t", "\"GWPROFIB\\x09\""},
        {long90, long90.left(80) + "..."},
        {" " + long90, "\" " + long90.left(79) + "...\""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id.toStdString());
        EXPECT_EQ(ModuleIdForReport(r.id), r.shown);
    }
}

// A text from a file or the device as a report quotes it: each character a
// box would show as nothing, or as a plain blank, by its code (\x and two
// hex digits in the ASCII range, \u and four beyond it); every other
// character, a plain space included, as it is; a long text cut to its start.
TEST(QuotedForReport, WritesWhatABoxWouldHideByItsCode)
{
    const QString long90 = QString(90, QLatin1Char('a'));
    const struct {
        QString text, shown;
    } rows[] = {
        {"Setpoint", "Setpoint"},
        {" Set point ", " Set point "},
        {"Set\x01\x07\x1B"
         "point",
         "Set\\x01\\x07\\x1Bpoint"},
        {"a\tb\r\nc\x7F", "a\\x09b\\x0D\\x0Ac\\x7F"},
        {QString::fromUtf16(u"1.0.6\u00A0"), "1.0.6\\u00A0"},
        {QString::fromUtf16(u"a\u200Bb\u2028c\uFEFF\u0085"), "a\\u200Bb\\u2028c\\uFEFF\\u0085"},
        {QString::fromUtf16(u"Temp\u00E9rature \u00B0C \u20AC \U0001F525"),
         QString::fromUtf16(u"Temp\u00E9rature \u00B0C \u20AC \U0001F525")},
        {long90, long90.left(80) + "..."},
        {"\x01" + long90, "\\x01" + long90.left(79) + "..."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shown.toStdString());
        EXPECT_EQ(QuotedForReport(r.text), r.shown);
    }
}

// One character as a report names it: what it is and its code point.
TEST(CharacterForReport, NamesWhatItIsAndItsCodePoint)
{
    const struct {
        char32_t c;
        const char* named;
    } rows[] = {
        {0xA0, "a no-break space (U+00A0)"},
        {0x01, "a control character (U+0001)"},
        {0x09, "a tab (U+0009)"},
        {0x2003, "a space other than the plain one (U+2003)"},
        {0x200B, "a zero-width space (U+200B)"},
        {U'x', "\"x\" (U+0078)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CharacterForReport(r.c), r.named);
}

} // namespace
