// The four writers against files typed by hand from the file formats, and
// the tables that shape them: GSD modules, CANopen PDO counts, object lists
// and COB-IDs.
#include "devicefiles/DeviceFileWriters.h"

#include "model/Descriptor.h"
#include "model/ProgramState.h"
#include "support/TempInstallation.h"
#include "platform/Failure.h"
#include "support/Descriptors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The golden files hold this moment, so changing it means changing them. Month 3 and day 7 differ,
// which shows a swap, and the hour after noon makes the twelve-hour text differ from the other.
const QDateTime FixedMoment(QDate(2024, 3, 7), QTime(14, 7, 9));

// The vendor texts are given by position, so their order here has to follow the order of the
// fields. Tests that need other texts overwrite in.vendor afterwards.
DeviceFileInputs inputs(qint16 read, qint16 write, const QString& vendorCode = QStringLiteral("612"))
{
    DeviceFileInputs in;
    in.vendor = {vendorCode, QStringLiteral("Northwind Automation"), QStringLiteral("NW-500 Controller"),
                 QStringLiteral("NW-500-BUS")};
    in.RDALength = read;
    in.WDALength = write;
    in.now = FixedMoment;
    return in;
}

// The bytes are read without the Text flag, so the CR LF line ends stay part of the comparison. A
// file that cannot be opened yields empty bytes, and the comparison that follows fails as well.
QByteArray golden(const char* name)
{
    QFile f(TempInstallation::testsFolder(QStringLiteral("devicefiles/golden/") + QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Lines of a text with CR LF line ends; the text must end with one.
QStringList linesOf(const QString& text)
{
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting "a CR LF b CR LF" gives "a", "b" and an empty rest. Without that rest the number
    // of lines equals the number of line ends, and index i is line i + 1 of the file.
    lines.removeLast();
    return lines;
}

// Compares line by line first, so a failure names the line.
void expectSameText(const QByteArray& expected, const QString& actual)
{
    // Latin-1 turns each byte into one character, so no byte of the expected file is lost or
    // merged in decoding.
    const QStringList e = QString::fromLatin1(expected).split(QStringLiteral("\r\n"));
    const QStringList a = actual.split(QStringLiteral("\r\n"));
    // The loop stops at the end of the shorter text, and ASSERT leaves this helper at the first
    // difference, so one shifted line is not reported as a fault in every line after it. The sizes
    // compared below catch lines missing or added at the end.
    for (int i = 0; i < std::min(e.size(), a.size()); ++i)
        ASSERT_EQ(e[i].toStdString(), a[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(e.size(), a.size());
    EXPECT_EQ(expected, actual.toLatin1());
}

// The word tables of a CANopen test: word w of each area given its text and
// source key; words not given are free.
struct Words {
    std::unique_ptr<DataAssemblyTables> tables = std::make_unique<DataAssemblyTables>();
    // Words count from 1 here, while the numbers inside the keys count from 0: word 4 has a key
    // with 003. Setting the same word again replaces its text and key.
    void read(int w, const QString& text, const QString& source)
    {
        tables->ReadWordValue[w] = text;
        tables->ReadWordSource[w] = source;
    }
    void write(int w, const QString& text, const QString& source)
    {
        tables->WriteWordValue[w] = text;
        tables->WriteWordSource[w] = source;
    }
    // A nullopt node means that no address is known, and the writer leaves out the value line of
    // each COB-ID. A string that is not a number, the empty one included, is a different case and
    // makes the writer throw.
    CanopenWords with(std::optional<QString> node) const { return CanopenWordsOf(*tables, std::move(node)); }
};

// The words of the CANopen golden file, their keys as `spelling` writes
// them: read words 1, 4, 6 and 10 parameter words and 3 a bit-populated
// word; write word 1 a parameter word and 5 a bit-populated word.
void canopenGoldenWords(Words& words, const std::function<QString(const QString&)>& spelling)
{
    // In the keys, "#T" marks a parameter and "#F" a flag; a flag with "ChangedBit" makes the word
    // bit-populated. Word 3 is written as 002 at the start of its key and again in 00200 at its
    // end.
    words.read(1, "Process Value <Zone 1,3-1>", spelling("1_1-Input-0#T-Process Value-RO_ChangedWord000"));
    words.read(3, "Alarm Status <Zone 1,4-1>", spelling("002_1_30-Alarm-0#F-Alarm Status-RO_ChangedBit_00200"));
    words.read(4, "Setpoint <Zone 1,3-1>", spelling("1_15-Control-0#T-Setpoint-RW_ChangedWord003"));
    words.read(6, "Output Power <Zone 2,3-1>", spelling("2_40-Output-0#T-Output Power-RO_ChangedWord005"));
    words.read(10, "Heater Current <Zone 2,6-1>", spelling("2_60-Current-0#T-Heater Current-RO_ChangedWord009"));
    words.write(1, "Setpoint <Zone 1,3-1>", spelling("1_15-Control-0#T-Setpoint-RW_ChangedWord000"));
    words.write(5, "Alarm Ack <Zone 1,4-1>", spelling("004_1_31-Alarm-0#F-Alarm Ack-RW_ChangedBit_00400"));
}

// Every word is free here, so this serves tests of counts, indexes and COB-IDs, where the words'
// texts do not matter. When the writer throws, its partial text is lost with the local string; a
// test that wants to see it has to call the writer itself.
QString canopen(qint16 read, qint16 write, std::optional<QString> node = QStringLiteral("5"))
{
    Words words;
    QString text;
    MakeCANopenEDS(inputs(read, write), words.with(std::move(node)), text);
    return text;
}

// The lines of the section headed `header`, up to its empty line.
QStringList section(const QStringList& lines, const QString& header)
{
    const qsizetype at = lines.indexOf(header);
    EXPECT_GE(at, 0) << header.toStdString();
    QStringList out;
    // A missing header gives -1, and the test on at keeps the loop from then collecting the lines
    // at the top of the file. In the result index 0 is the first line below the header, so [4] is
    // the fifth line of the section.
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i)
        out << lines[i];
    return out;
}

} // namespace

// ------------------------------------------------------------------ golden files

TEST(DeviceFileGolden, DeviceNetRead10Write6)
{
    // The two lengths differ in each golden test, so exchanged areas show up: 10 read words are 20
    // bytes and 6 write words are 12.
    QString text;
    MakeDeviceNetEDS(inputs(10, 6), text);
    expectSameText(golden("devicenet-10-6.eds"), text);
}

TEST(DeviceFileGolden, EtherNetIPRead3Write7)
{
    QString text;
    MakeEtherNetIPEDS(inputs(3, 7), text);
    expectSameText(golden("ethernetip-3-7.eds"), text);
}

TEST(DeviceFileGolden, ProfibusRead10Write6)
{
    QString text;
    MakeProfibusGSD(inputs(10, 6), text);
    expectSameText(golden("profibus-10-6.gsd"), text);
}

// Read words: a parameter word, a free word, a bit-populated word, then
// more parameter and free words; write words: a parameter word, free words,
// a bit-populated word. Node address 5; a vendor code in hexadecimal stays
// as written.
TEST(DeviceFileGolden, CanopenRead10Write5Node5)
{
    Words words;
    canopenGoldenWords(words, [](const QString& key) { return key; });
    QString text;
    // 0x264 is 612, the same number as the default code of inputs(). A writer that parsed and
    // reformatted the code would therefore be caught by its spelling alone.
    MakeCANopenEDS(inputs(10, 5, QStringLiteral("0x00000264")), words.with(QStringLiteral("5")), text);
    expectSameText(golden("canopen-10-5.eds"), text);
}

// A word's kind is read from its key as the views read it: the keys of a
// module kept as its file wrote them, in other letter cases, describe the
// same words; a bit-populated word turned back into a word is a word.
TEST(DeviceFileGolden, CanopenWordsAreToldByTheirKeysInAnyLetterCase)
{
    // The first two spellings also change "ChangedWord" and "ChangedBit", the third only the
    // letter after the hash. All three have to give the same golden file.
    const std::function<QString(const QString&)> spellings[] = {
        [](const QString& key) { return key.toLower(); },
        [](const QString& key) { return key.toUpper(); },
        [](const QString& key) {
            // replace() changes the string it is called on, so the constant key is copied first.
            QString k = key;
            return k.replace(QLatin1String("#T"), QLatin1String("#t"))
                .replace(QLatin1String("#F"), QLatin1String("#f"));
        },
    };
    for (const auto& spelling : spellings) {
        Words words;
        canopenGoldenWords(words, spelling);
        QString text;
        MakeCANopenEDS(inputs(10, 5, QStringLiteral("0x00000264")), words.with(QStringLiteral("5")), text);
        expectSameText(golden("canopen-10-5.eds"), text);
    }

    // Read word 4 a bit-populated word's parameter turned back into a word.
    Words words;
    canopenGoldenWords(words, [](const QString& key) { return key; });
    // The key still has "#F" but ends in "ChangedWord", so "#F" alone must not make the word
    // bit-populated. The text is the one the golden file has for word 4, and so the whole output
    // has to stay the same.
    words.read(4, "Setpoint <Zone 1,3-1>", "1_22-Control-0#F-Autotune Request-RW_ChangedWord_003");
    QString text;
    MakeCANopenEDS(inputs(10, 5, QStringLiteral("0x00000264")), words.with(QStringLiteral("5")), text);
    expectSameText(golden("canopen-10-5.eds"), text);
}

// ------------------------------------------------------------------ common rules

TEST(DeviceFileTexts, DateAndTimeTextsIgnoreTheLocale)
{
    // A default-constructed QLocale is the default locale of the moment; it is put back at the end
    // so that later tests do not run in Finnish. The checks between are EXPECT, which never leave
    // the test before that line.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland)); // "." between hours and minutes
    struct Case {
        QTime time;
        const char* twelve;
    } cases[] = {
        {QTime(0, 5), "12:05 AM"},       {QTime(0, 30), "12:30 AM"},  {QTime(9, 4, 59), "09:04 AM"},
        {QTime(11, 59), "11:59 AM"},     {QTime(12, 30), "12:30 PM"}, {QTime(14, 7), "02:07 PM"},
        {QTime(23, 59, 59), "11:59 PM"},
    };
    // Hour 0 is written as 12 AM and hour 12 as 12 PM. Seconds are cut off and not rounded:
    // 23:59:59 stays 11:59 PM.
    for (const Case& c : cases)
        EXPECT_EQ(DeviceFileTwelveHourText(c.time), QLatin1String(c.twelve)) << c.twelve;
    EXPECT_EQ(DeviceFileTimeText(QTime(7, 3, 9)), "07:03:09");
    // The month comes first: 15 March is 03-15.
    EXPECT_EQ(DeviceFileDateText(QDate(2019, 3, 15)), "03-15-2019");
    EXPECT_EQ(DeviceFileDateText(QDate(2024, 12, 1)), "12-01-2024");
    QLocale::setDefault(before);
}

TEST(DeviceFileTexts, LineCountsAndEndings)
{
    // The lengths change only the values in the DeviceNet and EtherNet/IP files, so their line
    // counts stay the same. Profibus grows by four lines for each module: 72 for none, and 72 + 2
    // * 4 = 80 for one read and one write module.
    struct Case {
        const char* name;
        void (*writer)(const DeviceFileInputs&, QString&);
        qint16 read, write;
        int lineEnds, blankLines;
    } cases[] = {
        {"DeviceNet", &MakeDeviceNetEDS, 0, 0, 46, 6},      {"DeviceNet", &MakeDeviceNetEDS, 255, 1, 46, 6},
        {"EtherNet/IP", &MakeEtherNetIPEDS, 0, 0, 135, 11}, {"EtherNet/IP", &MakeEtherNetIPEDS, 255, 255, 135, 11},
        {"Profibus", &MakeProfibusGSD, 0, 0, 72, 1},        {"Profibus", &MakeProfibusGSD, 10, 6, 80, 1},
    };
    for (const Case& c : cases) {
        // The writers must replace what the string holds and not append to it.
        QString text = QStringLiteral("old text that must go");
        c.writer(inputs(c.read, c.write), text);
        const QStringList lines = linesOf(text);
        EXPECT_EQ(lines.size(), c.lineEnds) << c.name << " " << c.read << "/" << c.write;
        EXPECT_EQ(lines.count(QString()), c.blankLines) << c.name;
        // The two counts are equal only if each LF has a CR before it.
        EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QLatin1String("\r\n"))) << c.name;
        EXPECT_FALSE(text.contains(QLatin1String("old text"))) << c.name;
    }
}

TEST(DeviceFileTexts, SizesInBytes)
{
    QString text;
    MakeDeviceNetEDS(inputs(255, 1), text);
    QStringList lines = linesOf(text);
    // Lengths come in words and are written in bytes: 255 * 2 = 510 for the read area and 1 * 2 =
    // 2 for the write area.
    EXPECT_EQ(lines[29], "    Input1      =   510,");
    EXPECT_EQ(lines[35], "                    \"Data Assembly Input 510 bytes\";");
    EXPECT_EQ(lines[37], "    Output1     =   2,");
    EXPECT_EQ(lines[41], "                    2,"); // the size again, not the path's length

    // An area of length 0 keeps its lines and states 0 bytes. The string is the one used above, so
    // this also relies on the writer starting afresh.
    MakeDeviceNetEDS(inputs(0, 0), text);
    lines = linesOf(text);
    EXPECT_EQ(lines[29], "    Input1      =   0,");
    EXPECT_EQ(lines[33], "                    0,");

    // Param1 ("Output Size") carries the read area, Param2 ("Input Size")
    // the write area: the reverse of DeviceNet.
    MakeEtherNetIPEDS(inputs(0, 0), text);
    lines = linesOf(text);
    // The two expected lines differ only in the number of spaces before the dollar sign. Each has
    // to be there in its own spacing, so one cannot stand in for the other.
    EXPECT_TRUE(lines.contains("        0,0,0,                    $ min,max,default data values"));
    EXPECT_TRUE(lines.contains("        0,0,0,                      $ min,max,default data values"));
}

TEST(DeviceFileTexts, VendorFieldsAreCopiedAsTheyStand)
{
    DeviceFileInputs in = inputs(1, 1);
    // Without a vendor record the writers do not fail; they write the keys with nothing, or with
    // an empty pair of quotes, as the value.
    in.vendor = {};
    QString text;
    MakeDeviceNetEDS(in, text);
    // The blanks after the semicolons are part of the expected lines, so an editor that strips
    // trailing spaces inside these strings would break the test.
    EXPECT_TRUE(text.contains("\r\n    VendCode    =   ;\r\n"));
    EXPECT_TRUE(text.contains("\r\n    VendName    =   \"\"; \r\n"));
    EXPECT_TRUE(text.contains("\r\n    ProdName    =   \"\";   \r\n"));
    EXPECT_TRUE(text.contains("\r\n    Catalog     =   \"\";           \r\n"));
    MakeProfibusGSD(in, text);
    EXPECT_TRUE(text.contains("\r\nVendor_Name         = \"\"\r\nModel_Name          = \"\"\r\n"));
    // The temporary Words lives until the end of the whole statement, so its tables are still
    // there while the writer runs.
    MakeCANopenEDS(in, Words().with(QStringLiteral("5")), text);
    EXPECT_TRUE(text.contains("\r\nVendorName=\r\nVendorNumber=\r\n"));
    // The CANopen file holds the vendor code twice, as VendorNumber and as the default value of
    // the Vendor ID entry, and both places have to be empty.
    EXPECT_TRUE(text.contains("\r\nParameterName=Vendor ID\r\nObjectType=0x07\r\nDataType=0x0007\r\nAccessType=ro\r\n"
                              "DefaultValue=\r\nPDOMapping=0\r\n"));

    // Blanks around the texts must survive. The DeviceNet check above shows three spaces after
    // "VendCode    ="; the leading blank of the code makes four in the EtherNet/IP line.
    in.vendor = {QStringLiteral(" 0x1a "), QStringLiteral("  Spaced Name "), QStringLiteral(" P "),
                 QStringLiteral(" C ")};
    MakeEtherNetIPEDS(in, text);
    EXPECT_TRUE(text.contains("    VendCode    =    0x1a ;\r\n"));
    EXPECT_TRUE(text.contains("    VendName    =   \"  Spaced Name \"; \r\n"));
    MakeCANopenEDS(in, Words().with(QStringLiteral("5")), text);
    EXPECT_TRUE(text.contains("\r\nVendorNumber= 0x1a \r\n"));
    EXPECT_TRUE(text.contains("\r\nDefaultValue= 0x1a \r\n"));
}

// ------------------------------------------------------------------ Profibus modules

TEST(ProfibusModules, OnePerBlockOf32Words)
{
    // The last byte of a module line is the module's length in bytes less one: 10 words are 20
    // bytes, 0x13, and 32 words are 64 bytes, 0x3F. 70 words split into 32, 32 and 6, and the 6
    // give 0x0B. 126 words leave 30 after three full modules, 60 bytes, 0x3B.
    struct Case {
        // Read modules come before write modules and the numbering runs on across both: after five
        // read modules the first write module is number 6.
        qint16 read, write;
        QStringList modules; // each module's first line
    } cases[] = {
        {10, 6, {"Module = \"Read Parameters 1\" 0x40, 0x13", "Module = \"Write Parameters 2\" 0x80, 0x0B"}},
        {32, 0, {"Module = \"Read Parameters 1\" 0x40, 0x3F"}},
        // A full module of an area of more than 32 words has a leading zero.
        {33, 0, {"Module = \"Read Parameters 1\" 0x40, 0x03F", "Module = \"Read Parameters 2\" 0x40, 0x01"}},
        {70,
         0,
         {"Module = \"Read Parameters 1\" 0x40, 0x03F", "Module = \"Read Parameters 2\" 0x40, 0x03F",
          "Module = \"Read Parameters 3\" 0x40, 0x0B"}},
        {0, 4, {"Module = \"Write Parameters 1\" 0x80, 0x07"}},
        {0, 0, {}},
        {129,
         126,
         {"Module = \"Read Parameters 1\" 0x40, 0x03F", "Module = \"Read Parameters 2\" 0x40, 0x03F",
          "Module = \"Read Parameters 3\" 0x40, 0x03F", "Module = \"Read Parameters 4\" 0x40, 0x03F",
          "Module = \"Read Parameters 5\" 0x40, 0x01", "Module = \"Write Parameters 6\" 0x80, 0x03F",
          "Module = \"Write Parameters 7\" 0x80, 0x03F", "Module = \"Write Parameters 8\" 0x80, 0x03F",
          "Module = \"Write Parameters 9\" 0x80, 0x3B"}},
    };
    for (const Case& c : cases) {
        QString text;
        MakeProfibusGSD(inputs(c.read, c.write), text);
        const QStringList lines = linesOf(text);
        // The fixed part has 72 lines and each module adds four: its first line, its number,
        // EndModule and a semicolon. This is an ASSERT because the indexes below would otherwise
        // run past the end of the list.
        ASSERT_EQ(lines.size(), 72 + 4 * c.modules.size()) << c.read << "/" << c.write;
        EXPECT_EQ(lines[71], ";");
        for (int m = 0; m < c.modules.size(); ++m) {
            EXPECT_EQ(lines[72 + 4 * m], c.modules[m]) << c.read << "/" << c.write << " module " << m + 1;
            EXPECT_EQ(lines[73 + 4 * m], QString::number(m + 1));
            EXPECT_EQ(lines[74 + 4 * m], "EndModule");
            EXPECT_EQ(lines[75 + 4 * m], ";");
        }
    }
}

TEST(ProfibusModules, IdentNumberIsFourUpperCaseDigits)
{
    QString text;
    MakeProfibusGSD(inputs(0, 0), text);
    // The expected line is built from the constant, so the test checks the form and follows a
    // changed value. Only the digits are turned to upper case; the x in front stays small.
    const QString expected =
        QStringLiteral("Ident_Number        = 0x%1")
            .arg(QString::number(ProfibusIdentNumber, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    EXPECT_EQ(linesOf(text)[18], expected);
}

// ------------------------------------------------------------------ CANopen

TEST(CanopenLists, CountsAndEntryNumbers)
{
    // Four words share one PDO and a started group counts in full: 5 words need 2, 48 need 12 and
    // 255 need 64. Communication entries are numbered after seven fixed ones and mapping entries
    // after those, so 5 words end at 7 + 2 = 9 and 7 + 4 = 11. Indexes count from 0, so the last
    // of 12 PDOs is 0x140B.
    struct Case {
        qint16 words;
        int pdos;
        QString lastComm, lastMap, lastArea; // last entries, "" for none
    } cases[] = {
        {0, 0, "", "", ""},
        {1, 1, "8=0x1400", "9=0x1600", "1=0x2000"},
        {4, 1, "8=0x1400", "9=0x1600", "1=0x2000"},
        {5, 2, "9=0x1401", "11=0x1601", "2=0x2001"},
        {48, 12, "19=0x140B", "31=0x160B", "12=0x200B"},
        {124, 31, "38=0x141E", "69=0x161E", "31=0x201E"},
        {255, 64, "71=0x143F", "135=0x163F", "64=0x203F"},
    };
    for (const Case& c : cases) {
        const QStringList lines = linesOf(canopen(c.words, 0));
        const QString at = QStringLiteral("read %1").arg(c.words);
        EXPECT_TRUE(lines.contains(QStringLiteral("NrOfRXPDO=%1").arg(c.pdos))) << at.toStdString();
        EXPECT_TRUE(lines.contains("NrOfTXPDO=0"));
        const QStringList optional = section(lines, "[OptionalObjects]");
        // One line holds the count, seven the fixed objects, and each PDO adds a communication and
        // a mapping entry. The ASSERT protects the indexes used below.
        ASSERT_EQ(optional.size(), 1 + 7 + 2 * c.pdos) << at.toStdString();
        EXPECT_EQ(optional[0], QStringLiteral("SupportedObjects=%1").arg(7 + 2 * c.pdos));
        EXPECT_EQ(optional[7], "7=0x1017");
        const QStringList manufacturer = section(lines, "[ManufacturerObjects]");
        ASSERT_EQ(manufacturer.size(), 1 + c.pdos);
        EXPECT_EQ(manufacturer[0], QStringLiteral("SupportedObjects=%1").arg(c.pdos));
        // Every entry numbered without a gap, every index once, rising.
        for (int e = 1; e < optional.size(); ++e)
            EXPECT_TRUE(optional[e].startsWith(QString::number(e) + "=0x")) << optional[e].toStdString();
        if (c.pdos) {
            // The count line is at index 0, so entry number n is at index n.
            EXPECT_EQ(optional[7 + c.pdos], c.lastComm) << at.toStdString();
            EXPECT_EQ(optional.last(), c.lastMap) << at.toStdString();
            EXPECT_EQ(manufacturer.last(), c.lastArea) << at.toStdString();
            // For 12 PDOs the number 11 is written as two hexadecimal digits in upper case, which
            // gives "[140B]".
            EXPECT_EQ(lines.count(QStringLiteral("[14%1]").arg(c.pdos - 1, 2, 16, QLatin1Char('0')).toUpper()), 1);
        } else {
            EXPECT_FALSE(lines.contains("[1400]"));
        }
    }

    // Transmit entries follow every receive entry.
    const QStringList lines = linesOf(canopen(0, 8));
    // mid(8) drops the count line and the seven fixed entries. Eight write words make two PDOs,
    // and with no read words their numbers start at 8.
    EXPECT_EQ(section(lines, "[OptionalObjects]").mid(8),
              QStringList({"8=0x1800", "9=0x1801", "10=0x1A00", "11=0x1A01"}));
    EXPECT_EQ(section(lines, "[ManufacturerObjects]").mid(1), QStringList({"1=0x2100", "2=0x2101"}));
}

TEST(CanopenLists, NoDataAssemblyEndsAfterTheFixedObjects)
{
    // With both areas empty the heartbeat object 0x1017 closes the file, followed by two empty
    // lines. The object lists are still written, with a count of 0.
    const QString text = canopen(0, 0);
    EXPECT_TRUE(
        text.endsWith("[1017]\r\nParameterName=Producer Heartbeat Time\r\nObjectType=0x07\r\nDataType=0x0006\r\n"
                      "AccessType=rw\r\nDefaultValue=0\r\nPDOMapping=0\r\n\r\n\r\n"));
    // No empty line stands before [DummyUsage], unlike before the other sections checked here.
    // section() would therefore run on into it when asked for the section in front.
    EXPECT_TRUE(text.contains("LSS_Supported=0\r\n[DummyUsage]\r\n"));
    EXPECT_TRUE(text.contains("[Comments]\r\nLines=0\r\n\r\n[1000]\r\n"));
    EXPECT_TRUE(text.contains("[ManufacturerObjects]\r\nSupportedObjects=0\r\n\r\n[Comments]"));
}

TEST(CanopenCobIds, BasePlusNodeAddress)
{
    // PDOs count from 0. Transmit PDO 63 has the base 0x4F8, and node 5 makes it 0x4FD. Node 2000
    // is 0x7D0 and gives 0x9D0 on the base 0x200.
    struct Case {
        bool receive;
        int pdo;
        const char* node;
        const char* value;
    } cases[] = {
        {true, 0, "0", "0x200"},
        {false, 0, "0", "0x180"},
        {true, 1, "0", "0x300"},
        {true, 4, "0", "0x240"},
        {false, 32, "0", "0x188"},
        {true, 63, "0", "0x578"},
        {true, 0, "5", "0x205"},
        {true, 1, "5", "0x305"},
        {true, 4, "5", "0x245"},
        {false, 0, "5", "0x185"},
        {false, 4, "5", "0x1C5"},
        {false, 32, "5", "0x18D"},
        {false, 63, "5", "0x4FD"},
        {true, 32, "127", "0x287"},
        {true, 63, "127", "0x5F7"},
        {false, 1, "127", "0x2FF"},
        // No range check: the sum is written as it is.
        {true, 0, "2000", "0x9D0"},
        // A fraction rounds to the nearest, a half to the even neighbour.
        {true, 0, "4.5", "0x204"},
        {true, 0, "5.5", "0x206"},
        {true, 0, "5.4", "0x205"},
    };
    for (const Case& c : cases) {
        const int base = c.receive ? RxPdoCobIdBase(c.pdo) : TxPdoCobIdBase(c.pdo);
        EXPECT_EQ(QStringLiteral("0x") + QString::number(CobId(QLatin1String(c.node), base), 16).toUpper(),
                  QLatin1String(c.value))
            << (c.receive ? "rx " : "tx ") << c.pdo << " node " << c.node;
    }
    // PDOs 0, 1, 4, 32 and 63 with nodes 0, 5 and 127: the bases as the
    // table of the file format gives them, plus the node.
    const struct {
        int pdo, rx, tx;
    } bases[] = {{0, 0x200, 0x180}, {1, 0x300, 0x280}, {4, 0x240, 0x1C0}, {32, 0x208, 0x188}, {63, 0x578, 0x4F8}};
    for (const auto& b : bases)
        for (int node : {0, 5, 127}) {
            EXPECT_EQ(CobId(QString::number(node), RxPdoCobIdBase(b.pdo)), b.rx + node)
                << "rx " << b.pdo << " " << node;
            EXPECT_EQ(CobId(QString::number(node), TxPdoCobIdBase(b.pdo)), b.tx + node)
                << "tx " << b.pdo << " " << node;
        }
    // The 64 bases of each direction differ from one another.
    QSet<int> seen;
    for (int n = 0; n < 64; ++n) {
        seen.insert(RxPdoCobIdBase(n));
        seen.insert(TxPdoCobIdBase(n));
    }
    // One set takes the bases of both directions, so 128 entries also prove that no receive base
    // equals a transmit base.
    EXPECT_EQ(seen.size(), 128);
    // 255 words fill 64 PDOs, numbered 0 to 63, so 64 is the first number without a base.
    EXPECT_THROW(RxPdoCobIdBase(64), Failure);

    // In the file: the receive group 63 and the transmit group 32.
    const QStringList lines = linesOf(canopen(255, 255, QStringLiteral("127")));
    // Node 127 is 0x7F: 0x578 + 0x7F = 0x5F7 for receive PDO 63, and 0x188 + 0x7F = 0x207 for
    // transmit PDO 32, whose header is 1820 because 32 is 0x20.
    EXPECT_EQ(section(lines, "[143Fsub1]"), QStringList({"ParameterName=COB-ID", "ObjectType=7", "DataType=0x0007",
                                                         "AccessType=RO", "DefaultValue=0x5F7", "PDOMapping=0"}));
    EXPECT_EQ(section(lines, "[1820sub1]")[4], "DefaultValue=0x207");
    // The index counts from 0 and the name from 1, so 143F, number 63, is called PDO64.
    EXPECT_EQ(section(lines, "[143F]"),
              QStringList({"SubNumber=3", "ParameterName=Receive PDO64 Parameter", "ObjectType=9"}));
}

TEST(CanopenCobIds, WithoutNodeAddressTheValueLineIsLeftOut)
{
    const QStringList lines = linesOf(canopen(4, 4, std::nullopt));
    // Only DefaultValue is missing; the other five lines keep their order.
    const QStringList expected {"ParameterName=COB-ID", "ObjectType=7", "DataType=0x0007", "AccessType=RO",
                                "PDOMapping=0"};
    EXPECT_EQ(section(lines, "[1400sub1]"), expected);
    EXPECT_EQ(section(lines, "[1800sub1]"), expected);
    // The next sub-entry keeps all six lines, so the missing address affects the COB-ID alone.
    EXPECT_EQ(section(lines, "[1400sub2]").size(), 6);
}

TEST(CanopenCobIds, NodeAddressThatIsNoNumberStopsAtTheFirstValue)
{
    // An address that is given but empty counts as no number, which is different from no address
    // at all.
    for (const QString& node : {QString(), QStringLiteral("five")}) {
        Words words;
        QString text;
        // The text is passed by reference, so what was written before the throw is still there to
        // look at. It breaks off right before the first DefaultValue that needs the address.
        EXPECT_THROW(MakeCANopenEDS(inputs(4, 0), words.with(node), text), Failure);
        EXPECT_TRUE(text.endsWith("[1400sub1]\r\nParameterName=COB-ID\r\nObjectType=7\r\nDataType=0x0007\r\n"
                                  "AccessType=RO\r\n"))
            << text.right(80).toStdString();
    }
    // Without any PDO there is no COB-ID to compute.
    EXPECT_NO_THROW(canopen(0, 0, QStringLiteral("five")));
}

TEST(CanopenCobIds, NodeAddressDescriptor)
{
    ResetProgramState();
    coll_Descriptor set;
    // Only class, instance, address and value vary; the other fields are the same for all four
    // descriptors and so cannot decide the match.
    auto add = [&](qint16 cls, qint16 inst, qint16 addr, const QString& value) {
        AddDescriptor(set, {.Module = 9,
                            .Class = cls,
                            .Instance = inst,
                            .parameter_address = addr,
                            .module_name = "BUS",
                            .version_major = 1,
                            .module_type = "Bus Module",
                            .data_type = "INT",
                            .number_of_bits = 16,
                            .maximum_value = "100",
                            .minimum_value = "0",
                            .default_value = value,
                            .control_type = "TEXT",
                            .raw_Value = value});
    };
    // The first two each miss in one point, address 2 and instance 1. The last two both fit class
    // 2, instance 0 and address 3, so their order decides.
    add(2, 0, 2, "7");
    add(2, 1, 3, "8");
    add(2, 0, 3, "9"); // the first match
    add(2, 0, 3, "10");
    // Positions count from 1 and both ends of the range belong to it: 1 to 4 meets the value 9 at
    // position 3 first, while 4 to 4 holds only the value 10.
    EXPECT_EQ(FindNodeAddress(set, 1, 4), QString("9"));
    EXPECT_EQ(FindNodeAddress(set, 4, 4), QString("10"));
    // Positions 1 and 2 hold only the two that do not fit, so matches beyond the end of the range
    // must not be found.
    EXPECT_EQ(FindNodeAddress(set, 1, 2), std::nullopt);
    EXPECT_EQ(FindNodeAddress(set, 3, 2), std::nullopt); // an empty range
}

TEST(CanopenGroups, HexadecimalHeadersDecimalNames)
{
    Words words;
    QString text;
    MakeCANopenEDS(inputs(125, 125), words.with(QStringLiteral("1")), text);
    const QStringList lines = linesOf(text);
    // The header holds the number from 0 in hexadecimal and the name the number from 1 in decimal.
    // 140A is number 10 and so PDO11, while 1410 is number 16 and so PDO17. Headers written in
    // decimal would put PDO11 at 1410.
    struct Case {
        const char* header;
        const char* name;
    } cases[] = {
        {"[1409]", "ParameterName=Receive PDO10 Parameter"},  {"[140A]", "ParameterName=Receive PDO11 Parameter"},
        {"[1410]", "ParameterName=Receive PDO17 Parameter"},  {"[141E]", "ParameterName=Receive PDO31 Parameter"},
        {"[180A]", "ParameterName=Transmit PDO11 Parameter"}, {"[160A]", "ParameterName=Receive PDO11 Mapping"},
        {"[161A]", "ParameterName=Receive PDO27 Mapping"},    {"[161D]", "ParameterName=Receive PDO30 Mapping"},
        {"[1A1F]", "ParameterName=Transmit PDO32 Mapping"},   {"[200A]", "ParameterName=Data Assembly Read Area"},
        {"[211F]", "ParameterName=Data Assembly Write Area"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines.count(QLatin1String(c.header)), 1) << c.header;
        const QStringList s = section(lines, QLatin1String(c.header));
        ASSERT_GE(s.size(), 2) << c.header;
        EXPECT_EQ(s[1], QLatin1String(c.name)) << c.header;
    }
    // A mapping value joins the index of the mapped object, its sub-index and its length in bits:
    // 0x201D, 04 and 0x10 for the 16 bits of a word. The fourth word of receive group 161D thus
    // points to the fourth entry of 201D.
    EXPECT_EQ(section(lines, "[161Dsub4]")[4], "DefaultValue=0x201D0410");
    EXPECT_EQ(section(lines, "[161Esub1]")[4], "DefaultValue=0x201E0110");
    // The last group holds the one word left: 125 = 31 * 4 + 1.
    EXPECT_EQ(section(lines, "[161F]")[0], "SubNumber=2");
    // Sub-entry 0 states how many words are mapped, here 1, while SubNumber=2 counts the
    // sub-sections with sub-entry 0 among them.
    EXPECT_EQ(section(lines, "[161Fsub0]").last(), "DefaultValue=1");
    // Places after the end of the area get no section at all, unlike a free word inside the area,
    // which is written as "No Parameter".
    EXPECT_FALSE(lines.contains("[161Fsub2]"));
    EXPECT_FALSE(lines.contains("[1620]"));
}

TEST(CanopenGroups, EntryKinds)
{
    Words words;
    words.read(1, "Odd ; = [text] ", "K#T#1"); // written as stored
    words.read(2, "Bits", "K#F#1");
    words.read(3, "Key without hash", "K"); // reported, then a bit-populated word
    QString text;
    MakeCANopenEDS(inputs(4, 0), words.with(QStringLiteral("5")), text);
    const QStringList lines = linesOf(text);
    // The stored text ends with a blank and the writer adds one before "Mapping", hence two
    // spaces. Characters with a meaning in such files, like the semicolon and the brackets, are
    // not escaped.
    EXPECT_EQ(section(lines, "[1600sub1]")[0], "ParameterName=Odd ; = [text]  Mapping");
    EXPECT_EQ(section(lines, "[2000sub1]")[0], "ParameterName=Odd ; = [text]  Value");
    // The stored text "Bits" does not appear; a bit-populated word gets a fixed name in both the
    // mapping and the value entry.
    EXPECT_EQ(section(lines, "[1600sub2]")[0], "ParameterName=Bit Populated Word Mapping");
    EXPECT_EQ(section(lines, "[2000sub2]")[0], "ParameterName=Bit Populated Word Value");
    EXPECT_EQ(section(lines, "[1600sub3]")[0], "ParameterName=Bit Populated Word Mapping");
    // Word 4 was given neither text nor key, yet it lies inside the length of 4 and keeps its
    // place in the group, so the words around a free one do not shift.
    EXPECT_EQ(section(lines, "[1600sub4]")[0], "ParameterName=No Parameter");
    // The area's entry for a free word is complete, with a type, a default of 0x0 and
    // PDOMapping=1, since the PDO still carries these 16 bits.
    EXPECT_EQ(section(lines, "[2000sub4]"),
              QStringList({"ParameterName=No Parameter", "ObjectType=7", "DataType=0x0003", "AccessType=wo",
                           "DefaultValue=0x0", "PDOMapping=1"}));
}
