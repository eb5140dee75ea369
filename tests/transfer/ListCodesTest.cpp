// A list record's value is its device code on every path, whatever decimal
// places its driver gives it: a made-up loop module whose list records (words
// and bits) carry one and two decimal places goes to the scripted device over
// a pty, is written online, read back, saved, reopened and sent again, in both
// locale variants, whatever the letter case of its control type. Its code is never scaled and neither code nor text
// ever gets a decimal part.
#include "assemblies/DataAssemblies.h"
#include "assemblies/MonitorPoll.h"
#include "documents/DocumentCommands.h"
#include "drivers/NumberText.h"
#include "expert/OnlineWrite.h"
#include "link/LinkState.h"
#include "link/SerialPort.h"
#include "link/support/LinkTestSetup.h"
#include "model/Conversions.h"
#include "model/Lookups.h"
#include "support/MadeUpModule.h"
#include "transfer/ParameterValue.h"
#include "transfer/ReadRecipe.h"
#include "transfer/ReadValue.h"
#include "transfer/RecipeHeader.h"
#include "transfer/TransferState.h"
#include "transfer/support/TransferFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>

namespace {

const QString Module = QStringLiteral("TCMLST100000"); // one loop
constexpr quint16 ModuleCode = 91;
constexpr qint16 Slot = 1;

// A list record of the made-up module, class 2 (Control), instance 0.
struct ListRecord {
    int record;
    const char* dataType;
    int decimals;
    int address;   // parameter address
    int bitOffset; // of a bit record
    const char* shown;
    quint16 code;
    const char* texts;
    const char* codes;
    const char* control = "COMBO";
};

const ListRecord listRecords[] = {
    {2, "WORD", 1, 2, 0, "On", 1, "Off;On;#", "0;1;#"},
    {3, "WORD", 2, 5, 0, "High", 2, "Low;Medium;High;#", "0;1;2;#"},
    {4, "BIT", 1, 3, 0, "On", 1, "Off;On;#", "0;1;#"},
    {5, "BIT", 2, 3, 1, "On", 1, "Off;On;#", "0;1;#"},
    {6, "WORD", 2, 4, 0, "Both", 3, "Off;Low;High;Both;#", "0;1;2;3;#"},
    // The control type matches without regard to case on every path.
    {8, "WORD", 1, 6, 0, "On", 1, "Off;On;#", "0;1;#", "Combo"},
    {9, "BIT", 1, 3, 2, "On", 1, "Off;On;#", "0;1;#", "combo"},
};

QString driverRecords()
{
    QString records = DriverRecord(Module, {.number = 1, .cls = "15", .address = 9});
    records.replace("<Maximum_Value>100</Maximum_Value>", "<Maximum_Value>65535</Maximum_Value>");
    records.replace("<Default_Value>0</Default_Value>", QString("<Default_Value>%1</Default_Value>").arg(ModuleCode));
    // A number beside them keeps its decimal places: 12.5 goes out as 125.
    QString number = DriverRecord(Module, {.number = 7, .cls = "2", .decimals = 1});
    number.replace("<Default_Value>0</Default_Value>", "<Default_Value>12" + LocaleSeparator() + "5</Default_Value>");
    // In the order of their numbers.
    for (const ListRecord& l : listRecords) {
        if (l.record == 8)
            records += number;
        QString r = DriverRecord(Module, {.number = l.record,
                                          .cls = "2",
                                          .address = l.address,
                                          .dataType = l.dataType,
                                          .bitOffset = l.bitOffset,
                                          .control = l.control,
                                          .decimals = l.decimals});
        r.replace("<Default_Value>0</Default_Value>", QString("<Default_Value>%1</Default_Value>").arg(l.shown));
        records += r;
    }
    return records;
}

// The register (a bit record: the coil) a record is written to.
qint32 registerOf(const ListRecord& l)
{
    const bool bit = QString(l.dataType) == "BIT";
    return Calc_Address(2, 0, bit ? l.bitOffset + (l.address >= 16 ? 16 : 0) : l.address, Slot);
}

// The value field (the last four hex digits) of the last frame that writes a
// register or coil with the function (16 the send's, 6 the online write's,
// 5 both's coil write); empty when none does.
QString valueWritten(const QStringList& frames, quint8 function, qint32 reg)
{
    const QString head =
        QStringLiteral("%1%2").arg(function, 2, 16, QLatin1Char('0')).arg(reg, 4, 16, QLatin1Char('0')).toUpper();
    QString value;
    for (const QString& f : frames)
        if (f.mid(2, 6) == head)
            value = f.right(4);
    return value;
}

QString hex4(quint16 v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

// The frames a send wrote, a retry of a frame counted once.
QStringList withoutRetries(const QStringList& frames)
{
    QStringList out;
    for (const QString& f : frames)
        if (out.isEmpty() || out.last() != f)
            out << f;
    return out;
}

DescriptorPtr recordOf(int r) { return SlotRecord(Slot, r); }

class ListCodes : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        inst = std::make_unique<AssemblyInstallation>(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(inst->install.ok());
        QString lists;
        QVector<std::pair<QString, QString>> texts = {{"1", "Module Identity"}, {"7", "Gain"}};
        for (const ListRecord& l : listRecords) {
            lists += MadeUpModule::valueList(Module, l.record, l.texts, l.codes);
            texts.push_back({QString::number(l.record), QString("List %1").arg(l.record)});
        }
        inst->writeModule(Module, driverRecords(), texts, lists);
        addToDriverLookup();

        ASSERT_TRUE(device.ok());
        SetCommunicationDefaults();
        ASSERT_TRUE(LinkTestSetup::connect(device.portPath()));
        device.setRoutesModules(true);
        device.setReg(0x60, 0xEF09, EtherNetIPCode);
    }
    void TearDown() override
    {
        ClosePort();
        LinkTestSetup::unmapAllPorts();
    }

    void addToDriverLookup()
    {
        pugi::xml_document doc;
        const std::string path = DriverLookupFile().toStdString();
        ASSERT_TRUE(doc.load_file(path.c_str()));
        pugi::xml_node r = doc.document_element().append_child("driver_lookup");
        r.append_child("DatabaseID").text() = ModuleCode;
        r.append_child("Module_Type").text() = "Loop Module";
        r.append_child("Module_Name").text() = Module.toUtf8().constData();
        ASSERT_TRUE(doc.save_file(path.c_str()));
    }

    QStringList send()
    {
        device.clearRequests();
        TransferProgress progress;
        const SendResult r = SendDeviceRecipe(progress);
        EXPECT_EQ(r.outcome, SendOutcome::Sent) << progress.status.toStdString();
        return withoutRetries(FramesWithoutCrc(device));
    }

    // Every list record as the user sees it and as the device gets it.
    QStringList picture() const
    {
        QStringList out;
        for (const ListRecord& l : listRecords) {
            const clsDescriptor& d = *recordOf(l.record);
            out << QString("%1: %2 / %3 (dp %4)").arg(l.record).arg(d.default_value, d.raw_Value).arg(d.decimal_points);
        }
        return out;
    }

    std::unique_ptr<AssemblyInstallation> inst;
    ScriptedDevice device;
};

TEST_P(ListCodes, AListValueIsItsCodeOnEveryPath)
{
    ASSERT_TRUE(Fit(Samples::EtherNetIP, 9));
    ASSERT_TRUE(Fit(Module, Slot));
    BuildDataAssemblyTrees();
    QStringList expected;
    for (const ListRecord& l : listRecords)
        expected << QString("%1: %2 / %3 (dp %4)").arg(l.record).arg(l.shown).arg(l.code).arg(l.decimals);
    ASSERT_EQ(picture(), expected) << "the drop keeps text and code";

    // The send writes each list record's code as it is, a number scaled.
    const QStringList firstSend = send();
    for (const ListRecord& l : listRecords) {
        SCOPED_TRACE(l.record);
        const bool bit = QString(l.dataType) == "BIT";
        EXPECT_EQ(valueWritten(firstSend, bit ? 0x05 : 0x10, registerOf(l)), hex4(bit ? 0xFF00 : l.code));
    }
    EXPECT_EQ(device.reg(0x60, Calc_Address(2, 0, 7, Slot)), 125) << "a number keeps its decimal places";

    // The online write of the same settings writes what the send wrote.
    for (const ListRecord& l : listRecords) {
        SCOPED_TRACE(l.record);
        device.clearRequests();
        OnlineWriteOutcome outcome = OnlineWriteOutcome::Error;
        ValueEditContext context = ValueEditContext::live(Slot, [&](const DeviceWrite& w) {
            outcome = SendExpertValue(Slot, w);
            return outcome == OnlineWriteOutcome::Written;
        });
        ASSERT_TRUE(EditParameterValue(context, l.record, l.shown).ok());
        EXPECT_EQ(outcome, OnlineWriteOutcome::Written);
        const bool bit = QString(l.dataType) == "BIT";
        const QString online = valueWritten(FramesWithoutCrc(device), bit ? 0x05 : 0x06, registerOf(l));
        EXPECT_EQ(online, valueWritten(firstSend, bit ? 0x05 : 0x10, registerOf(l)));
    }
    ASSERT_EQ(picture(), expected) << "the online write stores text and code";

    // The monitor shows the list text of the word the device holds.
    for (const ListRecord& l : listRecords) {
        const bool bit = QString(l.dataType) == "BIT";
        const quint16 word = bit ? quint16(l.code << l.bitOffset) : device.reg(0x60, registerOf(l));
        EXPECT_EQ(MonitorValueText(*recordOf(l.record), word, Module), l.shown) << l.record;
    }

    // Read back into a new configuration: the list texts and their codes.
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    for (int s = 1; s <= 9; ++s) {
        Slots().SlotModuleType[s] = "NULL";
        Slots().SlotFirstDescriptor[s] = Slots().SlotLastDescriptor[s] = 0;
    }
    Transfer().ReadCancelled = false;
    TransferProgress progress;
    const ReadResult read = ReadDeviceRecipe(progress);
    ASSERT_EQ(read.outcome, ReadOutcome::Completed) << read.detail.toStdString();
    ASSERT_EQ(Slots().SlotModuleType[Slot], Module);
    EXPECT_EQ(picture(), expected) << "the read-back shows the list texts";

    // Saved and reopened: the same, and the file opens whole.
    const QString path = inst->install.path("lists.qrv");
    ASSERT_TRUE(DocumentCommands::SaveAs(path).saved());
    const DocumentCommands::OpenResult opened =
        DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::file(path));
    ASSERT_TRUE(opened.whole()) << opened.skipped.join('\n').toStdString();
    EXPECT_EQ(picture(), expected) << "the reopen keeps text and code";

    // A file that holds a list text with a decimal part ("Both.0", as
    // written before) names it in the open's report and keeps the module's
    // value; the other values are applied.
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray bytes = saved.readAll();
    saved.close();
    const QByteArray stale = "Both" + LocaleSeparator().toUtf8() + "0";
    ASSERT_EQ(bytes.count("<Text>Both</Text>"), 1);
    bytes.replace("<Text>Both</Text>", "<Text>" + stale + "</Text>");
    recordOf(6)->default_value = "Off";
    recordOf(6)->raw_Value = "0";
    const DocumentCommands::OpenResult stalely =
        DocumentCommands::OpenConfiguration(DocumentCommands::OpenSource::memory(bytes, path));
    ASSERT_TRUE(stalely.opened());
    ASSERT_EQ(stalely.skipped.size(), 1) << stalely.skipped.join('\n').toStdString();
    EXPECT_TRUE(stalely.skipped[0].contains(QString::fromUtf8(stale))) << stalely.skipped[0].toStdString();
    EXPECT_EQ(picture(), expected);

    // Sent again: frame for frame the first send.
    EXPECT_EQ(send(), firstSend);
}

INSTANTIATE_TEST_SUITE_P(Locales, ListCodes, ::testing::Values(".", ","),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '.' ? "En" : "Eu");
                         });

// The read-back's decoding of a list record: the code as read, its list text,
// no decimal part for any decimal places; a number is scaled and gets one.
TEST(ListCodeDecoding, NeverScaledNorGivenADecimalPart)
{
    const auto texts = [](const QString& code) { return code == "1" ? QString("On") : QString(); };
    struct Case {
        const char* control;
        bool bit;
        quint16 word;
        int decimals;
        const char* separator;
        const char* value;
        const char* raw;
    } const cases[] = {
        {"COMBO", false, 1, 0, ".", "On", "1"},   {"COMBO", false, 1, 1, ".", "On", "1"},
        {"COMBO", false, 1, 2, ",", "On", "1"},   {"COMBO", true, 1, 2, ".", "On", "1"},
        {"COMBO", false, 10, 1, ".", "", "10"},   {"TEXT", false, 125, 1, ".", "12.5", "12.5"},
        {"TEXT", false, 200, 2, ",", "2,0", "2"}, {"Combo", false, 1, 1, ".", "On", "1"},
        {"combo", true, 1, 2, ",", "On", "1"},    {"Text", false, 125, 1, ".", "12.5", "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " word " + std::to_string(c.word) + " dp " + std::to_string(c.decimals));
        const ReadValueText t =
            DecodeReadValue(c.control, c.bit, c.word, c.decimals, QString::fromLatin1(c.separator), texts);
        EXPECT_EQ(t.value, QString(c.value));
        EXPECT_EQ(t.raw, QString(c.raw));
    }
}

// What a send makes of a list record's code, beside a number's value.
TEST(ListCodeSending, TheCodeGoesOutAsItIs)
{
    struct Case {
        const char* control;
        int decimals;
        const char* raw;
        bool ok;
        qint64 value;
    } const cases[] = {
        {"COMBO", 0, "2", true, 2},    {"COMBO", 1, "1", true, 1},   {"COMBO", 2, "2", true, 2},
        {"COMBO", 1, "1.0", false, 0}, {"COMBO", 1, "On", false, 0}, {"TEXT", 1, "1", true, 10},
        {"TEXT", 2, "2", true, 200},   {"Combo", 1, "1", true, 1},   {"combo", 2, "1.0", false, 0},
        {"Text", 1, "1", true, 10},    {"Ip", 0, "1.2", true, 258},  {"hex", 0, "1F", true, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.raw + " dp " + std::to_string(c.decimals));
        clsDescriptor d;
        d.control_type = c.control;
        d.decimal_points = qint16(c.decimals);
        // A number's value is its text as stored, a list's its code.
        d.raw_Value = d.default_value = c.raw;
        const SendValue v = WordValue(d, ".");
        EXPECT_EQ(v.ok, c.ok) << v.problem.toStdString();
        if (c.ok)
            EXPECT_EQ(v.value, c.value);
    }

    // A list record among the module header's parameters (parameter 31 of
    // its class) goes out with its code too.
    SetDecimalSeparator(".");
    State().descriptors.LiveDescriptors = std::make_shared<coll_Descriptor>();
    for (int s = 1; s <= 9; ++s)
        Slots().SlotModuleType[s] = "NULL";
    FitByHand(Slot, Module, "Lists", {{1, 2, 0, 31}});
    recordOf(1)->control_type = "COMBO";
    recordOf(1)->decimal_points = 2;
    recordOf(1)->default_value = "High";
    recordOf(1)->raw_Value = "2";
    RecipeHeaderTables tables;
    ASSERT_TRUE(CalculateRecipeHeader(tables).ok);
    EXPECT_EQ(tables.HeaderParam31Table[2][0], Calc_Address(2, 0, 31, Slot));
    EXPECT_EQ(tables.HeaderParam31Table[2][1], 2);
}

} // namespace
