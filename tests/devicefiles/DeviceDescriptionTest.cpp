// The vendor file's look-ups, the dialog's load (file type, vendor record,
// writer, warning, Save) and its save (question loop, bytes, failures).
#include "devicefiles/DeviceDescription.h"
#include "devicefiles/VendorDetails.h"
#include "devicefiles/support/DeviceFileFixture.h"

#include "model/ProgramState.h"
#include "platform/Failure.h"
#include "system/ModuleCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Four records: a product twice (the later one counts), fields with blanks
// around them, a record nested deeper, elements that only look like
// ProductName.
const QByteArray VendorXml = R"(<?xml version="1.0"?>
<dataroot>
  <vender_details>
    <ProductName>Alpha</ProductName><VenderName>First Alpha</VenderName><Catalog>A-1</Catalog>
    <VenderCode_dn>11</VenderCode_dn><VenderCode_ei>12</VenderCode_ei><VenderCode_pb>0x0D</VenderCode_pb><VenderCode_co>0x0E</VenderCode_co>
  </vender_details>
  <vender_details>
    <productname>lower case</productname>
    <ProductName> Beta </ProductName><VenderName> Beta Works </VenderName><Catalog> B-2 </Catalog>
    <VenderCode_dn> 21 </VenderCode_dn><VenderCode_ei>22</VenderCode_ei><VenderCode_pb>23</VenderCode_pb><VenderCode_co>24</VenderCode_co>
  </vender_details>
  <group>
    <vender_details>
      <ProductName>Alpha</ProductName><VenderName>Second Alpha</VenderName><Catalog>A-2</Catalog>
      <VenderCode_dn>31</VenderCode_dn><VenderCode_ei>32</VenderCode_ei><VenderCode_pb>33</VenderCode_pb><VenderCode_co>34</VenderCode_co>
    </vender_details>
  </group>
  <vender_details>
    <ProductName>Gamma</ProductName><VenderName>Gamma Co</VenderName><Catalog>G</Catalog>
    <VenderCode_dn>41</VenderCode_dn>
  </vender_details>
</dataroot>
)";

pugi::xml_document parse(const QByteArray& xml)
{
    // load_buffer copies the bytes, so the document does not depend on the caller's array.
    // parse_ws_pcdata_single keeps text made only of blanks when it is the sole content of an
    // element, which parse_default alone would drop.
    pugi::xml_document doc;
    EXPECT_TRUE(
        doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata_single));
    return doc;
}

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened reads as <missing>, so it cannot pass for an empty file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// ------------------------------------------------------------------ the vendor file

TEST(VendorDetails, VendorCodeElementByWholeBusId)
{
    // The whole id is compared, in any letter case. One character more in front or behind gives no
    // element, and neither does a bus ending without a vendor code or the NULL of an empty slot.
    const struct {
        const char* id;
        const char* element;
    } cases[] = {
        {"c5793-dn", "VenderCode_dn"},
        {"C5793-DN", "VenderCode_dn"},
        {"c5793-Ei", "VenderCode_ei"},
        {"C5793-pb", "VenderCode_pb"},
        {"c5793-CO", "VenderCode_co"},
        {"c5793-dnx", ""},
        {"xc5793-dn", ""},
        {"c5793-mb", ""},
        {"NULL", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VendorCodeElement(QLatin1String(c.id)), QLatin1String(c.element)) << c.id;
}

TEST(VendorDetails, ProductNamesInFileOrder)
{
    const pugi::xml_document doc = parse(VendorXml);
    // A nested record is listed at its place in the file, a product with two records appears
    // twice, and blanks are kept. The element productname is passed over because XML names are
    // case-sensitive.
    EXPECT_EQ(VendorProductNames(doc.root()), QStringList({"Alpha", " Beta ", "Alpha", "Gamma"}));
}

TEST(VendorDetails, TheLastRecordOfAProductCounts)
{
    const pugi::xml_document doc = parse(VendorXml);
    // Two records are named Alpha, and the second one, nested deeper, wins: the code is 32, not
    // 12.
    EXPECT_EQ(FindVendorRecord(doc.root(), "Alpha", "c5793-ei"), (VendorRecord {"32", "Second Alpha", "Alpha", "A-2"}));
    // Blanks count and are kept.
    EXPECT_EQ(FindVendorRecord(doc.root(), " Beta ", "C5793-DN"),
              (VendorRecord {" 21 ", " Beta Works ", " Beta ", " B-2 "}));
    // Neither side is trimmed and letter case counts, so Beta without its blanks and alpha in
    // lower case find nothing.
    EXPECT_EQ(FindVendorRecord(doc.root(), "Beta", "c5793-dn"), std::nullopt);
    EXPECT_EQ(FindVendorRecord(doc.root(), "alpha", "c5793-dn"), std::nullopt);
    // A bus id without a vendor-code element gives an empty code.
    EXPECT_EQ(FindVendorRecord(doc.root(), "Gamma", "c5793-zz"), (VendorRecord {"", "Gamma Co", "Gamma", "G"}));
    // A matching record without the bus type's element fails.
    EXPECT_THROW(FindVendorRecord(doc.root(), "Gamma", "c5793-co"), Failure);

    // The first record has no ProductName and the second has nothing else, so the search for P
    // meets missing elements in both.
    const pugi::xml_document broken = parse("<d><vender_details><VenderName>x</VenderName></vender_details>"
                                            "<vender_details><ProductName>P</ProductName></vender_details></d>");
    EXPECT_THROW(FindVendorRecord(broken.root(), "P", "c5793-dn"), Failure);

    // The wizard's view of the same file: missing elements read as empty.
    EXPECT_EQ(VendorCodeAndName(doc.root(), "Alpha", "c5793-PB")->code, "33");
    EXPECT_EQ(VendorCodeAndName(doc.root(), "Gamma", "c5793-co")->code, "");
    EXPECT_EQ(VendorCodeAndName(broken.root(), "P", "c5793-dn")->name, "");
    // An empty text and no result are different answers: an incomplete record gives a value with
    // empty fields, a product without a record gives no value.
    EXPECT_FALSE(VendorCodeAndName(doc.root(), "Delta", "c5793-dn"));
}

// ------------------------------------------------------------------ the load

class DeviceDescriptionLoad : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so a vendor file that one test rewrites
    // or removes is set up again for the next.
    DeviceFileInstallation fixture;
};

TEST_F(DeviceDescriptionLoad, WriterTitleAndSaveByBusId)
{
    fixture.writeVendorFile(VendorXml);
    // The product name selects the record for all cases. The vendor numbers 31, 32 and 34 are
    // those of the second Alpha record; the .gsd case checks the model name instead.
    State().PLCProductName = "Alpha";
    const struct {
        const char* id;
        const char* title;
        const char* firstLine;
        const char* vendorLine;
    } cases[] = {
        {"c5793-dn", "5793 (C5793-DN).eds", "$ 5793 DeviceNet Bus Module Electronic Data Sheet",
         "    VendCode    =   31;"},
        {"C5793-DN", "5793 (C5793-DN).eds", "$ 5793 DeviceNet Bus Module Electronic Data Sheet",
         "    VendCode    =   31;"},
        {"c5793-ei", "5793 (C5793-EI).eds", "$ 5793 EtherNet/IP Bus Module Electronic Data Sheet",
         "    VendCode    =   32;"},
        {"c5793-pb", "5793 (C5793-PB).gsd", "#Profibus_DP", "Model_Name          = \"Alpha\""},
        {"c5793-co", "5793 (C5793-CO).eds", "[FileInfo]", "VendorNumber=34"},
    };
    for (const auto& c : cases) {
        DeviceFileInstallation::fitBus(QLatin1String(c.id), 2, 3);
        const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
        EXPECT_EQ(d.title, QLatin1String(c.title)) << c.id;
        // The line ends in this check and the next make them compare whole lines, so a longer line
        // with the same beginning does not match.
        EXPECT_TRUE(d.text.startsWith(QLatin1String(c.firstLine) + "\r\n")) << c.id;
        EXPECT_TRUE(d.text.contains("\r\n" + QLatin1String(c.vendorLine) + "\r\n")) << c.id;
        EXPECT_TRUE(d.showSave) << c.id;
        EXPECT_FALSE(d.showWarning) << c.id;
    }
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
}

TEST_F(DeviceDescriptionLoad, WarningOnlyWithoutAnyDataAssembly)
{
    fixture.writeVendorFile(VendorXml);
    // The warning needs both lengths to be 0; one used side, read or write, is enough to hide it.
    // It is a flag of its own and does not shorten the text.
    const struct {
        qint16 read, write;
        bool warning;
    } cases[] = {{0, 0, true}, {0, 5, false}, {1, 0, false}};
    for (const auto& c : cases) {
        DeviceFileInstallation::fitBus("c5793-dn", c.read, c.write);
        const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
        EXPECT_EQ(d.showWarning, c.warning) << c.read << "/" << c.write;
        EXPECT_EQ(d.text.count("\r\n"), 46); // the whole file in every case
    }
}

TEST_F(DeviceDescriptionLoad, NoFileTypeGivesOneBlank)
{
    // An id without a file type and an empty slot need no vendor file: it is removed here and
    // still no message appears. Their text is one blank, while a failed look-up leaves the text
    // empty.
    QFile::remove(fixture.vendorFile()); // not even read
    for (const char* id : {"c5793-nf", "NULL"}) {
        DeviceFileInstallation::fitBus(QLatin1String(id), 4, 4);
        const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
        EXPECT_EQ(d.text, " ") << id;
        EXPECT_EQ(d.title, LangText("GSD1"));
        EXPECT_FALSE(d.showSave);
    }
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
}

// A file type without a writer: the dialog says so and offers no Save, so
// no empty file can be saved; the vendor file is not needed for that.
TEST_F(DeviceDescriptionLoad, UnknownBusIdWithFileTypeSaysSoWithoutSave)
{
    QFile::remove(fixture.vendorFile());
    State().PLCProductName = "Gamma";
    // The ending -zz still gets an .eds title but has no writer. The notice about it is the text
    // of the dialog itself, naming the id and the file type, and no message box is shown.
    DeviceFileInstallation::fitBus("c5793-zz", 4, 4);
    const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    EXPECT_EQ(d.title, "5793 (C5793-ZZ).eds");
    EXPECT_TRUE(d.text.contains("C5793-ZZ")) << d.text.toStdString();
    EXPECT_TRUE(d.text.contains("\".eds\"")) << d.text.toStdString();
    EXPECT_FALSE(d.showSave);
    EXPECT_TRUE(fixture.prompter.shown.isEmpty());
}

// A vendor file that is missing or cut short is named with its path and
// what the program does without it; the dialog gets no text and no Save.
TEST_F(DeviceDescriptionLoad, VendorFileMissingOrCutIsNamedWithItsPath)
{
    const char* const files[] = {nullptr, "<dataroot><c5793_vendor><ProductName>Kestrel"};
    for (const char* file : files) {
        SCOPED_TRACE(file ? "cut" : "missing");
        // Both cases share one fixture, so the message of the first is cleared; otherwise boxTexts
        // would hold two in the second.
        fixture.prompter.clear();
        if (file)
            fixture.writeVendorFile(file);
        else
            QFile::remove(fixture.vendorFile());
        DeviceFileInstallation::fitBus("c5793-pb", 4, 4);
        const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
        EXPECT_EQ(
            fixture.prompter.boxTexts(),
            QStringList({"Failed to load xml data from file.\r\n"
                         + fixture.install.path("data/core/En/vender_details.xml")
                         + "\r\nWithout it no PLC product can be chosen and no device description file is made."}));
        // The title does not depend on the vendor file, so it is set even when the text stays
        // empty.
        EXPECT_EQ(d.title, "5793 (C5793-PB).gsd");
        EXPECT_EQ(d.text, "");
        EXPECT_FALSE(d.showSave);
    }
}

// A product that matches no record gets empty vendor fields, whatever an
// earlier opening found.
TEST_F(DeviceDescriptionLoad, VendorFieldsStartEmptyAtEveryLoad)
{
    fixture.writeVendorFile(VendorXml);
    DeviceFileInstallation::fitBus("c5793-dn", 4, 4);
    State().PLCProductName = "Alpha";
    // The first load has to find a real code, or the empty fields of the second would say nothing
    // about left-over values. A product without a match still gives a file that can be saved,
    // unlike a vendor file that cannot be read.
    EXPECT_TRUE(BuildDeviceDescription(DeviceFileInstallation::Moment).text.contains("VendCode    =   31;"));
    State().PLCProductName = "Nothing like it";
    const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    EXPECT_TRUE(d.text.contains("\r\n    VendCode    =   ;\r\n"));
    EXPECT_TRUE(d.text.contains("\r\n    VendName    =   \"\"; \r\n"));
    EXPECT_TRUE(d.showSave);
}

TEST_F(DeviceDescriptionLoad, ABrokenRecordEndsTheLoadWithAReport)
{
    fixture.writeVendorFile("<d><vender_details><ProductName>P</ProductName><VenderName>V</VenderName>"
                            "<VenderCode_dn>1</VenderCode_dn></vender_details></d>"); // no Catalog
    State().PLCProductName = "P";
    DeviceFileInstallation::fitBus("c5793-dn", 4, 4);
    // The record matches P but lacks its Catalog, which makes the look-up fail. The load catches
    // the failure itself and turns it into one message, so the caller gets a description with a
    // title and no text instead of an exception.
    const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList({"Error In ErrGSDEditFormLoadHandler:"}));
    EXPECT_EQ(d.text, "");
    EXPECT_FALSE(d.showSave);
    EXPECT_EQ(d.title, "5793 (C5793-DN).eds");
}

TEST_F(DeviceDescriptionLoad, CanopenNodeAddressFromTheBusModule)
{
    fixture.writeVendorFile(VendorXml);
    DeviceFileInstallation::fitBus("c5793-co", 4, 4, QStringLiteral("12"));
    DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    // The node address is added to the base of each identifier: 0x200 + 12 = 0x20C here and 0x180
    // + 12 = 0x18C below.
    EXPECT_TRUE(d.text.contains("[1400sub1]\r\nParameterName=COB-ID\r\nObjectType=7\r\nDataType=0x0007\r\n"
                                "AccessType=RO\r\nDefaultValue=0x20C\r\n"));
    EXPECT_TRUE(d.text.contains("DefaultValue=0x18C\r\n"));

    DeviceFileInstallation::fitBus("c5793-co", 4, 4, std::nullopt);
    d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    // Without a node address the DefaultValue line is left out, and PDOMapping follows AccessType
    // directly. The file is complete all the same, so Save is offered.
    EXPECT_TRUE(d.text.contains("[1400sub1]\r\nParameterName=COB-ID\r\nObjectType=7\r\nDataType=0x0007\r\n"
                                "AccessType=RO\r\nPDOMapping=0\r\n"));
    EXPECT_TRUE(d.showSave);

    // Not a number: reported; what was written stays, without Save.
    DeviceFileInstallation::fitBus("c5793-co", 4, 4, QStringLiteral("node"));
    d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    // One message in the list also shows that the two loads before it reported nothing. The text
    // breaks off after AccessType because the DefaultValue line that comes next needs the number.
    EXPECT_EQ(fixture.prompter.boxTexts(), QStringList({"Error In ErrGSDEditFormLoadHandler:"}));
    EXPECT_TRUE(d.text.endsWith("AccessType=RO\r\n"));
    EXPECT_FALSE(d.showSave);
}

TEST_F(DeviceDescriptionLoad, CanopenMappingsNameARenamedModule)
{
    fixture.writeVendorFile(VendorXml);
    ASSERT_TRUE(fixture.openSample("full-system-co.qrv"));
    State().PLCProductName = "Alpha";
    RenameModule(4, "Kiln Entry");
    // The module name is part of each mapping name. The new name is looked for in a whole line and
    // the old one in the whole text, so a single mapping that kept it would fail the test.
    const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    EXPECT_TRUE(d.text.contains("\r\nParameterName=Setpoint<Kiln Entry,Control-1> Mapping\r\n"));
    EXPECT_FALSE(d.text.contains("Quench Tank"));
}

TEST(DeviceDescriptionLoadEu, CanopenReadsTheLocaleNumber)
{
    // A plain TEST with its own installation, because the fixture class above passes no separator
    // and the address 2,5 needs the decimal comma. 512 + 2.5 = 514.5 lies halfway between two
    // numbers and goes to 514.
    DeviceFileInstallation fixture(",");
    fixture.writeVendorFile(VendorXml);
    DeviceFileInstallation::fitBus("c5793-co", 1, 0, QStringLiteral("2,5")); // 0x200 + 2.5, to the even 0x202
    const DeviceDescription d = BuildDeviceDescription(DeviceFileInstallation::Moment);
    EXPECT_TRUE(d.text.contains("DefaultValue=0x202\r\n")) << d.text.toStdString();
}

// ------------------------------------------------------------------ the save

TEST(DeviceFileBytes, CrLfAndLatin1)
{
    // Each kind of line break becomes one CR LF: a lone LF, a lone CR, a CR LF pair and the
    // paragraph separator U+2029. In CR CR LF the first CR stands alone and the other two form a
    // pair, which gives two breaks. The literal ending in \xb0 is split before the C because the
    // hex escape would take the C as another digit.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\r\r\nb", "a\r\n\r\nb"},
        {QString::fromUtf8("Caf\u00e9 \u00b0C"), "Caf\xe9 \xb0"
                                                 "C"},
        {QString::fromUtf8("5 \u20ac"), "5 ?"},
        {QString::fromUtf8("x\U0001F600y"), "x?y"}, // one character, one "?"
        {QString(QChar(0x2029)) + "z", "\r\nz"},
    };
    // A character that Latin-1 cannot hold becomes one question mark, even when it takes two
    // UTF-16 units in the QString, as U+1F600 does.
    for (const auto& c : cases)
        EXPECT_EQ(DeviceFileBytes(c.text), c.bytes) << c.text.toStdString();
}

class DeviceDescriptionSave : public ::testing::Test {
protected:
    // The -pb id gives the .gsd file type on which the dialog's filter depends. The members are
    // built before SetUp runs, so the installation already exists when the slot is filled.
    void SetUp() override { DeviceFileInstallation::fitBus("c5793-pb", 1, 1); }
    // The paths lie inside the test installation, so a save writes nothing elsewhere.
    QString target(const char* name) const { return fixture.install.path(QLatin1String(name)); }
    DeviceFileInstallation fixture;
    Prompt::FileDialog dialog;
};

TEST_F(DeviceDescriptionSave, NewFileInLatin1WithCrLf)
{
    fixture.prompter.answerFile(target("out.gsd"));
    EXPECT_TRUE(SaveDeviceDescription(dialog, QString::fromUtf8("line \u00e9\u20ac\nlast\n")));
    EXPECT_EQ(readFile(target("out.gsd")), "line \xe9?\r\nlast\r\n");
    ASSERT_EQ(fixture.prompter.shown.size(), 1);
    const Prompt::FileDialog& shown = fixture.prompter.shown[0].dialog;
    EXPECT_EQ(shown.filter, "*.gsd|*.gsd");
    EXPECT_EQ(shown.fileName, "");
    // The dialog's own overwrite question is off because SaveDeviceDescription asks it itself;
    // with both, the user would have to answer twice.
    EXPECT_FALSE(shown.overwritePrompt);
    // Canonical paths are compared, so another spelling of the same folder, for example through a
    // link, still matches.
    EXPECT_EQ(QFileInfo(shown.initialFolder).canonicalFilePath(), QFileInfo(target("data")).canonicalFilePath());
}

TEST_F(DeviceDescriptionSave, ExistingFileNoAsksAgainYesReplaces)
{
    QFile old(target("old.gsd"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // No: the dialog opens again with an empty name; then cancelled.
    fixture.prompter.answerFile(target("old.gsd"));
    fixture.prompter.answer(Prompt::No);
    EXPECT_FALSE(SaveDeviceDescription(dialog, "new\n"));
    EXPECT_EQ(readFile(target("old.gsd")), "old");
    // The three entries are the dialog, the question and the dialog again. Only one file was
    // queued as an answer, so the second dialog counts as cancelled, the save returns false and
    // the old content stays.
    ASSERT_EQ(fixture.prompter.shown.size(), 3);
    // The question names the file without its folder.
    EXPECT_EQ(fixture.prompter.shown[1].text,
              LangText("SAVE1") + "old.gsd" + LangText("SAVE2") + "\r\n" + LangText("SAVE3"));
    EXPECT_EQ(Prompt::buttonsOf(fixture.prompter.shown[1].style), Prompt::YesNo);
    EXPECT_EQ(fixture.prompter.shown[2].kind, "save");
    EXPECT_EQ(fixture.prompter.shown[2].dialog.fileName, "");

    fixture.prompter.clear();
    fixture.prompter.answerFile(target("old.gsd"));
    fixture.prompter.answer(Prompt::Yes);
    EXPECT_TRUE(SaveDeviceDescription(dialog, "new\n"));
    // The old content is replaced as a whole, not added to.
    EXPECT_EQ(readFile(target("old.gsd")), "new\r\n");
}

TEST_F(DeviceDescriptionSave, CancelWritesNothing)
{
    // No answer is queued, so the dialog counts as cancelled. The one entry shown is the dialog
    // itself, which means that no message follows a cancel.
    EXPECT_FALSE(SaveDeviceDescription(dialog, "text"));
    EXPECT_EQ(fixture.prompter.shown.size(), 1);
}

TEST_F(DeviceDescriptionSave, FailureIsReportedAndLeavesNoFile)
{
    // The folder of this path does not exist, and the save does not create it. The failure comes
    // back as false with one message, not as an exception.
    const QString path = target("no/such/folder/x.gsd");
    fixture.prompter.answerFile(path);
    EXPECT_FALSE(SaveDeviceDescription(dialog, "text"));
    ASSERT_EQ(fixture.prompter.boxTexts().size(), 1);
    EXPECT_TRUE(fixture.prompter.boxTexts()[0].contains("was not saved"))
        << fixture.prompter.boxTexts()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));

    // A folder chosen as the file is refused; the folder stays.
    fixture.prompter.clear();
    QDir(fixture.install.root()).mkpath("adir.gsd");
    fixture.prompter.answerFile(target("adir.gsd"));
    EXPECT_FALSE(SaveDeviceDescription(dialog, "text"));
    // Only the one message appears: a folder is not taken for an existing file that may be
    // replaced, so no Yes/No question comes before it.
    EXPECT_EQ(fixture.prompter.boxTexts().size(), 1);
    EXPECT_TRUE(QFileInfo(target("adir.gsd")).isDir());
}

TEST_F(DeviceDescriptionSave, ALinkStaysALink)
{
    QFile real(target("real.gsd"));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.close();
    // The target of the link exists, so the save asks before replacing it, and the Yes queued
    // below answers that question.
    ASSERT_TRUE(QFile::link(target("real.gsd"), target("link.gsd")));
    fixture.prompter.answerFile(target("link.gsd"));
    fixture.prompter.answer(Prompt::Yes);
    EXPECT_TRUE(SaveDeviceDescription(dialog, "x"));
    // The bytes go through the link into the real file. Putting a newly written file in place of
    // the chosen path would turn the link into a plain file and leave real.gsd empty. The text has
    // no line end, and none is added.
    EXPECT_TRUE(QFileInfo(target("link.gsd")).isSymLink());
    EXPECT_EQ(readFile(target("real.gsd")), "x");
}
